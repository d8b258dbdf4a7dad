#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>

// Label sizing and empty-text rules shared by the screens.
class LabelHelper
{
public:
    // The size `text` takes in `font` within `maximumWidth` (and a height of at most 9999),
    // wrapping at word boundaries.
    static QSizeF getDescriptionLabelSize(const QString &text, const QFont &font, qreal maximumWidth);
    // The text when present and not empty, else "-".
    static QString stringOrDefault(const QString &text);
    // Whether a text is present and not empty.
    static bool hasValidData(const QString &text);
};
