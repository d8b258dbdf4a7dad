/*
 * Renders a synthetic test video for the plate scanner and records, for every frame, which plate
 * is in view and whether it counts as readable. generate validates the options and opens the
 * writer. For each car it draws one car sprite with its plate and one street, moves the sprite
 * along an enter, stay and leave path, and composites it with motion blur. It then applies light
 * fall-off, moving shadow bands, flicker and grain before writing the frame. One Random seeded
 * from Options::seed drives every choice and also reseeds OpenCV's global generator before each
 * noise fill, so a seed reproduces a video only while the order of random draws stays unchanged.
 */
#include "ScanVideo.h"

#include "PlateRenderer.h"
#include "scanner/ScanTarget.h"

#include <QSaveFile>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <algorithm>
#include <cmath>
#include <random>

namespace scanvideo {

namespace {

// Plate fields in millimetres (one row, two rows), and the car around them.
constexpr double kPlateWidthMm = 520.0;
constexpr double kSquarePlateWidthMm = 280.0;
constexpr double kCarWidthMm = 1720.0;
constexpr double kCarHeightMm = 1380.0;
constexpr double kMarginMm = 14.0; // transparent margin of the drawn plate (holder frames)

// Wraps one mt19937 so that every random choice comes from the single seeded stream; uniform draws
// from [lo, hi), integer includes both ends.
class Random
{
public:
    explicit Random(std::uint32_t seed)
        : m_gen(seed)
    {
    }
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(m_gen); }
    int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_gen); }
    bool chance(double p) { return uniform(0.0, 1.0) < p; }
    // Raw 32-bit draws, used to seed other generators: OpenCV's global one and the plate renderer.
    std::uint32_t next() { return static_cast<std::uint32_t>(m_gen()); }

private:
    std::mt19937 m_gen;
};

// One offset in [-spread, spread] shifts all three channels alike, then each channel gets its own
// offset in [-spread/3, spread/3], clamped to 0..255. With spread 30, a channel of 150 lands
// between 110 and 190. The fourth component stays 0.
cv::Scalar jitter(const cv::Scalar &base, Random &rng, int spread)
{
    cv::Scalar c;
    const int common = rng.integer(-spread, spread);
    for (int i = 0; i < 3; ++i)
        c[i] = std::clamp(base[i] + common + rng.integer(-spread / 3, spread / 3), 0.0, 255.0);
    return c;
}

// Adds grain (gaussian noise blurred by `sigma`, of strength `amount`) to the rows of `area`.
void addGrain(cv::Mat &image, cv::Rect area, double amount, double sigma, Random &rng)
{
    // Clipping first keeps image(area) inside the image; an area wholly outside leaves the image
    // untouched.
    area &= cv::Rect(0, 0, image.cols, image.rows);
    if (area.empty())
        return;
    cv::Mat noise(area.size(), CV_32FC1);
    // randn draws from OpenCV's own global generator, so reseeding it from rng keeps the grain
    // reproducible from the video seed.
    cv::theRNG().state = rng.next();
    cv::randn(noise, 0.0, amount);
    if (sigma > 0)
        cv::GaussianBlur(noise, noise, cv::Size(0, 0), sigma);
    // The same noise plane goes into all three channels, so grain changes brightness without
    // tinting.
    cv::Mat channels[3] = {noise, noise, noise};
    cv::Mat noise3;
    cv::merge(channels, 3, noise3);
    cv::Mat roi = image(area);
    cv::Mat f;
    // Float lets the noise go negative; converting back saturates into 0..255.
    roi.convertTo(f, CV_32FC3);
    f += noise3;
    f.convertTo(roi, CV_8UC3);
}

// A street seen from behind a parked car: a brick or plaster wall, a kerb and asphalt.
cv::Mat drawStreet(cv::Size size, Random &rng)
{
    cv::Mat bg(size, CV_8UC3);
    // The kerb's top lies between 42% and 55% of the height; the wall fills everything above it
    // and the road everything below the kerb.
    const int kerbTop = int(size.height * rng.uniform(0.42, 0.55));
    const int kerbHeight = std::max(4, int(size.height * rng.uniform(0.03, 0.06)));
    const cv::Rect wall(0, 0, size.width, kerbTop);
    const cv::Rect kerb(0, kerbTop, size.width, kerbHeight);
    const cv::Rect road(0, kerbTop + kerbHeight, size.width, size.height - kerbTop - kerbHeight);

    if (rng.chance(0.6)) {
        const cv::Scalar mortar = jitter(cv::Scalar(170, 180, 185), rng, 25);
        const cv::Scalar brick = jitter(cv::Scalar(60, 80, 150), rng, 30);
        bg(wall).setTo(mortar);
        // Bricks are 2.5% to 4% of the frame height (at least 6 px) and 2.5 to 3.2 times as wide,
        // in integer tenths.
        const int bh = std::max(6, int(size.height * rng.uniform(0.025, 0.04)));
        const int bw = bh * rng.integer(25, 32) / 10;
        for (int row = 0, y = 0; y < kerbTop; ++row, y += bh) {
            // Odd rows start half a brick further left so joints alternate; each brick is inset 1
            // px to leave a mortar line and clipped to the wall.
            const int offset = (row % 2) * bw / 2;
            for (int x = -offset; x < size.width; x += bw)
                cv::rectangle(bg, cv::Rect(x + 1, y + 1, bw - 2, bh - 2) & wall, jitter(brick, rng, 18), cv::FILLED);
        }
        addGrain(bg, wall, 10, 0.8, rng);
    } else {
        bg(wall).setTo(jitter(cv::Scalar(160, 185, 205), rng, 40));
        // Coarse blotches (sigma 6) and then fine grain give the plaster its texture.
        addGrain(bg, wall, 30, 6, rng);
        addGrain(bg, wall, 6, 0.7, rng);
    }
    // A shop window or a door in the wall.
    if (rng.chance(0.5)) {
        const int w = int(size.width * rng.uniform(0.1, 0.25));
        const int x = rng.integer(0, std::max(0, size.width - w));
        // The door starts 20% to 50% down the wall and is kerbTop tall, so clipping to the wall
        // always ends it at the kerb.
        const cv::Rect door(x, int(kerbTop * rng.uniform(0.2, 0.5)), w, kerbTop);
        cv::rectangle(bg, door & wall, jitter(cv::Scalar(50, 45, 40), rng, 30), cv::FILLED);
    }

    bg(kerb).setTo(jitter(cv::Scalar(165, 170, 170), rng, 20));
    cv::line(bg, {0, kerbTop}, {size.width, kerbTop}, cv::Scalar(215, 215, 215), std::max(1, kerbHeight / 5));
    // Kerb joints every tenth of the width, but never closer than 20 px.
    for (int x = rng.integer(0, 100); x < size.width; x += std::max(20, size.width / 10))
        cv::line(bg, {x, kerbTop}, {x, kerbTop + kerbHeight}, cv::Scalar(90, 95, 95), 2);
    addGrain(bg, kerb, 12, 0.8, rng);

    bg(road).setTo(jitter(cv::Scalar(78, 80, 82), rng, 18));
    if (rng.chance(0.5)) {
        const cv::Scalar paint = rng.chance(0.5) ? cv::Scalar(225, 230, 230) : cv::Scalar(40, 190, 225);
        const int y = road.y + int(road.height * rng.uniform(0.3, 0.8));
        // The marking slants by up to 40 px across the frame.
        cv::line(bg, {0, y}, {size.width, y + rng.integer(-40, 40)}, paint, std::max(3, size.height / 60), cv::LINE_AA);
    }
    addGrain(bg, road, 22, 0.6, rng);
    // A second, heavily blurred pass makes the asphalt patchy rather than uniformly noisy.
    addGrain(bg, road, 8, 8, rng);
    return bg;
}

// The rear of a car with its plate, premultiplied BGRA, and where the plate field lies in it.
struct Sprite {
    // Premultiplied, with alpha 0 wherever neither car nor shadow is drawn.
    cv::Mat bgra;
    // In sprite pixels, without the holder margin of the rendered plate.
    cv::Rect2d plate; // the plate's white field
};

// Draws `source` (premultiplied BGRA) over `target` (premultiplied BGRA) at `at`.
void drawOver(cv::Mat &target, const cv::Mat &source, cv::Point at)
{
    // Only the overlap with the target is touched; source pixels are read at their offset from
    // `at`.
    const cv::Rect area = cv::Rect(at, source.size()) & cv::Rect(0, 0, target.cols, target.rows);
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) {
            const cv::Vec4b &s = source.at<cv::Vec4b>(y - at.y, x - at.x);
            cv::Vec4b &d = target.at<cv::Vec4b>(y, x);
            // Source-over for premultiplied colour: each channel, alpha included, becomes s +
            // d·(255 − sa)/255.
            const int keep = 255 - s[3];
            for (int c = 0; c < 4; ++c)
                d[c] = cv::saturate_cast<uchar>(s[c] + d[c] * keep / 255);
        }
}

// Rounds each point to the nearest pixel for fillPoly and line.
std::vector<cv::Point> points(std::initializer_list<cv::Point2d> list)
{
    std::vector<cv::Point> out;
    for (const cv::Point2d &p : list)
        out.emplace_back(int(std::lround(p.x)), int(std::lround(p.y)));
    return out;
}

// Everything is scaled from the plate: px pixels per millimetre makes the plate field plateWidthPx
// wide, and the car follows from real sizes. For a 400 px one-row plate, px ≈ 0.77, so W ≈ 1323 px
// and H ≈ 1061 px before the random stretch, with a pad of 266 px.
Sprite drawCar(Random &rng, plategen::PlateRenderer &renderer, const std::string &text, plategen::PlateShape shape,
               double plateWidthPx)
{
    const double plateWidthMm = shape == plategen::PlateShape::Rectangular ? kPlateWidthMm : kSquarePlateWidthMm;
    const double px = plateWidthPx / plateWidthMm; // pixels per millimetre
    const double W = kCarWidthMm * px * rng.uniform(0.95, 1.05);
    const double H = kCarHeightMm * px * rng.uniform(0.9, 1.05);
    const int pad = int(std::ceil(0.25 * H)); // room for the ground shadow and the motion blur
    const cv::Size size(int(std::ceil(W)) + 2 * pad, int(std::ceil(H)) + 2 * pad);
    const double x0 = pad, y0 = pad;

    static const cv::Scalar paints[] = {{235, 235, 235}, {190, 192, 195}, {30, 30, 32},   {40, 40, 170},
                                        {150, 80, 30},   {110, 110, 110}, {50, 90, 40},   {60, 170, 220},
                                        {20, 25, 90},    {200, 205, 200}};
    const cv::Scalar paint = jitter(paints[rng.integer(0, int(std::size(paints)) - 1)], rng, 12);

    // Colour and coverage drawn separately, then joined into premultiplied BGRA.
    cv::Mat colour(size, CV_8UC3, cv::Scalar::all(0));
    cv::Mat cover(size, CV_8UC1, cv::Scalar(0));
    // Colour and coverage get the same antialiased polygon, so edge alpha matches edge colour;
    // later shapes overwrite earlier colour.
    auto fill = [&](const std::vector<cv::Point> &poly, const cv::Scalar &c) {
        cv::fillPoly(colour, std::vector<std::vector<cv::Point>>{poly}, c, cv::LINE_AA);
        cv::fillPoly(cover, std::vector<std::vector<cv::Point>>{poly}, cv::Scalar(255), cv::LINE_AA);
    };
    // Corners are given as fractions of the car's width and height.
    auto box = [&](double l, double t, double r, double b, const cv::Scalar &c) {
        fill(points({{x0 + l * W, y0 + t * H}, {x0 + r * W, y0 + t * H}, {x0 + r * W, y0 + b * H}, {x0 + l * W, y0 + b * H}}), c);
    };

    // Tyres, then the body: a cabin narrowing upwards over a wide lower body.
    const cv::Scalar tyre(22, 22, 24);
    box(0.06, 0.84, 0.22, 1.0, tyre);
    box(0.78, 0.84, 0.94, 1.0, tyre);
    // The top edge of the rear window, as a fraction of the height.
    const double roof = rng.uniform(0.12, 0.2);
    fill(points({{x0 + 0.2 * W, y0}, {x0 + 0.8 * W, y0}, {x0 + 0.93 * W, y0 + 0.42 * H}, {x0 + W, y0 + 0.5 * H},
                 {x0 + W, y0 + 0.9 * H}, {x0, y0 + 0.9 * H}, {x0, y0 + 0.5 * H}, {x0 + 0.07 * W, y0 + 0.42 * H}}),
         paint);
    // Rear window with a reflection.
    const cv::Scalar glass = jitter(cv::Scalar(55, 45, 35), rng, 15);
    fill(points({{x0 + 0.24 * W, y0 + roof * H}, {x0 + 0.76 * W, y0 + roof * H}, {x0 + 0.86 * W, y0 + 0.38 * H},
                 {x0 + 0.14 * W, y0 + 0.38 * H}}),
         glass);
    fill(points({{x0 + 0.3 * W, y0 + (roof + 0.02) * H}, {x0 + 0.42 * W, y0 + (roof + 0.02) * H},
                 {x0 + 0.34 * W, y0 + 0.36 * H}, {x0 + 0.2 * W, y0 + 0.36 * H}}),
         glass + cv::Scalar::all(45));
    // Tail lights, boot lid line, bumper.
    const cv::Scalar red(35, 35, rng.integer(160, 220));
    box(0.02, 0.43, 0.2, 0.56, red);
    box(0.8, 0.43, 0.98, 0.56, red);
    box(0.05, 0.46, 0.12, 0.53, cv::Scalar(60, 150, 235));
    box(0.88, 0.46, 0.95, 0.53, cv::Scalar(60, 150, 235));
    cv::line(colour, points({{x0 + 0.2 * W, y0 + 0.6 * H}})[0], points({{x0 + 0.8 * W, y0 + 0.6 * H}})[0],
             paint * 0.6, std::max(1, int(H / 200)), cv::LINE_AA);
    const cv::Scalar bumper = rng.chance(0.5) ? cv::Scalar(35, 35, 38) : paint * 0.85;
    box(0.0, 0.76, 1.0, 0.9, bumper);

    // The plate on the boot lid, in a slightly darker recess.
    const double plateW = plateWidthMm * px;
    // The plate is centred horizontally, 66% to 70% down the car.
    const double plateCx = x0 + W / 2, plateCy = y0 + rng.uniform(0.66, 0.7) * H;
    cv::Size plateMm;
    // Rendered at three times the final density; plateMm receives the plate's size in millimetres,
    // from which its height here follows.
    constexpr int super = 3; // drawn larger, then reduced like a camera
    const cv::Mat big = renderer.renderFlatPlate(text, shape, px * super, kMarginMm, &plateMm);
    const double plateH = plateMm.height * px;
    // A recess 1.2 plate widths by 1.5 plate heights, centred on the plate, converted back to
    // fractions for box.
    box((plateCx - x0 - 0.6 * plateW) / W, (plateCy - y0 - 0.75 * plateH) / H, (plateCx - x0 + 0.6 * plateW) / W,
        (plateCy - y0 + 0.75 * plateH) / H, paint * 0.7);

    // Light from above: the lower body darker, plus paint grain.
    cv::Mat shade(size, CV_32FC1);
    // The factor falls linearly from 1.15 at the car's top to 0.8 at its bottom; pad rows keep the
    // end values. The plate is drawn afterwards, so it is not shaded.
    for (int y = 0; y < size.height; ++y)
        shade.row(y).setTo(1.15 - 0.35 * std::clamp((y - y0) / H, 0.0, 1.0));
    cv::Mat colourF;
    colour.convertTo(colourF, CV_32FC3);
    cv::Mat shade3;
    cv::Mat sh[3] = {shade, shade, shade};
    cv::merge(sh, 3, shade3);
    colourF = colourF.mul(shade3);
    colourF.convertTo(colour, CV_8UC3);
    addGrain(colour, cv::Rect(0, 0, size.width, size.height), 4, 0.7, rng);

    // Starts fully transparent; the shadow below sets only alpha, so it is black.
    cv::Mat bgra(size, CV_8UC4, cv::Scalar::all(0));
    // Ground shadow under the car.
    cv::Mat shadow(size, CV_8UC1, cv::Scalar(0));
    cv::ellipse(shadow, cv::Point(int(x0 + W / 2), int(y0 + 0.99 * H)), cv::Size(int(0.55 * W), int(0.07 * H)), 0, 0, 360,
                cv::Scalar(rng.integer(110, 170)), cv::FILLED);
    // Sigma of 3% of the car height softens the ellipse's edge.
    cv::GaussianBlur(shadow, shadow, cv::Size(0, 0), 0.03 * H);
    cv::Mat planes[4];
    cv::split(bgra, planes);
    planes[3] = shadow; // black, partly covering
    cv::merge(planes, 4, bgra);

    cv::Mat body(size, CV_8UC4);
    cv::Mat bodyPlanes[4];
    cv::split(colour, bodyPlanes);
    // Premultiplies the colour by coverage before joining it with the alpha plane.
    for (int c = 0; c < 3; ++c)
        cv::multiply(bodyPlanes[c], cover, bodyPlanes[c], 1.0 / 255.0);
    bodyPlanes[3] = cover;
    cv::merge(bodyPlanes, 4, body);
    // The body goes over the shadow, which stays visible only around it.
    drawOver(bgra, body, {0, 0});

    // With an empty render the sprite has no plate, though the plate field is still returned.
    if (!big.empty()) {
        cv::Mat small;
        // INTER_AREA averages 3×3 blocks, smoothing the edges as a camera would.
        cv::resize(big, small, cv::Size(), 1.0 / super, 1.0 / super, cv::INTER_AREA);
        const double margin = kMarginMm * px;
        // The rendered image includes a transparent margin of kMarginMm on every side, so its
        // corner lies that far left of and above the plate field.
        drawOver(bgra, small,
                 cv::Point(int(std::lround(plateCx - plateW / 2 - margin)), int(std::lround(plateCy - plateH / 2 - margin))));
    }
    return {bgra, cv::Rect2d(plateCx - plateW / 2, plateCy - plateH / 2, plateW, plateH)};
}

// Where a point of the sprite lands: turned by `degrees` about `pivot` (a sprite point), which
// lands at `at`.
cv::Matx23d placement(cv::Point2d pivot, cv::Point2d at, double degrees)
{
    // Rotation about the origin, with a translation chosen so that the pivot maps exactly to `at`;
    // with y pointing down, positive degrees turn clockwise on screen.
    const double a = degrees * 3.14159265358979323846 / 180.0, c = std::cos(a), s = std::sin(a);
    return {c, -s, at.x - (c * pivot.x - s * pivot.y), s, c, at.y - (s * pivot.x + c * pivot.y)};
}

cv::Point2d apply(const cv::Matx23d &m, cv::Point2d p)
{
    return {m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2), m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2)};
}

// The axis-aligned box around a sprite rectangle once placed.
cv::Rect2d placedBox(const cv::Matx23d &m, const cv::Rect2d &r)
{
    // With roll, the box around the four turned corners is larger than the rectangle itself.
    double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
    for (const cv::Point2d &corner : {r.tl(), cv::Point2d(r.x + r.width, r.y), r.br(), cv::Point2d(r.x, r.y + r.height)}) {
        const cv::Point2d q = apply(m, corner);
        minX = std::min(minX, q.x);
        minY = std::min(minY, q.y);
        maxX = std::max(maxX, q.x);
        maxY = std::max(maxY, q.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// Draws the sprite (premultiplied BGRA) into the frame, placed by `m` (sub-pixel).
void composite(cv::Mat &frame, const cv::Mat &sprite, const cv::Matx23d &m)
{
    const cv::Rect2d box = placedBox(m, cv::Rect2d(0, 0, sprite.cols, sprite.rows));
    // Two extra pixels cover the bilinear taps past the box's far edges; the result is clipped to
    // the frame.
    const cv::Rect area = cv::Rect(int(std::floor(box.x)), int(std::floor(box.y)), int(std::ceil(box.width)) + 2,
                                   int(std::ceil(box.height)) + 2) &
                          cv::Rect(0, 0, frame.cols, frame.rows);
    if (area.empty())
        return;
    // Shifts the translation so warpAffine writes into the area's own coordinates.
    const cv::Matx23d move(m(0, 0), m(0, 1), m(0, 2) - area.x, m(1, 0), m(1, 1), m(1, 2) - area.y);
    cv::Mat placed;
    // Pixels outside the sprite become transparent zero.
    cv::warpAffine(sprite, placed, move, area.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    cv::Mat planes[4];
    cv::split(placed, planes);
    // Same source-over rule as drawOver, here on the 3-channel frame: frame·(255 − alpha)/255 plus
    // the premultiplied colour, which merge takes from the first three planes.
    cv::Mat keep = 255 - planes[3];
    cv::Mat keepPlanes[3] = {keep, keep, keep};
    cv::Mat keep3, colour;
    cv::merge(keepPlanes, 3, keep3);
    cv::merge(planes, 3, colour);
    cv::Mat roi = frame(area);
    cv::multiply(roi, keep3, roi, 1.0 / 255.0);
    cv::add(roi, colour, roi);
}

// Brightness falling off towards the corners: 255 in the middle.
cv::Mat vignette(cv::Size size, double strength)
{
    cv::Mat v(size, CV_8UC1);
    // d2 is the squared distance over the squared half-diagonal, 0 at the centre and 1 at the
    // corners; with strength 0.35 the corners get about 166.
    const double cx = size.width / 2.0, cy = size.height / 2.0, r2 = cx * cx + cy * cy;
    for (int y = 0; y < size.height; ++y) {
        auto *row = v.ptr<uchar>(y);
        for (int x = 0; x < size.width; ++x) {
            const double d2 = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / r2;
            row[x] = cv::saturate_cast<uchar>(255.0 * (1.0 - strength * d2));
        }
    }
    return v;
}

// Soft shadow bands (a tree, a building edge) twice as wide as the frame; 255 where lit.
cv::Mat shadowBands(cv::Size size, Random &rng)
{
    // Drawn at half width and quarter height, then stretched to twice the width and full height,
    // so the blurred bands come out soft and wide.
    const cv::Size small(size.width / 2, size.height / 4);
    cv::Mat m(small, CV_8UC1, cv::Scalar(255));
    const int bands = rng.integer(1, 3);
    for (int i = 0; i < bands; ++i) {
        // A band may start near the right edge and run off; fillPoly clips it.
        const int x = rng.integer(0, small.width), w = rng.integer(small.width / 16, small.width / 5);
        const int slant = rng.integer(-small.height, small.height);
        cv::fillPoly(m, std::vector<std::vector<cv::Point>>{{{x, 0}, {x + w, 0}, {x + w + slant, small.height}, {x + slant, small.height}}},
                     cv::Scalar(rng.integer(140, 200)));
    }
    cv::GaussianBlur(m, m, cv::Size(0, 0), small.height / 30.0 + 1);
    cv::Mat out;
    cv::resize(m, out, cv::Size(size.width * 2, size.height), 0, 0, cv::INTER_LINEAR);
    return out;
}

// For u in [0, 1] both reach 1 at u = 1: easeOut starts fast and slows to a stop, easeIn starts
// slowly.
double easeOut(double u) { return 1.0 - (1.0 - u) * (1.0 - u); }
double easeIn(double u) { return u * u; }

} // namespace

Result generate(const Options &o, const QString &videoPath)
{
    Result result;
    // plates ≤ frames guarantees at least one frame per car; odd sizes, fps outside (0, 240] and
    // shapes without a view rectangle are rejected.
    if (o.frames < 1 || o.plates < 1 || o.plates > o.frames || o.width < 64 || o.height < 64 || o.width % 2 || o.height % 2 ||
        !(o.fps > 0 && o.fps <= 240) || ScanTarget::viewRect(o.shape).isEmpty()) {
        result.error = QStringLiteral("Parametri del video non validi.");
        return result;
    }
    const cv::Size frameSize(o.width, o.height);
    const QRect t = ScanTarget::frameRect(QSize(o.width, o.height), o.shape);
    const plategen::PlateShape plateShape =
        ScanTarget::isSquare(o.shape) ? plategen::PlateShape::SquareCar : plategen::PlateShape::Rectangular;
    const cv::Rect2d target(t.x(), t.y(), t.width(), t.height());
    const cv::Point2d centre(target.x + target.width / 2, target.y + target.height / 2);

    // Every frame written must be 8-bit, 3-channel and exactly frameSize.
    cv::VideoWriter writer(videoPath.toStdString(), cv::CAP_FFMPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), o.fps,
                           frameSize);
    if (!writer.isOpened()) {
        result.error = QStringLiteral("Impossibile scrivere il video «%1».").arg(videoPath);
        return result;
    }

    Random rng(o.seed);
    plategen::RenderSettings settings;
    plategen::PlateRenderer renderer(rng.next(), plategen::defaultFontFiles(), settings);
    if (renderer.fontCount() == 0) {
        result.error = QStringLiteral("Nessun carattere per disegnare le targhe.");
        return result;
    }
    const cv::Mat lightFalloff = vignette(frameSize, rng.uniform(0.25, 0.45));
    // Four signed noise frames, made once, are cycled by frame index (f % 4); 16-bit signed
    // storage keeps the negative values, and adding with CV_8U saturates.
    std::vector<cv::Mat> grain(4);
    for (cv::Mat &g : grain) {
        g.create(frameSize, CV_16SC3);
        cv::theRNG().state = rng.next();
        cv::randn(g, cv::Scalar::all(0), cv::Scalar::all(rng.uniform(2.5, 5.0)));
    }

    // With 302 frames and 5 plates, perPlate is 60: cars 0–3 get 60 frames and the last car 62.
    const int perPlate = o.frames / o.plates;
    cv::Mat frame;
    cv::Mat light, light3;
    for (int k = 0; k < o.plates; ++k) {
        const int first = k * perPlate;
        const int count = k == o.plates - 1 ? o.frames - first : perPlate;
        const std::string text = renderer.randomPlateText(plateShape);
        result.plates.push_back(text);
        // The plate fills the target about as the training crops fill theirs; a two-row plate a
        // little less, so that its height stays inside the square target when the phone is askew.
        const double plateWidth = plateShape == plategen::PlateShape::Rectangular ? target.width * rng.uniform(0.8, 0.92)
                                                                                    : target.width * rng.uniform(0.76, 0.86);
        const Sprite car = drawCar(rng, renderer, text, plateShape, plateWidth);
        const cv::Mat street = drawStreet(frameSize, rng);
        const bool shadows = rng.chance(0.6);
        const cv::Mat bands = shadows ? shadowBands(frameSize, rng) : cv::Mat();
        const double bandSpeed = rng.uniform(-2.0, 2.0);
        const double baseGain = rng.uniform(0.8, 1.1), swing = rng.uniform(0.05, 0.2);
        // Flicker period is in frames; the phase is in radians.
        const double period = rng.uniform(40, 150), phase = rng.uniform(0, 6.28);

        // Path of the plate's centre: in from one side, still (with shake) on the target, out.
        const int enter = std::max(1, int(std::lround(count * 0.3)));
        const int stay = std::max(1, int(std::lround(count * 0.45)));
        const int leave = std::max(0, count - enter - stay);
        // Even-indexed cars cross left to right, odd ones right to left.
        const double dir = k % 2 == 0 ? 1.0 : -1.0;
        // The plate centre sits at about the sprite's horizontal middle, so with it at startX or
        // endX the sprite lies just beyond the frame edge.
        const double travel = o.width / 2.0 + car.bgra.cols / 2.0 + 10;
        const double startX = centre.x - dir * travel, endX = centre.x + dir * travel;
        const double startDy = rng.uniform(-0.4, 0.4) * target.height;
        const double roll = rng.uniform(-3.0, 3.0); // the phone held a little askew, in degrees
        cv::Point2d shake(0, 0);
        cv::Point2d previousBase(startX, centre.y + startDy);
        cv::Point2d previousAt = previousBase;
        for (int i = 0; i < count; ++i) {
            cv::Point2d base;
            if (i < enter) {
                // Using i + 1 puts the last entry frame exactly on the centre, so the first still
                // frame has zero baseMove.
                const double u = easeOut(double(i + 1) / enter);
                base = {startX + (centre.x - startX) * u, centre.y + startDy * (1.0 - u)};
            } else if (i < enter + stay) {
                base = centre;
            } else {
                // Leaving frames use u from 1/leave up to 1; max() guards a zero leave.
                const double u = easeIn(double(i - enter - stay + 1) / std::max(1, leave));
                base = {centre.x + (endX - centre.x) * u, centre.y};
            }
            const cv::Point2d baseMove = i == 0 ? cv::Point2d(0, 0) : base - previousBase;
            // Damped random walk: 60% of the last shake plus up to ±0.9 px new, clamped to ±3 px
            // across and ±2 px down.
            shake = shake * 0.6 + cv::Point2d(rng.uniform(-1, 1), rng.uniform(-1, 1)) * 0.9;
            shake.x = std::clamp(shake.x, -3.0, 3.0);
            shake.y = std::clamp(shake.y, -2.0, 2.0);
            const cv::Point2d at = base + shake;
            // move includes shake and drives the motion blur; baseMove excludes it and drives
            // readability.
            const cv::Point2d move = i == 0 ? baseMove : at - previousAt;
            previousBase = base;
            previousAt = at;

            // Where the plate is: the box around its field in the frame.
            const cv::Point2d plateCentre(car.plate.x + car.plate.width / 2, car.plate.y + car.plate.height / 2);
            // Pins the plate centre at `at`; vertical shake also tilts the car by up to 0.6
            // degrees.
            const cv::Matx23d place = placement(plateCentre, at, roll + 0.3 * shake.y);
            const cv::Rect2d plateRect = placedBox(place, car.plate);

            street.copyTo(frame);
            // Horizontal box blur of the whole premultiplied sprite, as wide as the move in pixels
            // (at most 61); moves under 1.5 px stay sharp.
            const int blur = int(std::lround(std::abs(move.x)));
            if (blur >= 2) {
                cv::Mat smeared;
                cv::blur(car.bgra, smeared, cv::Size(std::min(blur, 61), 1));
                composite(frame, smeared, place);
            } else {
                composite(frame, car.bgra, place);
            }

            const int f = first + i;
            const double gain = baseGain + swing * std::sin(2 * 3.14159265 * f / period + phase);
            if (shadows) {
                // The bands are twice the frame width and the offset stays within [0, width], so
                // the window always fits; it starts half a frame in and advances by |bandSpeed| px
                // per frame.
                const int offset = int(std::lround(std::fmod(std::abs(bandSpeed * f) + o.width / 2.0, double(o.width))));
                cv::multiply(lightFalloff, bands.colRange(offset, offset + o.width), light, 1.0 / 255.0);
            } else {
                lightFalloff.copyTo(light); // never a view of the fall-off: multiply() writes into light
            }
            cv::Mat lightPlanes[3] = {light, light, light};
            cv::merge(lightPlanes, 3, light3);
            // gain/255 turns the 0..255 light into a factor and applies the flicker, saturating at
            // 255.
            cv::multiply(frame, light3, frame, gain / 255.0);
            cv::add(frame, grain[size_t(f) % grain.size()], frame, cv::noArray(), CV_8U);
            writer.write(frame);

            const cv::Rect2d frameRect(0, 0, o.width, o.height);
            FrameTruth truth;
            truth.frame = f;
            truth.car = k;
            // Any overlap with the frame names the plate, even when most of it is off-screen.
            if ((plateRect & frameRect).area() > 0)
                truth.plate = text;
            // Readable needs the whole placed plate box inside the target (float tolerance) and
            // the path, not the shake, moving under 1 px.
            truth.readable = (plateRect & target).area() >= plateRect.area() - 1e-6 && std::hypot(baseMove.x, baseMove.y) < 1.0;
            result.truth.push_back(truth);
        }
    }
    // Release finalises the video file before returning.
    writer.release();
    return result;
}

bool writeTruthCsv(const std::vector<FrameTruth> &truth, const QString &path)
{
    // QSaveFile writes to a temporary file and replaces `path` only on commit, so returning early
    // leaves any existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = "frame,plate,readable\n";
    for (const FrameTruth &t : truth)
        text += QByteArray::number(t.frame) + ',' + QByteArray::fromStdString(t.plate) + ',' + (t.readable ? '1' : '0') + '\n';
    // A short write skips commit through short-circuiting, so nothing replaces the file.
    return file.write(text) == text.size() && file.commit();
}

} // namespace scanvideo
