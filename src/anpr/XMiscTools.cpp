/*
 * Provides shape measures and an in-place thinning step for binary masks, where any non-zero pixel
 * is foreground. It covers holes counted from the padded background, the ratio of edge transitions
 * to foreground pixels, four-direction thinning, and the side ratio of the smallest rotated
 * rectangle around the foreground.
 */
#include "anpr/XMiscTools.h"

#include "anpr/XBlobFinder.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

namespace XMiscTools {

int count_holes(const cv::Mat &mask)
{
    cv::Mat padded;
    // The zero border joins every background pixel that touches the image edge into one region.
    // Subtracting one removes that region, leaving the enclosed regions as holes.
    cv::copyMakeBorder(mask, padded, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    XBlobFinder finder;
    finder.set_invert(true);
    finder.set_threshold(128);
    finder.set_four_connected(0);
    return finder.count_blobs(padded) - 1;
}

float transition_ratio(const cv::Mat &mask)
{
    const int rows = mask.rows;
    const int cols = mask.cols;
    int foreground = 0;
    int transitions = 0;
    for (int r = 0; r < rows; ++r) {
        const uchar *row = mask.ptr<uchar>(r);
        const uchar *above = r > 0 ? mask.ptr<uchar>(r - 1) : row;
        for (int c = 0; c < cols; ++c) {
            if (!row[c])
                continue;
            ++foreground;
            // Each foreground pixel adds one for a background pixel on its left and one for a
            // background pixel above it. The image edges never count.
            if (c > 0 && !row[c - 1])
                ++transitions;
            if (r > 0 && !above[c])
                ++transitions;
        }
    }
    return static_cast<float>(transitions) / static_cast<float>(foreground);
}

void thin(cv::Mat &mask)
{
    const int rows = mask.rows;
    const int cols = mask.cols;
    if (rows == 0 || cols == 0)
        return;
    // Clearing the frame lets the 3 x 3 neighbourhood below read only pixels inside the image.
    mask.row(0).setTo(0);
    mask.row(rows - 1).setTo(0);
    mask.col(0).setTo(0);
    mask.col(cols - 1).setTo(0);
    if (rows < 3 || cols < 3)
        return;

    enum Direction { North, South, West, East };
    bool changed[4] = {false, false, false, false};
    std::vector<uchar *> marked;
    marked.reserve(static_cast<size_t>(rows) * cols);
    // Passes cycle north, south, west, east. For example, the North pass removes pixels with
    // background above and stroke below. Removal waits until the end of the pass, so every
    // decision in a pass sees the same image.
    for (int direction = North;; direction = (direction + 1) % 4) {
        changed[direction] = false;
        marked.clear();
        for (int r = 1; r < rows - 1; ++r) {
            uchar *up = mask.ptr<uchar>(r - 1);
            uchar *mid = mask.ptr<uchar>(r);
            uchar *down = mask.ptr<uchar>(r + 1);
            for (int c = 1; c < cols - 1; ++c) {
                if (!mid[c])
                    continue;
                const int n = up[c] != 0, s = down[c] != 0, w = mid[c - 1] != 0, e = mid[c + 1] != 0;
                const int side = n + w + s + e;
                if (side == 1)
                    continue; // end points stay
                bool wanted;
                switch (direction) {
                case North: wanted = !n && s; break;
                case South: wanted = n && !s; break;
                case West: wanted = !w && e; break;
                default: wanted = !e && w; break;
                }
                if (!wanted)
                    continue;
                const int ne = up[c + 1] != 0, nw = up[c - 1] != 0, sw = down[c - 1] != 0, se = down[c + 1] != 0;
                // Counts the side neighbours minus each corner that closes two adjacent sides. For
                // example, n, w and nw set give 2 - 1 = 1, so the pixel is marked.
                const int connectivity = side - n * nw * w - w * sw * s - s * se * e - e * ne * n;
                if (connectivity < 2)
                    marked.push_back(mid + c);
            }
        }
        if (!marked.empty()) {
            changed[direction] = true;
            for (uchar *p : marked)
                *p = 0;
        }
        // Each flag is reset only when its own direction runs again, so thinning stops once four
        // passes in a row remove nothing.
        if (!changed[North] && !changed[South] && !changed[West] && !changed[East])
            break;
    }
}

float min_rect_ratio(const cv::Mat &mask)
{
    std::vector<cv::Point> points;
    cv::findNonZero(mask, points);
    if (points.empty())
        return 0.0f;
    std::vector<cv::Point> hull;
    cv::convexHull(points, hull, false, true);
    const cv::RotatedRect box = cv::minAreaRect(hull);
    const float longer = std::max(box.size.width, box.size.height);
    const float shorter = std::min(box.size.width, box.size.height);
    if (longer <= 0.0f)
        return 0.0f;
    // The result lies between 0 and 1, for example 0.5 for a 10 x 5 box. Collinear points give 0.
    return shorter / longer;
}

} // namespace XMiscTools
