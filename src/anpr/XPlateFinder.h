#pragma once

#include "anpr/XBlob.h"
#include "anpr/XConfig.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <vector>

// One other way of cutting a crop into characters: how the stroke image is made and how its blobs
// are edited before the rows are chosen. The default values give the stroke image of locate().
struct XCutVariant {
    int block = 13;          // adaptive threshold block size
    double constant = 15.0;  // adaptive threshold constant
    bool equalise = false;   // local histogram equalisation of the brightness image first
    bool lines_off = false;  // stroke runs longer than a character can be are erased
    int close = 0;           // square kernel size of a closing of the stroke image (0: none)
    bool row_cut = false;    // two-row plates: the rows are cut apart at the row profile's valley
    bool split_wide = false; // blobs too wide for one character are split at column-profile minima
    bool join_narrow = false;// two narrow neighbours that together are a character's width join
};

// Finds the characters of a plate in a colour crop and returns them straightened, scaled to 20 x 35
// and binarised, row by row. Rectangular plates have one row; square plates (the configuration's
// square flag) have a long row of at least five characters and a short row of at least two.
class XPlateFinder
{
public:
    static constexpr int kAngleCount = 315;
    static constexpr int kCharWidth = 20;
    static constexpr int kCharHeight = 35;

    XPlateFinder();

    // Takes the handle (sharing the store, copying the square flag) and writes back the default
    // rules: "min_characters" and "expected_characters" become the int 7 when absent or not
    // numeric, and a "min_characters" of 2 or less becomes 3.
    void apply_config(const XConfig &configuration);

    // Image: 3-channel 8-bit (blue, green, red), at least 10 x 10. Clears both lists, then fills
    // them with the character images of the plate's rows. False when too few characters line up.
    bool locate(const cv::Mat &image, std::vector<cv::Mat> &row0, std::vector<cv::Mat> &row1);

    // After locate() on an image: cuts the same crop another way and fills the rows as locate()
    // does. False when it gives too few characters, or when no image was located before.
    bool locate_variant(const XCutVariant &variant, std::vector<cv::Mat> &row0, std::vector<cv::Mat> &row1);

    // The binary image of dark strokes of `color` (the median-filtered input): the brightest
    // channel, stretched to 0..255, adaptive threshold; stroke pixels are 255.
    cv::Mat stroke_image() const;
    // Every character-sized blob of `binary` (in `color`'s coordinates) that passes the colour and
    // shape filters, in discovery order.
    std::vector<XBlob> character_blobs(const cv::Mat &binary);
    // The same blobs as character_blobs; with `split`, a blob too wide for one character is split
    // at the lowest columns of its profile into pieces that each pass the character checks.
    std::vector<XBlob> variant_blobs(const cv::Mat &binary, bool split);
    // The chosen character blobs of `binary` (in `color`'s coordinates) into `items`, with the
    // number of blobs of the first and the second row. With `variant`, blobs are split and joined
    // as it says.
    void find_candidates(const cv::Mat &binary, int &count0, int &count1, const XCutVariant *variant = nullptr);
    // Joins neighbours of a sorted row that are both narrow and together about one character wide.
    static std::vector<XBlob> join_narrow(const std::vector<XBlob> &sorted);
    // Five groups of blobs whose centres lie on the strongest near-horizontal lines.
    std::vector<std::vector<XBlob>> group_lines(std::vector<XBlob> blobs) const;
    // Keeps the blobs whose height is within 30 % of the median height.
    static std::vector<XBlob> filter_heights(const std::vector<XBlob> &group);
    // Left to right by horizontal centre.
    static void sort_by_center(std::vector<XBlob> &group);
    // The run of evenly spaced consecutive blobs of a sorted group (empty when none is accepted).
    std::vector<XBlob> select_run(const std::vector<XBlob> &group);
    // Straightens, scales and binarises `items` first..last into `out`; returns the row's angle.
    float normalize_chars(int first, int last, float angle, bool second_row, std::vector<cv::Mat> &out);

    // The element at position n / 2 after partial ordering (the upper median), or 0 when empty.
    template <typename T>
    static T findMedian(std::vector<T> values)
    {
        if (values.empty())
            return T();
        const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
        std::nth_element(values.begin(), middle, values.end());
        return *middle;
    }

    std::vector<XBlob> items;
    cv::Mat color;
    float cos_table[kAngleCount];
    float sin_table[kAngleCount];
    float angle_step = 0.01f;
    XConfig config;

private:
    int min_characters();
    // The brightest channel of `color`, stretched to 0..255 (frame 0).
    cv::Mat brightness() const;
    // Normalises the rows found by find_candidates into the lists; false when too few.
    bool finish(int count0, int count1, std::vector<cv::Mat> &row0, std::vector<cv::Mat> &row1);
    bool passes_character_checks(const XBlob &blob);

    cv::Mat brightness_; // of the last located image; empty before

};
