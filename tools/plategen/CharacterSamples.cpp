/*
 * Cuts rendered plate crops into per-character images with the engine's own localisation
 * (XPlateFinder), configured from the model's settings, and labels them for training. locate()
 * must run before anything else: it sets the square flag, reconfigures the finder and fills the
 * two row vectors and the finder's items. cut(), cutByPosition() and lookalikes() then read that
 * shared state. cut() accepts only crops whose rows hold exactly the plate's seven characters.
 * cutByPosition() matches each blob to the renderer's character centres instead. lookalikes()
 * gathers the other character-sized blobs found in the same finder state.
 */
#include "CharacterSamples.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace plategen {

CharacterCutter::CharacterCutter(const XConfig &settings)
    : m_settings(settings)
{
}

bool CharacterCutter::locate(const cv::Mat &crop, PlateShape shape)
{
    // Both two-row shapes (square car and motorcycle) set the square flag. The finder is
    // reconfigured on every call because the flag can change from one crop to the next.
    m_settings.set_square(shape != PlateShape::Rectangular);
    m_finder.apply_config(m_settings);
    // An empty crop fails without calling the finder.
    return !crop.empty() && m_finder.locate(crop, m_row0, m_row1);
}

bool CharacterCutter::cut(const cv::Mat &crop, PlateShape shape, std::vector<cv::Mat> *images)
{
    // Cleared first, so a false return leaves the output empty.
    images->clear();
    if (!locate(crop, shape))
        return false;
    // On two-row plates row 0 is the long row and row 1 the short one. The output puts the short
    // row's two characters first and then the five of the long row, matching text order.
    if (shape != PlateShape::Rectangular) {
        if (m_row0.size() != 5 || m_row1.size() != 2)
            return false;
        *images = {m_row1[0], m_row1[1]};
        images->insert(images->end(), m_row0.begin(), m_row0.end());
    } else {
        if (m_row0.size() != 7)
            return false;
        *images = m_row0;
    }
    return true;
}

bool CharacterCutter::cutByPosition(const cv::Mat &crop, PlateShape shape, const std::string &text,
                                    const std::vector<cv::Point2f> &centres,
                                    std::vector<LabelledImage> *images)
{
    images->clear();
    const bool square = shape != PlateShape::Rectangular;
    // One centre per character of text is required, and the localisation itself must succeed.
    if (centres.size() != text.size() || !locate(crop, shape))
        return false;
    std::vector<cv::Mat> all = m_row0;
    all.insert(all.end(), m_row1.begin(), m_row1.end());
    // Image k is paired with items[k] below to get its blob box, so the two lists must have the
    // same length.
    if (all.size() != m_finder.items.size())
        return false;

    // Character pitch: the median distance between neighbours of one row (a two-row plate's
    // short row holds the first two characters).
    std::vector<float> steps;
    for (size_t i = 0; i + 1 < centres.size(); ++i) {
        // Skips the step from the short row's second character to the long row's first, since that
        // step spans rows and is no pitch.
        if (square && i == 1)
            continue;
        steps.push_back(static_cast<float>(cv::norm(centres[i + 1] - centres[i])));
    }
    const double pitch = XPlateFinder::findMedian(steps);
    // A zero pitch would make every threshold below zero.
    if (pitch <= 0)
        return false;

    std::vector<int> nearest(all.size(), -1);
    std::vector<double> distance(all.size(), 0);
    std::vector<int> claims(centres.size(), 0);
    // Each blob takes its nearest character centre. claims counts how many blobs lie within a
    // third of the pitch of each character.
    for (size_t k = 0; k < all.size(); ++k) {
        const XBlob &blob = m_finder.items[k];
        const cv::Point2f centre(static_cast<float>(blob.x) + 0.5f * static_cast<float>(blob.width()),
                                 static_cast<float>(blob.y) + 0.5f * static_cast<float>(blob.height()));
        double best = 1e9;
        for (size_t c = 0; c < centres.size(); ++c) {
            const double d = cv::norm(centre - centres[c]);
            if (d < best) {
                best = d;
                nearest[k] = static_cast<int>(c);
            }
        }
        distance[k] = best;
        if (best < pitch / 3)
            ++claims[static_cast<size_t>(nearest[k])];
    }
    for (size_t k = 0; k < all.size(); ++k) {
        // With a pitch of 21 px, a blob 5 px from "B" that is the only one within 7 px of "B" is
        // labelled "B". A blob 16 px from every centre (over 15.75) becomes a look-alike (0). A
        // blob 10 px away is dropped.
        if (distance[k] < pitch / 3 && claims[static_cast<size_t>(nearest[k])] == 1)
            images->push_back({text[static_cast<size_t>(nearest[k])], all[k]});
        else if (distance[k] > pitch * 0.75)
            images->push_back({0, all[k]});
    }
    return true;
}

std::vector<cv::Mat> CharacterCutter::lookalikes()
{
    std::vector<cv::Mat> images;
    // A copy is taken because items is overwritten below and must be restored.
    const std::vector<XBlob> chosen = m_finder.items;
    if (chosen.empty())
        return images;
    std::vector<int> heights;
    for (const XBlob &blob : chosen)
        heights.push_back(blob.height());
    // The median height of the chosen characters is the yardstick for look-alikes.
    const double median = XPlateFinder::findMedian(heights);
    // Blobs are matched by an identical box, so a plate character found again is not taken as a
    // look-alike.
    auto isChosen = [&chosen](const XBlob &blob) {
        return std::any_of(chosen.begin(), chosen.end(), [&blob](const XBlob &c) {
            return c.x == blob.x && c.y == blob.y && c.width() == blob.width() && c.height() == blob.height();
        });
    };
    std::vector<XBlob> others;
    for (const XBlob &blob : m_finder.character_blobs(m_finder.stroke_image())) {
        // Heights within 30 % of the median pass. With a median of 40, that means heights from 29
        // to 51 px.
        if (!isChosen(blob) && std::abs(blob.height() - median) / median < 0.3)
            others.push_back(blob);
    }
    if (others.empty())
        return images;
    // The finder straightens the blobs of its `items`: borrow them for the look-alikes (as a
    // second row at no angle, which only scales them), then put the characters back.
    m_finder.items = others;
    m_finder.normalize_chars(0, static_cast<int>(others.size()) - 1, 0.0f, true, images);
    m_finder.items = chosen;
    return images;
}

char CharacterCutter::sampleClass(char plateChar)
{
    // Goes through unsigned char so std::tolower never sees a negative value. Digits pass
    // unchanged.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(plateChar)));
}

}  // namespace plategen
