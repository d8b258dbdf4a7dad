#pragma once

#include "anpr/XBlob.h"

#include <opencv2/core.hpp>

// Judges a blob by its look; true keeps it.
class XBlobFilter
{
public:
    virtual bool operator()(const XBlob &blob) = 0;
    virtual ~XBlobFilter() = default;
};

// A dark, greyish stroke on a lighter background, measured in the colour image (blue, green, red)
// in whose coordinates the blobs were found. The image is not owned.
class ColorFilter : public XBlobFilter
{
public:
    explicit ColorFilter(const cv::Mat *image)
        : image(image)
    {
    }
    bool operator()(const XBlob &blob) override;

    const cv::Mat *image;
};

// Shape measures: few transitions, few holes, not a thin sliver.
class FeatureFilter : public XBlobFilter
{
public:
    bool operator()(const XBlob &blob) override;
};
