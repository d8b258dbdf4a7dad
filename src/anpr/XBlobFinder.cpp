/*
 * Finds connected components in an 8-bit single-channel image and keeps those that pass the
 * configured limits. extract thresholds the pixels into a padded 16-bit label grid and grows each
 * component from its first unlabelled cell with an explicit stack. It then measures the
 * component's bounding box and pixel count and checks them against the width, height, area, ratio
 * and density ranges. find_blobs and count_blobs both delegate to extract. Masks are built and the
 * owned filters run only when a result vector is passed in, and extract reads every setting afresh
 * on each call.
 */
#include "anpr/XBlobFinder.h"

#include <algorithm>
#include <cstdint>

// A minimum of 0 or less becomes 1, the smallest size a component can have.
void XBlobFinder::set_width_range(int minimum, int maximum)
{
    min_width_ = minimum < 2 ? 1 : minimum;
    max_width_ = maximum;
}

void XBlobFinder::set_height_range(int minimum, int maximum)
{
    min_height_ = minimum < 2 ? 1 : minimum;
    max_height_ = maximum;
}

void XBlobFinder::set_area_range(int minimum, int maximum)
{
    min_area_ = minimum;
    max_area_ = maximum;
}

void XBlobFinder::set_ratio_range(float minimum, float maximum)
{
    min_ratio_ = minimum;
    max_ratio_ = maximum;
}

void XBlobFinder::set_density_range(float minimum, float maximum)
{
    min_density_ = minimum;
    max_density_ = maximum;
}

void XBlobFinder::set_four_connected(int four_connected)
{
    if (four_connected == 0 || four_connected == 1)
        four_connected_ = four_connected == 1;
}

std::vector<XBlob> XBlobFinder::find_blobs(const cv::Mat &image)
{
    std::vector<XBlob> blobs;
    extract(image, &blobs);
    return blobs;
}

// Filters need a mask, so mask building is skipped only when there are no filters; the vector is
// then thrown away and only the count returned.
int XBlobFinder::count_blobs(const cv::Mat &image)
{
    if (filters_.empty())
        return extract(image, nullptr);
    std::vector<XBlob> blobs;
    return extract(image, &blobs);
}

int XBlobFinder::extract(const cv::Mat &image, std::vector<XBlob> *blobs)
{
    if (image.empty() || image.type() != CV_8UC1)
        return 0;
    const int rows = image.rows;
    const int cols = image.cols;
    const int stride = cols + 2;

    // Label image one cell larger on every side: 1 = blocked, 0 = free, 2.. = component labels.
    std::vector<uint16_t> labels(static_cast<size_t>(rows + 2) * stride, 1);
    size_t free_cells = 0;
    for (int r = 0; r < rows; ++r) {
        const uchar *src = image.ptr<uchar>(r);
        uint16_t *dst = labels.data() + static_cast<size_t>(r + 1) * stride + 1;
        for (int c = 0; c < cols; ++c) {
            // With threshold 128, a pixel of 128 is foreground normally and background when
            // inverted, and 127 is the opposite.
            const bool foreground = invert_ ? src[c] < threshold_ : src[c] >= threshold_;
            if (foreground) {
                dst[c] = 0;
                ++free_cells;
            }
        }
    }
    if (free_cells == 0)
        return 0;

    struct Point {
        int col;
        int row;
    };
    // Each free cell is labelled as it is pushed, so it is pushed at most once and the stack never
    // needs more than free_cells entries.
    std::vector<Point> stack(free_cells + 1);
    int counter = 1;
    int accepted = 0;

    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c) {
            uint16_t *seed = labels.data() + static_cast<size_t>(r) * stride + c;
            if (*seed != 0)
                continue;
            ++counter;
            const uint16_t label = static_cast<uint16_t>(counter);
            // Labels start at 2 because 0 and 1 mean free and blocked, and the 16-bit label wraps
            // to 0 after 65535. At most 65534 components are labelled; the ones found so far are
            // returned and the rest of the image is left unscanned.
            if (label == 0)
                return accepted; // label overflow: keep what was found
            *seed = label;

            size_t top = 0;
            stack[top++] = {c, r};
            int min_r = r, max_r = r, min_c = c, max_c = c;
            int pixels = 0;
            while (top > 0) {
                const Point p = stack[--top];
                ++pixels;
                min_r = std::min(min_r, p.row);
                max_r = std::max(max_r, p.row);
                min_c = std::min(min_c, p.col);
                max_c = std::max(max_c, p.col);
                uint16_t *cell = labels.data() + static_cast<size_t>(p.row) * stride + p.col;
                // A free neighbour is claimed before it is pushed, so it is never queued twice.
                // The border of 1s in the padding stops growth at the image edge without any
                // bounds checks.
                auto visit = [&](uint16_t *neighbour, int col, int row) {
                    if (*neighbour != 0)
                        return false;
                    *neighbour = label;
                    stack[top++] = {col, row};
                    return true;
                };
                const bool below = visit(cell + stride, p.col, p.row + 1);
                const bool above = visit(cell - stride, p.col, p.row - 1);
                const bool left = visit(cell - 1, p.col - 1, p.row);
                const bool right = visit(cell + 1, p.col + 1, p.row);
                // A diagonal is tried only when neither orthogonal neighbour on its side was just
                // claimed; a newly claimed one is popped later and reaches that diagonal itself.
                if (!four_connected_) {
                    if (!below && !left)
                        visit(cell + stride - 1, p.col - 1, p.row + 1);
                    if (!below && !right)
                        visit(cell + stride + 1, p.col + 1, p.row + 1);
                    if (!above && !left)
                        visit(cell - stride - 1, p.col - 1, p.row - 1);
                    if (!above && !right)
                        visit(cell - stride + 1, p.col + 1, p.row - 1);
                }
            }

            const int height = max_r - min_r + 1;
            const int width = max_c - min_c + 1;
            if (height < min_height_ || height > max_height_ || width < min_width_ || width > max_width_
                || pixels < min_area_ || pixels > max_area_)
                continue;
            // For a box 4 wide and 2 high holding 6 pixels, ratio is 2.0 and density 0.75; density
            // can never exceed 1.
            const float ratio = static_cast<float>(width) / static_cast<float>(height);
            if (ratio < min_ratio_ || ratio > max_ratio_)
                continue;
            const float density = static_cast<float>(pixels) / static_cast<float>(width * height);
            if (density < min_density_ || density > max_density_)
                continue;

            // Without an output vector the component is only counted, before any mask is built or
            // filter run.
            if (!blobs) {
                ++accepted;
                continue;
            }
            XBlob blob;
            blob.mask = cv::Mat::zeros(height, width, CV_8UC1);
            // Only cells carrying this component's label are copied, so parts of other components
            // inside the same box stay 0 in the mask.
            for (int y = 0; y < height; ++y) {
                const uint16_t *src = labels.data() + static_cast<size_t>(min_r + y) * stride + min_c;
                uchar *dst = blob.mask.ptr<uchar>(y);
                for (int x = 0; x < width; ++x)
                    if (src[x] == label)
                        dst[x] = 255;
            }
            // Subtracting the padding turns grid coordinates into image coordinates.
            blob.x = min_c - 1;
            blob.y = min_r - 1;
            blob.area = pixels;
            bool keep = true;
            // Filters run in the order they were added, and the first rejection skips the rest.
            for (auto &filter : filters_) {
                if (!(*filter)(blob)) {
                    keep = false;
                    break;
                }
            }
            if (keep) {
                blobs->push_back(blob);
                ++accepted;
            }
        }
    }
    // When a vector is given, this count equals the number of blobs pushed into it.
    return accepted;
}
