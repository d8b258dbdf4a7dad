#include "anpr/XPlateReader.h"

#include "anpr/XDiagnostics.h"

#include <algorithm>
#include <cctype>

namespace {

enum class RowSpacing { Unclear, Even, Spaced };

// The long row of a two-row plate from the centres of its five characters: "Spaced" when the gap
// between the third and the fourth is clearly wider than the others (a car plate's space before
// its letters), "Even" when it is about as wide as they are (a motorcycle's five digits).
RowSpacing long_row_spacing(const std::vector<float> &centres)
{
    if (centres.size() != 5)
        return RowSpacing::Unclear;
    float others[3] = {centres[1] - centres[0], centres[2] - centres[1], centres[4] - centres[3]};
    std::sort(others, others + 3);
    const float median = others[1];
    if (!(median > 0.0f))
        return RowSpacing::Unclear;
    const float ratio = (centres[3] - centres[2]) / median;
    if (ratio >= 1.2f)
        return RowSpacing::Spaced;
    if (ratio <= 1.08f && ratio >= 0.85f)
        return RowSpacing::Even;
    return RowSpacing::Unclear;
}

}  // namespace

XPlateReader::XPlateReader()
{
    classifier.load(config);
    finder.apply_config(config);
}

bool XPlateReader::load_model(const std::string &path, std::string *error)
{
    XConfig fresh;
    if (!fresh.load_from_file(path, error))
        return false;
    load_config(fresh);
    // A file that lacks what reading needs (a truncated or foreign file) is no model.
    const std::string missing = missing_sections();
    if (!missing.empty()) {
        const std::string message = "Error, model file " + path + " is incomplete, missing: " + missing + "\n";
        XDiagnostics::print("%s", message.c_str());
        if (error)
            *error = message;
        return false;
    }
    return true;
}

std::string XPlateReader::missing_sections() const
{
    std::string missing;
    if (!classifier.pca())
        missing += "pca";
    // Every character a plate position can be read as.
    const std::string needed = std::string(XAlphabet::letters) + XAlphabet::digits;
    std::string seen;
    for (const char c : needed) {
        if (seen.find(c) != std::string::npos)
            continue;
        seen += c;
        if (!classifier.network(c))
            missing += std::string(missing.empty() ? "" : " ") + "ann_" + c;
    }
    return missing;
}

void XPlateReader::load_config(const XConfig &configuration)
{
    config = configuration;
    classifier.load(config);
    finder.apply_config(config);
}

void XPlateReader::prepare()
{
    classifier.load(config);
    finder.apply_config(config);
}

char XPlateReader::read_char(const cv::Mat &image, const char *alphabet, Mapping mapping, float &score)
{
    score = 0.0f;
    char c = classifier.classify(image, alphabet, score);
    if (mapping == Mapping::Letter) {
        if (c == '0')
            c = 'd';
        else if (c == '8')
            c = 'b';
    } else {
        if (c == 'd')
            c = '0';
        else if (c == 'b')
            c = '8';
    }
    return c;
}

// Drops leading images that do not read as a letter until `expected` remain or one does, then
// keeps at most `expected`.
void XPlateReader::trim_front(std::vector<cv::Mat> &images, size_t expected)
{
    if (images.size() <= expected)
        return;
    const size_t surplus = images.size() - expected;
    size_t k = 0;
    for (; k < surplus; ++k) {
        float score = 0.0f;
        classifier.classify(images[k], XAlphabet::letters, score);
        if (score > 0.5f)
            break;
    }
    images.erase(images.begin(), images.begin() + static_cast<std::ptrdiff_t>(k));
    if (images.size() > expected)
        images.resize(expected);
}

XPlateResult XPlateReader::read_plate(const cv::Mat &image)
{
    second_look_ = false;
    XPlateResult result;
    std::vector<cv::Mat> row0;
    std::vector<cv::Mat> row1;
    const bool located = finder.locate(image, row0, row1);
    if (located)
        result = read_rows(row0, row1, row0_centres(row0.size()));
    if (!second_look_enabled() || image.type() != CV_8UC3 || image.rows < 10 || image.cols < 10)
        return result;
    const float confident = second_look_min_score();
    if (result.valid && weakest_score(result) >= confident)
        return result;

    // A valid first reading gives way only to a confident one; without a valid first reading
    // the best valid one counts. Better: a higher weakest score, then a higher score sum.
    second_look_ = true;
    const bool first_valid = result.valid;
    XPlateResult best = result;
    for (const XCutVariant &cut : second_look_cuts()) {
        if (!finder.locate_variant(cut, row0, row1))
            continue;
        const XPlateResult other = read_rows(row0, row1, row0_centres(row0.size()));
        if (!other.valid || (first_valid && weakest_score(other) < confident))
            continue;
        if (!best.valid || better(other, best))
            best = other;
        if (weakest_score(best) >= confident)
            break;
    }
    return best;
}

std::vector<float> XPlateReader::row0_centres(size_t count) const
{
    std::vector<float> centres;
    for (size_t i = 0; i < count && i < finder.items.size(); ++i)
        centres.push_back(static_cast<float>(finder.items[i].x) + 0.5f * static_cast<float>(finder.items[i].width()));
    return centres;
}

const std::vector<XCutVariant> &XPlateReader::second_look_cuts()
{
    // Every cut joins narrow neighbours (a W, M or N cut into two strokes); the three stroke
    // images: locally equalised (uneven light, low contrast); a lower threshold (faint strokes at
    // dusk and in grey frames) with the long lines erased, the rows of two-row plates cut apart
    // and over-wide blobs split (characters joined to edges, ridges and the emblem); a wider
    // neighbourhood (heavy strokes, blur).
    static const std::vector<XCutVariant> cuts = {
        {.equalise = true, .join_narrow = true},
        {.constant = 7.0, .lines_off = true, .row_cut = true, .split_wide = true, .join_narrow = true},
        {.block = 21, .constant = 10.0, .join_narrow = true},
    };
    return cuts;
}

bool XPlateReader::second_look_enabled() const
{
    const XValue *value = config.find("enable_second_look");
    return value && value->to_bool();
}

float XPlateReader::second_look_min_score() const
{
    const XValue *value = config.find("second_look_min_score");
    if (value && value->holds<float>())
        return value->ref<float>();
    if (value && value->holds<double>())
        return static_cast<float>(value->ref<double>());
    return 0.5f;
}

float XPlateReader::weakest_score(const XPlateResult &reading)
{
    return *std::min_element(reading.scores, reading.scores + 7);
}

bool XPlateReader::better(const XPlateResult &a, const XPlateResult &b)
{
    const float weakest_a = weakest_score(a);
    const float weakest_b = weakest_score(b);
    if (weakest_a != weakest_b)
        return weakest_a > weakest_b;
    float sum_a = 0.0f;
    float sum_b = 0.0f;
    for (int i = 0; i < 7; ++i) {
        sum_a += a.scores[i];
        sum_b += b.scores[i];
    }
    return sum_a > sum_b;
}

XPlateResult XPlateReader::read_rows(std::vector<cv::Mat> row0, std::vector<cv::Mat> row1, std::vector<float> row0_centres)
{
    XPlateResult result;

    const bool italian = config["force_country_format"].equals("it");
    const int expected = config["expected_characters"].to_int();
    const bool square = config.is_square();
    const bool last_letters = config["force_italian_lastchars"].to_bool();

    if (italian) {
        if (!square) {
            if (expected >= 0)
                trim_front(row0, static_cast<size_t>(expected));
        } else {
            trim_front(row1, 2);
            if (row0.size() > 5) {
                size_t first = 0;
                size_t last = row0.size() - 1;
                while (last - first + 1 >= 6) {
                    float first_score = 0.0f;
                    float last_score = 0.0f;
                    const char first_char = classifier.classify(row0[first], XAlphabet::digits, first_score);
                    const char last_char = classifier.classify(
                        row0[last], last_letters ? XAlphabet::letters_or_one : XAlphabet::all, last_score);
                    if (last_char == '1')
                        --last;
                    else if (first_char == '1')
                        ++first;
                    else if (!(first_score > last_score))
                        ++first;
                    else
                        --last;
                }
                row0.erase(row0.begin(), row0.begin() + static_cast<std::ptrdiff_t>(first));
                row0.resize(5);
                if (row0_centres.size() >= first + 5) {
                    row0_centres.erase(row0_centres.begin(), row0_centres.begin() + static_cast<std::ptrdiff_t>(first));
                    row0_centres.resize(5);
                }
            }
        }
    }
    if (!italian)
        return result;

    char chars[7];
    float scores[7];
    // The one rule that writes '?' itself (a lone short-row blob read as 'z'): a known gap, not a
    // character the networks failed to read.
    bool second_is_gap = false;
    auto last_two = [&](const cv::Mat &a, const cv::Mat &b) {
        const char *alphabet = last_letters ? XAlphabet::letters : XAlphabet::all;
        const Mapping mapping = last_letters ? Mapping::Letter : Mapping::Digit;
        chars[5] = read_char(a, alphabet, mapping, scores[5]);
        chars[6] = read_char(b, alphabet, mapping, scores[6]);
    };

    if (square) {
        if (row0.size() < 5)
            return result;
        const size_t m = row1.size();
        if (m >= 2) {
            chars[0] = read_char(row1[0], XAlphabet::letters, Mapping::Letter, scores[0]);
            if (scores[0] < 0.5f)
                chars[0] = 'z';
            chars[1] = read_char(row1[1], XAlphabet::letters, Mapping::Letter, scores[1]);
            if (scores[1] < 0.5f)
                chars[1] = read_char(row1[1], XAlphabet::second_letter_fallback, Mapping::Letter, scores[1]);
        } else if (m == 1) {
            float s = 0.0f;
            const char c = read_char(row1[0], XAlphabet::letters, Mapping::Letter, s);
            if (c == 'a' || c == 'b') {
                chars[0] = 'z';
                scores[0] = 0.0f;
                chars[1] = c;
                scores[1] = s;
            } else if (c == 'z') {
                chars[0] = 'z';
                scores[0] = s;
                chars[1] = '?';
                scores[1] = 0.0f;
                second_is_gap = true;
            } else {
                chars[0] = chars[1] = c;
                scores[0] = scores[1] = 0.0f;
            }
        } else {
            chars[0] = 'z';
            chars[1] = 'a';
            scores[0] = scores[1] = 0.0f;
        }
        for (int i = 0; i < 3; ++i)
            chars[2 + i] = read_char(row0[i], XAlphabet::digits, Mapping::Digit, scores[2 + i]);
        if (last_letters) {
            // A two-row plate ends in two letters (car) or in two more digits (motorcycle: two
            // letters over five digits). A car plate's long row has a space between its digits
            // and its letters, a motorcycle's five digits are evenly spaced; when the spacing
            // does not tell, the kind whose networks answer more strongly on both characters
            // wins (look-alikes, b/8 and d/0, are left out of that comparison).
            RowSpacing spacing = RowSpacing::Unclear;
            if (row0_centres.size() == row0.size())
                spacing = long_row_spacing(row0_centres);
            bool digits_last = spacing == RowSpacing::Even;
            if (spacing == RowSpacing::Unclear) {
                float letter_score[2] = {0.0f, 0.0f};
                float digit_score[2] = {0.0f, 0.0f};
                for (int i = 0; i < 2; ++i) {
                    classifier.classify(row0[3 + i], XAlphabet::letters_only, letter_score[i]);
                    classifier.classify(row0[3 + i], XAlphabet::digits_only, digit_score[i]);
                }
                digits_last = digit_score[0] + digit_score[1] > letter_score[0] + letter_score[1];
            }
            if (digits_last) {
                for (int i = 0; i < 2; ++i)
                    chars[5 + i] = read_char(row0[3 + i], XAlphabet::digits, Mapping::Digit, scores[5 + i]);
            } else {
                last_two(row0[3], row0[4]);
            }
        } else {
            last_two(row0[3], row0[4]);
        }
    } else {
        // Seven images are needed; a model whose "expected_characters" is below 7 cannot give them.
        if (row0.size() < 7)
            return result;
        chars[0] = read_char(row0[0], XAlphabet::letters, Mapping::Letter, scores[0]);
        if (scores[0] < 0.5f)
            chars[0] = read_char(row0[0], XAlphabet::first_letter_fallback, Mapping::Letter, scores[0]);
        chars[1] = read_char(row0[1], XAlphabet::letters, Mapping::Letter, scores[1]);
        for (int i = 2; i < 5; ++i)
            chars[i] = read_char(row0[i], XAlphabet::digits, Mapping::Digit, scores[i]);
        last_two(row0[5], row0[6]);
    }

    for (int i = 0; i < 7; ++i) {
        const unsigned char c = static_cast<unsigned char>(chars[i]);
        result.chars[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(std::toupper(c)) : chars[i];
        result.scores[i] = scores[i];
    }
    result.chars[7] = 0;
    // A reading with a position the networks left unread ('?', e.g. a model without its
    // projection) is no reading of a plate.
    bool unread = false;
    for (int i = 0; i < 7; ++i)
        unread = unread || (result.chars[i] == '?' && !(i == 1 && second_is_gap));
    result.valid = !unread;
    return result;
}
