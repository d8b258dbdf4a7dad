#pragma once

#include <QRect>
#include <QSize>

// The scanner's target frame. Its rectangles are given in the scanner's view of 480 x 640 points
// (an upright camera frame of 480 columns x 640 rows fills it exactly). A frame of another size is
// shown filling the view with its aspect ratio kept and the overflow cut (centred), and the target
// is mapped into that frame the same way, so the crop is always what the user sees in the target.
namespace ScanTarget {

enum Shape { Rectangular = 1, Square = 2 };

// The view the rectangles are given in.
inline constexpr QSize kViewSize{480, 640};

// Shape 1: (106, 348, 268, 75); shape 2: (133, 283, 214, 147); any other value: an empty rectangle.
QRect viewRect(int shape);
// True for the square shape only.
bool isSquare(int shape);
// "targaType" values below 1 become 1.
int normalizedShape(int storedValue);
// The target of `shape` in an upright frame of `frameSize` (view mapping above), clipped to the
// frame; empty for an unknown shape or an empty frame.
QRect frameRect(QSize frameSize, int shape);

} // namespace ScanTarget
