/*
 * Turns an image by the rotation its orientation code names; mirrored codes are refused rather
 * than unmirrored.
 */
#include "scanner/ImageUtils.h"

#include <QTransform>

QImage ImageUtils::rotateImage(const QImage &image, int orientation)
{
    int degrees = 0;
    switch (orientation) {
    case Down:
        degrees = 180;
        break;
    case Left:
        degrees = -90;
        break;
    case Right:
        degrees = 90;
        break;
    default:
        return {};
    }
    // Qt's y axis points down, so a positive angle turns clockwise on screen.
    return image.transformed(QTransform().rotate(degrees));
}

std::optional<QImage> ImageUtils::rotateImage(const OrientedImage &image)
{
    // An upright image is returned as is; mirrored or unknown codes give no value, where the first
    // overload gives a null image.
    if (image.orientation == Up)
        return image.image;
    if (image.orientation == Down || image.orientation == Left || image.orientation == Right)
        return rotateImage(image.image, image.orientation);
    return std::nullopt;
}
