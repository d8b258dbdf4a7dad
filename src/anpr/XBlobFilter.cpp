/*
 * Two tests on a connected component. ColorFilter compares, in the source image, the mean colour
 * of the blob's thinned strokes with that of the box pixels outside its mask. FeatureFilter checks
 * three shape measures of the mask. Each returns true only when all of its tests pass.
 */
#include "anpr/XBlobFilter.h"

#include "anpr/XMiscTools.h"

#include <algorithm>
#include <cmath>

bool ColorFilter::operator()(const XBlob &blob)
{
    if (!image || image->empty() || image->type() != CV_8UC3)
        return false;
    const cv::Rect box(blob.x, blob.y, blob.width(), blob.height());
    if (box.x < 0 || box.y < 0 || box.x + box.width > image->cols || box.y + box.height > image->rows)
        return false;
    const cv::Mat region = (*image)(box);
    // Only skeleton pixels count as foreground, so stroke edges blended with the background do not
    // pull the mean; the background is every box pixel off the mask. Sums are kept in B, G, R
    // order.
    cv::Mat skeleton = blob.mask.clone();
    thin(skeleton);

    long long fg[3] = {0, 0, 0};
    long long bg[3] = {0, 0, 0};
    long long fg_count = 0;
    long long bg_count = 0;
    for (int r = 0; r < box.height; ++r) {
        const uchar *pixel = region.ptr<uchar>(r);
        const uchar *m = blob.mask.ptr<uchar>(r);
        const uchar *s = skeleton.ptr<uchar>(r);
        for (int c = 0; c < box.width; ++c, pixel += 3) {
            if (!m[c]) {
                bg[0] += pixel[0];
                bg[1] += pixel[1];
                bg[2] += pixel[2];
                ++bg_count;
            } else if (s[c]) {
                fg[0] += pixel[0];
                fg[1] += pixel[1];
                fg[2] += pixel[2];
                ++fg_count;
            }
        }
    }
    if (fg_count == 0 || bg_count == 0)
        return false;
    const int fB = static_cast<int>(fg[0] / fg_count);
    const int fG = static_cast<int>(fg[1] / fg_count);
    const int fR = static_cast<int>(fg[2] / fg_count);
    const int bB = static_cast<int>(bg[0] / bg_count);
    const int bG = static_cast<int>(bg[1] / bg_count);
    const int bR = static_cast<int>(bg[2] / bg_count);

    // Dark strokes on a lighter ground, not strongly blue, and near grey: strokes of (40,40,40) on
    // (200,200,200) pass, since 70 < 200, 0 < 65 and the channel spread is 0.
    if (!(std::min({fB, fG, fR}) + 30 < std::max({bB, bG, bR})))
        return false;
    if (!(static_cast<float>(fB) - static_cast<float>(fG + fR) / 2.0f < 65.0f))
        return false;
    const float mean = static_cast<float>(fB + fG + fR) / 3.0f;
    const float dB = fB - mean, dG = fG - mean, dR = fR - mean;
    return std::sqrt((dB * dB + dG * dG + dR * dR) / 3.0f) < 70.0f;
}

bool FeatureFilter::operator()(const XBlob &blob)
{
    return transition_ratio(blob.mask) < 0.5f && count_holes(blob.mask) <= 14 && min_rect_ratio(blob.mask) > 0.1f;
}
