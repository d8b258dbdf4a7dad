/*
 * Turns a binary character image into one flat feature vector by appending values in a fixed
 * order: zoning shares, the first and last stroke columns of each row, the hole count, the
 * transition ratio, and run counts and pixel counts per row and per column. count() returns the
 * length this order produces for a given image size.
 */
#include "anpr/XFeatures.h"

#include "anpr/XMiscTools.h"

void XFeatures::compute(const cv::Mat &image, std::vector<float> &out) const
{
    out.reserve(out.size() + 1000);
    const int rows = image.rows;
    const int cols = image.cols;
    const int wh = window_height;
    const int ww = window_width;

    // Zoning: share of foreground in each window; start positions advance one pixel at a time.
    const float window_area = static_cast<float>(wh * ww);
    // With the default 1 x 1 window each value is just 0 or 1 for one pixel, giving rows * cols
    // values, 700 for 35 x 20.
    for (int r = 0; r < rows / wh; ++r) {
        for (int c = 0; c < cols / ww; ++c) {
            int count = 0;
            for (int y = r; y < r + wh; ++y) {
                const uchar *p = image.ptr<uchar>(y);
                for (int x = c; x < c + ww; ++x)
                    count += p[x] != 0;
            }
            out.push_back(static_cast<float>(count) / window_area);
        }
    }

    // Row profiles: first foreground column, last foreground column - C - 1.
    for (int r = 0; r < rows; ++r) {
        const uchar *p = image.ptr<uchar>(r);
        int first = -1;
        // An empty row gives 0 as its first value. Because last stays at cols - 1, its second
        // value is -2.
        int last = cols - 1;
        for (int c = 0; c < cols; ++c) {
            if (p[c]) {
                if (first < 0)
                    first = c;
                last = c;
            }
        }
        out.push_back(static_cast<float>(first < 0 ? 0 : first));
        // For 20 columns and a last stroke at column 12, this gives 12 - 20 - 1 = -9.
        out.push_back(static_cast<float>(last - cols - 1));
    }

    out.push_back(static_cast<float>(count_holes(image)));
    out.push_back(transition_ratio(image));

    // Run counts per row, then per column.
    for (int r = 0; r < rows; ++r) {
        const uchar *p = image.ptr<uchar>(r);
        int runs = 0;
        for (int c = 0; c < cols; ++c)
            if (p[c] && (c == 0 || !p[c - 1]))
                ++runs;
        out.push_back(static_cast<float>(runs));
    }
    for (int c = 0; c < cols; ++c) {
        int runs = 0;
        for (int r = 0; r < rows; ++r)
            if (image.at<uchar>(r, c) && (r == 0 || !image.at<uchar>(r - 1, c)))
                ++runs;
        out.push_back(static_cast<float>(runs));
    }

    // Pixel counts per row, then per column.
    for (int r = 0; r < rows; ++r) {
        const uchar *p = image.ptr<uchar>(r);
        int count = 0;
        for (int c = 0; c < cols; ++c)
            count += p[c] != 0;
        out.push_back(static_cast<float>(count));
    }
    for (int c = 0; c < cols; ++c) {
        int count = 0;
        for (int r = 0; r < rows; ++r)
            count += image.at<uchar>(r, c) != 0;
        out.push_back(static_cast<float>(count));
    }
}

int XFeatures::count(int rows, int cols) const
{
    // The terms mirror compute: zoning, 2 per row for profiles, 1 per row and per column for run
    // counts, the same again for pixel counts, plus 2. For 35 x 20 with 1 x 1 windows this gives
    // 700 + 140 + 40 + 2 = 882.
    return (rows / window_height) * (cols / window_width) + 4 * rows + 2 * cols + 2;
}
