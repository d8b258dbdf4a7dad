// The drawn plate lettering of the generator: every character the plates use is one connected
// piece of ink filling its cell, the characters differ from each other in every shape variant,
// and plates drawn with it are cut by the engine's localisation into the right characters
// (W and M included, which fonts condensed to the plate's width used to split in two).
#include "CharacterSamples.h"
#include "PlateLettering.h"
#include "PlateRenderer.h"
#include "PlategenTestSupport.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

namespace {

const std::string kCharacters = "0123456789ABCDEFGHJKLMNPRSTVWXYZ";

// The glyph drawn in a cell of the given size in the middle of a white image, as a 0/255
// mask of its ink (threshold at half grey).
cv::Mat drawGlyph(char c, const plategen::LetteringStyle &style, double width, double height)
{
    QImage image(80, 80, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    QPainterPath glyph = plategen::plateGlyph(c, style, width, height);
    glyph.translate(40, 40);
    p.drawPath(glyph);
    p.end();
    cv::Mat gray(image.height(), image.width(), CV_8UC1, image.bits(), static_cast<size_t>(image.bytesPerLine()));
    cv::Mat ink;
    cv::threshold(gray, ink, 128, 255, cv::THRESH_BINARY_INV);
    return ink.clone();
}

} // namespace

TEST(PlateLettering, EveryCharacterIsOnePieceFillingItsCell)
{
    const double width = 20, height = 38;
    const auto styles = plategen::letteringStyleRange();
    for (size_t s = 0; s < styles.size(); ++s) {
        for (char c : kCharacters) {
            SCOPED_TRACE(testing::Message() << "character " << c << ", variant " << s);
            const cv::Mat ink = drawGlyph(c, styles[s], width, height);
            cv::Mat labels;
            const int pieces = cv::connectedComponents(ink, labels, 8) - 1;
            EXPECT_EQ(pieces, 1);
            const cv::Rect box = cv::boundingRect(ink);
            EXPECT_NEAR(box.height, height, 2.0);
            EXPECT_LE(box.width, width + 2);
            // Only the 1 is narrower than about two thirds of its cell.
            if (c != '1') {
                EXPECT_GE(box.width, width * 0.66);
            }
        }
    }
}

TEST(PlateLettering, CharactersDifferFromEachOtherInEveryVariant)
{
    const auto styles = plategen::letteringStyleRange();
    for (size_t s = 0; s < styles.size(); ++s) {
        std::vector<cv::Mat> drawn;
        for (char c : kCharacters)
            drawn.push_back(drawGlyph(c, styles[s], 20, 38));
        for (size_t i = 0; i < drawn.size(); ++i)
            for (size_t j = i + 1; j < drawn.size(); ++j) {
                cv::Mat diff;
                cv::bitwise_xor(drawn[i], drawn[j], diff);
                EXPECT_GT(cv::countNonZero(diff), 40)
                    << kCharacters[i] << " and " << kCharacters[j] << " look alike in variant " << s;
            }
    }
}

TEST(PlateLettering, CharactersThePlatesDoNotUseHaveNoGlyph)
{
    const plategen::LetteringStyle style;
    for (char c : std::string("IOQUaz-? "))
        EXPECT_TRUE(plategen::plateGlyph(c, style, 20, 38).isEmpty()) << c;
    EXPECT_TRUE(plategen::plateGlyph('A', style, 0, 38).isEmpty());
}

TEST(PlateLettering, PlatesWithWideLettersAreCutIntoTheirCharacters)
{
    plategentest::CleanPlates clean;
    ASSERT_EQ(plategentest::setUpCleanPlates(clean, 7, 1.0), "");
    plategen::CharacterCutter &cutter = *clean.cutter;
    plategen::PlateRenderer &renderer = *clean.renderer;

    const std::vector<std::pair<std::string, plategen::PlateShape>> plates = {
        {"WM000WM", plategen::PlateShape::Rectangular}, {"MW123MW", plategen::PlateShape::Rectangular},
        {"BD511WL", plategen::PlateShape::Rectangular}, {"EM429TY", plategen::PlateShape::Rectangular},
        {"GW756WJ", plategen::PlateShape::SquareCar},   {"WM38888", plategen::PlateShape::Motorcycle},
    };
    std::vector<cv::Mat> images;
    for (const auto &[text, shape] : plates) {
        int cut = 0;
        const int attempts = 10;
        for (int i = 0; i < attempts; ++i) {
            if (cutter.cut(renderer.render(text, shape), shape, &images))
                ++cut;
        }
        // Clean renders still vary in size, angle and frame; nearly all must come apart right.
        EXPECT_GE(cut, attempts - 1) << text;
    }
}
