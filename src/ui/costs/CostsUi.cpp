/*
 * Helper functions shared by the cost screens: a fixed Italian locale, image URLs, vehicle
 * pictures, dates, and the reading and writing of typed decimal numbers. isNumberText checks text
 * while it is typed, numberValue converts it after checking it again with isNumberText, and
 * numberText formats values without group separators.
 */
#include "ui/costs/CostsUi.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>

namespace CostsUi {

QLocale locale()
{
    return QLocale(QLocale::Italian, QLocale::Italy);
}

QString imageUrl(const QString &fileName)
{
    return QStringLiteral("qrc:/images/") + fileName;
}

QString vehiclePicture(const MaintenanceVehicle &vehicle, int row)
{
    const QString photo = MaintenanceVehicle::photoPath(vehicle.plate);
    if (!photo.isEmpty() && QFile::exists(photo))
        return QUrl::fromLocalFile(photo).toString();
    // A negative row is clamped to 0 so the modulo stays non-negative. Example: a car in row 8
    // gets vehicle_2.png (8 % 7 + 1); types other than 1 or 2, or no type, use the car images.
    const int r = std::max(row, 0);
    switch (vehicle.type.value_or(0)) {
    case 1:
        return imageUrl(QStringLiteral("moto_%1.png").arg(r % 3 + 1));
    case 2:
        return imageUrl(QStringLiteral("truck_%1.png").arg(r % 3 + 1));
    default:
        return imageUrl(QStringLiteral("vehicle_%1.png").arg(r % 7 + 1));
    }
}

QString mediumDate(double secondsSinceEpoch)
{
    // The seconds are a fractional double, so they are scaled to milliseconds and rounded before
    // conversion.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(secondsSinceEpoch * 1000.0)));
    return locale().toString(when.toLocalTime().date(), QStringLiteral("d MMM yyyy"));
}

namespace {
// Digits with at most one decimal separator; the separator may end the text while typing.
bool hasNumberShape(const QString &text, bool allowTrailingSeparator)
{
    const QString sep = QRegularExpression::escape(locale().decimalPoint());
    // With the comma as separator, the typing form accepts "12,5", "12," and ",5", while the final
    // form rejects "12,".
    const QString pattern = allowTrailingSeparator ? QStringLiteral("^(\\d+(%1\\d*)?|%1\\d*)$").arg(sep)
                                                   : QStringLiteral("^(\\d+(%1\\d+)?|%1\\d+)$").arg(sep);
    return QRegularExpression(pattern).match(text).hasMatch();
}
} // namespace

bool isNumberText(const QString &text)
{
    if (text.isEmpty())
        return true;
    if (!hasNumberShape(text, true))
        return false;
    QString full = text;
    // A trailing separator is dropped so that "12," reads as 12.
    if (full.endsWith(locale().decimalPoint()))
        full.chop(locale().decimalPoint().size());
    if (full.isEmpty())
        return true; // the separator alone, before the decimals
    bool ok = false;
    // A leading separator gets a 0 in front, so ",5" reads as "0,5". Casting to float turns values
    // beyond single precision into infinity, which is refused.
    const double value = locale().toDouble(full.startsWith(locale().decimalPoint()) ? QLatin1Char('0') + full : full, &ok);
    return ok && std::isfinite(float(value));
}

double numberValue(const QString &text)
{
    if (text.isEmpty() || !isNumberText(text))
        return 0;
    QString full = text;
    if (full.endsWith(locale().decimalPoint()))
        full.chop(locale().decimalPoint().size());
    if (full.startsWith(locale().decimalPoint()))
        full.prepend(QLatin1Char('0'));
    return locale().toDouble(full);
}

QString numberText(double value, int decimals, bool exact)
{
    QString text = locale().toString(value, 'f', decimals);
    // toString inserts group separators in large values. Removing them gives "1234,50" instead of
    // "1.234,50".
    text.remove(locale().groupSeparator());
    // Example with 2 decimals: 12.5 gives "12,50", trimmed to "12,5", and 12 gives "12". The
    // contains check keeps zero-decimal text such as "100" whole.
    if (!exact && text.contains(locale().decimalPoint())) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(locale().decimalPoint()))
            text.chop(locale().decimalPoint().size());
    }
    return text;
}

} // namespace CostsUi
