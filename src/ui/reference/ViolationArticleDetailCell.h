#pragma once

#include "reference/ViolationsDbManager.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QVariantMap>

// One paragraph row of the article screen: its texts, colours and height.
class ViolationArticleDetailCell
{
public:
    static constexpr int descriptionWidth = 270;
    static constexpr int descriptionPointSize = 13;
    static constexpr int dateWidth = 120;
    // The cell's frames are laid out for Helvetica metrics; Liberation Sans has the same widths.
    static constexpr const char *fontFamily = "Liberation Sans";

    // "0" in olive; any other value p in red 0.8, green (20 - p) * 0.4 / 20 + 0.1, blue 0.1.
    static QColor pointsColor(const QString &points);
    static QFont descriptionFont();
    static QFont dateFont();
    // The height the description needs at 13 points within 270 wide, plus 100.
    static qreal rowHeight(const QString &description);

    // Everything the row shows, for the QML cell.
    static QVariantMap rowFor(const ViolationParagraph &paragraph);
};
