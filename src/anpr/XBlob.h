#pragma once

#include <opencv2/core.hpp>

// One connected component: its mask (255 on the blob, 0 elsewhere, the size of its box), the box's
// top-left corner in the source image and its pixel count. Copies share the mask's pixels.
struct XBlob {
    cv::Mat mask;
    int x = 0;
    int y = 0;
    int area = 0;

    int width() const { return mask.cols; }
    int height() const { return mask.rows; }
};
