#pragma once

#include <QImage>

#include <optional>

// Turning images upright. Orientation codes of the camera platform: 0 upright, 1 upside down,
// 2 turned left, 3 turned right, 4 to 7 the mirrored forms of 0 to 3.
class ImageUtils
{
public:
    enum Orientation { Up = 0, Down = 1, Left = 2, Right = 3, UpMirrored = 4, DownMirrored = 5, LeftMirrored = 6,
                       RightMirrored = 7 };

    // An image together with the orientation it was taken in.
    struct OrientedImage {
        QImage image;
        int orientation = Up;
    };

    // A new image redrawn so that one carrying `orientation` becomes upright: 1 turns it by 180
    // degrees, 2 by 90 degrees counter-clockwise, 3 by 90 degrees clockwise (2 and 3 swap width and
    // height). Any other code gives a null image.
    static QImage rotateImage(const QImage &image, int orientation);
    // The image itself when upright, the turned image for 1 to 3, none for the mirrored codes.
    static std::optional<QImage> rotateImage(const OrientedImage &image);
};
