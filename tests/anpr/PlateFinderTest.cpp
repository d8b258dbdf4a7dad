/*
 * Checks XPlateFinder step by step, from the spacing rules that pick a run of character blobs out
 * of a line, through median height filtering, centre ordering, line grouping and joining narrow
 * strokes, to splitting one wide blob into characters. The locate tests then drive the whole path
 * from a drawn colour crop to binary character images in one row or, for square plates, two.
 * Finders are built from configuration text, with the square flag set before apply_config() so it
 * is applied with the rest of the settings. Blobs are solid white masks, so their width, area and
 * centre follow from the arguments.
 */
#include "AnprTestModels.h"

#include "anpr/XPlateFinder.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

using anprtest::config_from_text;
using anprtest::draw_plate;
using anprtest::entry;

namespace {

// x is the left edge, as the centre checks below show (x + w / 2). The area is the full w * h
// because the mask is solid.
XBlob box(int x, int y, int w = 16, int h = 40)
{
    return XBlob{cv::Mat(h, w, CV_8UC1, cv::Scalar(255)), x, y, w * h};
}

// Blobs left to right whose centres are `gaps` apart.
std::vector<XBlob> row_with_gaps(std::initializer_list<int> gaps, int y = 10)
{
    // All blobs share the default width, so gaps between left edges equal gaps between centres;
    // for example, gaps {30, 30} give x = 10, 40, 70.
    std::vector<XBlob> blobs{box(10, y)};
    int x = 10;
    for (int g : gaps) {
        x += g;
        blobs.push_back(box(x, y));
    }
    return blobs;
}

XPlateFinder finder_with(const std::string &text, bool square = false)
{
    XConfig config = config_from_text(text);
    config.set_square(square);
    XPlateFinder finder;
    finder.apply_config(config);
    return finder;
}

// First and last x of a run (or -1, -1 when empty) and its size.
struct RunShape {
    size_t size;
    int first_x;
    int last_x;
};

RunShape run_of(const std::vector<XBlob> &run)
{
    if (run.empty())
        return {0, -1, -1};
    return {run.size(), run.front().x, run.back().x};
}

// True when every pixel is 0 or 255, that is when the two match counts add up to the pixel count.
bool only_binary(const cv::Mat &image)
{
    return cv::countNonZero(image == 0) + cv::countNonZero(image == 255) == image.rows * image.cols;
}

} // namespace

// In the first case the x values are 10, 40, ..., 190 and then 280; the gap of 90 ends the run at
// 190. In the second case the gap of 90 comes first, so the run is 100 to 280. In the Swedish case
// the gap is 75 = 2.5 * 30, placing the blobs at 10, 40, 70, 145, 175, 205.
TEST(SelectRun, PlainAndSwedishRules)
{
    struct Case {
        const char *name;
        std::string config;
        std::vector<XBlob> group;
        RunShape expected;
    };
    const std::string minc7 = entry("int", "min_characters", "7");
    const std::string minc6 = entry("int", "min_characters", "6");
    const std::string swedish = entry("bool", "enable_swedish_plate_support", "true");
    const Case cases[] = {
        {"seven even blobs and a far extra one", minc7, row_with_gaps({30, 30, 30, 30, 30, 30, 90}), {7, 10, 190}},
        {"an extra far blob on the left restarts the run", minc7, row_with_gaps({90, 30, 30, 30, 30, 30, 30}), {7, 100, 280}},
        {"swedish gap of 2.5 joins the halves", minc6 + swedish, row_with_gaps({30, 30, 75, 30, 30}), {6, 10, 205}},
        {"without the swedish rule only the last three remain", minc7, row_with_gaps({30, 30, 75, 30, 30}), {0, -1, -1}},
        {"six even blobs are too few for seven", minc7, row_with_gaps({30, 30, 30, 30, 30}), {0, -1, -1}},
        {"six even blobs are enough for six", minc6, row_with_gaps({30, 30, 30, 30, 30}), {6, 10, 160}},
        {"one blob", minc7, {box(5, 5)}, {0, -1, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        XPlateFinder finder = finder_with(c.config);
        const RunShape run = run_of(finder.select_run(c.group));
        EXPECT_EQ(run.size, c.expected.size);
        EXPECT_EQ(run.first_x, c.expected.first_x);
        EXPECT_EQ(run.last_x, c.expected.last_x);
    }
}

// The spaced layout puts blobs at x = 10, 40, 103, 133, 163, 226, 256, with gaps of 63 (2.1 * 30)
// between the letter pairs and the digits. The square case places the wider gap third: 10, 40, 70,
// 133, 163.
TEST(SelectRun, SpacedRule)
{
    struct Case {
        const char *name;
        std::string config;
        bool square;
        std::vector<XBlob> group;
        RunShape expected;
    };
    const std::string spaced = entry("bool", "enable_italian_spaced_letters", "1");
    const std::string minc3 = entry("int", "min_characters", "3");
    const std::string minc5 = entry("int", "min_characters", "5");
    const Case cases[] = {
        {"two letters, three digits, two letters", spaced, false, row_with_gaps({30, 63, 30, 30, 63, 30}), {7, 10, 256}},
        {"the same layout without the spaced rule", "", false, row_with_gaps({30, 63, 30, 30, 63, 30}), {0, -1, -1}},
        {"a too wide gap after the first good one keeps the initial end", spaced + minc5, false,
         row_with_gaps({30, 90, 30, 30}), {5, 10, 190}},
        {"two wide gaps are no plate", spaced + minc3, false, row_with_gaps({40, 40}), {0, -1, -1}},
        {"two narrow gaps are", spaced + minc3, false, row_with_gaps({30, 30}), {3, 10, 70}},
        {"a short run is refused", spaced, false, row_with_gaps({30, 60, 120}), {0, -1, -1}},
        {"square: the wider gap is allowed two after the first", spaced, true, row_with_gaps({30, 30, 63, 30}),
         {5, 10, 163}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        XPlateFinder finder = finder_with(c.config, c.square);
        const RunShape run = run_of(finder.select_run(c.group));
        EXPECT_EQ(run.size, c.expected.size);
        EXPECT_EQ(run.first_x, c.expected.first_x);
        EXPECT_EQ(run.last_x, c.expected.last_x);
    }
}

TEST(PlateFinderSteps, MedianHeightsAndOrder)
{
    // After sorting, the element at index size / 2 is taken, so {1, 2, 3, 4} gives 3; an empty
    // input gives 0.
    EXPECT_EQ(XPlateFinder::findMedian(std::vector<int>{4, 1, 3, 2}), 3); // upper median
    EXPECT_EQ(XPlateFinder::findMedian(std::vector<int>{}), 0);
    EXPECT_EQ(XPlateFinder::findMedian(std::vector<float>{2.5f}), 2.5f);

    std::vector<XBlob> group;
    // The median height is 40 (sorted: 28, 29, 39, 40, 40, 40, 41, 52). The kept list drops 52 and
    // 28 but keeps 29, so the lower limit lies between 28 and 29.
    for (int h : {40, 40, 41, 39, 28, 52, 40, 29})
        group.push_back(box(static_cast<int>(group.size()) * 20, 0, 10, h));
    std::vector<int> kept;
    for (const XBlob &b : XPlateFinder::filter_heights(group))
        kept.push_back(b.height());
    EXPECT_EQ(kept, (std::vector<int>{40, 40, 41, 39, 40, 29}));

    std::vector<XBlob> order{box(50, 0, 10), box(10, 0, 30), box(30, 0, 4)};
    XPlateFinder::sort_by_center(order);
    // The order follows centres, x + w / 2: 10 + 15 = 25, 30 + 2 = 32, 50 + 5 = 55.
    EXPECT_EQ(order[0].x, 10); // centre 25
    EXPECT_EQ(order[1].x, 30); // centre 32
    EXPECT_EQ(order[2].x, 50); // centre 55
}

TEST(PlateFinderSteps, GroupLines)
{
    std::vector<XBlob> blobs;
    for (int i = 0; i < 7; ++i)
        blobs.push_back(box(20 + 30 * i, 20)); // centres on row 40
    blobs.push_back(box(60, 80));              // centres on row 100
    blobs.push_back(box(90, 80));

    XPlateFinder rect = finder_with("");
    // group_lines reads the frame size from color, so a blank 260 x 150 frame is enough. The seven
    // blobs have centres on row 40 and the pair on row 100.
    rect.color = cv::Mat(150, 260, CV_8UC3);
    std::vector<std::vector<XBlob>> groups = rect.group_lines(blobs);
    // Five groups come back even for empty input; the first holds the seven-blob line.
    ASSERT_EQ(groups.size(), 5u);
    EXPECT_EQ(groups[0].size(), 7u);
    for (const XBlob &b : groups[0])
        EXPECT_EQ(b.y, 20);

    // Square plates hand every blob to one line only.
    XPlateFinder square = finder_with("", true);
    square.color = cv::Mat(150, 260, CV_8UC3);
    groups = square.group_lines(blobs);
    ASSERT_EQ(groups.size(), 5u);
    size_t total = 0;
    for (const auto &g : groups)
        total += g.size();
    EXPECT_EQ(total, 9u);
    EXPECT_EQ(groups[0].size(), 7u);
    const bool lower_line_found = std::any_of(groups.begin() + 1, groups.end(), [](const std::vector<XBlob> &g) {
        return g.size() == 2 && g[0].y == 80 && g[1].y == 80;
    });
    EXPECT_TRUE(lower_line_found);

    // Nothing to vote on: five empty groups.
    groups = rect.group_lines({});
    ASSERT_EQ(groups.size(), 5u);
    for (const auto &g : groups)
        EXPECT_TRUE(g.empty());
}

TEST(PlateFinderLocate, RectangularCrop)
{
    XPlateFinder finder = finder_with("");
    std::vector<cv::Mat> row0, row1;
    // Text is drawn at (10, 58) on a 268 x 75 card. Each located character is scaled to 20 x 35,
    // kept binary, and must have more than 60 set pixels, so it is not blank.
    const cv::Mat plate = draw_plate({{"AB123CD", {10, 58}}}, {268, 75});
    ASSERT_TRUE(finder.locate(plate, row0, row1));
    EXPECT_EQ(row0.size(), 7u);
    EXPECT_TRUE(row1.empty());
    for (const cv::Mat &c : row0) {
        EXPECT_EQ(c.rows, 35);
        EXPECT_EQ(c.cols, 20);
        EXPECT_EQ(c.type(), CV_8UC1);
        EXPECT_TRUE(only_binary(c));
        EXPECT_GT(cv::countNonZero(c), 60);
    }
    // Blob coordinates refer to the filtered copy of the input.
    EXPECT_EQ(finder.color.size(), plate.size());
    for (size_t i = 1; i < finder.items.size(); ++i)
        EXPECT_GT(finder.items[i].x, finder.items[i - 1].x);

    // Six characters are too few for seven expected.
    EXPECT_FALSE(finder.locate(draw_plate({{"AB123C", {10, 58}}}, {268, 75}), row0, row1));
    EXPECT_TRUE(row0.empty());
    // A blank card and a too small image have no plate.
    EXPECT_FALSE(finder.locate(cv::Mat(75, 268, CV_8UC3, cv::Scalar(200, 200, 200)), row0, row1));
    // A card only 9 rows high gives no plate.
    EXPECT_FALSE(finder.locate(cv::Mat(9, 268, CV_8UC3, cv::Scalar(200, 200, 200)), row0, row1));
}

TEST(PlateFinderLocate, SquareCrop)
{
    XPlateFinder finder = finder_with("", true);
    std::vector<cv::Mat> row0, row1;
    // row0 holds the long five-digit lower line and row1 the two upper letters.
    ASSERT_TRUE(finder.locate(draw_plate({{"AB", {70, 55}}, {"12345", {15, 125}}}, {214, 147}), row0, row1));
    EXPECT_EQ(row0.size(), 5u);
    EXPECT_EQ(row1.size(), 2u);
    for (const auto *row : {&row0, &row1})
        for (const cv::Mat &c : *row) {
            EXPECT_EQ(c.size(), cv::Size(20, 35));
            EXPECT_TRUE(only_binary(c));
        }
    // Without the short row the long row still makes a plate.
    ASSERT_TRUE(finder.locate(draw_plate({{"12345", {15, 125}}}, {214, 147}), row0, row1));
    EXPECT_EQ(row0.size(), 5u);
    EXPECT_TRUE(row1.empty());
    // Four characters are not enough for the long row.
    EXPECT_FALSE(finder.locate(draw_plate({{"AB", {70, 55}}, {"1234", {15, 125}}}, {214, 147}), row0, row1));
}

TEST(PlateFinderSteps, NarrowNeighboursJoinIntoOneCharacter)
{
    struct Case {
        const char *what;
        std::vector<XBlob> row;
        std::vector<int> widths; // of the blobs after joining, left to right
    };
    // Characters 16 wide on a pitch of 24; the fourth one cut into two strokes where noted.
    auto row = [](std::vector<XBlob> middle) {
        std::vector<XBlob> blobs{box(10, 10), box(34, 10), box(58, 10)};
        blobs.insert(blobs.end(), middle.begin(), middle.end());
        for (int x : {106, 130, 154})
            blobs.push_back(box(x, 10));
        return blobs;
    };
    // Strokes at 82 and 91 (7 wide) span 82 to 98, 16 pixels, one character's width, so they join.
    // At 78 and 97 they span 26 and stay apart. A 6-wide blob beside a full 16-wide letter is not
    // merged into it.
    const Case cases[] = {
        {"a letter in two strokes", row({box(82, 10, 7), box(91, 10, 7)}), {16, 16, 16, 16, 16, 16, 16}},
        {"strokes too far apart for one letter", row({box(78, 10, 7), box(97, 10, 7)}), {16, 16, 16, 7, 7, 16, 16, 16}},
        {"a narrow 1 beside a letter", row({box(86, 10, 6), box(100, 10, 16)}), {16, 16, 16, 6, 16, 16, 16, 16}},
        {"nothing narrow", row({box(82, 10)}), {16, 16, 16, 16, 16, 16, 16}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<XBlob> joined = XPlateFinder::join_narrow(c.row);
        std::vector<int> widths;
        for (const XBlob &blob : joined)
            widths.push_back(blob.width());
        EXPECT_EQ(widths, c.widths);
    }
    // The joined blob holds both strokes where they were.
    const std::vector<XBlob> joined = XPlateFinder::join_narrow(row({box(82, 10, 7), box(91, 10, 7)}));
    ASSERT_EQ(joined.size(), 7u);
    // The mask is the union of both strokes, so the 2-pixel gap between x 89 and 91 stays empty
    // and the set count equals 2 * 7 * 40 = 560.
    EXPECT_EQ(joined[3].x, 82);
    EXPECT_EQ(joined[3].area, 2 * 7 * 40);
    EXPECT_EQ(cv::countNonZero(joined[3].mask), 2 * 7 * 40);
}

TEST(PlateFinderSteps, WideBlobSplitsIntoCharacters)
{
    // Two dark rings 16 x 40 (two zeros) joined by a thin bar on a light plate: one blob too wide
    // for a character, which the ordinary extraction drops and the split gives back as two.
    XPlateFinder finder = finder_with("string force_country_format = \"it\";");
    // Each 4-pixel outline extends 2 pixels past its Rect, so each ring covers 16 x 40, the first
    // from x 30 and the second up to x 67. The bar at x 46 to 51 joins them into one blob 38 wide.
    // Inverting the threshold makes the dark marks the 255 foreground.
    finder.color = cv::Mat(80, 120, CV_8UC3, cv::Scalar(230, 230, 230));
    cv::rectangle(finder.color, cv::Rect(32, 22, 12, 36), cv::Scalar(20, 20, 20), 4);
    cv::rectangle(finder.color, cv::Rect(54, 22, 12, 36), cv::Scalar(20, 20, 20), 4);
    cv::rectangle(finder.color, cv::Rect(46, 38, 6, 3), cv::Scalar(20, 20, 20), cv::FILLED);
    cv::Mat binary;
    cv::cvtColor(finder.color, binary, cv::COLOR_BGR2GRAY);
    cv::threshold(binary, binary, 128, 255, cv::THRESH_BINARY_INV);

    // The joined blob is too wide for a character, so both the ordinary extraction and the variant
    // without splitting return nothing.
    EXPECT_TRUE(finder.character_blobs(binary).empty());
    EXPECT_TRUE(finder.variant_blobs(binary, false).empty());
    const std::vector<XBlob> pieces = finder.variant_blobs(binary, true);
    ASSERT_EQ(pieces.size(), 2u);
    // Cut in the middle of the bar: each ring keeps half of it.
    EXPECT_EQ(pieces[0].x, 30);
    EXPECT_EQ(pieces[1].x + pieces[1].width(), 68);
    EXPECT_NEAR(pieces[0].width(), pieces[1].width(), 1);
    for (const XBlob &piece : pieces)
        EXPECT_EQ(piece.height(), 40);
}
