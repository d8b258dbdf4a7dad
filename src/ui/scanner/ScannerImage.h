#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// Shows a QImage handed over from C++ (a camera frame, a plate crop) in QML, scaled to the item
// like an Image element does. `image` holds the QImage in a QVariant (QML has no QImage type);
// an image file's path or address is read into one. Nothing, or a null image, draws nothing.
class ScannerImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant image READ imageValue WRITE setImageValue NOTIFY imageChanged)
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
    // The image's size (0 x 0 when none), for layouts that follow its aspect.
    Q_PROPERTY(QSize sourceSize READ sourceSize NOTIFY imageChanged)
public:
    enum FillMode { Stretch, PreserveAspectFit, PreserveAspectCrop };
    Q_ENUM(FillMode)

    explicit ScannerImage(QQuickItem *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    QVariant imageValue() const { return QVariant::fromValue(m_image); }
    void setImageValue(const QVariant &value);

    // An image value crossing QML (QImage, file path or address, or nothing) as a QImage.
    static QImage toImage(const QVariant &value);
    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode);
    bool hasImage() const { return !m_image.isNull(); }
    QSize sourceSize() const { return m_image.size(); }

    // The rectangle of the item the image covers (after the fill mode), for tests and layouts.
    QRectF paintedRect() const;

    void paint(QPainter *painter) override;

signals:
    void imageChanged();
    void fillModeChanged();

private:
    QImage m_image;
    FillMode m_fillMode = PreserveAspectFit;
};
