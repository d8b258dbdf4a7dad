#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// An image held as a QImage (the scanner's live frame, the locked plate's thumbnail), painted
// either filling the item with its aspect ratio kept and the overflow cut (centred), or stretched.
class ScannerFrameItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ScannerFrame)
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(bool stretch READ stretch WRITE setStretch NOTIFY stretchChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
public:
    explicit ScannerFrameItem(QQuickItem *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    bool stretch() const { return m_stretch; }
    void setStretch(bool stretch);
    bool hasImage() const { return !m_image.isNull(); }

    // The part of an image of `imageSize` that fills `target` with the aspect ratio kept (centred).
    static QRectF coverSource(const QSizeF &imageSize, const QSizeF &target);

    void paint(QPainter *painter) override;

signals:
    void imageChanged();
    void stretchChanged();

private:
    QImage m_image;
    bool m_stretch = false;
};
