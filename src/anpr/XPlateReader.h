#pragma once

#include "anpr/XCharClassifier.h"
#include "anpr/XConfig.h"
#include "anpr/XPlateFinder.h"

#include <opencv2/core.hpp>

#include <string>
#include <vector>

// The reading of one frame: seven characters (upper-case letters, digits or '?') with the
// classifier score behind each.
struct XPlateResult {
    char chars[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    float scores[7] = {0, 0, 0, 0, 0, 0, 0};
    bool valid = false;

    void clear() { *this = XPlateResult(); }
    std::string text() const { return std::string(chars); }
};

// Alphabets handed to the classifier at the positions of an Italian plate.
namespace XAlphabet {
inline constexpr const char *letters = "azertypsdfghjklmwxcvbn08";
inline constexpr const char *letters_or_one = "azertypsdfghjklmwxcvbn081";
inline constexpr const char *digits = "0123456789bd";
inline constexpr const char *all = "azertyuiopqsdfghjklmwxcvbn1234567890";
inline constexpr const char *first_letter_fallback = "abcdez08";
inline constexpr const char *second_letter_fallback = "ab8";
// Letters and digits without their look-alikes, to tell a motorcycle plate's last two digits from
// a car plate's last two letters.
inline constexpr const char *letters_only = "azertypsfghjklmwxcvn";
inline constexpr const char *digits_only = "12345679";
} // namespace XAlphabet

// Reads the plate of one colour crop under the Italian plate rules.
class XPlateReader
{
public:
    // An empty configuration: nothing is ever read until a model is loaded.
    XPlateReader();

    // Reads the model file; false (with "Error, file not found: <path>\n" in `error`) when it
    // cannot be opened, the reader then keeps its empty configuration.
    // The sections reading needs that the loaded model lacks ("pca", "ann_<c>"), blank-separated;
    // empty when it is complete.
    std::string missing_sections() const;
    bool load_model(const std::string &path, std::string *error = nullptr);
    // Uses an already filled configuration store.
    void load_config(const XConfig &configuration);

    // Re-applies the configuration (and its square flag) to the classifier and the finder.
    void prepare();
    // The reading of the localisation's rows. When the model's "enable_second_look" is true and
    // that reading is not valid or its weakest character scores below "second_look_min_score",
    // the crop is cut into characters in other ways (XPlateReader::second_look_cuts) and the
    // valid reading whose weakest character scores highest is kept; the first cut whose reading
    // is confident ends the search. A confident first reading is returned unchanged.
    XPlateResult read_plate(const cv::Mat &image);
    // Whether the last read_plate looked a second time.
    bool took_second_look() const { return second_look_; }
    // The other cuts of a crop, in the order they are tried.
    static const std::vector<XCutVariant> &second_look_cuts();
    // The settings of the second look in the loaded model (off and 0.5 when absent).
    bool second_look_enabled() const;
    float second_look_min_score() const;
    // The weakest of the seven scores of a reading.
    static float weakest_score(const XPlateResult &reading);
    // A reading beats another by a higher weakest score, then by a higher sum of scores.
    static bool better(const XPlateResult &a, const XPlateResult &b);
    // The rules part of read_plate: trims the rows' character images and reads them.
    // `row0_centres`, when given, holds the horizontal centre of each image of row 0 in the crop:
    // on a two-row plate the spacing of the long row tells a car plate from a motorcycle plate.
    XPlateResult read_rows(std::vector<cv::Mat> row0, std::vector<cv::Mat> row1,
                           std::vector<float> row0_centres = {});

    XConfig config;
    XPlateFinder finder;
    XCharClassifier classifier;

private:
    enum class Mapping { Letter, Digit };
    char read_char(const cv::Mat &image, const char *alphabet, Mapping mapping, float &score);
    void trim_front(std::vector<cv::Mat> &images, size_t expected);

    // The horizontal centres of the first `count` chosen blobs (the first row) in the crop.
    std::vector<float> row0_centres(size_t count) const;

    bool second_look_ = false;
};
