// Labelled character images cut from rendered plate crops by the engine's own localisation, so
// that training sees exactly the character images that a scan produces.
#pragma once

#include "PlateRenderer.h"

#include "anpr/XConfig.h"
#include "anpr/XPlateFinder.h"

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace plategen {

class CharacterCutter {
public:
    // `settings`: the model's localisation keys ("min_characters", "expected_characters",
    // "enable_italian_spaced_letters", ...).
    explicit CharacterCutter(const XConfig &settings);

    // The seven character images of the crop in plate order (a two-row plate's short row first),
    // or false when the localisation does not find exactly the plate's characters: seven in one
    // row, or five in the long row and two in the short one.
    bool cut(const cv::Mat &crop, PlateShape shape, std::vector<cv::Mat> *images);

    // After a cut (either kind): the other blobs of the crop that look like characters to the
    // localisation (band edges, the band's "I", frame and screw pieces, dirt) and are about as
    // tall as the plate's characters, so they can join a row of characters at run time; as
    // 20 x 35 images made like the character images.
    std::vector<cv::Mat> lookalikes();

    // One image of a row with what it shows: a plate character, or 0 for a look-alike.
    struct LabelledImage {
        char plateChar = 0;
        cv::Mat image;
    };

    // Runs the localisation and labels its images by where the renderer put each character of
    // `text` (`centres`, in text order): an image whose blob centre is within a third of the
    // character pitch of exactly one character, and the only image that close to it, shows that
    // character; an image farther than three quarters of the pitch from every character is a
    // look-alike (a band edge or frame piece that joined the row); the rest (pieces of a split
    // character, two characters run together) are left out. Also keeps the crops where the
    // localisation finds too many or too few images. False when it finds no row at all.
    bool cutByPosition(const cv::Mat &crop, PlateShape shape, const std::string &text,
                       const std::vector<cv::Point2f> &centres,
                       std::vector<LabelledImage> *images);

    // The sample class of a look-alike: not a character, so every network learns to answer 0.
    static constexpr char kLookalikeClass = '#';

    // The class of a plate character in a sample list: digits, lower-case letters.
    static char sampleClass(char plateChar);

private:
    // Runs the localisation on `crop` with the shape's square flag into the finder and the rows.
    bool locate(const cv::Mat &crop, PlateShape shape);
    XConfig m_settings;
    XPlateFinder m_finder;
    std::vector<cv::Mat> m_row0, m_row1;
};

}  // namespace plategen
