#pragma once

#include <opencv2/core.hpp>

// Blob measures shared by the blob filters and the character features. Masks are 8-bit
// single-channel, non-zero on the shape.
namespace XMiscTools {

// Number of holes: background components inside the shape (8-connected background).
int count_holes(const cv::Mat &mask);
// Background-to-foreground steps along rows and columns over the foreground pixel count
// (0 / 0 gives NaN for an empty mask).
float transition_ratio(const cv::Mat &mask);
// Thins the mask in place to its skeleton (its outer frame is cleared first).
void thin(cv::Mat &mask);
// Shorter over longer side of the minimum-area rectangle around the shape's convex hull
// (0 for an empty mask).
float min_rect_ratio(const cv::Mat &mask);

} // namespace XMiscTools

using XMiscTools::count_holes;
using XMiscTools::min_rect_ratio;
using XMiscTools::thin;
using XMiscTools::transition_ratio;
