/*
 * Measures wrapped label text and substitutes a dash for empty text.
 */
#include "ui/common/LabelHelper.h"

#include <QFontMetricsF>
#include <QRectF>

#include <algorithm>

QSizeF LabelHelper::getDescriptionLabelSize(const QString &text, const QFont &font, qreal maximumWidth)
{
    constexpr qreal maximumHeight = 9999;
    const QFontMetricsF metrics(font);
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, maximumWidth, maximumHeight), Qt::TextWordWrap, text);
    // The measured box can be larger than the limits, for example with a word too long to wrap, so
    // both sides are clamped.
    return QSizeF(std::min(bounds.width(), maximumWidth), std::min(bounds.height(), maximumHeight));
}

QString LabelHelper::stringOrDefault(const QString &text)
{
    return hasValidData(text) ? text : QStringLiteral("-");
}

bool LabelHelper::hasValidData(const QString &text)
{
    return !text.isEmpty();
}
