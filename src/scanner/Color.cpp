/*
 * Holds the fixed palette of named car colours and converts between six-digit hex text and QColor.
 * The palette is built once on first use and lives to the end of the program, so the pointers
 * colorNamed returns stay valid.
 */
#include "scanner/Color.h"

const QList<Color> &Color::colorList()
{
    static const QList<Color> colors{
        {QStringLiteral("Arancione"), QStringLiteral("FF9600"), 1},
        {QStringLiteral("Argento"), QStringLiteral("DBDBDB"), 2},
        {QStringLiteral("Azzurro"), QStringLiteral("00D2FF"), 3},
        {QStringLiteral("Beige"), QStringLiteral("FFF0E3"), 4},
        {QStringLiteral("Bianco"), QStringLiteral("FFFFFF"), 5},
        {QStringLiteral("Blu"), QStringLiteral("262267"), 6},
        {QStringLiteral("Bordeaux"), QStringLiteral("790404"), 7},
        {QStringLiteral("Bronzo"), QStringLiteral("8F370C"), 8},
        {QStringLiteral("Fucsia"), QStringLiteral("E93268"), 9},
        {QStringLiteral("Giallo"), QStringLiteral("FFFF00"), 10},
        {QStringLiteral("Grigio"), QStringLiteral("828282"), 11},
        {QStringLiteral("Marrone"), QStringLiteral("996633"), 12},
        {QStringLiteral("Nero"), QStringLiteral("000000"), 13},
        {QStringLiteral("Oro"), QStringLiteral("FFE400"), 14},
        {QStringLiteral("Rosso"), QStringLiteral("FF0000"), 15},
        {QStringLiteral("Verde"), QStringLiteral("00FF00"), 16},
        {QStringLiteral("Viola"), QStringLiteral("B400FF"), 17},
    };
    return colors;
}

const Color *Color::colorNamed(const QString &name)
{
    for (const Color &color : colorList()) {
        // The given name is trimmed and compared case-insensitively; the first match wins, and no
        // match gives nullptr.
        if (color.name().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return &color;
    }
    return nullptr;
}

QColor Color::colorWithHexString(const QString &hex)
{
    QString digits = hex.trimmed().toUpper();
    // A leading "0x" or "0X" is dropped, so "0x80FF00" reads like "80FF00"; any other length gives
    // white.
    if (digits.size() >= 6 && digits.startsWith(QLatin1String("0X")))
        digits = digits.mid(2);
    if (digits.size() != 6)
        return QColor(Qt::white);
    int components[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        components[i] = digits.mid(2 * i, 2).toInt(&ok, 16);
        // A pair that is not hex becomes 0 instead of failing the whole colour.
        if (!ok)
            components[i] = 0;
    }
    return QColor::fromRgbF(float(components[0] / 255.0), float(components[1] / 255.0),
                            float(components[2] / 255.0), 1.0f);
}

QString Color::hexStringFromColor(const QColor &color)
{
    // The components are held as 16-bit fractions of 65535; scaling them to 0–255 in integers
    // truncates exactly, where a float product could land just below a whole number.
    const QRgba64 rgb = color.toRgb().rgba64();
    // An 8-bit value v is held as v × 257, so the product divided by 65535 gives v back: 150 is
    // held as 38550, and 38550 × 255 / 65535 is exactly 150. The largest product, 65535 × 255,
    // fits in 32 bits.
    const auto byte = [](quint16 component) { return int(quint32(component) * 255u / 65535u); };
    return QString::asprintf("%02X%02X%02X", byte(rgb.red()), byte(rgb.green()), byte(rgb.blue()));
}
