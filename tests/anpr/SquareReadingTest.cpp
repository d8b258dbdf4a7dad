// Two-row plates with the last characters forced to the Italian layout: car plates end in two
// letters, motorcycle plates (two letters over five digits) in two more digits.
#include "AnprTestModels.h"

#include "anpr/XPlateReader.h"

#include <gtest/gtest.h>

using anprtest::code_image;
using anprtest::config_from_text;
using anprtest::entry;
using anprtest::model_text;

namespace {

// Each character is paired with an image code and a score. The cases show code_image(7) reading as
// '1' and code 14 as 'm', so these codes choose what each row image reads as. Only '7' carries
// 0.6, the weak digit of the third case.
const std::map<char, std::pair<int, double>> kNetworks = {
    {'a', {1, 0.9}}, {'b', {2, 0.9}}, {'d', {4, 0.9}}, {'x', {6, 0.9}}, {'1', {7, 0.9}}, {'2', {8, 0.9}},
    {'3', {9, 0.9}}, {'8', {10, 0.9}}, {'0', {11, 0.9}}, {'m', {14, 0.9}}, {'5', {15, 0.9}}, {'7', {16, 0.6}},
};

// Builds one image per code, in list order, so each row position matches the code given for it.
std::vector<cv::Mat> images(std::initializer_list<int> codes)
{
    std::vector<cv::Mat> out;
    for (int c : codes)
        out.push_back(code_image(c));
    return out;
}

} // namespace

TEST(SquareReadingTest, LastTwoPositionsFollowTheKindOfPlate)
{
    struct Case {
        const char *name;
        bool forced;
        std::vector<cv::Mat> row0;
        const char *plate;
    };
    // Car rows end in letters ('x' is code 6, 'm' code 14). Motorcycle rows end in digits ('5' is
    // code 15, '2' code 8).
    const Case cases[] = {
        {"car plate, letters forced", true, images({7, 8, 9, 6, 14}), "AB123XM"},
        {"motorcycle plate, letters forced", true, images({7, 8, 9, 15, 8}), "AB12352"},
        {"motorcycle plate with a weak digit", true, images({7, 8, 9, 16, 7}), "AB12371"},
        {"letter look-alikes stay letters on a car plate", true, images({7, 8, 9, 6, 2}), "AB123XB"},
        {"digit look-alikes stay digits on a motorcycle plate", true, images({7, 8, 9, 15, 10}), "AB12358"},
        {"car plate, not forced", false, images({7, 8, 9, 6, 14}), "AB123XM"},
        {"motorcycle plate, not forced", false, images({7, 8, 9, 15, 8}), "AB12352"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        XPlateReader reader;
        // Every case forces the Italian format. Only forced cases add the last-characters entry,
        // yet each unforced case expects the same text as its forced twin.
        std::string extra = entry("string", "force_country_format", "it");
        if (c.forced)
            extra += entry("bool", "force_italian_lastchars", "true");
        reader.load_config(config_from_text(model_text(kNetworks, extra)));
        reader.config.set_square(true);
        // A fresh reader per case keeps one case's config from reaching the next.
        reader.prepare();
        // The second row, codes 1 and 2, reads as "AB" and comes first in the expected text.
        const XPlateResult result = reader.read_rows(c.row0, images({1, 2}));
        EXPECT_TRUE(result.valid);
        EXPECT_EQ(result.text(), c.plate);
    }
}

// Where the long row's characters sit tells the two kinds apart even when every character is a
// look-alike (8/B, 0/D) that the networks cannot settle.
TEST(SquareReadingTest, LongRowSpacingTellsCarFromMotorcycle)
{
    struct Case {
        const char *name;
        std::vector<cv::Mat> row0;
        std::vector<float> centres;
        const char *plate;
    };
    const std::vector<float> even = {20, 48, 77, 105, 133};
    // The gaps here are 25, 25, 42 and 25, so the fourth gap is about 1.7 times the others and
    // marks letters after a space. The even row's gaps are all 28 or 29.
    const std::vector<float> spaced = {20, 45, 70, 112, 137};
    const std::vector<float> unclear = {20, 45, 70, 98, 123};  // 1.12 times the others: no call
    const Case cases[] = {
        {"evenly spaced look-alikes are digits", images({7, 8, 9, 10, 10}), even, "AB12388"},
        {"look-alikes after a space are letters", images({7, 8, 9, 10, 10}), spaced, "AB123BB"},
        {"zero look-alikes, even", images({7, 8, 9, 11, 10}), even, "AB12308"},
        {"zero look-alikes after a space", images({7, 8, 9, 11, 10}), spaced, "AB123DB"},
        {"unclear spacing: the networks decide", images({7, 8, 9, 15, 8}), unclear, "AB12352"},
        {"unclear spacing, letters", images({7, 8, 9, 6, 14}), unclear, "AB123XM"},
        {"a sixth image is trimmed with its centre", images({7, 7, 8, 9, 10, 10}), {0, 20, 48, 77, 105, 133}, "AB12388"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        XPlateReader reader;
        reader.load_config(config_from_text(model_text(
            kNetworks, entry("string", "force_country_format", "it") + entry("bool", "force_italian_lastchars", "true"))));
        reader.config.set_square(true);
        reader.prepare();
        // The centres are passed alongside the images, one per row0 image.
        const XPlateResult result = reader.read_rows(c.row0, images({1, 2}), c.centres);
        EXPECT_TRUE(result.valid);
        EXPECT_EQ(result.text(), c.plate);
    }
}
