/*
 * Tests the reading stages one at a time: the fixed layout of XFeatures vectors, XCharClassifier
 * choosing within an allowed alphabet, XPlateReader applying rectangular and square plate rules to
 * rows of character images, XPlateEngine voting over its last five frames, and the engine's scan
 * entry points with their refusals, model checks and progress lines. The anprtest helpers build
 * each model from text. In the expectations, code_image(n) is an image that the network paired
 * with code n answers with that pair's score. Each reader calls prepare after its shape is set,
 * and engines are reset wherever a test needs an empty history.
 */
#include "AnprTestModels.h"

#include "anpr/XCharClassifier.h"
#include "anpr/XDiagnostics.h"
#include "anpr/XFeatures.h"
#include "anpr/XPlateEngine.h"
#include "anpr/XPlateReader.h"

#include <gtest/gtest.h>

#include <iterator>

#include <cstdlib>

#include <fstream>

#include <cmath>
#include <functional>

using anprtest::code_image;
using anprtest::config_from_text;
using anprtest::entry;
using anprtest::model_text;

// For a 35 x 20 cell the vector holds 882 values: 700 pixel shares, then two edge values per row
// (70), a hole count, a transition ratio, 55 run counts and 55 pixel counts, each given per row
// and then per column (700 + 70 + 2 + 55 + 55).
TEST(XFeaturesTest, EmptyAndFullImages)
{
    XFeatures features;
    EXPECT_EQ(features.count(35, 20), 882);

    std::vector<float> empty;
    features.compute(cv::Mat::zeros(35, 20, CV_8UC1), empty);
    ASSERT_EQ(empty.size(), 882u);
    // Pixel shares are stored row by row at index r * 20 + c, so an empty image gives 0 in all of
    // them and a full image gives 1.
    for (int i = 0; i < 700; ++i)
        ASSERT_EQ(empty[i], 0.0f) << i;
    // An empty row and a full row give the same pair. For a full row the first foreground column
    // is 0 and the last is 19, so the second value is 19 - 20 - 1 = -2.
    for (int r = 0; r < 35; ++r) {
        EXPECT_EQ(empty[700 + 2 * r], 0.0f);
        EXPECT_EQ(empty[701 + 2 * r], -2.0f);
    }
    EXPECT_EQ(empty[770], 0.0f);            // holes
    EXPECT_TRUE(std::isnan(empty[771]));    // 0 / 0 transitions
    // An empty image has no runs and no pixels, so every value from 772 to the end is zero.
    for (int i = 772; i < 882; ++i)
        ASSERT_EQ(empty[i], 0.0f) << i;

    std::vector<float> full;
    features.compute(cv::Mat(35, 20, CV_8UC1, cv::Scalar(255)), full);
    ASSERT_EQ(full.size(), 882u);
    for (int i = 0; i < 700; ++i)
        ASSERT_EQ(full[i], 1.0f) << i;
    for (int r = 0; r < 35; ++r) {
        EXPECT_EQ(full[700 + 2 * r], 0.0f);
        EXPECT_EQ(full[701 + 2 * r], -2.0f);
    }
    // A full image has no holes, and its transition ratio is 0 where the empty image gave NaN.
    EXPECT_EQ(full[770], 0.0f);
    EXPECT_EQ(full[771], 0.0f);
    for (int i = 772; i < 827; ++i)
        ASSERT_EQ(full[i], 1.0f) << i; // one run per row and column
    // Row pixel counts (827 to 861) equal the width of 20 for a full row.
    for (int i = 827; i < 862; ++i)
        ASSERT_EQ(full[i], 20.0f) << i;
    // Column pixel counts (862 to 881) equal the height of 35.
    for (int i = 862; i < 882; ++i)
        ASSERT_EQ(full[i], 35.0f) << i;
}

TEST(XFeaturesTest, ProfilesRunsAndCounts)
{
    // Row 0: foreground at columns 2..4 and 7; everything else background.
    cv::Mat image = cv::Mat::zeros(35, 20, CV_8UC1);
    image(cv::Rect(2, 0, 3, 1)).setTo(255);
    image.at<uchar>(0, 7) = 255;
    std::vector<float> f;
    XFeatures().compute(image, f);
    // Row 0 starts at index 0, so index 2 is pixel (0, 2), inside the run, and index 5 is pixel
    // (0, 5), just past it.
    EXPECT_EQ(f[2], 1.0f);
    EXPECT_EQ(f[5], 0.0f);
    EXPECT_EQ(f[700], 2.0f);             // first foreground column
    EXPECT_EQ(f[701], 7.0f - 20 - 1);    // last foreground column - C - 1
    EXPECT_EQ(f[772], 2.0f);             // two runs in row 0
    EXPECT_EQ(f[772 + 35 + 2], 1.0f);    // one run in column 2
    EXPECT_EQ(f[827], 4.0f);             // four pixels in row 0
    EXPECT_EQ(f[862 + 7], 1.0f);         // one pixel in column 7

    // Larger windows overlap: 2 x 2 windows start at every pixel of the first R/2 x C/2 block.
    XFeatures windows;
    windows.window_height = 2;
    windows.window_width = 2;
    std::vector<float> w;
    windows.compute(image, w);
    // The window size is set through plain fields before compute, and count must then agree with
    // the length that compute writes.
    EXPECT_EQ(w.size(), static_cast<size_t>(windows.count(35, 20)));
    EXPECT_EQ(w[1], 0.25f); // the window at (0, 1) holds (0, 2)
    EXPECT_EQ(w[2], 0.5f);  // the window at (0, 2) holds (0, 2) and (0, 3)
}

TEST(XCharClassifierTest, AlphabetsTiesAndMissingModel)
{
    XCharClassifier empty;
    float score = 42.0f;
    EXPECT_EQ(empty.classify(code_image(3), "abc", score), '?');
    EXPECT_EQ(score, 42.0f); // untouched without a projection

    // '8' and 'b' answer exactly the same for code 4; 'c' answers better but is outside "ab8".
    XCharClassifier classifier;
    // model_text pairs each character with a code and a score. Here 8 and b tie at 0.9 on code 4,
    // and the expected winner of the tie is 8, even though b comes earlier in "ab8".
    classifier.load(config_from_text(
        model_text({{'8', {4, 0.9}}, {'b', {4, 0.9}}, {'c', {4, 0.95}}, {'a', {5, 0.8}}})));
    EXPECT_EQ(classifier.classify(code_image(4), "ab8", score), '8');
    EXPECT_NEAR(score, 0.9f, 1e-4);
    // Once c is allowed, its 0.95 beats the tied 0.9 answers.
    EXPECT_EQ(classifier.classify(code_image(4), "abc8", score), 'c');
    // Only a's network is paired with code 5, so a wins with its own 0.8.
    EXPECT_EQ(classifier.classify(code_image(5), "ab8", score), 'a');
    EXPECT_NEAR(score, 0.8f, 1e-4);

    // Characters without a network ("i", "o", "q" have no key at all) are never chosen.
    EXPECT_EQ(classifier.classify(code_image(4), "ioqxyz", score), '?');
    // When no allowed character has a network, the answer is '?' and the score is set to -1,
    // unlike the classifier without a model, which leaves the score alone.
    EXPECT_EQ(score, -1.0f);
}

TEST(XCharClassifierTest, InconsistentModelPartsAreLeftOut)
{
    // A projection of the wrong width and a network of the wrong input count read nothing
    // instead of reading outside their arrays.
    XCharClassifier classifier;
    // Loading a projection whose width does not fit leaves no projection at all, not a partial
    // one.
    classifier.load(config_from_text(entry("PCA", "pca", "10 1 1 10 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ")));
    EXPECT_EQ(classifier.pca(), nullptr);
    // This load does set a projection, so the null network('a') comes only from that network's
    // wrong input count.
    classifier.load(config_from_text(entry("PCA", "pca", anprtest::pick_pca_text())
                                     + entry("NeuralNetwork", "ann_a", "3 1 1 1 0 0 0 0 0 0 ")));
    ASSERT_NE(classifier.pca(), nullptr);
    EXPECT_EQ(classifier.network('a'), nullptr);
}

namespace {

// Codes of the test model: a letter, digit or look-alike per code.
const std::map<char, std::pair<int, double>> kNetworks = {
    {'a', {1, 0.9}}, {'b', {2, 0.9}}, {'c', {3, 0.9}}, {'d', {4, 0.9}}, {'z', {5, 0.9}}, {'x', {6, 0.9}},
    {'1', {7, 0.9}}, {'2', {8, 0.9}}, {'3', {9, 0.9}}, {'8', {10, 0.9}}, {'0', {11, 0.9}}, {'k', {12, 0.3}},
    {'e', {13, 0.4}}, {'m', {14, 0.9}}, {'5', {15, 0.9}},
};

// Builds a reader over kNetworks plus the extra entries. The shape is set before prepare, the
// order every reader in these tests follows.
XPlateReader make_reader(const std::string &extra, bool square)
{
    XPlateReader reader;
    reader.load_config(config_from_text(model_text(kNetworks, extra)));
    reader.config.set_square(square);
    reader.prepare();
    return reader;
}

// One code_image per code, in the given order, forming a row of character images.
std::vector<cv::Mat> images(std::initializer_list<int> codes)
{
    std::vector<cv::Mat> out;
    for (int c : codes)
        out.push_back(code_image(c));
    return out;
}

// Without this entry the rectangular rules give no valid plate, as the "no country format" case
// shows.
const std::string kItalian = entry("string", "force_country_format", "it");

} // namespace

TEST(XPlateReaderTest, RectangularRules)
{
    struct Case {
        const char *name;
        std::string extra;
        std::vector<cv::Mat> row0;
        const char *plate; // nullptr: not valid
    };
    // Codes map through kNetworks: 1 a, 2 b, 7 1, 8 2, 9 3, 6 x, 14 m, so {1, 2, 7, 8, 9, 6, 14}
    // reads AB123XM. In the look-alike case, 0 and 8 in letter places become D and B, and b and d
    // in digit places become 8 and 0, giving DB80380. With force_italian_lastchars set, the final
    // 8 and 0 become B and D.
    const Case cases[] = {
        {"letters, digits, letters", kItalian, images({1, 2, 7, 8, 9, 6, 14}), "AB123XM"},
        {"look-alikes swap by position", kItalian, images({11, 10, 2, 4, 9, 10, 11}), "DB80380"},
        {"last two as letters when forced", kItalian + entry("bool", "force_italian_lastchars", "1"),
         images({1, 2, 7, 8, 9, 10, 11}), "AB123BD"},
        {"leading blobs that are no letter are dropped", kItalian, images({7, 8, 1, 2, 7, 8, 9, 6, 14}), "AB123XM"},
        {"a letter stops the trimming, the tail is cut", kItalian, images({7, 1, 2, 7, 8, 9, 6, 14, 14}), "AB123XM"},
        {"surplus trailing blobs are cut", kItalian, images({1, 2, 7, 8, 9, 6, 14, 5, 6}), "AB123XM"},
        {"too few images", kItalian, images({1, 2, 7, 8, 9, 6}), nullptr},
        {"no country format", "", images({1, 2, 7, 8, 9, 6, 14}), nullptr},
        {"another country format", entry("string", "force_country_format", "fr"), images({1, 2, 7, 8, 9, 6, 14}), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        XPlateReader reader = make_reader(c.extra, false);
        // A rectangular plate is a single row, so the second row is passed empty.
        const XPlateResult result = reader.read_rows(c.row0, {});
        // A null plate means the reading must be invalid and its text empty.
        if (!c.plate) {
            EXPECT_FALSE(result.valid);
            EXPECT_EQ(result.text(), "");
            continue;
        }
        EXPECT_TRUE(result.valid);
        EXPECT_EQ(result.text(), c.plate);
    }
}

// A model that reads nothing (no projection, or no networks) leaves positions unread: such a reading is never a valid plate.
TEST(XPlateReaderTest, UnreadPositionsAreNeverValid)
{
    // Builds a model holding every network of kNetworks but no PCA entry.
    std::string withoutProjection;
    for (const auto &[c, spec] : kNetworks)
        withoutProjection += entry("NeuralNetwork", std::string("ann_") + c, anprtest::bump_network_text(spec.first, spec.second));
    struct Case {
        const char *name;
        std::string model;
    };
    const Case cases[] = {
        {"no projection", withoutProjection + kItalian},
        {"no networks", entry("PCA", "pca", anprtest::pick_pca_text()) + kItalian},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        XPlateReader reader;
        reader.load_config(config_from_text(c.model));
        reader.prepare();
        const XPlateResult result = reader.read_rows(images({1, 2, 7, 8, 9, 6, 14}), {});
        // At least one place is left as '?', and the reading must then be invalid.
        EXPECT_NE(std::string(result.chars).find('?'), std::string::npos) << result.chars;
        EXPECT_FALSE(result.valid);
    }
}

TEST(XPlateReaderTest, WeakFirstLetterIsReadAgainAmongTheFallbackLetters)
{
    XPlateReader reader = make_reader(kItalian, false);
    // "k" scores 0.3 among the letters; the fallback "abcdez08" has no good answer for it.
    XPlateResult result = reader.read_rows(images({12, 1, 7, 8, 9, 6, 14}), {});
    ASSERT_TRUE(result.valid);
    // The re-read letter may be any fallback letter. None of the fallback networks is paired with
    // code 12, though, so its score falls below 0.01.
    EXPECT_NE(std::string("ABCDEZ").find(result.chars[0]), std::string::npos) << result.chars[0];
    EXPECT_LT(result.scores[0], 0.01f);
    // The rest of the plate is read as usual: codes 1, 7, 8, 9, 6, 14 give A123XM.
    EXPECT_EQ(result.text().substr(1), "A123XM");

    // "e" scores 0.4 and is one of the fallback letters, so it stays with its score.
    result = reader.read_rows(images({13, 1, 7, 8, 9, 6, 14}), {});
    EXPECT_EQ(result.text(), "EA123XM");
    EXPECT_NEAR(result.scores[0], 0.4f, 1e-4);
    // The second letter keeps its 0.9, whatever happened to the first.
    EXPECT_NEAR(result.scores[1], 0.9f, 1e-4);
}

TEST(XPlateReaderTest, SquareRules)
{
    struct Case {
        const char *name;
        std::vector<cv::Mat> row0;
        std::vector<cv::Mat> row1;
        const char *plate;
        float score0;
        float score1;
    };
    // row1 is the short top row, and its two letters come first in the text; row0 gives the
    // remaining 123XM. Short rows with fewer than two blobs yield fixed pairs such as ZA, ZB, Z?
    // and XX with the listed scores. A weak first letter k at 0.3 becomes Z but keeps its 0.3. A
    // surplus short row, or an extra 1 at either end of the long row, is dropped.
    const Case cases[] = {
        {"two letters", images({7, 8, 9, 6, 14}), images({3, 4}), "CD123XM", 0.9f, 0.9f},
        {"no short row", images({7, 8, 9, 6, 14}), {}, "ZA123XM", 0.0f, 0.0f},
        {"one blob read as b", images({7, 8, 9, 6, 14}), images({2}), "ZB123XM", 0.0f, 0.9f},
        {"one blob read as z", images({7, 8, 9, 6, 14}), images({5}), "Z?123XM", 0.9f, 0.0f},
        {"one blob read as another letter", images({7, 8, 9, 6, 14}), images({6}), "XX123XM", 0.0f, 0.0f},
        {"weak first letter becomes z", images({7, 8, 9, 6, 14}), images({12, 1}), "ZA123XM", 0.3f, 0.9f},
        {"surplus short row", images({7, 8, 9, 6, 14}), images({7, 1, 2}), "AB123XM", 0.9f, 0.9f},
        {"a trailing one is dropped from the long row", images({7, 8, 9, 6, 14, 7}), images({1, 2}), "AB123XM", 0.9f, 0.9f},
        {"a leading one is dropped from the long row", images({7, 7, 8, 9, 6, 14}), images({1, 2}), "AB123XM", 0.9f, 0.9f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        XPlateReader reader = make_reader(kItalian, true);
        const XPlateResult result = reader.read_rows(c.row0, c.row1);
        // Every case here is valid, including the ones with '?' or with letters filled in by rule.
        EXPECT_TRUE(result.valid);
        EXPECT_EQ(result.text(), c.plate);
        EXPECT_NEAR(result.scores[0], c.score0, 1e-3);
        EXPECT_NEAR(result.scores[1], c.score1, 1e-3);
    }

    // A weak second letter is read again among "ab8".
    XPlateReader reader = make_reader(kItalian, true);
    // Code 12 (k, 0.3) in second place is weak, so it is read again among a, b and 8. None of
    // these is paired with code 12, so the score drops below 0.01, while the first letter stays A.
    const XPlateResult result = reader.read_rows(images({7, 8, 9, 6, 14}), images({1, 12}));
    EXPECT_EQ(result.chars[0], 'A');
    EXPECT_TRUE(result.chars[1] == 'A' || result.chars[1] == 'B') << result.chars[1];
    EXPECT_LT(result.scores[1], 0.01f);
}

namespace {

// Builds a valid seven-character reading with the same score at every place. chars must hold at
// least seven characters.
XPlateResult reading(const char *chars, float score = 0.5f)
{
    XPlateResult r;
    for (int i = 0; i < 7; ++i) {
        r.chars[i] = chars[i];
        r.scores[i] = score;
    }
    r.valid = true;
    return r;
}

struct Vote {
    std::string plate;
    bool valid;
    float min_accuracy;
    float avg_accuracy;
};

// engine.record returns the plate text and writes the validity and both accuracies through its
// reference arguments.
Vote record(XPlateEngine &engine, const XPlateResult &r, bool voting = true)
{
    Vote v{};
    v.plate = engine.record(r, voting, v.valid, v.min_accuracy, v.avg_accuracy);
    return v;
}

} // namespace

TEST(XPlateEngineVote, HistoryOfFive)
{
    XPlateEngine engine(XConfig(), "/tmp");

    // A first frame alone gives its own reading and accuracies.
    XPlateResult first = reading("AD123CD");
    const float scores[7] = {0.7f, 0.2f, 0.9f, 0.9f, 0.5f, 0.6f, 0.8f};
    std::copy(scores, scores + 7, first.scores);
    Vote v = record(engine, first);
    EXPECT_EQ(v.plate, "AD123CD");
    EXPECT_TRUE(v.valid);
    // With one frame, the minimum is the lowest place score divided by 7 (0.2 / 7). The average is
    // the sum of the scores divided by 7 * 5 = 35, so a lone frame reaches at most 1/5.
    EXPECT_FLOAT_EQ(v.min_accuracy, 0.2f / 7.0f);
    float sum = 0.0f;
    for (float s : scores)
        sum += s;
    EXPECT_NEAR(v.avg_accuracy, sum / 35.0f, 1e-6);

    // Four B against one D at position 1.
    engine.reset();
    record(engine, reading("AD123CD"));
    for (int i = 0; i < 3; ++i)
        record(engine, reading("AB123CD"));
    v = record(engine, reading("AB123CD"));
    EXPECT_EQ(v.plate, "AB123CD");
    EXPECT_FLOAT_EQ(v.min_accuracy, 2.0f / 7.0f); // position 1: B with four scores of 0.5
    // Six places have five scores of 0.5, each summing to 2.5, and place 1 keeps only B's 2.0, so
    // the average is (6 * 2.5 + 2.0) / 35.
    EXPECT_NEAR(v.avg_accuracy, (6 * 2.5f + 2.0f) / 35.0f, 1e-5);

    // A sixth frame pushes the oldest out of the vote.
    engine.reset();
    record(engine, reading("AD123CD", 0.9f));
    record(engine, reading("AD123CD", 0.9f));
    for (int i = 0; i < 3; ++i)
        record(engine, reading("AB123CD", 0.5f));
    EXPECT_EQ(engine.plate(), std::string("AD123CD")); // 1.8 against 1.5
    v = record(engine, reading("AB123CD", 0.5f));
    // The history holds at most five frames, so the sixth record dropped the oldest D frame.
    EXPECT_EQ(engine.history().size(), 5u);
    EXPECT_EQ(v.plate, "AB123CD"); // 0.9 against 2.0
}

TEST(XPlateEngineVote, EqualSumsGoToTheMoreFrequent)
{
    XPlateEngine engine(XConfig(), "/tmp");
    record(engine, reading("AD123CD", 0.4f));
    record(engine, reading("AD123CD", 0.4f));
    // At place 1 both sides sum to 0.8: two D frames of 0.4 against one B frame of 0.8. The tie
    // goes to the letter read in more frames.
    const Vote v = record(engine, reading("AB123CD", 0.8f));
    EXPECT_EQ(v.plate, "AD123CD");
}

TEST(XPlateEngineVote, InvalidFramesAndReset)
{
    XPlateEngine engine(XConfig(), "/tmp");
    record(engine, reading("AB123CD"));
    // reset empties the history but, as the next record shows, keeps the last plate text.
    engine.reset();
    EXPECT_TRUE(engine.history().empty());
    // A default XPlateResult is invalid; recording it adds nothing to the history.
    Vote v = record(engine, XPlateResult());
    EXPECT_EQ(v.plate, "AB123CD"); // the text of before, not valid
    EXPECT_FALSE(v.valid);
    EXPECT_EQ(v.min_accuracy, 0.0f); // accuracies lie in [0, 1]: no reading, none
    EXPECT_EQ(v.avg_accuracy, 0.0f);
    EXPECT_TRUE(engine.history().empty());

    // Without voting the reading is copied as it is.
    record(engine, reading("AD123CD"));
    // Even for a valid reading, the accuracies stay at 0 when voting is off.
    v = record(engine, reading("ZZ999ZZ"), false);
    EXPECT_EQ(v.plate, "ZZ999ZZ");
    EXPECT_EQ(v.avg_accuracy, 0.0f);
    EXPECT_EQ(v.min_accuracy, 0.0f);
}

TEST(XPlateEngineScan, RefusesSmallImagesAndMissingModels)
{
    // A missing model file leaves the engine not ok, with a fixed message that names the path.
    XPlateEngine engine("/nonexistent/data.cnf", "/tmp");
    EXPECT_FALSE(engine.ok());
    EXPECT_EQ(engine.error(), "Error, file not found: /nonexistent/data.cnf\n");

    bool valid = true;
    float min_acc = -1.0f, avg_acc = -1.0f;
    // A 9-row image is below the size limit, so scan returns no value and sets valid to false.
    EXPECT_FALSE(engine.scan(cv::Mat(9, 40, CV_8UC3, cv::Scalar(255, 255, 255)), false, true, valid, min_acc, avg_acc));
    EXPECT_FALSE(valid);
    EXPECT_EQ(min_acc, -1.0f); // not written for a refused image
    // scan_single refuses a 9-column image in the same way.
    EXPECT_FALSE(engine.scan_single(cv::Mat(40, 9, CV_8UC3), false));

    // A blank frame is read but not valid.
    const auto plate = engine.scan(cv::Mat(40, 120, CV_8UC3, cv::Scalar(255, 255, 255)), false, true, valid, min_acc,
                                   avg_acc);
    // A blank 40 x 120 frame passes the size check and gives an empty, invalid text, even though
    // this engine is not ok.
    ASSERT_TRUE(plate.has_value());
    EXPECT_EQ(*plate, "");
    EXPECT_FALSE(valid);
}

// A model file that lacks what reading needs (cut short, empty, not a model at all) is refused
// with an error naming the file; the shipped model is complete.
TEST(XPlateEngineScan, IncompleteModelFilesAreRefused)
{
    // The test needs MOTORINA_RESOURCES_DIR to point at the folder holding the shipped data.cnf.
    const char *resources = std::getenv("MOTORINA_RESOURCES_DIR");
    ASSERT_NE(resources, nullptr);
    const std::string shipped = std::string(resources) + "/data.cnf";
    std::ifstream in(shipped, std::ios::binary);
    const std::string model((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The size check makes sure the whole file was read before it is cut into the cases below.
    ASSERT_GT(model.size(), 400000u);
    EXPECT_TRUE(XPlateEngine(shipped, "/tmp").ok());

    const std::string folder = ::testing::TempDir();
    const std::pair<const char *, std::string> cases[] = {
        {"first 300 KB", model.substr(0, 300000)},
        {"first 10 KB", model.substr(0, 10000)},
        {"empty", std::string()},
        {"garbage", std::string(5000, '\x7f') + "\n<html>not a model</html>\n"},
    };
    // A counter gives each case its own file name, so no engine reads a file written for another
    // case.
    int n = 0;
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name);
        const std::string path = folder + "/model-" + std::to_string(n++) + ".cnf";
        std::ofstream(path, std::ios::binary) << bytes;
        XPlateEngine engine(path, "/tmp");
        EXPECT_FALSE(engine.ok());
        // The message must name the path and speak of an incomplete model, which separates this
        // refusal from the file-not-found one.
        EXPECT_NE(engine.error().find("Error, model file " + path + " is incomplete"), std::string::npos) << engine.error();
    }
}

namespace {

// Checks the layout of a seven-character reading: letters at places 0 and 1, digits at 2 to 4, and
// either at 5 and 6. A '?' counts as both a letter and a digit.
bool italian_layout(const std::string &plate)
{
    if (plate.size() != 7)
        return false;
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || c == '?'; };
    auto digit = [](char c) { return (c >= '0' && c <= '9') || c == '?'; };
    return letter(plate[0]) && letter(plate[1]) && digit(plate[2]) && digit(plate[3]) && digit(plate[4])
        && (letter(plate[5]) || digit(plate[5])) && (letter(plate[6]) || digit(plate[6]));
}

} // namespace

TEST(XPlateEngineScan, DrawnCropsGiveReadingsInTheItalianLayout)
{
    // One engine over a random model serves both shapes, and its history carries over between
    // scans until reset.
    XPlateEngine engine(config_from_text(anprtest::random_model_text()), "/tmp");
    for (bool square : {false, true}) {
        SCOPED_TRACE(square ? "square" : "rect");
        const cv::Mat crop = square ? anprtest::square_crop() : anprtest::rect_crop();
        bool valid = false;
        float min_acc = 0.0f, avg_acc = 0.0f;
        const auto plate = engine.scan(crop, square, true, valid, min_acc, avg_acc);
        ASSERT_TRUE(plate.has_value());
        EXPECT_TRUE(valid);
        EXPECT_TRUE(italian_layout(*plate)) << *plate;
        EXPECT_GE(min_acc, 0.0f);
        // A single frame in the history caps the average at 1/5, as in the vote tests.
        EXPECT_LE(avg_acc, 1.0f / 5.0f);
        // One frame alone reads the same, without touching the history.
        const size_t stored = engine.history().size();
        engine.reset();
        const auto single = engine.scan_single(crop, square);
        ASSERT_TRUE(single.has_value());
        EXPECT_TRUE(italian_layout(*single)) << *single;
        // scan_single adds nothing to the history that reset emptied.
        EXPECT_TRUE(engine.history().empty());
        EXPECT_EQ(stored, 1u);
    }
    // A frame without a plate is no reading.
    EXPECT_FALSE(engine.scan_single(cv::Mat(75, 268, CV_8UC3, cv::Scalar(200, 200, 200)), false));
}

namespace {

// Collects the engine's progress lines for the lifetime of the object.
struct EngineLines {
    // Installing the sink turns diagnostics on and appends each line to text. The destructor
    // installs an empty function, which turns them off again.
    EngineLines()
    {
        XDiagnostics::set_sink([this](const std::string &line) { text += line; });
    }
    ~EngineLines() { XDiagnostics::set_sink({}); }
    std::string text;
};

} // namespace

TEST(XPlateEngineScan, ProgressLines)
{
    EXPECT_FALSE(XDiagnostics::enabled()); // silent unless a sink is installed
    XPlateEngine engine(config_from_text(anprtest::random_model_text()), "/tmp");
    bool valid = false;
    float min_acc = 0.0f, avg_acc = 0.0f;
    struct Case {
        const char *name;
        std::function<void()> run;
        const char *lines;
    };
    // Each case runs under a fresh collector, so the expected text holds only the lines of that
    // one call. The square scan gives two lines where the rectangular scan gives one.
    const Case cases[] = {
        {"too small", [&] { engine.scan(cv::Mat(9, 9, CV_8UC3), false, true, valid, min_acc, avg_acc); },
         "IMAGE NOT ENOUGH BIG, ABORTING SCAN...\n"},
        {"too small, one frame", [&] { engine.scan_single(cv::Mat(12, 9, CV_8UC3), false); },
         "IMAGE NOT ENOUGH BIG, ABORTING SCAN...\n"},
        {"no plate, one frame", [&] { engine.scan_single(cv::Mat(75, 268, CV_8UC3, cv::Scalar(200, 200, 200)), false); },
         "The detected platestring is not valid, ABORTING SCAN...\n"},
        {"rectangular", [&] { engine.scan(anprtest::rect_crop(), false, true, valid, min_acc, avg_acc); }, "RECTANGLE\n"},
        {"square", [&] { engine.scan(anprtest::square_crop(), true, true, valid, min_acc, avg_acc); },
         "SQUARE analizing 0-4\nSQUARE analizing 5-6\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EngineLines lines;
        c.run();
        EXPECT_EQ(lines.text, c.lines);
    }

    // The spaced rule of a square plate reports every gap deviation it looks at.
    XConfig config = config_from_text(entry("bool", "enable_italian_spaced_letters", "1"));
    config.set_square(true);
    XPlateFinder finder;
    finder.apply_config(config);
    std::vector<XBlob> group;
    // The blobs start at x = 10, 40, 70 and 130, steps of 30, 30 and 60, and the expected lines
    // give deviations of 0, 0 and 1.
    for (int x : {10, 40, 70, 130})
        group.push_back(XBlob{cv::Mat(40, 16, CV_8UC1, cv::Scalar(255)), x, 10, 640});
    EngineLines lines;
    finder.select_run(group);
    EXPECT_EQ(lines.text, "dev: 0.000 \ndev: 0.000 \ndev: 1.000 \n");
}
