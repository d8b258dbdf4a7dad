/*
 * Checks the blob finder, the blob measures and the two blob filters on small hand-drawn masks.
 * from_rows turns rows of '#' and '.' into a binary image. find_blobs or count_blobs labels that
 * image, and the finder tests assert connectivity, bounding boxes, discovery order, inclusive
 * range limits, the label limit and the order of filters. The remaining tests call count_holes,
 * transition_ratio, thin and min_rect_ratio directly on masks. They also run ColorFilter against a
 * colour image, where the blob's x and y place its mask, and FeatureFilter on masks alone.
 */
#include "anpr/XBlobFilter.h"
#include "anpr/XBlobFinder.h"
#include "anpr/XMiscTools.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds a mask as tall as the list and as wide as its first row, with '#' becoming 255 and every
// other character 0. Each row is read up to the first row's width, so all rows must be at least
// that long.
cv::Mat from_rows(std::initializer_list<const char *> rows)
{
    const int h = static_cast<int>(rows.size());
    const int w = static_cast<int>(std::strlen(*rows.begin()));
    cv::Mat m = cv::Mat::zeros(h, w, CV_8UC1);
    int r = 0;
    for (const char *row : rows) {
        for (int c = 0; c < w; ++c)
            m.at<uchar>(r, c) = row[c] == '#' ? 255 : 0;
        ++r;
    }
    return m;
}

} // namespace

TEST(XBlobFinderTest, Connectivity)
{
    XBlobFinder finder;
    const cv::Mat single = from_rows({"#"});
    // One pixel gives one blob at (0, 0) of area 1, whose mask is cropped to its one-pixel box.
    const std::vector<XBlob> one = finder.find_blobs(single);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].x, 0);
    EXPECT_EQ(one[0].y, 0);
    EXPECT_EQ(one[0].area, 1);
    EXPECT_EQ(one[0].mask.at<uchar>(0, 0), 255);

    const cv::Mat diagonal = from_rows({"....", ".#..", "..#.", "...."});
    // The two pixels meet only at a corner, so the default four-connectivity counts two blobs;
    // set_four_connected(0) switches to eight-connectivity and joins them.
    EXPECT_EQ(finder.count_blobs(diagonal), 2);
    finder.set_four_connected(0);
    EXPECT_EQ(finder.count_blobs(diagonal), 1);
    // The value 5 leaves the setting as it was, so the finder stays eight-connected.
    finder.set_four_connected(5); // ignored
    EXPECT_FALSE(finder.four_connected());

    // Both anti-diagonal corners join with 8-connectivity.
    const cv::Mat cross = from_rows({"#.#", ".#.", "#.#"});
    // With eight-connectivity the four corners join the centre through their diagonals, giving one
    // blob of all 5 pixels.
    const std::vector<XBlob> all = finder.find_blobs(cross);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].area, 5);
}

TEST(XBlobFinderTest, MasksBoxesAndDiscoveryOrder)
{
    const cv::Mat image = from_rows({"......", "..##..", "..#...", "......", "#....#", "#....."});
    XBlobFinder finder;
    // Blobs come out in raster order of their first pixel: (2, 1) on row 1, then (0, 4) and (5, 4)
    // on row 4.
    const std::vector<XBlob> blobs = finder.find_blobs(image);
    ASSERT_EQ(blobs.size(), 3u);
    EXPECT_EQ(blobs[0].x, 2);
    EXPECT_EQ(blobs[0].y, 1);
    EXPECT_EQ(blobs[0].area, 3);
    // The mask spans just the bounding box and keeps the box's unset pixel at 0, so comparing it
    // with the 2 x 2 pattern checks both the crop and the contents.
    EXPECT_EQ(cv::countNonZero(blobs[0].mask != from_rows({"##", "#."})), 0);
    EXPECT_EQ(blobs[1].x, 0);
    EXPECT_EQ(blobs[1].y, 4);
    EXPECT_EQ(blobs[1].height(), 2);
    EXPECT_EQ(blobs[2].x, 5);

    // Inverted threshold: the background becomes the foreground.
    finder.set_invert(true);
    // The 30 background pixels form one connected region around the three blobs, so inverting
    // yields a single blob.
    EXPECT_EQ(finder.count_blobs(image), 1);
}

TEST(XBlobFinderTest, RangeChecks)
{
    // A 6 x 24 box passes every test but the height.
    cv::Mat bar = cv::Mat::zeros(30, 10, CV_8UC1);
    // The bar is 6 wide and 24 tall, with area 144, density 1 and width-to-height ratio 0.25.
    bar(cv::Rect(2, 3, 6, 24)).setTo(255);
    XBlobFinder finder;
    finder.set_four_connected(0);
    finder.set_width_range(6, 40);
    finder.set_ratio_range(0.17f, 0.7f);
    EXPECT_EQ(finder.count_blobs(bar), 1);
    finder.set_height_range(25, 60);
    EXPECT_EQ(finder.count_blobs(bar), 0);
    // Each limit is inclusive: a minimum height of 25 drops the bar, while 24 keeps it, and the
    // area range 144..144 also keeps it.
    finder.set_height_range(24, 60);
    EXPECT_EQ(finder.count_blobs(bar), 1);
    finder.set_area_range(145, 1000);
    EXPECT_EQ(finder.count_blobs(bar), 0);
    finder.set_area_range(144, 144);
    EXPECT_EQ(finder.count_blobs(bar), 1);
    // A full box has density 1.0, which is above a maximum of 0.99.
    finder.set_density_range(0.0f, 0.99f);
    EXPECT_EQ(finder.count_blobs(bar), 0);
    finder.set_density_range(0.0f, 1.0f);
    finder.set_ratio_range(0.26f, 0.7f); // 6 / 24 = 0.25
    EXPECT_EQ(finder.count_blobs(bar), 0);

    // A minimum below 2 is stored as 1.
    XBlobFinder small;
    small.set_width_range(-3, 10);
    // So a negative minimum cannot admit zero-width boxes.
    EXPECT_EQ(small.min_width(), 1);
}

TEST(XBlobFinderTest, LabelOverflowKeepsWhatWasFound)
{
    // 256 x 256 isolated pixels: more components than 16-bit labels.
    cv::Mat dots = cv::Mat::zeros(512, 512, CV_8UC1);
    for (int r = 0; r < 512; r += 2)
        for (int c = 0; c < 512; c += 2)
            dots.at<uchar>(r, c) = 255;
    XBlobFinder finder;
    // The grid holds 65536 isolated dots, but the count stops at 65534; the blobs labelled before
    // the limit are still returned rather than the call failing.
    EXPECT_EQ(finder.count_blobs(dots), 65534);
}

TEST(XBlobFinderTest, FiltersRunInOrderAndStopAtTheFirstRejection)
{
    // Counts every call through the shared pointer and answers with a fixed verdict.
    struct Recorder : XBlobFilter {
        Recorder(int *calls, bool answer)
            : calls(calls)
            , answer(answer)
        {
        }
        bool operator()(const XBlob &) override
        {
            ++*calls;
            return answer;
        }
        int *calls;
        bool answer;
    };
    int first = 0, second = 0;
    XBlobFinder finder;
    finder.add_filter(new Recorder(&first, false));
    finder.add_filter(new Recorder(&second, true));
    // "#.#" holds two blobs. The first filter rejects each of them, so it runs twice and the
    // second filter never runs: filters run in the order they were added and stop at the first
    // false.
    EXPECT_EQ(finder.count_blobs(from_rows({"#.#"})), 0);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 0);
}

TEST(BlobMeasures, HolesAndTransitions)
{
    struct Case {
        const char *name;
        cv::Mat mask;
        int holes;
    };
    const Case cases[] = {
        {"ring", from_rows({"#####", "#...#", "#...#", "#####"}), 1},
        {"figure eight", from_rows({"###", "#.#", "###", "#.#", "###"}), 2},
        {"solid bar", from_rows({"####", "####"}), 0},
        {"background leaking through a corner is no hole", from_rows({".###", "#..#", "###."}), 0},
        {"empty mask", cv::Mat::zeros(4, 4, CV_8UC1), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(count_holes(c.mask), c.holes);
    }

    EXPECT_EQ(transition_ratio(cv::Mat(5, 7, CV_8UC1, cv::Scalar(255))), 0.0f);
    // An all-background mask gives NaN rather than a number.
    EXPECT_TRUE(std::isnan(transition_ratio(cv::Mat::zeros(3, 3, CV_8UC1))));
    // Runs touching the left or top edge are not counted: ".#.#" has row steps at columns 1 and 3
    // and, being one row, no column steps.
    EXPECT_FLOAT_EQ(transition_ratio(from_rows({".#.#"})), 1.0f);
    // The expected values fit counting only background-to-foreground steps along rows and columns,
    // divided by the foreground pixel count. Here the single step into (1, 1) over three pixels
    // gives 1/3.
    EXPECT_FLOAT_EQ(transition_ratio(from_rows({"##", ".#"})), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(transition_ratio(from_rows({"#.", "##"})), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(transition_ratio(from_rows({"#.#", "...", "#.#"})), 1.0f);
}

TEST(BlobMeasures, Thinning)
{
    cv::Mat line = cv::Mat::zeros(12, 7, CV_8UC1);
    line(cv::Rect(3, 1, 1, 10)).setTo(255);
    cv::Mat thinned_line = line.clone();
    thin(thinned_line);
    // A line that is already one pixel wide is left unchanged.
    EXPECT_EQ(cv::countNonZero(thinned_line != line), 0);

    cv::Mat bar = cv::Mat::zeros(7, 14, CV_8UC1);
    bar(cv::Rect(1, 2, 12, 3)).setTo(255);
    // The three-row bar thins to its middle row, spanning the same 12 columns.
    thin(bar);
    cv::Mat expected = cv::Mat::zeros(7, 14, CV_8UC1);
    expected(cv::Rect(1, 3, 12, 1)).setTo(255);
    EXPECT_EQ(cv::countNonZero(bar != expected), 0);

    cv::Mat filled(8, 8, CV_8UC1, cv::Scalar(255));
    thin(filled);
    // A fully set 8 x 8 image thins to 2 pixels, neither on the first row nor in the first column.
    EXPECT_EQ(cv::countNonZero(filled), 2);
    EXPECT_EQ(cv::countNonZero(filled.row(0)) + cv::countNonZero(filled.col(0)), 0);
}

TEST(BlobMeasures, MinRectRatio)
{
    cv::Mat square = cv::Mat::zeros(10, 10, CV_8UC1);
    square(cv::Rect(2, 2, 5, 5)).setTo(255);
    EXPECT_NEAR(min_rect_ratio(square), 1.0, 1e-5);
    cv::Mat sliver = cv::Mat::zeros(30, 30, CV_8UC1);
    cv::line(sliver, cv::Point(2, 2), cv::Point(27, 27), cv::Scalar(255), 1);
    EXPECT_LT(min_rect_ratio(sliver), 0.1f);
    // An empty mask gives 0 rather than a ratio.
    EXPECT_EQ(min_rect_ratio(cv::Mat::zeros(4, 4, CV_8UC1)), 0.0f);
}

TEST(BlobFilters, ColorAndFeature)
{
    // A dark "I" with a light margin on a light grey card.
    cv::Mat color(40, 20, CV_8UC3, cv::Scalar(200, 200, 200));
    cv::Mat mask = cv::Mat::zeros(30, 12, CV_8UC1);
    mask(cv::Rect(3, 0, 6, 30)).setTo(255);
    color(cv::Rect(5 + 3, 5, 6, 30)).setTo(cv::Scalar(30, 30, 30));
    // The blob sits at (5, 5) in the colour image, so mask column 3 lands on image column 8, where
    // the dark stroke is drawn; its area is 6 * 30 = 180.
    XBlob blob{mask, 5, 5, 180};
    ColorFilter filter(&color);
    EXPECT_TRUE(filter(blob));

    // A strongly blue stroke, a coloured stroke and a stroke as light as its background fail.
    struct Case {
        const char *name;
        cv::Scalar stroke;
    };
    const Case rejected[] = {
        {"blue", cv::Scalar(160, 40, 40)}, {"red", cv::Scalar(10, 10, 170)}, {"too light", cv::Scalar(175, 175, 175)}};
    for (const Case &c : rejected) {
        SCOPED_TRACE(c.name);
        color(cv::Rect(5 + 3, 5, 6, 30)).setTo(c.stroke);
        EXPECT_FALSE(filter(blob));
    }

    // A completely filled box has no background pixel.
    cv::Mat full(30, 12, CV_8UC1, cv::Scalar(255));
    color.setTo(cv::Scalar(200, 200, 200));
    color(cv::Rect(5, 5, 12, 30)).setTo(cv::Scalar(20, 20, 20));
    // The mask fills its whole box, so no background pixel is left to compare the stroke against,
    // and the filter rejects the blob even with a dark stroke on it.
    EXPECT_FALSE(filter(XBlob{full, 5, 5, 360}));

    FeatureFilter features;
    EXPECT_TRUE(features(blob));
    // Many transitions: a comb.
    cv::Mat comb = cv::Mat::zeros(30, 12, CV_8UC1);
    for (int c = 0; c < 12; c += 2)
        comb.col(c).setTo(255);
    comb.row(0).setTo(255);
    // Six one-pixel columns joined by the top row give many transitions for their area.
    EXPECT_FALSE(features(XBlob{comb, 0, 0, cv::countNonZero(comb)}));
}
