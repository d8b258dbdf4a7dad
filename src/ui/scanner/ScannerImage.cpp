/*
 * Holds a QImage, converting values from QML through toImage, and paints it into the rectangle
 * paintedRect computes for the fill mode, clipped to the item.
 */
#include "ui/scanner/ScannerImage.h"

#include <QPainter>
#include <QUrl>

ScannerImage::ScannerImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ScannerImage::setImage(const QImage &image)
{
    // The same cache key and size count as the same image, so reassigning it neither signals nor
    // repaints.
    if (image.cacheKey() == m_image.cacheKey() && image.size() == m_image.size())
        return;
    m_image = image;
    emit imageChanged();
    update();
}

void ScannerImage::setImageValue(const QVariant &value)
{
    setImage(toImage(value));
}

QImage ScannerImage::toImage(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.metaType() == QMetaType::fromType<QImage>())
        return value.value<QImage>();
    if (!value.canConvert<QString>())
        return {};
    const QString text = value.toString();
    const QUrl url(text);
    // A file URL becomes its local path and qrc:/images/a.png becomes the resource path
    // :/images/a.png; any other text is used as a path.
    const QString path = url.isLocalFile()                        ? url.toLocalFile()
                         : url.scheme() == QLatin1String("qrc") ? u':' + url.path()
                                                                : text;
    return path.isEmpty() ? QImage() : QImage(path);
}

void ScannerImage::setFillMode(FillMode mode)
{
    if (mode == m_fillMode)
        return;
    m_fillMode = mode;
    emit fillModeChanged();
    update();
}

QRectF ScannerImage::paintedRect() const
{
    const QSizeF box(width(), height());
    if (m_image.isNull() || box.isEmpty())
        return {};
    if (m_fillMode == Stretch)
        return QRectF(QPointF(0, 0), box);
    QSizeF size = QSizeF(m_image.size());
    // E.g. a 400x400 image in a 200x100 item: fit gives 100x100 at (50, 0), crop gives 200x200 at
    // (0, -50).
    size.scale(box, m_fillMode == PreserveAspectFit ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
    return QRectF(QPointF((box.width() - size.width()) / 2, (box.height() - size.height()) / 2), size);
}

void ScannerImage::paint(QPainter *painter)
{
    const QRectF target = paintedRect();
    if (target.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The clip cuts the overflow of PreserveAspectCrop; save and restore keep it from leaking into
    // later painting.
    painter->setClipRect(QRectF(0, 0, width(), height()));
    painter->drawImage(target, m_image);
    painter->restore();
}
