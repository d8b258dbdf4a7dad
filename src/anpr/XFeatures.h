#pragma once

#include <opencv2/core.hpp>

#include <vector>

// Shape features of a character image (8-bit, non-zero = stroke): zoning windows, row profiles,
// hole count, transition ratio, run counts and pixel counts. 882 values for 35 rows x 20 columns
// with 1 x 1 windows.
class XFeatures
{
public:
    int window_height = 1;
    int window_width = 1;

    // Appends the features to `out` (room for 1000 values is reserved first).
    void compute(const cv::Mat &image, std::vector<float> &out) const;
    // Number of values compute() appends for an image of the given size.
    int count(int rows, int cols) const;
};
