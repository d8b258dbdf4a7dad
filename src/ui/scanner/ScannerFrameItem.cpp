/*
 * Paints a QImage into the item, either stretched over it or cropped to fill it with the aspect
 * ratio kept, with the crop centred.
 */
#include "ui/scanner/ScannerFrameItem.h"

#include <QPainter>

ScannerFrameItem::ScannerFrameItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

void ScannerFrameItem::setImage(const QImage &image)
{
    // Only a null image replacing a null one is skipped; any other assignment signals and
    // repaints.
    if (image.isNull() && m_image.isNull())
        return;
    m_image = image;
    emit imageChanged();
    update();
}

void ScannerFrameItem::setStretch(bool stretch)
{
    if (m_stretch == stretch)
        return;
    m_stretch = stretch;
    emit stretchChanged();
    update();
}

QRectF ScannerFrameItem::coverSource(const QSizeF &imageSize, const QSizeF &target)
{
    if (imageSize.isEmpty() || target.isEmpty())
        return {};
    // The larger scale fills both sides; e.g. a 400x300 image in a 200x200 target gives 0.667, a
    // 300x300 view and source (50, 0, 300, 300).
    const qreal scale = std::max(target.width() / imageSize.width(), target.height() / imageSize.height());
    const QSizeF shown(target.width() / scale, target.height() / scale);
    return {(imageSize.width() - shown.width()) / 2, (imageSize.height() - shown.height()) / 2, shown.width(),
            shown.height()};
}

void ScannerFrameItem::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    const QRectF target(0, 0, width(), height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRectF source = m_stretch ? QRectF(m_image.rect()) : coverSource(m_image.size(), target.size());
    painter->drawImage(target, m_image, source);
}
