#include "scanner/ScanTarget.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

namespace ScanTarget {

QRect viewRect(int shape)
{
    switch (shape) {
    case Rectangular:
        return {106, 348, 268, 75};
    case Square:
        return {133, 283, 214, 147};
    default:
        return {};
    }
}

bool isSquare(int shape)
{
    return shape == Square;
}

int normalizedShape(int storedValue)
{
    return storedValue < 1 ? 1 : storedValue;
}

QRect frameRect(QSize frameSize, int shape)
{
    const QRect view = viewRect(shape);
    if (view.isEmpty() || frameSize.isEmpty())
        return {};
    // Frame pixels per view point: the frame fills the view, so the tighter side decides, and the
    // other side overflows the view by the same amount on both ends.
    const double scale = std::min(double(frameSize.width()) / kViewSize.width(),
                                  double(frameSize.height()) / kViewSize.height());
    const double offsetX = (frameSize.width() - kViewSize.width() * scale) / 2.0;
    const double offsetY = (frameSize.height() - kViewSize.height() * scale) / 2.0;
    // Each edge is rounded on its own, so that adjacent targets would share their edges exactly.
    const int left = int(std::lround(offsetX + view.left() * scale));
    const int top = int(std::lround(offsetY + view.top() * scale));
    const int right = int(std::lround(offsetX + (view.left() + view.width()) * scale));
    const int bottom = int(std::lround(offsetY + (view.top() + view.height()) * scale));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).intersected(QRect(QPoint(0, 0), frameSize));
}

} // namespace ScanTarget
