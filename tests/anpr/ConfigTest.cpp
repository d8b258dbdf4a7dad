/*
 * Exercises the model-file store. Text built with the entry helpers is parsed by config_from_text
 * into an XConfig, and the tests check the entry grammar, typed conversions, file errors and
 * save-then-reload round trips. They also check the character-count defaults that XPlateFinder
 * writes back into the store, sharing between handles, and late type registration, where entries
 * of an unmapped type stay UnknownTypedValue until map_type converts them. The last tests cover
 * XValue access and conversion, and the text layout, copying and evaluation of XNeuralNetwork.
 */
#include "AnprTestModels.h"

#include "anpr/XConfig.h"
#include "anpr/XNeuralNetwork.h"
#include "anpr/XPlateFinder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

using anprtest::config_from_text;
using anprtest::entry;

namespace {

struct GrammarCase {
    const char *name;
    const char *text;
    const char *key;
    const char *expected; // string value expected under key; nullptr: the key must be absent
};

} // namespace

TEST(ModelFileGrammar, EntriesAndQuoting)
{
    // Together these fix the reader's rules: adjacent quoted pieces join, and a quoted value keeps
    // only its first word. An entry counts only once its semicolon is read, and a malformed entry
    // ends reading without creating its key.
    const GrammarCase cases[] = {
        {"joined quoted pieces", "string country = \"i\" \"t\";", "country", "it"},
        {"quoted value of two words keeps the first", "string w = \"one two\";", "w", "one"},
        {"unquoted value up to the semicolon", "string w = plain ;", "w", "plain"},
        {"later entry replaces earlier", "string k = \"a\";\nstring k = \"b\";", "k", "b"},
        {"keys are case-sensitive", "string K = \"a\";", "k", nullptr},
        {"last entry without semicolon is dropped", "string a = \"x\";\nstring b = \"y\"", "b", nullptr},
        {"unquoted last entry without semicolon is dropped", "string a = \"x\";\nstring b = y", "b", nullptr},
        {"key glued to = is malformed", "string k= \"a\";", "k", nullptr},
        {"unterminated quote", "string k = \"abc", "k", nullptr},
        {"missing = stops reading", "string k \"a\";", "k", nullptr},
    };
    for (const GrammarCase &c : cases) {
        SCOPED_TRACE(c.name);
        XConfig config = config_from_text(c.text);
        const XValue *value = config.find(c.key);
        if (!c.expected) {
            // A rejected entry may either be missing from the store or be present as an empty
            // value, so both count as absent.
            EXPECT_TRUE(value == nullptr || value->empty());
        } else {
            ASSERT_NE(value, nullptr);
            ASSERT_TRUE(value->holds<std::string>());
            EXPECT_EQ(value->ref<std::string>(), c.expected);
        }
    }
}

TEST(ModelFileGrammar, EarlierEntriesSurviveAMalformedOne)
{
    // The third entry lacks '=', which stops reading: the well-formed fourth entry is lost while
    // the two before it are kept.
    XConfig config = config_from_text("int a = \"1\";\nint b = \"2\";\nint c \"3\";\nint d = \"4\";");
    EXPECT_EQ(config["a"].to_int(), 1);
    EXPECT_EQ(config["b"].to_int(), 2);
    // Reading through operator[] adds an empty entry for a missing key, so empty() is the check
    // here.
    EXPECT_TRUE(config["c"].empty());
    EXPECT_TRUE(config["d"].empty());
}

TEST(ModelFileGrammar, TypedValues)
{
    XConfig config = config_from_text(entry("bool", "b1", "1") + entry("bool", "b2", "true") + entry("bool", "b3", "yes")
                                      + entry("bool", "b4", "TRUE") + entry("int", "i", "-42") + entry("float", "f", "2.75")
                                      + entry("double", "d", "-3.9") + entry("char", "c", "  x")
                                      + entry("int", "bad", "abc"));
    EXPECT_TRUE(config["b1"].to_bool());
    EXPECT_TRUE(config["b2"].to_bool());
    // Only "1" and "true" read as true; "yes" and the upper-case "TRUE" do not.
    EXPECT_FALSE(config["b3"].to_bool());
    EXPECT_FALSE(config["b4"].to_bool());
    EXPECT_EQ(config["i"].to_int(), -42);
    EXPECT_EQ(config["f"].to_int(), 2); // truncated toward zero
    EXPECT_EQ(config["d"].to_int(), -3);
    // A nonzero floating value is true even though it truncates to -3.
    EXPECT_TRUE(config["d"].to_bool());
    // The leading blanks of a char entry are skipped, so the stored character is 'x'.
    EXPECT_EQ(config["c"].ref<char>(), 'x');
    EXPECT_EQ(config["bad"].to_int(), 0); // the default when the text does not parse
}

TEST(ModelFileGrammar, MissingFileIsReportedWithTheMessage)
{
    XConfig config;
    config["kept"].assign(5);
    std::string error;
    // A failed load leaves entries already in the store untouched, as the check on "kept" shows.
    EXPECT_FALSE(config.load_from_file("/nonexistent/dir/data.cnf", &error));
    EXPECT_EQ(error, "Error, file not found: /nonexistent/dir/data.cnf\n");
    EXPECT_EQ(config["kept"].to_int(), 5);

    // A folder is no model file either.
    const std::string folder = std::filesystem::temp_directory_path().string();
    // A path that names a directory fails with the same message as a missing file.
    EXPECT_FALSE(config.load_from_file(folder, &error));
    EXPECT_EQ(error, "Error, file not found: " + folder + "\n");
}

TEST(ModelFileGrammar, SavedStoreReadsBack)
{
    XConfig config = config_from_text(entry("string", "force_country_format", "it") + entry("int", "n", "9")
                                      + entry("NeuralNetwork", "ann_a", anprtest::bump_network_text(3, 0.9)));
    // Mapping the type turns the stored text of ann_a into an XNeuralNetwork before saving.
    // ref<XNeuralNetwork> can then compare the written weights of the original and the reloaded
    // network number for number.
    config.map_type<XNeuralNetwork>("NeuralNetwork");
    std::ostringstream out;
    config.save_to_stream(out);
    XConfig again = config_from_text(out.str());
    again.map_type<XNeuralNetwork>("NeuralNetwork");
    EXPECT_TRUE(again["force_country_format"].equals("it"));
    EXPECT_EQ(again["n"].to_int(), 9);
    std::ostringstream a, b;
    config["ann_a"].ref<XNeuralNetwork>().write(a);
    again["ann_a"].ref<XNeuralNetwork>().write(b);
    EXPECT_EQ(a.str(), b.str());
}

TEST(XConfigStore, DefaultRulesOfTheCharacterCounts)
{
    struct Case {
        const char *name;
        std::string text;
        int min_characters;
        int expected_characters;
    };
    // min_characters below 3, including negatives, is raised to 3, and an absent value becomes 7.
    // A string value counts as not numeric and falls back to 7, and 6.9 truncates to 6;
    // expected_characters defaults to 7 unless a numeric entry is given.
    const Case cases[] = {
        {"absent", "", 7, 7},
        {"int 2 becomes 3", entry("int", "min_characters", "2"), 3, 7},
        {"negative becomes 3", entry("int", "min_characters", "-5"), 3, 7},
        {"int 3 stays", entry("int", "min_characters", "3"), 3, 7},
        {"string is not numeric", entry("string", "min_characters", "5") + entry("string", "expected_characters", "9"), 7, 7},
        {"float converts", entry("float", "min_characters", "6.9") + entry("int", "expected_characters", "8"), 6, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        XConfig config = config_from_text(c.text);
        XPlateFinder finder;
        finder.apply_config(config);
        // Written back into the shared store.
        EXPECT_EQ(config["min_characters"].to_int(), c.min_characters);
        EXPECT_EQ(config["expected_characters"].to_int(), c.expected_characters);
        // Even when the file gave a string, the value written back is numeric.
        EXPECT_TRUE(config["min_characters"].is_arithmetic());
    }
}

TEST(XConfigStore, ReadingAMissingKeyAddsAnEmptyEntry)
{
    XConfig config;
    EXPECT_EQ(config.values().count("nothing"), 0u);
    // On an empty entry to_int gives 0 and to_bool gives false, and the read itself inserts the
    // key.
    EXPECT_EQ(config["nothing"].to_int(), 0);
    EXPECT_FALSE(config["nothing"].to_bool());
    ASSERT_EQ(config.values().count("nothing"), 1u);
    EXPECT_TRUE(config.values().at("nothing").empty());
}

TEST(XConfigStore, HandlesShareTheBodyAndCopyTheFlag)
{
    XConfig a;
    a.set_square(true);
    XConfig b;
    b = a;
    // Assignment makes b a second handle on a's body, so a write through b shows up in a, while
    // the square flag is copied into b as a plain per-handle value.
    EXPECT_TRUE(b.shares_body_with(a));
    EXPECT_TRUE(b.is_square());
    EXPECT_EQ(a.use_count(), 2);
    b["k"].assign(4);
    EXPECT_EQ(a["k"].to_int(), 4);
    // Assignment between handles of one body still copies the flag and keeps the body alive.
    XConfig c(a);
    c.set_square(false);
    a = c;
    EXPECT_FALSE(a.is_square());
    // Self-assignment keeps the body and its contents, and the count stays at the three handles a,
    // b and c.
    a = a;
    EXPECT_EQ(a["k"].to_int(), 4);
    EXPECT_EQ(a.use_count(), 3);
}

TEST(XConfigStore, LateTypeRegistrationConvertsStoredTexts)
{
    const std::string pca = anprtest::pick_pca_text(5);
    XConfig early = config_from_text(entry("PCA", "pca", pca) + entry("Other", "x", "1 2 3"));
    // Before PCA is mapped the entry is kept as unparsed text, which converts to 0 and false.
    ASSERT_TRUE(early["pca"].holds<XConfigImpl::UnknownTypedValue>());
    EXPECT_EQ(early["pca"].to_int(), 0);
    EXPECT_FALSE(early["pca"].to_bool());
    // Mapping the type afterwards converts stored entries of that type only; the "Other" entry
    // stays unknown.
    early.map_type<cv::PCA>("PCA");
    ASSERT_TRUE(early["pca"].holds<cv::PCA>());
    EXPECT_TRUE(early["x"].holds<XConfigImpl::UnknownTypedValue>());

    XConfig late;
    late.map_type<cv::PCA>("PCA");
    std::istringstream in(entry("PCA", "pca", pca));
    late.load_from_stream(in);
    ASSERT_TRUE(late["pca"].holds<cv::PCA>());

    const cv::PCA &a = early["pca"].ref<cv::PCA>();
    const cv::PCA &b = late["pca"].ref<cv::PCA>();
    // The header 882 1 1 882 of pick_pca_text yields one 882-wide eigenvector row and an 882 x 1
    // mean. Component 5 holds the 1, and both registration orders give identical numbers.
    EXPECT_EQ(a.eigenvectors.rows, 1);
    EXPECT_EQ(a.eigenvectors.cols, 882);
    EXPECT_EQ(a.mean.rows, 882);
    EXPECT_EQ(a.mean.cols, 1);
    EXPECT_EQ(a.eigenvectors.at<float>(0, 5), 1.0f);
    EXPECT_EQ(cv::norm(a.eigenvectors, b.eigenvectors, cv::NORM_INF), 0.0);
    EXPECT_EQ(cv::norm(a.mean, b.mean, cv::NORM_INF), 0.0);
}

TEST(XValueTest, RefAssignCleanAndEquals)
{
    XValue empty;
    EXPECT_THROW(empty.ref<int>(), std::bad_cast);
    // An empty value equals only the empty string.
    EXPECT_TRUE(empty.equals(""));
    EXPECT_FALSE(empty.equals("x"));

    XValue v;
    v.assign(12);
    EXPECT_THROW(v.ref<float>(), std::bad_cast);
    EXPECT_EQ(v.ref<int>(), 12);
    // A value that holds no string compares as the empty string, so the int 12 equals "" but not
    // "12".
    EXPECT_TRUE(v.equals(""));
    EXPECT_TRUE(v.equals(static_cast<const char *>("")));
    EXPECT_FALSE(v.equals("12"));

    v.assign(std::string("it"));
    EXPECT_TRUE(v.equals("it"));
    EXPECT_FALSE(v.equals(""));
    // A string value converts to 0 and is never parsed as a number.
    EXPECT_EQ(v.to_int(), 0);

    // Heap objects of equal size are rebuilt in place; the copy is independent.
    XValue a;
    a.assign(2.5);
    XValue b;
    b.assign(a);
    a.ref<double>() = 7.0;
    EXPECT_EQ(b.ref<double>(), 2.5);
    // Assigning an empty value empties the target.
    b.assign(XValue());
    EXPECT_TRUE(b.empty());

    a.clean();
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.to_int(), 0);

    XValue flag;
    flag.assign(true);
    // The bool true converts to 1.
    EXPECT_EQ(flag.to_int(), 1);
    XValue ch;
    ch.assign('\0');
    // The char '\0' is false.
    EXPECT_FALSE(ch.to_bool());
    XValue small;
    small.assign(-0.7f);
    EXPECT_EQ(small.to_int(), 0);
    // -0.7 truncates to 0 as an int, yet it is nonzero and therefore true.
    EXPECT_TRUE(small.to_bool());
}

TEST(XNeuralNetworkText, LayoutAndShortTexts)
{
    // L = 1: exactly 4 + (I + 1) H + (H + 1) O numbers.
    XNeuralNetwork net(3, 2, 4, 1);
    std::ostringstream out;
    net.write(out);
    std::istringstream count_in(out.str());
    int numbers = 0;
    std::string word;
    while (count_in >> word)
        ++numbers;
    // The header order is inputs, outputs, hidden units, layers, so (3, 2, 4, 1) gives 4 + (3 + 1)
    // * 4 + (4 + 1) * 2 = 30 numbers.
    EXPECT_EQ(numbers, 4 + 4 * 4 + 5 * 2);
    // The text ends with a separator blank after the last number, as the texts built by the test
    // helpers do.
    EXPECT_EQ(out.str().back(), ' ');

    // A deeper network also writes its hidden-to-hidden weights.
    XNeuralNetwork deep(2, 1, 3, 3);
    std::ostringstream deep_out;
    deep.write(deep_out);
    std::istringstream deep_in(deep_out.str());
    numbers = 0;
    while (deep_in >> word)
        ++numbers;
    // Each hidden layer past the first adds (H + 1) H numbers: for H = 3 and L = 3 that is 4 * 3 *
    // 2 = 24 more.
    EXPECT_EQ(numbers, 4 + 3 * 3 + 4 * 1 + 4 * 3 * 2);

    // Missing weights at the end keep random values; the given ones are read.
    XNeuralNetwork short_net;
    std::istringstream in("2 1 1 1 0.25 -0.5 ");
    // The header asks for (2 + 1) * 1 = 3 input-to-hidden weights and 2 hidden-to-output weights,
    // but only two numbers follow.
    short_net.read(in);
    EXPECT_EQ(short_net.inputs(), 2);
    EXPECT_EQ(short_net.weights_ih()[0], 0.25f);
    EXPECT_EQ(short_net.weights_ih()[1], -0.5f);
    for (float w : short_net.weights_ho()) {
        EXPECT_GE(w, -0.5f);
        EXPECT_LT(w, 0.5f);
    }
}

TEST(XNeuralNetworkText, CopiesCarryTheWeightsExactly)
{
    XNeuralNetwork net(5, 2, 3, 2);
    // The value has more digits than a float keeps, so an exact match shows the copy carries each
    // weight bit for bit.
    net.weights_ih()[0] = 0.123456789f;
    XNeuralNetwork copy(net);
    XNeuralNetwork assigned(1, 1, 1, 1);
    assigned = net;
    for (XNeuralNetwork *other : {&copy, &assigned}) {
        EXPECT_EQ(other->weights_ih(), net.weights_ih());
        EXPECT_EQ(other->weights_ho(), net.weights_ho());
        EXPECT_EQ(other->weights_hh(), net.weights_hh());
        EXPECT_EQ(other->layers(), 2);
    }
    const float input[5] = {0.1f, -0.2f, 0.3f, 0.0f, 1.0f};
    EXPECT_EQ(copy.evaluate(input), net.evaluate(input));
}

TEST(XNeuralNetworkEval, HandComputedOutput)
{
    // One input, one hidden unit: h = s(2 x - 1 * (-0.5)...) with the bias unit at -1.
    XNeuralNetwork net;
    // The header is one input, one output, one hidden unit and one layer; the weights are 2 with
    // bias 0.5 into the hidden unit and 3 with bias 1 into the output. Each bias is multiplied by
    // -1, which gives h = s(2x - 0.5) and y = s(3h - 1).
    std::istringstream in("1 1 1 1 2 0.5 3 1 ");
    net.read(in);
    const float x = 0.75f;
    const double h = 1.0 / (1.0 + std::exp(-(2.0 * x - 0.5)));
    // h is rounded to float before the output layer, matching a network that keeps its hidden
    // values in float.
    const double y = 1.0 / (1.0 + std::exp(-(3.0 * static_cast<float>(h) - 1.0)));
    const std::vector<float> out = net.evaluate(&x);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0], y, 1e-6);
}
