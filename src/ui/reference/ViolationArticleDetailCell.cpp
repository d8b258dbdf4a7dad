/*
 * Turns one paragraph record into the map a QML cell binds to. Texts come from ViolationText, and
 * points colours come from pointsColor. Heights are measured with LabelHelper at fixed widths and
 * fonts, so the cell's frames line up with the measured text.
 */
#include "ui/reference/ViolationArticleDetailCell.h"

#include "reference/ViolationText.h"
#include "ui/common/LabelHelper.h"

#include <algorithm>

QColor ViolationArticleDetailCell::pointsColor(const QString &points)
{
    // Only the exact text "0" is olive. "0.0", or text that does not parse (read as 0), goes
    // through the formula and gives green 0.5.
    if (points == QLatin1String("0"))
        return QColor::fromRgbF(0.7f, 0.7f, 0.2f, 1.0f);
    const double p = points.toDouble();
    // Worked values: p = 5 gives green 0.4, p = 10 gives 0.3 and p = 20 gives 0.1. Past 25 the
    // result would be negative and is clamped to 0.
    const double green = std::clamp((20.0 - p) * 0.4 / 20.0 + 0.1, 0.0, 1.0);
    return QColor::fromRgbF(0.8f, float(green), 0.1f, 1.0f);
}

QFont ViolationArticleDetailCell::descriptionFont()
{
    QFont font(QString::fromLatin1(fontFamily));
    font.setPixelSize(descriptionPointSize);
    return font;
}

QFont ViolationArticleDetailCell::dateFont()
{
    QFont font(QString::fromLatin1(fontFamily));
    font.setPixelSize(12);
    font.setBold(true);
    return font;
}

qreal ViolationArticleDetailCell::rowHeight(const QString &description)
{
    return LabelHelper::getDescriptionLabelSize(description, descriptionFont(), descriptionWidth).height() + 100;
}

QVariantMap ViolationArticleDetailCell::rowFor(const ViolationParagraph &p)
{
    // The colours below are computed from the raw points strings, not from the formatted texts.
    const QString description = ViolationText::description(p.description);
    const QString date = ViolationText::dateStarted(p.date_started);
    return {
        {"paragraph", p.paragraph},
        {"hypothesis", p.hypothesis},
        {"pointsText", ViolationText::points(p.points_taken)},
        {"pointsColor", pointsColor(p.points_taken)},
        {"newLicensePointsText", ViolationText::points(p.points_taken_new_license)},
        {"newLicensePointsColor", pointsColor(p.points_taken_new_license)},
        {"dateText", date},
        {"dateHeight", LabelHelper::getDescriptionLabelSize(date, dateFont(), dateWidth).height()},
        {"description", description},
        {"descriptionHeight", LabelHelper::getDescriptionLabelSize(description, descriptionFont(), descriptionWidth).height()},
        {"rowHeight", rowHeight(description)},
        {"fontFamily", QString::fromLatin1(fontFamily)},
    };
}
