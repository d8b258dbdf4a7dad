// Synthetic Italian licence plates as the scanner's target frame sees them.
//
// The renderer draws a plate (white field, black condensed characters, blue side bands) at a
// fine scale in millimetres, puts it into a camera crop with perspective, scale and position
// jitter, and degrades the crop the way a phone camera does: blur, noise, uneven light,
// shadows, dirt and JPEG artefacts. Everything is driven by one seeded generator, so a seed
// always gives the same crops on the same build.
#pragma once

#include <opencv2/core.hpp>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

class QRawFont;

namespace plategen {

enum class PlateShape {
    Rectangular,  // one row: two letters, three digits, two letters (268 x 75 crop)
    SquareCar,    // two rows: two letters over three digits and two letters (214 x 147 crop)
    Motorcycle,   // two rows: two letters over five digits (214 x 147 crop)
};

// "rect", "square", "moto".
std::string shapeName(PlateShape shape);
bool shapeFromName(const std::string &name, PlateShape *shape);

// Crop size of the scanner's target frame for a shape.
cv::Size cropSize(PlateShape shape);

// Letters used on current plates (I, O, Q and U are never issued).
const std::string &plateLetters();

// True when the text (upper case, no blanks) has the layout of the shape.
bool isValidPlateText(const std::string &text, PlateShape shape);

// Condensed sans-serif font files that exist on this machine, from the Debian font packages.
QStringList defaultFontFiles();

struct RenderSettings {
    double minPlateFill = 0.78;   // plate width as a share of the crop width (rectangular)
    double maxPlateFill = 1.00;
    double maxYawDegrees = 15.0;  // turn about the vertical axis
    double maxPitchDegrees = 10.0;
    double maxRollDegrees = 4.0;  // in-plane tilt
    bool degrade = true;          // blur, noise, light, shadows, dirt, JPEG
    double drawnLetteringShare = 0.7;  // plates with the drawn plate lettering, the rest a font
    double twoRowShare = 0.30;  // two-row plates among the random shapes, half cars, half motorcycles
};

class PlateRenderer {
public:
    // Needs a QGuiApplication (the offscreen platform is enough) for font loading.
    explicit PlateRenderer(std::uint32_t seed, const QStringList &fontFiles = defaultFontFiles(),
                           RenderSettings settings = {});
    ~PlateRenderer();
    PlateRenderer(const PlateRenderer &) = delete;
    PlateRenderer &operator=(const PlateRenderer &) = delete;

    int fontCount() const { return static_cast<int>(m_fonts.size()); }

    // A random plate text of the shape's layout.
    std::string randomPlateText(PlateShape shape);

    // A random shape: mostly rectangular plates, some square car plates and motorcycle plates.
    PlateShape randomShape();

    // The camera crop (8-bit BGR, cropSize(shape)) of a plate carrying the text.
    // Returns an empty matrix when the text does not fit the shape or no font is available.
    cv::Mat render(const std::string &text, PlateShape shape);

    // The plate alone, flat and undegraded, drawn at `pxPerMm` with a transparent margin of
    // `marginMm` around it (holder frames reach into it): 8-bit BGRA, premultiplied alpha. The plate
    // field starts at (marginMm, marginMm) millimetres; its size in millimetres goes to *plateMm.
    cv::Mat renderFlatPlate(const std::string &text, PlateShape shape, double pxPerMm, double marginMm,
                            cv::Size *plateMm);

    // The centres of the plate's characters in the last crop, in the order of its text (a two-row
    // plate's short row first); empty when nothing was rendered.
    const std::vector<cv::Point2f> &characterCentres() const { return m_centres; }

private:
    struct Glyphs;
    cv::Mat renderPlate(const std::string &text, PlateShape shape, double pxPerMm, cv::Size *plateMm,
                        int marginPx);
    cv::Mat background(cv::Size size);
    void degrade(cv::Mat &crop);

    double uniform(double lo, double hi);
    int uniformInt(int lo, int hi);  // both ends included
    bool chance(double p);

    std::mt19937 m_rng;
    RenderSettings m_settings;
    std::vector<QRawFont *> m_fonts;
    std::vector<cv::Point2f> m_centres;
};

}  // namespace plategen
