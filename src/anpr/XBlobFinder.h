#pragma once

#include "anpr/XBlob.h"
#include "anpr/XBlobFilter.h"

#include <limits>
#include <memory>
#include <vector>

// Labels the connected components of a binary 8-bit image and keeps those whose box, area, shape
// and filters pass.
class XBlobFinder
{
public:
    XBlobFinder() = default;
    XBlobFinder(const XBlobFinder &) = delete;
    XBlobFinder &operator=(const XBlobFinder &) = delete;

    // A minimum below 2 is stored as 1.
    void set_width_range(int minimum, int maximum);
    void set_height_range(int minimum, int maximum);
    void set_area_range(int minimum, int maximum);
    void set_ratio_range(float minimum, float maximum);
    void set_density_range(float minimum, float maximum);
    // Only 0 and 1 are accepted; anything else leaves the setting unchanged.
    void set_four_connected(int four_connected);
    void set_invert(bool invert) { invert_ = invert; }
    void set_threshold(int threshold) { threshold_ = threshold; }
    // Takes ownership; filters run in the order they were added.
    void add_filter(XBlobFilter *filter) { filters_.emplace_back(filter); }

    bool four_connected() const { return four_connected_; }
    int min_width() const { return min_width_; }
    int min_height() const { return min_height_; }

    // Accepted blobs in discovery order (an empty list for an image that is not 8-bit single-channel).
    std::vector<XBlob> find_blobs(const cv::Mat &image);
    // Number of accepted components; without filters no masks are built.
    int count_blobs(const cv::Mat &image);

private:
    int extract(const cv::Mat &image, std::vector<XBlob> *blobs);

    bool invert_ = false;
    int threshold_ = 128;
    int min_area_ = 1;
    int max_area_ = std::numeric_limits<int>::max();
    int min_width_ = 1;
    int max_width_ = std::numeric_limits<int>::max();
    int min_height_ = 1;
    int max_height_ = std::numeric_limits<int>::max();
    float min_ratio_ = 0.0f;
    float max_ratio_ = std::numeric_limits<float>::max();
    float min_density_ = 0.0f;
    float max_density_ = std::numeric_limits<float>::max();
    bool four_connected_ = true;
    std::vector<std::unique_ptr<XBlobFilter>> filters_;
};
