#pragma once

// Tiny model texts and character images for the engine tests, in the model-file format.
//
// The test models project the 882 features onto one component: the foreground pixel count of
// column 0 (feature 862). A "code image" with its first n rows filled therefore projects to n.
// Each character network answers with a chosen peak score for one code and about 0 elsewhere.

#include "anpr/XConfig.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <vector>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>

namespace anprtest {

constexpr int kColumnZeroCountFeature = 700 + 70 + 2 + 55 + 35;

inline std::string entry(const std::string &type, const std::string &key, const std::string &value)
{
    return type + " " + key + " = \"" + value + "\";\n";
}

// A projection picking one feature (mean 0).
inline std::string pick_pca_text(int feature = kColumnZeroCountFeature)
{
    std::ostringstream s;
    s << 882 << ' ' << 1 << ' ' << 1 << ' ' << 882 << ' ';
    for (int c = 0; c < 882; ++c)
        s << (c == feature ? 1 : 0) << ' ';
    for (int r = 0; r < 882; ++r)
        s << 0 << ' ';
    return s.str();
}

// A one-input network of two hidden units whose output is about `peak` for inputs near `code`
// and about 0 elsewhere. Bias rows are multiplied by -1 (the bias unit).
inline std::string bump_network_text(int code, double peak)
{
    // output = sigmoid(a * (h0 - h1) - b); h0 = sigmoid(40 (x - code + 0.5)), h1 = sigmoid(40 (x - code - 0.5))
    const double b = 8.0;
    const double a = std::log(peak / (1.0 - peak)) + b;
    std::ostringstream s;
    s.precision(9);
    s << "1 1 2 1 ";
    s << 40 << ' ' << 40 << ' ';                                  // w_ih[0][0], w_ih[0][1]
    s << 40.0 * (code - 0.5) << ' ' << 40.0 * (code + 0.5) << ' '; // bias row
    s << a << ' ' << -a << ' ' << b << ' ';                        // w_ho rows 0, 1, bias
    return s.str();
}

// A model file text with a network per character: character -> (code, peak score).
inline std::string model_text(const std::map<char, std::pair<int, double>> &networks,
                              const std::string &extra_entries = entry("string", "force_country_format", "it"))
{
    std::string text = entry("PCA", "pca", pick_pca_text());
    for (const auto &[c, spec] : networks)
        text += entry("NeuralNetwork", std::string("ann_") + c, bump_network_text(spec.first, spec.second));
    return text + extra_entries;
}

inline XConfig config_from_text(const std::string &text)
{
    XConfig config;
    std::istringstream in(text);
    config.load_from_stream(in);
    return config;
}

// A 35 x 20 character image whose first `code` rows are foreground.
inline cv::Mat code_image(int code)
{
    cv::Mat image = cv::Mat::zeros(35, 20, CV_8UC1);
    image.rowRange(0, code).setTo(255);
    return image;
}

// A light card with dark characters drawn in the Hershey font, squeezed horizontally to the
// narrow proportions of plate characters, 30 pixels apart. Origins are given in the final image.
inline cv::Mat draw_plate(const std::vector<std::pair<std::string, cv::Point>> &rows, cv::Size size)
{
    constexpr int kStretch = 2;
    cv::Mat wide(size.height, size.width * kStretch, CV_8UC3, cv::Scalar(215, 220, 225));
    for (const auto &[text, origin] : rows) {
        for (size_t i = 0; i < text.size(); ++i) {
            const cv::Point at((origin.x + 30 * static_cast<int>(i)) * kStretch, origin.y);
            cv::putText(wide, text.substr(i, 1), at, cv::FONT_HERSHEY_SIMPLEX, 1.5, cv::Scalar(25, 25, 25), 7, cv::LINE_8);
        }
    }
    cv::Mat image;
    cv::resize(wide, image, size, 0, 0, cv::INTER_AREA);
    return image;
}

// The usual crops: a rectangular plate of 268 x 75 and a square one of 214 x 147.
inline cv::Mat rect_crop(const std::string &text = "AB123CD")
{
    return draw_plate({{text, {10, 58}}}, {268, 75});
}

inline cv::Mat square_crop(const std::string &top = "AB", const std::string &bottom = "12345")
{
    return draw_plate({{top, {70, 55}}, {bottom, {15, 125}}}, {214, 147});
}

// A model of the trained shape (a projection onto `components` values and 33 networks of five
// hidden units) with pseudo-random numbers: it reads something for every character.
inline std::string random_model_text(int components = 38, unsigned seed = 7)
{
    std::uint32_t state = seed;
    auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 24) - 0.5;
    };
    std::ostringstream pca;
    pca.precision(6);
    pca << 882 << ' ' << components << ' ' << 1 << ' ' << 882 << ' ';
    for (int i = 0; i < components * 882; ++i)
        pca << next() * 0.1 << ' ';
    for (int i = 0; i < 882; ++i)
        pca << next() << ' ';
    std::string text = entry("PCA", "pca", pca.str());
    for (char c : std::string("0123456789abcdefghjklmnprstuvwxyz")) {
        std::ostringstream net;
        net.precision(6);
        net << components << " 1 5 1 ";
        for (int i = 0; i < (components + 1) * 5 + 6; ++i)
            net << next() * 2.0 << ' ';
        text += entry("NeuralNetwork", std::string("ann_") + c, net.str());
    }
    return text + entry("string", "force_country_format", "it");
}

} // namespace anprtest
