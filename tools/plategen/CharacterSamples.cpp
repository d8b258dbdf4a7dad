#include "CharacterSamples.h"

#include <cctype>

namespace plategen {

CharacterCutter::CharacterCutter(const XConfig &settings)
    : m_settings(settings)
{
}

bool CharacterCutter::cut(const cv::Mat &crop, PlateShape shape, std::vector<cv::Mat> *images)
{
    images->clear();
    const bool square = shape != PlateShape::Rectangular;
    m_settings.set_square(square);
    m_finder.apply_config(m_settings);
    if (crop.empty() || !m_finder.locate(crop, m_row0, m_row1))
        return false;
    if (square) {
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

char CharacterCutter::sampleClass(char plateChar)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(plateChar)));
}

}  // namespace plategen
