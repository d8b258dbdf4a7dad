/*
 * Renders synthetic plate crops for training. renderPlate() paints a flat plate with Qt in
 * millimetre units (frame, field, bands, character rows, emblem, screws) and records each
 * character's pixel centre in m_centres. render() turns that image in a random 3-D pose onto a
 * random background, maps the recorded centres through the same homography and reduces the result
 * to the crop size. degrade() then adds dirt, uneven light, blur, noise and JPEG loss. Every
 * random choice comes from m_rng through uniform(), uniformInt() and chance(), so the order of
 * draws decides every later plate.
 */
#include "PlateRenderer.h"

#include "PlateLettering.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <algorithm>
#include <array>
#include <cmath>

namespace plategen {

namespace {

constexpr double kPi = 3.14159265358979323846;

const char *const kProvinces[] = {"MI", "RM", "TO", "GE", "BZ", "NA", "FI", "BO", "PD", "VR", "CT", "PA",
                                  "BA", "VE", "BS", "BG", "TV", "VI", "PR", "MO", "CA", "AN", "PG", "TN"};

bool isPlateLetter(char c)
{
    return plateLetters().find(c) != std::string::npos;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

cv::Mat qimageToBgra(const QImage &image)
{
    // Premultiplied ARGB32 is B, G, R, A in memory on little-endian machines.
    QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Wraps the converted image's bytes without copying, then clones them, so the returned matrix
    // owns its data after argb goes out of scope.
    cv::Mat view(argb.height(), argb.width(), CV_8UC4, const_cast<uchar *>(argb.constBits()),
                 static_cast<size_t>(argb.bytesPerLine()));
    return view.clone();
}

}  // namespace

std::string shapeName(PlateShape shape)
{
    switch (shape) {
    case PlateShape::Rectangular:
        return "rect";
    case PlateShape::SquareCar:
        return "square";
    case PlateShape::Motorcycle:
        return "moto";
    }
    // Reached only for a value outside the enumerators, and falls back to the rectangular name.
    return "rect";
}

bool shapeFromName(const std::string &name, PlateShape *shape)
{
    if (name == "rect")
        *shape = PlateShape::Rectangular;
    else if (name == "square")
        *shape = PlateShape::SquareCar;
    else if (name == "moto")
        *shape = PlateShape::Motorcycle;
    else
        return false;
    return true;
}

cv::Size cropSize(PlateShape shape)
{
    // Crop sizes in pixels: 268 x 75 for long plates, 214 x 147 for both two-row shapes.
    return shape == PlateShape::Rectangular ? cv::Size(268, 75) : cv::Size(214, 147);
}

const std::string &plateLetters()
{
    // The letters the plates use; I, O, Q and U are absent.
    static const std::string letters = "ABCDEFGHJKLMNPRSTVWXYZ";
    return letters;
}

bool isValidPlateText(const std::string &text, PlateShape shape)
{
    if (text.size() != 7)
        return false;
    // A marks a plate letter and 9 a digit. Square car plates share the long plate's layout, which
    // the renderer splits over two rows.
    const std::string layout = shape == PlateShape::Motorcycle ? "AA99999" : "AA999AA";
    for (size_t i = 0; i < 7; ++i) {
        if (layout[i] == 'A' ? !isPlateLetter(text[i]) : !isDigit(text[i]))
            return false;
    }
    return true;
}

QStringList defaultFontFiles()
{
    // Only candidates present on this machine are returned, so the list can be empty. The renderer
    // then holds no font, and render() returns empty images.
    static const char *const candidates[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf",
        "/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Regular.ttf",
        "/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Bold.ttf",
        "/usr/share/fonts/opentype/urw-base35/NimbusSansNarrow-Regular.otf",
        "/usr/share/fonts/opentype/urw-base35/NimbusSansNarrow-Bold.otf",
        "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Regular.ttf",
        "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Medium.ttf",
        "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Bold.ttf",
        "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Regular.otf",
        "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf",
    };
    QStringList found;
    for (const char *path : candidates) {
        if (QFile::exists(QString::fromLatin1(path)))
            found << QString::fromLatin1(path);
    }
    return found;
}

PlateRenderer::PlateRenderer(std::uint32_t seed, const QStringList &fontFiles, RenderSettings settings)
    : m_rng(seed), m_settings(settings)
{
    for (const QString &file : fontFiles) {
        // Fonts are loaded at pixel size 200. Invalid files are deleted at once, so m_fonts holds
        // only valid fonts, which the destructor deletes.
        auto *font = new QRawFont(file, 200.0);
        if (font->isValid())
            m_fonts.push_back(font);
        else
            delete font;
    }
}

PlateRenderer::~PlateRenderer()
{
    for (QRawFont *font : m_fonts)
        delete font;
}

double PlateRenderer::uniform(double lo, double hi)
{
    // Own arithmetic instead of std::uniform_real_distribution, whose output is not fixed by
    // the standard: the same seed must give the same plates everywhere.
    const double unit = static_cast<double>(m_rng()) / 4294967296.0;
    return lo + (hi - lo) * unit;
}

int PlateRenderer::uniformInt(int lo, int hi)
{
    // Inclusive at both ends: uniformInt(0, 9) takes the draw modulo 10.
    return lo + static_cast<int>(m_rng() % static_cast<std::uint32_t>(hi - lo + 1));
}

bool PlateRenderer::chance(double p)
{
    return uniform(0.0, 1.0) < p;
}

PlateShape PlateRenderer::randomShape()
{
    const double r = uniform(0.0, 1.0);
    // With twoRowShare 0.2, r below 0.8 gives a long plate, 0.8 to 0.9 a square car plate and the
    // rest a motorcycle plate. The two two-row shapes split their share equally.
    const double rectangular = 1.0 - m_settings.twoRowShare;
    if (r < rectangular)
        return PlateShape::Rectangular;
    if (r < rectangular + m_settings.twoRowShare / 2)
        return PlateShape::SquareCar;
    return PlateShape::Motorcycle;
}

std::string PlateRenderer::randomPlateText(PlateShape shape)
{
    const std::string &letters = plateLetters();
    auto letter = [&] { return letters[static_cast<size_t>(uniformInt(0, static_cast<int>(letters.size()) - 1))]; };
    auto digit = [&] { return static_cast<char>('0' + uniformInt(0, 9)); };
    // Produces the layouts isValidPlateText() accepts: two letters and five digits for
    // motorcycles, otherwise two letters, three digits and two letters.
    std::string text;
    text += letter();
    text += letter();
    if (shape == PlateShape::Motorcycle) {
        for (int i = 0; i < 5; ++i)
            text += digit();
    } else {
        for (int i = 0; i < 3; ++i)
            text += digit();
        text += letter();
        text += letter();
    }
    return text;
}

namespace {

// One character of the plate lettering: a glyph outline scaled to a fixed height and a
// condensed width, centred in its cell.
struct Lettering {
    const QRawFont *font = nullptr;
    double height = 0;      // mm
    double widthScale = 1;  // horizontal scale relative to the vertical one
    double boldPen = 0;     // extra outline width in mm
    QColor ink;
    bool flatThree = false;  // the plate lettering's "3": flat top bar and a diagonal
    double threeJoin = 0.24; // where that diagonal meets the bowl (share of the width)
    const LetteringStyle *strokes = nullptr;  // drawn plate lettering instead of the font
    // W, M and N drawn even on font plates: the fonts' own W and M are far wider than a plate's
    // and, pressed into a plate cell, their strokes run together and the letter falls apart into
    // two blobs; their N has a hairline diagonal that the plate's N does not have.
    const LetteringStyle *wideLetters = nullptr;

    QPainterPath fontGlyph(QChar c) const
    {
        // Only the first glyph index is used; a character the font cannot map gives an empty path.
        const QList<quint32> ids = font->glyphIndexesForString(QString(c));
        if (ids.isEmpty())
            return {};
        return font->pathForGlyph(ids.first());
    }

    QPainterPath glyph(QChar c) const
    {
        QPainterPath path = fontGlyph(c);
        // Only the flat-three variant changes a glyph. Other characters, and a 3 the font lacks,
        // come back as the font draws them.
        if (!flatThree || c != QLatin1Char('3') || path.isEmpty())
            return path;
        // Keep the font's lower bowl, replace the upper one by a bar and a diagonal of the
        // font's own stem width.
        const QRectF box = path.boundingRect();
        const QRectF stemBox = fontGlyph(QLatin1Char('I')).boundingRect();
        const double stem = stemBox.width() > 0 ? stemBox.width() : box.width() * 0.18;
        QPainterPath lower;
        // Keeps everything below 45 % of the box height. The rectangle reaches one unit past both
        // sides and a full box height down, so no edge of the lower bowl is cut.
        lower.addRect(QRectF(box.left() - 1, box.top() + box.height() * 0.45, box.width() + 2, box.height()));
        QPainterPath shape = path.intersected(lower);
        QPainterPath bar;
        // The bar starts 6 % in from the left, spans 90 % of the width and is nine tenths of a
        // stem tall.
        bar.addRect(QRectF(box.left() + box.width() * 0.06, box.top(), box.width() * 0.9, stem * 0.9));
        QPainterPath diagonal;
        diagonal.moveTo(box.right() - box.width() * 0.12, box.top() + stem * 0.5);
        // The diagonal runs from near the top right down to mid-height at threeJoin of the width.
        // With 0.24 it meets the bowl about a quarter of the way in.
        diagonal.lineTo(box.left() + box.width() * threeJoin, box.top() + box.height() * 0.5);
        QPainterPathStroker stroker;
        stroker.setWidth(stem);
        stroker.setCapStyle(Qt::FlatCap);
        shape = shape.united(bar).united(stroker.createStroke(diagonal));
        // Merges the overlapping bowl, bar and diagonal into one outline.
        return shape.simplified();
    }

    // Draws c so that its box is `height` tall, at most `maxWidth` wide (when positive) and
    // centred on (cx, cy).
    void draw(QPainter &p, QChar c, double cx, double cy, double maxWidth = 0) const
    {
        const bool wide = c == QLatin1Char('W') || c == QLatin1Char('M') || c == QLatin1Char('N');
        // When strokes is set, drawn lettering replaces every character. Otherwise only W, M and N
        // use it, and only when wideLetters is set.
        if (const LetteringStyle *drawnStyle = strokes ? strokes : (wide ? wideLetters : nullptr)) {
            // Without a width limit, the drawn glyph is 0.52 of the height wide.
            QPainterPath drawn = plateGlyph(c.toLatin1(), *drawnStyle, maxWidth > 0 ? maxWidth : height * 0.52, height);
            drawn.translate(cx, cy);
            p.setBrush(ink);
            p.setPen(Qt::NoPen);
            p.drawPath(drawn);
            return;
        }
        QPainterPath path = glyph(c);
        const QRectF box = path.boundingRect();
        // An empty path, for a character missing from the font, draws nothing.
        if (box.height() <= 0)
            return;
        const double s = height / box.height();
        double sx = s * widthScale;
        // The vertical scale fixes the height, and the horizontal one is widthScale times it,
        // capped to fit maxWidth. A box 100 wide with sx 0.5 and maxWidth 40 ends up with sx 0.4.
        if (maxWidth > 0 && box.width() * sx > maxWidth)
            sx = maxWidth / box.width();
        // Qt applies these steps last to first: the box centre moves to the origin, is scaled,
        // then moves to (cx, cy).
        QTransform t;
        t.translate(cx, cy);
        t.scale(sx, s);
        t.translate(-box.center().x(), -box.center().y());
        const QPainterPath placed = t.map(path);
        p.setBrush(ink);
        // The round-capped pen widens every edge of the glyph by half of boldPen.
        if (boldPen > 0)
            p.setPen(QPen(ink, boldPen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        else
            p.setPen(Qt::NoPen);
        p.drawPath(placed);
    }

    // Width in mm of a reference glyph at this size, before any outline.
    double referenceWidth() const
    {
        // The width of the 0 gives the natural cell width. When the 0 has no height, 0.6 of the
        // height is used.
        const QRectF box = glyph(QLatin1Char('0')).boundingRect();
        if (box.height() <= 0)
            return height * 0.6;
        return box.width() * height / box.height() * widthScale;
    }
};

void drawStar(QPainter &p, double cx, double cy, double r)
{
    QPolygonF star;
    // Ten points alternate between the outer radius and 0.4 of it, starting straight up, to form a
    // five-pointed star.
    for (int i = 0; i < 10; ++i) {
        const double a = -kPi / 2 + i * kPi / 5;
        const double rr = (i % 2 == 0) ? r : r * 0.4;
        star << QPointF(cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    p.drawPolygon(star);
}

}  // namespace

cv::Mat PlateRenderer::renderPlate(const std::string &text, PlateShape shape, double pxPerMm, cv::Size *plateMm,
                                   int marginPx)
{
    // Plate sizes in mm: 520 x 110 long, 280 x 200 square car, 180 x 165 motorcycle.
    double W = 520, H = 110;
    if (shape == PlateShape::SquareCar) {
        W = 280;
        H = 200;
    } else if (shape == PlateShape::Motorcycle) {
        W = 180;
        H = 165;
    }
    *plateMm = cv::Size(static_cast<int>(W), static_cast<int>(H));

    // The plate in pixels plus marginPx on every side. Everything unpainted stays transparent, so
    // render() can blend the image over a background.
    QImage image(static_cast<int>(std::lround(W * pxPerMm)) + 2 * marginPx,
                 static_cast<int>(std::lround(H * pxPerMm)) + 2 * marginPx, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    // From here on the painter works in mm, with the origin at the plate's top left corner.
    p.translate(marginPx, marginPx);
    p.scale(pxPerMm, pxPerMm);

    // Holder frame around the plate.
    if (chance(0.65)) {
        const double fw = uniform(2.0, 10.0);
        const int g = uniformInt(10, 70);
        QColor frame = chance(0.8) ? QColor(g, g, g) : QColor(uniformInt(120, 220), uniformInt(120, 220), uniformInt(120, 220));
        p.setPen(Qt::NoPen);
        p.setBrush(frame);
        // The frame may reach up to 12 mm further below the plate, and its corner radius grows
        // with its width.
        p.drawRoundedRect(QRectF(-fw, -fw, W + 2 * fw, H + 2 * fw + (chance(0.3) ? uniform(0, 12) : 0)), 6 + fw, 6 + fw);
    }

    // White field with a faint tint and a border line.
    const int white = uniformInt(225, 255);
    // Green and blue stay near the red level, capped at 255, which gives a faint warm tint.
    QColor field(white, std::min(255, white + uniformInt(-6, 4)), std::min(255, white + uniformInt(-14, 2)));
    p.setBrush(field);
    // When no border line is drawn, the pen is a 0.01 mm hairline.
    p.setPen(QPen(QColor(40, 40, 40), chance(0.5) ? uniform(0.5, 1.5) : 0.01));
    p.drawRoundedRect(QRectF(0, 0, W, H), 6, 6);

    const QColor blue(uniformInt(0, 25), uniformInt(40, 80), uniformInt(130, 185));
    const QColor yellow(uniformInt(220, 255), uniformInt(190, 225), uniformInt(0, 40));
    const QColor bandText(245, 245, 245);

    // Precondition: m_fonts is not empty. Both callers return early when it is.
    const QRawFont *font = m_fonts[static_cast<size_t>(uniformInt(0, static_cast<int>(m_fonts.size()) - 1))];
    Lettering ink;
    ink.font = font;
    // Used only when the font draws the digits, that is when drawn lettering is not chosen below.
    ink.flatThree = chance(0.3);
    const int inkLevel = uniformInt(0, 45);
    ink.ink = QColor(inkLevel, inkLevel, inkLevel + uniformInt(0, 8));
    Lettering bandLetters;
    bandLetters.font = font;
    bandLetters.ink = bandText;
    // Band letters are 80 % as wide as the font draws them.
    bandLetters.widthScale = 0.8;

    auto drawLeftBand = [&](double x, double y, double w, double h) {
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        p.drawRect(QRectF(x, y, w, h));
        p.setBrush(yellow);
        const double r = std::min(w, h) * 0.3;
        const double cx = x + w / 2, cy = y + h * 0.3;
        for (int i = 0; i < 12; ++i)
            drawStar(p, cx + r * std::cos(i * kPi / 6), cy + r * std::sin(i * kPi / 6), r * 0.17);
        bandLetters.height = h * 0.22;
        bandLetters.draw(p, QLatin1Char('I'), cx, y + h * 0.75);
    };
    auto drawRightBand = [&](double x, double y, double w, double h) {
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        p.drawRect(QRectF(x, y, w, h));
        const double cx = x + w / 2;
        // The ring near the top of the right band, filled yellow or blue, may hold a two-digit
        // number.
        if (chance(0.7)) {
            const double r = std::min(w, h) * 0.3;
            p.setBrush(chance(0.5) ? yellow : blue);
            p.setPen(QPen(yellow, 1.2));
            p.drawEllipse(QPointF(cx, y + h * 0.3), r, r);
            if (chance(0.5)) {
                bandLetters.height = r * 0.6;
                bandLetters.ink = QColor(20, 20, 60);
                // Draws 0 to 99 and pads to two digits, so 7 becomes "07".
                const QString year = QString::number(uniformInt(0, 99)).rightJustified(2, QLatin1Char('0'));
                bandLetters.draw(p, year[0], cx - r * 0.3, y + h * 0.3);
                bandLetters.draw(p, year[1], cx + r * 0.3, y + h * 0.3);
                // bandLetters is shared with the left band and the province letters, so its colour
                // is restored after the number.
                bandLetters.ink = bandText;
            }
        }
        if (chance(0.7)) {
            const char *prov = kProvinces[uniformInt(0, static_cast<int>(std::size(kProvinces)) - 1)];
            bandLetters.height = h * 0.18;
            // The two letters sit 1.15 reference widths apart, centred on the band.
            const double step = bandLetters.referenceWidth() * 1.15;
            bandLetters.draw(p, QLatin1Char(prov[0]), cx - step / 2, y + h * 0.75);
            bandLetters.draw(p, QLatin1Char(prov[1]), cx + step / 2, y + h * 0.75);
        }
    };

    // Width of a character cell as a share of its height: the drawn lettering is about half as
    // wide as tall, fonts a little wider.
    auto cellAspect = [&] { return ink.strokes ? uniform(0.47, 0.57) : uniform(0.55, 0.66); };

    // Characters of one row: cells of equal width, extra gaps after given positions.
    const bool emblem = chance(0.85);
    // `emblemAfter`: index of the character after which the emblem sits (-1: none).
    auto drawRow = [&](const std::string &chars, double left, double right, double cy, double charH, double aspect,
                       const std::vector<double> &extraGaps, int emblemAfter) {
        ink.height = charH;
        ink.widthScale = 1.0;
        const double natural = ink.strokes ? charH * aspect : ink.referenceWidth();
        // widthScale is reset to 1 first because referenceWidth() multiplies by it. The new value
        // stretches the natural width (the font's 0, or charH * aspect for drawn lettering) to
        // charH * aspect.
        ink.widthScale = charH * aspect / natural;
        const double cw = charH * aspect;
        // The space between characters is 10 % to 18 % of the character height.
        double sp = charH * uniform(0.10, 0.18);
        double extra = 0;
        for (double g : extraGaps)
            extra += g;
        const int n = static_cast<int>(chars.size());
        double total = n * cw + (n - 1) * sp + extra;
        const double avail = right - left;
        double gapScale = 1.0;
        // Seven cells of 40 mm, six spaces of 8 mm and 20 mm of gaps need 348 mm. In 300 mm,
        // spaces, gaps and glyph widths all shrink by 300 / 348 ≈ 0.862.
        if (total > avail) {  // squeeze everything evenly
            const double shrink = avail / total;
            sp *= shrink;
            gapScale = shrink;
            extra *= shrink;
            ink.widthScale *= shrink;
            total = avail;
        }
        const double cwUsed = (total - (n - 1) * sp - extra);
        // The cell width is what remains after spaces and gaps, so it shrinks by the same factor.
        const double cell = cwUsed / n;
        const double slack = avail - total;
        // Left-over room is split evenly, and then the row shifts randomly by up to 30 % of it
        // either way.
        double x = left + slack / 2 + uniform(-slack / 2, slack / 2) * 0.6;
        for (int i = 0; i < n; ++i) {
            // Each character is jittered vertically by up to 0.4 mm.
            const double y = cy + uniform(-0.4, 0.4);
            // Recorded in the pixel frame of the returned image (margin plus mm times pxPerMm), in
            // text order, since rows and characters are drawn in that order.
            m_centres.emplace_back(static_cast<float>(marginPx + (x + cell / 2) * pxPerMm),
                                   static_cast<float>(marginPx + y * pxPerMm));
            ink.draw(p, QLatin1Char(chars[static_cast<size_t>(i)]), x + cell / 2, y,
                     // Drawn lettering fills its cell; font letters that are wide (W, M) stay
                     // clear of their neighbours and as narrow as the plate lettering (at most
                     // 0.62 of the height).
                     ink.strokes ? cell : std::min(cell * 0.94, charH * 0.62) - ink.boldPen);
            const double cellRight = x + cell;
            x += cell + sp;
            // extraGaps[i] widens the space after character i, squeezed like the other spaces.
            if (i < static_cast<int>(extraGaps.size()))
                x += extraGaps[static_cast<size_t>(i)] * gapScale;
            // Current plates carry the small round emblem of the Republic between the letters and
            // the digits, or right of the letters on a two-row plate.
            if (emblem && i == emblemAfter) {
                const int g = uniformInt(70, 150);
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(g, g, g + uniformInt(-10, 10)));
                // Between characters the emblem sits mid-gap, its radius at most 35 % of the gap.
                // After a row's last character it sits to the right, kept inside `right`.
                if (i + 1 < n) {
                    const double gap = x - cellRight;
                    const double r = std::min(gap * 0.35, charH * uniform(0.05, 0.08));
                    p.drawEllipse(QPointF(cellRight + gap / 2, cy + uniform(-1.5, 1.5)), r, r);
                } else {
                    const double r = charH * uniform(0.05, 0.08);
                    const double ex = std::min(cellRight + charH * uniform(0.2, 0.5), right - r);
                    p.drawEllipse(QPointF(ex, cy + uniform(-1.5, 1.5)), r, r);
                }
            }
        }
    };

    // Plate lettering is heavy: most plates get an outline that thickens the strokes.
    const double fontWeight = uniform(0.0, 1.0);
    // A quarter of plates get no outline; the rest get a pen of 0.5 to 2.5 mm.
    ink.boldPen = fontWeight < 0.25 ? 0.0 : uniform(0.5, 2.5);

    // Most plates carry the drawn plate lettering; the rest a condensed font, which keeps the
    // networks from learning one die's exact shapes.
    LetteringStyle strokeStyle;
    strokeStyle.stroke = uniform(0.11, 0.15);
    strokeStyle.openFour = chance(0.85);
    strokeStyle.fourBar = uniform(0.68, 0.78);
    strokeStyle.fourStem = uniform(0.5, 0.68);
    strokeStyle.roundJoins = chance(0.5);
    strokeStyle.flatThree = chance(0.45);
    strokeStyle.gBarEnd = chance(0.25) ? 1.0 : uniform(0.45, 0.75);
    strokeStyle.gUpright = uniform(0.45, 0.68);
    strokeStyle.gSharpCorner = chance(0.4);
    strokeStyle.threeJoin = uniform(0.12, 0.35);
    // The font's flat three meets its bowl where the drawn one would.
    ink.threeJoin = strokeStyle.threeJoin;
    strokeStyle.innerWeight = uniform(0.95, 1.1);
    strokeStyle.middleDepth = uniform(0.42, 0.72);
    strokeStyle.wMiddle = uniform(0.3, 0.55);
    strokeStyle.flatApexA = chance(0.4);
    strokeStyle.bowlRound = uniform(0.7, 1.0);
    // Two-row plates carry a lighter lettering than the long plates.
    if (shape != PlateShape::Rectangular) {
        // Two-row plates get 13 % thinner drawn strokes and 40 % less font outline.
        strokeStyle.stroke *= 0.87;
        ink.boldPen *= 0.6;
    }
    if (chance(m_settings.drawnLetteringShare)) {
        ink.strokes = &strokeStyle;
        // The drawn style carries its own stroke width, so the outline pen is turned off.
        ink.boldPen = 0;
    } else {
        // The font draws every character except W, M and N, which use the drawn style.
        ink.wideLetters = &strokeStyle;
    }

    if (shape == PlateShape::Rectangular) {
        const double band = uniform(40, 46);
        drawLeftBand(0, 0, band, H);
        drawRightBand(W - band, 0, band, H);
        const double charH = uniform(62, 78);
        // gaps[1] opens the space between the letters and the digits, where the emblem goes
        // (emblemAfter 1). gaps[4] separates the digits from the last two letters.
        std::vector<double> gaps(6, 0.0);
        gaps[1] = uniform(8, 28);
        gaps[4] = uniform(0, 10);
        drawRow(text, band + 4, W - band - 4, H / 2 + uniform(-2, 2), charH, cellAspect(), gaps, 1);
    } else if (shape == PlateShape::SquareCar) {
        const double band = uniform(30, 36);
        const double bandH = uniform(85, 100);
        drawLeftBand(0, 0, band, bandH);
        drawRightBand(W - band, 0, band, bandH);
        const double charH = uniform(58, 70);
        // The short row holds the first two characters, centred in the band height and kept 30 mm
        // clear of each band.
        drawRow(text.substr(0, 2), band + 30, W - band - 30, bandH / 2 + uniform(-2, 2), charH, cellAspect(), {}, 1);
        std::vector<double> gaps = {0, 0, uniform(10, 24), 0};
        // The long row holds the other five across the full width below the bands. The gap after
        // its third character parts digits from letters, and this row has no emblem.
        drawRow(text.substr(2), 8, W - 8, bandH + (H - bandH) / 2 + uniform(-3, 1), charH, cellAspect(), gaps, -1);
    } else {
        // Motorcycle plate: letters between the bands as tall as the digits below, clear of the
        // band's top and of the ridge that parts the two rows.
        const double band = uniform(30, 36);
        const double charH = uniform(50, 60);
        // Letters fill 72 % to 82 % of the band height, so 55 mm letters with a share of 0.75 get
        // a band about 73 mm tall.
        const double bandH = charH / uniform(0.72, 0.82);
        drawLeftBand(0, 0, band, bandH);
        drawRightBand(W - band, 0, band, bandH);
        drawRow(text.substr(0, 2), band + 2, W - band - 2, bandH / 2 + uniform(-1.5, 1.5), charH, cellAspect(), {}, 1);
        if (chance(0.6)) {
            const int g = uniformInt(60, 150);
            p.setPen(QPen(QColor(g, g, g), uniform(0.6, 1.4)));
            // A grey ridge line just below the bands parts the two rows.
            p.drawLine(QPointF(0, bandH + 1), QPointF(W, bandH + 1));
        }
        const double lower = H - bandH;
        // Digits are 92 % to 104 % of the letter height, with narrower cells than the letters.
        drawRow(text.substr(2), 4, W - 4, bandH + lower / 2 + uniform(-2, 1), charH * uniform(0.92, 1.04),
                ink.strokes ? uniform(0.45, 0.54) : uniform(0.50, 0.60), {}, -1);
    }

    // Screws.
    if (chance(0.3)) {
        p.setPen(QPen(QColor(60, 60, 60), 0.6));
        const int g = uniformInt(120, 200);
        p.setBrush(QColor(g, g, g));
        const double r = uniform(2.5, 4.5);
        const double y = uniform(6, 12);
        p.drawEllipse(QPointF(W * uniform(0.2, 0.3), y), r, r);
        p.drawEllipse(QPointF(W * uniform(0.7, 0.8), y), r, r);
    }
    p.end();
    return qimageToBgra(image);
}

cv::Mat PlateRenderer::background(cv::Size size)
{
    cv::Mat bg(size, CV_8UC3);
    const int kind = uniformInt(0, 3);
    cv::Scalar base;
    // kind 0 to 3: dark, grey, and two values for any colour, so half the backgrounds get a random
    // paint colour.
    if (kind == 0)  // dark bumper or shadowed area
        base = cv::Scalar(uniformInt(10, 70), uniformInt(10, 70), uniformInt(10, 70));
    else if (kind == 1) {  // grey car body
        const int g = uniformInt(60, 200);
        base = cv::Scalar(g, g + uniformInt(-10, 10), g + uniformInt(-10, 10));
    } else  // any paint colour
        base = cv::Scalar(uniformInt(0, 255), uniformInt(0, 255), uniformInt(0, 255));
    bg.setTo(base);

    // Low-frequency texture and a few edges of body parts.
    cv::Mat low(4 + uniformInt(0, 6), 4 + uniformInt(0, 10), CV_32FC3);
    cv::randu(low, cv::Scalar::all(-1), cv::Scalar::all(1));
    // The low-resolution grid (4 to 9 by 4 to 13) is filled through uniform(), so the seed fixes
    // it. Cubic upsampling turns it into a smooth texture.
    for (int y = 0; y < low.rows; ++y)
        for (int x = 0; x < low.cols; ++x)
            low.at<cv::Vec3f>(y, x) = cv::Vec3f(static_cast<float>(uniform(-1, 1)), static_cast<float>(uniform(-1, 1)),
                                                static_cast<float>(uniform(-1, 1)));
    cv::Mat up;
    cv::resize(low, up, size, 0, 0, cv::INTER_CUBIC);
    cv::Mat bgf;
    bg.convertTo(bgf, CV_32FC3);
    // Texture amplitude is 5 to 40 levels. The conversion back to 8 bits saturates.
    bgf += up * uniform(5, 40);
    bgf.convertTo(bg, CV_8UC3);
    const int lines = uniformInt(0, 4);
    for (int i = 0; i < lines; ++i) {
        const int g = uniformInt(0, 255);
        cv::line(bg, cv::Point(uniformInt(0, size.width), uniformInt(0, size.height)),
                 cv::Point(uniformInt(0, size.width), uniformInt(0, size.height)), cv::Scalar(g, g, g),
                 uniformInt(1, 6), cv::LINE_AA);
    }
    return bg;
}

void PlateRenderer::degrade(cv::Mat &crop)
{
    cv::Mat f;
    crop.convertTo(f, CV_32FC3, 1.0 / 255.0);
    const int w = f.cols, h = f.rows;

    // Dirt: soft brownish spots and speckles.
    if (chance(0.4)) {
        cv::Mat dirt = cv::Mat::zeros(f.size(), CV_32FC1);
        const int spots = uniformInt(1, 6);
        for (int i = 0; i < spots; ++i)
            cv::ellipse(dirt, cv::Point(uniformInt(0, w), uniformInt(0, h)), cv::Size(uniformInt(3, w / 4), uniformInt(2, h / 3)),
                        uniform(0, 180), 0, 360, cv::Scalar(uniform(0.1, 0.45)), cv::FILLED);
        const int specks = uniformInt(0, 40);
        for (int i = 0; i < specks; ++i)
            cv::circle(dirt, cv::Point(uniformInt(0, w), uniformInt(0, h)), uniformInt(0, 1), cv::Scalar(uniform(0.2, 0.6)), cv::FILLED);
        // The blur softens the edges of the dirt spots and specks.
        cv::GaussianBlur(dirt, dirt, cv::Size(0, 0), uniform(1.0, 4.0));
        const cv::Vec3f tone(static_cast<float>(uniform(0.25, 0.45)), static_cast<float>(uniform(0.3, 0.5)),
                             static_cast<float>(uniform(0.35, 0.55)));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float a = dirt.at<float>(y, x);
                cv::Vec3f &px = f.at<cv::Vec3f>(y, x);
                // Each pixel blends toward the dirt tone by the dirt alpha. With alpha 0.3 over
                // white, the result is 0.7 + 0.3 * tone.
                px = px * (1 - a) + tone * a;
            }
    }

    // Uneven light, colour cast and a hard shadow.
    const double base = uniform(0.55, 1.15);
    const double gx = uniform(-0.35, 0.35), gy = uniform(-0.25, 0.25);
    const cv::Vec3f cast(static_cast<float>(uniform(0.88, 1.08)), static_cast<float>(uniform(0.92, 1.05)),
                         static_cast<float>(uniform(0.88, 1.1)));
    cv::Mat light(f.size(), CV_32FC1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            light.at<float>(y, x) = static_cast<float>(base + gx * (x - w / 2.0) / w + gy * (y - h / 2.0) / h);
    if (chance(0.3)) {
        cv::Mat shadow = cv::Mat::zeros(f.size(), CV_32FC1);
        std::vector<cv::Point> poly;
        const int x0 = uniformInt(0, w), x1 = uniformInt(0, w);
        // The shadow covers one side up to a slanted edge from x0 at the top to x1 at the bottom,
        // and dims the light there by 20 % to 50 %.
        if (chance(0.5))
            poly = {{0, 0}, {x0, 0}, {x1, h}, {0, h}};
        else
            poly = {{x0, 0}, {w, 0}, {w, h}, {x1, h}};
        cv::fillConvexPoly(shadow, poly, cv::Scalar(uniform(0.2, 0.5)));
        cv::GaussianBlur(shadow, shadow, cv::Size(0, 0), uniform(0.5, 3.0));
        light = light.mul(1 - shadow);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            cv::Vec3f &px = f.at<cv::Vec3f>(y, x);
            const float l = light.at<float>(y, x);
            // Light and colour cast scale each channel separately.
            px = cv::Vec3f(px[0] * l * cast[0], px[1] * l * cast[1], px[2] * l * cast[2]);
        }

    // Contrast squeeze (haze, glare).
    if (chance(0.3)) {
        const double c = uniform(0.55, 0.9);
        // Values shrink toward a raised black level. With c = 0.6 and an offset of 0.2, black
        // becomes 0.2 and white 0.8.
        f = f * c + cv::Scalar::all(uniform(0.0, 1.0 - c) * 0.8);
    }

    // Optics: focus blur or a short motion streak.
    if (chance(0.2)) {
        // The kernel is 2 to 4 pixels, either a horizontal row or a diagonal, with weights summing
        // to 1.
        const int len = uniformInt(2, 4);
        cv::Mat kernel = cv::Mat::zeros(len, len, CV_32F);
        if (chance(0.5))
            kernel.row(len / 2).setTo(1.0 / len);
        else
            for (int i = 0; i < len; ++i)
                kernel.at<float>(i, i) = 1.0f / len;
        cv::filter2D(f, f, -1, kernel);
    }
    const double sigma = uniform(0.0, 1.0);
    // Sigmas of 0.3 or less leave the crop unblurred.
    if (sigma > 0.3)
        cv::GaussianBlur(f, f, cv::Size(0, 0), sigma);

    // Sensor noise.
    cv::Mat noise(f.size(), CV_32FC3);
    const double noiseSigma = uniform(0.0, 0.03);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Sum of uniforms: close enough to a normal law, and fixed by the seed.
            const double n = (uniform(-1, 1) + uniform(-1, 1) + uniform(-1, 1)) * noiseSigma;
            const float c = static_cast<float>(n * 0.3);
            // Channels are B, G, R: the same noise is pushed 30 % up in blue and 30 % down in red.
            noise.at<cv::Vec3f>(y, x) = cv::Vec3f(static_cast<float>(n) + c, static_cast<float>(n), static_cast<float>(n) - c);
        }
    f += noise;
    // Back to 8 bits, saturating anything outside [0, 1].
    f.convertTo(crop, CV_8UC3, 255.0);

    // Compression.
    if (chance(0.8)) {
        std::vector<uchar> buf;
        // A JPEG round trip at quality 45 to 95.
        cv::imencode(".jpg", crop, buf, {cv::IMWRITE_JPEG_QUALITY, uniformInt(45, 95)});
        crop = cv::imdecode(buf, cv::IMREAD_COLOR);
    }
}

cv::Mat PlateRenderer::renderFlatPlate(const std::string &text, PlateShape shape, double pxPerMm, double marginMm,
                                       cv::Size *plateMm)
{
    // Cleared so the centres describe only this plate. They stay empty when the text or fonts
    // fail.
    m_centres.clear();
    if (m_fonts.empty() || !isValidPlateText(text, shape))
        return {};
    cv::Size mm;
    // The margin is given in mm and converted to pixels at this plate's scale.
    cv::Mat plate = renderPlate(text, shape, pxPerMm, &mm, static_cast<int>(std::lround(marginMm * pxPerMm)));
    if (plateMm)
        *plateMm = mm;
    return plate;
}

cv::Mat PlateRenderer::render(const std::string &text, PlateShape shape)
{
    m_centres.clear();
    if (m_fonts.empty() || !isValidPlateText(text, shape))
        return {};
    const cv::Size out = cropSize(shape);
    const int super = 2;  // draw at twice the size, then reduce like a camera's scaler
    const cv::Size big(out.width * super, out.height * super);

    // Two-row plates get more pixels per mm. The 16 mm margin becomes 25 px at 1.6 and 38 px at
    // 2.4.
    const double pxPerMm = shape == PlateShape::Rectangular ? 1.6 : 2.4;
    const int margin = static_cast<int>(16 * pxPerMm);
    cv::Size plateMm;
    cv::Mat plate = renderPlate(text, shape, pxPerMm, &plateMm, margin);

    // Plate corners in 3-D (mm, centred), turned and seen through a pinhole.
    const double yaw = uniform(-1, 1) * m_settings.maxYawDegrees * kPi / 180;
    const double pitch = uniform(-1, 1) * m_settings.maxPitchDegrees * kPi / 180;
    const double roll = uniform(-1, 1) * m_settings.maxRollDegrees * kPi / 180;
    // The camera stands 2 to 6 plate widths away; the farther it stands, the weaker the
    // perspective.
    const double dist = plateMm.width * uniform(2.0, 6.0);
    const double cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch), cr = std::cos(roll),
                 sr = std::sin(roll);
    auto project = [&](double X, double Y) {
        // Rx(pitch), then Ry(yaw), then Rz(roll).
        double y1 = Y * cp, z1 = Y * sp;
        double x2 = X * cy + z1 * sy, z2 = -X * sy + z1 * cy;
        double x3 = x2 * cr - y1 * sr, y3 = x2 * sr + y1 * cr;
        // Points turned away from the camera (z2 > 0) shrink and nearer ones grow; at z2 = 0, k is
        // 1.
        const double k = dist / (dist + z2);
        return cv::Point2d(x3 * k, y3 * k);
    };
    const double hw = plateMm.width / 2.0, hh = plateMm.height / 2.0;
    const double mm = margin / pxPerMm;
    std::array<cv::Point2d, 4> plateCorners = {project(-hw, -hh), project(hw, -hh), project(hw, hh), project(-hw, hh)};
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const auto &c : plateCorners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    double scale;
    // The plate's projected width fills a random share of the canvas. A 500 mm projection at fill
    // 0.8 on a 536 px canvas gives 0.8576 px per mm.
    if (shape == PlateShape::Rectangular)
        scale = uniform(m_settings.minPlateFill, m_settings.maxPlateFill) * big.width / (maxX - minX);
    else if (shape == PlateShape::SquareCar)
        scale = uniform(0.75, 0.95) * big.width / (maxX - minX);
    else  // nearly as tall as the window: the camera's frame often cuts its top and bottom
        scale = uniform(0.62, 0.78) * big.width / (maxX - minX);
    // Free room around the plate, plus 4 px across and 3 px down per supersampling step. The plate
    // centre moves by up to 70 % of it.
    const double slackX = std::max(0.0, big.width - (maxX - minX) * scale) / 2 + 4 * super;
    const double slackY = std::max(0.0, big.height - (maxY - minY) * scale) / 2 + 3 * super;
    const double offX = big.width / 2.0 + uniform(-slackX, slackX) * 0.7 - (minX + maxX) / 2 * scale;
    const double offY = big.height / 2.0 + uniform(-slackY, slackY) * 0.7 - (minY + maxY) / 2 * scale;

    std::vector<cv::Point2f> src, dst;
    // The image corners include the margin, so the margin's outer corners are projected and paired
    // with them. The plate's own corners then land where scale and offset put them.
    const double ex = hw + mm, ey = hh + mm;
    const std::array<cv::Point2d, 4> outer = {cv::Point2d(-ex, -ey), cv::Point2d(ex, -ey), cv::Point2d(ex, ey), cv::Point2d(-ex, ey)};
    const std::array<cv::Point2f, 4> corners = {cv::Point2f(0, 0), cv::Point2f(static_cast<float>(plate.cols), 0),
                                                cv::Point2f(static_cast<float>(plate.cols), static_cast<float>(plate.rows)),
                                                cv::Point2f(0, static_cast<float>(plate.rows))};
    for (int i = 0; i < 4; ++i) {
        const cv::Point2d q = project(outer[static_cast<size_t>(i)].x, outer[static_cast<size_t>(i)].y);
        src.push_back(corners[static_cast<size_t>(i)]);
        dst.emplace_back(static_cast<float>(q.x * scale + offX), static_cast<float>(q.y * scale + offY));
    }
    const cv::Mat homography = cv::getPerspectiveTransform(src, dst);
    cv::Mat warped;
    // Outside the warped plate, all channels are 0, alpha included.
    cv::warpPerspective(plate, warped, homography, big, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(0));

    cv::Mat canvas = background(big);
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x) {
            const cv::Vec4b &s = warped.at<cv::Vec4b>(y, x);  // premultiplied B, G, R, A
            cv::Vec3b &d = canvas.at<cv::Vec3b>(y, x);
            const int a = s[3];
            for (int c = 0; c < 3; ++c)
                d[c] = cv::saturate_cast<uchar>(s[c] + d[c] * (255 - a) / 255);
        }

    // Where the characters ended up in the crop.
    if (!m_centres.empty()) {
        // The centres go through the same homography as the plate and are divided by super, so
        // they land in crop coordinates.
        cv::perspectiveTransform(m_centres, m_centres, homography);
        for (cv::Point2f &c : m_centres)
            c *= 1.0f / static_cast<float>(super);
    }

    cv::Mat crop;
    // Area averaging reduces the 2x canvas to the crop size.
    cv::resize(canvas, crop, out, 0, 0, cv::INTER_AREA);
    if (m_settings.degrade)
        degrade(crop);
    return crop;
}

}  // namespace plategen
