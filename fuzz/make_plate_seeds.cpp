// Writes the synthetic plate pictures of the plate-image seed corpus: the test crops, rectangular
// and square, as small PNG and JPEG files (no photograph of a real plate goes into the tree).
#include "AnprTestModels.h"

#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    struct Seed {
        const char *name;
        cv::Mat image;
        std::vector<int> params;
    };
    cv::Mat gray;
    cv::cvtColor(anprtest::rect_crop("CD456EF"), gray, cv::COLOR_BGR2GRAY);
    cv::Mat small;
    cv::resize(anprtest::rect_crop("ZZ999AA"), small, cv::Size(134, 38), 0, 0, cv::INTER_AREA);
    const Seed seeds[] = {
        {"rect.png", anprtest::rect_crop(), {cv::IMWRITE_PNG_COMPRESSION, 9}},
        {"rect.jpg", anprtest::rect_crop("EF789GH"), {cv::IMWRITE_JPEG_QUALITY, 60}},
        {"square.png", anprtest::square_crop(), {cv::IMWRITE_PNG_COMPRESSION, 9}},
        {"square.jpg", anprtest::square_crop("XY", "98765"), {cv::IMWRITE_JPEG_QUALITY, 60}},
        {"rect-gray.png", gray, {cv::IMWRITE_PNG_COMPRESSION, 9}},
        {"rect-small.jpg", small, {cv::IMWRITE_JPEG_QUALITY, 50}},
    };
    for (const Seed &seed : seeds) {
        const std::string path = folder + "/" + seed.name;
        if (!cv::imwrite(path, seed.image, seed.params)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
