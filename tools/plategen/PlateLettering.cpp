#include "PlateLettering.h"

#include <QPainterPathStroker>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace plategen {

namespace {

// One stroke of a character: a polyline in the unit cell (u to the right, v downwards, both
// 0..1) whose corners are rounded with the given radius (a share of the cell width).
struct Vertex {
    double u;
    double v;
    double radius = 0;
};

struct Stroke {
    std::vector<Vertex> points;
    bool closed = false;
    double weight = 1.0;  // pen width relative to the lettering's stroke
};

double length(QPointF p)
{
    return std::hypot(p.x(), p.y());
}

// Adds the polyline to the path, each corner replaced by a curve that leaves the straight
// parts `radius` before the corner (at most half of a shared segment, the whole of an end one).
void addStroke(QPainterPath &path, const Stroke &stroke, double w, double h, double t)
{
    const size_t n = stroke.points.size();
    if (n < 2)
        return;
    std::vector<QPointF> p;
    p.reserve(n);
    for (const Vertex &v : stroke.points)
        p.emplace_back(v.u * w, v.v * h);

    // An open end on the edge of the cell that runs out of it goes on beyond it; the outline is
    // cut along the cell afterwards, so stems end flush with the top and the bottom (and arms
    // with the sides) however they slant.
    auto extendEnd = [&](size_t end, size_t inner) {
        const Vertex &v = stroke.points[end];
        const QPointF delta = p[end] - p[inner];
        const double len = length(delta);
        if (len <= 0)
            return;
        const QPointF dir = delta / len;
        const bool out = (v.v <= 0 && dir.y() < -0.3) || (v.v >= 1 && dir.y() > 0.3) || (v.u <= 0 && dir.x() < -0.3)
                         || (v.u >= 1 && dir.x() > 0.3);
        if (out)
            p[end] += dir * t;
    };
    if (!stroke.closed) {
        extendEnd(0, 1);
        extendEnd(n - 1, n - 2);
    }

    auto cornerCut = [&](size_t i) -> double {
        const Vertex &v = stroke.points[i];
        if (v.radius <= 0)
            return 0;
        const bool hasPrev = stroke.closed || i > 0;
        const bool hasNext = stroke.closed || i + 1 < n;
        if (!hasPrev || !hasNext)
            return 0;
        const size_t prev = (i + n - 1) % n;
        const size_t next = (i + 1) % n;
        const double inLen = length(p[i] - p[prev]);
        const double outLen = length(p[next] - p[i]);
        const bool prevIsEnd = !stroke.closed && prev == 0;
        const bool nextIsEnd = !stroke.closed && next == n - 1;
        double d = v.radius * w;
        d = std::min(d, prevIsEnd ? inLen : inLen / 2);
        d = std::min(d, nextIsEnd ? outLen : outLen / 2);
        return d;
    };

    auto towards = [](QPointF from, QPointF to, double d) {
        const QPointF delta = to - from;
        const double len = length(delta);
        return len > 0 ? from + delta * (d / len) : from;
    };

    const size_t count = stroke.closed ? n : n - 1;
    bool started = false;
    for (size_t k = 0; k <= count; ++k) {
        const size_t i = k % n;
        if (!stroke.closed && k == count) {
            path.lineTo(p[i]);
            break;
        }
        const double d = cornerCut(i);
        const size_t prev = (i + n - 1) % n;
        const size_t next = (i + 1) % n;
        if (d <= 0) {
            if (!started) {
                path.moveTo(p[i]);
                started = true;
            } else {
                path.lineTo(p[i]);
            }
            if (stroke.closed && k == count)
                break;
            continue;
        }
        const QPointF enter = towards(p[i], p[prev], d);
        const QPointF leave = towards(p[i], p[next], d);
        if (!started) {
            path.moveTo(stroke.closed ? enter : p[i]);
            started = true;
        } else {
            path.lineTo(enter);
        }
        if (stroke.closed && k == count)
            break;
        // Control points 55 % of the way to the corner: close to a circular quarter.
        path.cubicTo(enter + (p[i] - enter) * 0.55, leave + (p[i] - leave) * 0.55, leave);
    }
    if (stroke.closed)
        path.closeSubpath();
}

std::vector<Stroke> strokesFor(char c, const LetteringStyle &s)
{
    const double B = 0.5 * s.bowlRound;  // bowl corners: a half circle across the cell at 1
    auto S = [](std::initializer_list<Vertex> points, bool closed = false) { return Stroke{points, closed, 1.0}; };
    // The inner diagonals of W and M meet in a short flat, or they would part at a hair-thin
    // point in a cell this narrow; they may be a little lighter than the stems.
    auto thin = [&s](std::initializer_list<Vertex> points) { return Stroke{points, false, s.innerWeight}; };
    switch (c) {
    case '0':
    {
        const double R = std::max(B, 0.45);  // the 0 stays an oval even when other bowls are squarer
        return {S({{0, 0, R}, {1, 0, R}, {1, 1, R}, {0, 1, R}}, true)};
    }
    case '1':
        return {S({{0.12, 0.24}, {0.66, 0}, {0.66, 1}})};
    case '2':
        return {S({{0, 0.26}, {0, 0, B}, {1, 0, B}, {1, 0.40, B * 0.8}, {0, 1}, {1, 1}})};
    case '3':
        if (s.flatThree) {
            const double u = s.threeJoin, v = 0.42;
            return {S({{0.02, 0}, {1, 0}, {u, v}}), S({{u, v}, {1, v, B}, {1, 1, B}, {0, 1, B}, {0, 0.80}})};
        }
        return {S({{0.02, 0.20}, {0.02, 0, B}, {0.96, 0, B}, {0.96, 0.46, B}, {0.30, 0.46}}),
                S({{0.30, 0.46}, {1, 0.46, B}, {1, 1, B}, {0, 1, B}, {0, 0.80}})};
    case '4':
        if (s.openFour)
            return {S({{0.9, 0}, {0, s.fourBar}, {1, s.fourBar}}), S({{0.68, s.fourStem}, {0.68, 1}})};
        return {S({{0.72, 1}, {0.72, 0}, {0, 0.68}, {1, 0.68}})};
    case '5':
        return {S({{1, 0}, {0.04, 0}, {0.02, 0.44}, {1, 0.40, B}, {1, 1, B}, {0, 1, B}, {0, 0.80}})};
    case '6':
        return {S({{1, 0.16}, {1, 0, B}, {0, 0, B}, {0, 1, B}, {1, 1, B}, {1, 0.42, B}, {0, 0.42}})};
    case '9':
        return {S({{0, 0.84}, {0, 1, B}, {1, 1, B}, {1, 0, B}, {0, 0, B}, {0, 0.58, B}, {1, 0.58}})};
    case '7':
        return {S({{0, 0}, {1, 0}, {0.30, 1}})};
    case '8':
        return {S({{0.06, 0, B * 0.9}, {0.94, 0, B * 0.9}, {0.94, 0.47, B * 0.9}, {0.06, 0.47, B * 0.9}}, true),
                S({{0, 0.47, B}, {1, 0.47, B}, {1, 1, B}, {0, 1, B}}, true)};
    case 'A':
        if (s.flatApexA)
            return {S({{0, 1}, {0.36, 0}, {0.64, 0}, {1, 1}}), S({{0.13, 0.66}, {0.87, 0.66}})};
        return {S({{0, 1}, {0.5, 0}, {1, 1}}), S({{0.17, 0.66}, {0.83, 0.66}})};
    case 'B':
        return {S({{0, 0.47}, {0, 0}, {0.9, 0, B * 0.9}, {0.9, 0.47, B * 0.9}, {0, 0.47}}),
                S({{0, 0.47}, {1, 0.47, B}, {1, 1, B}, {0, 1}, {0, 0.47}})};
    case 'C':
        return {S({{1, 0.25}, {1, 0, B}, {0, 0, B}, {0, 1, B}, {1, 1, B}, {1, 0.75}})};
    case 'D':
        return {S({{0, 0}, {1, 0, B}, {1, 1, B}, {0, 1}}, true)};
    case 'E':
        return {S({{1, 0}, {0, 0}, {0, 1}, {1, 1}}), S({{0, 0.48}, {0.85, 0.48}})};
    case 'F':
        return {S({{1, 0}, {0, 0}, {0, 1}}), S({{0, 0.48}, {0.85, 0.48}})};
    case 'G':
    {
        const double corner = s.gSharpCorner ? 0 : B;  // lower right, where the upright meets the bowl
        if (s.gBarEnd >= 0.95)
            return {S({{1, 0.25}, {1, 0, B}, {0, 0, B}, {0, 1, B}, {1, 1, corner}, {1, s.gUpright}})};
        return {S({{1, 0.25}, {1, 0, B}, {0, 0, B}, {0, 1, B}, {1, 1, corner}, {1, s.gUpright}, {s.gBarEnd, s.gUpright}})};
    }
    case 'H':
        return {S({{0, 0}, {0, 1}}), S({{1, 0}, {1, 1}}), S({{0, 0.48}, {1, 0.48}})};
    case 'J':
        return {S({{1, 0}, {1, 1, B}, {0, 1, B}, {0, 0.70}})};
    case 'K':
        return {S({{0, 0}, {0, 1}}), S({{1, 0}, {0, 0.64}}), S({{0.32, 0.44}, {1, 1}})};
    case 'L':
        return {S({{0, 0}, {0, 1}, {1, 1}})};
    case 'M':
        return {S({{0, 1}, {0, 0}}), S({{1, 1}, {1, 0}}), thin({{0, 0}, {0.42, s.middleDepth}, {0.58, s.middleDepth}, {1, 0}})};
    case 'N':
        return {S({{0, 1}, {0, 0}, {1, 1}, {1, 0}})};
    case 'P':
        return {S({{0, 1}, {0, 0}, {1, 0, B}, {1, 0.52, B}, {0, 0.52}})};
    case 'R':
        return {S({{0, 1}, {0, 0}, {1, 0, B}, {1, 0.52, B}, {0, 0.52}}), S({{0.42, 0.52}, {1, 1}})};
    case 'S':
        return {S({{1, 0.18}, {1, 0, B}, {0, 0, B}, {0, 0.48, B}, {1, 0.52, B}, {1, 1, B}, {0, 1, B}, {0, 0.82}})};
    case 'T':
        return {S({{0, 0}, {1, 0}}), S({{0.5, 0}, {0.5, 1}})};
    case 'V':
        return {S({{0, 0}, {0.5, 1}, {1, 0}})};
    case 'W':
        return {S({{0, 0}, {0.16, 1}}), S({{1, 0}, {0.84, 1}}), thin({{0.16, 1}, {0.42, s.wMiddle}, {0.58, s.wMiddle}, {0.84, 1}})};
    case 'X':
        return {S({{0, 0}, {1, 1}}), S({{1, 0}, {0, 1}})};
    case 'Y':
        return {S({{0, 0}, {0.5, 0.52}, {1, 0}}), S({{0.5, 0.52}, {0.5, 1}})};
    case 'Z':
        return {S({{0, 0}, {1, 0}, {0, 1}, {1, 1}})};
    default:
        return {};
    }
}

}  // namespace

std::vector<LetteringStyle> letteringStyleRange()
{
    std::vector<LetteringStyle> styles(3);
    styles[1].stroke = 0.10;
    styles[1].roundJoins = false;
    styles[1].gBarEnd = 1.0;
    styles[1].openFour = false;
    styles[1].gSharpCorner = true;
    styles[1].gUpright = 0.45;
    styles[1].innerWeight = 0.85;
    styles[1].middleDepth = 0.42;
    styles[1].wMiddle = 0.3;
    styles[1].flatApexA = true;
    styles[1].bowlRound = 0.55;
    styles[2].stroke = 0.15;
    styles[2].middleDepth = 0.72;
    styles[2].wMiddle = 0.55;
    styles[2].gBarEnd = 0.7;
    styles[2].gUpright = 0.68;
    styles[2].flatThree = true;
    styles[2].threeJoin = 0.35;
    styles[2].innerWeight = 1.0;
    return styles;
}

QPainterPath plateGlyph(char c, const LetteringStyle &style, double width, double height)
{
    const std::vector<Stroke> strokes = strokesFor(c, style);
    if (strokes.empty() || width <= 0 || height <= 0)
        return {};
    const double t = std::clamp(style.stroke, 0.04, 0.3) * height;
    // The skeleton sits half a stroke inside the box so that the ink fills the box.
    const double w = std::max(width - t, t * 0.5);
    const double h = height - t;
    QPainterPath outline;
    outline.setFillRule(Qt::WindingFill);
    for (const Stroke &stroke : strokes) {
        QPainterPath skeleton;
        addStroke(skeleton, stroke, w, h, t);
        QPainterPathStroker stroker;
        stroker.setWidth(t * stroke.weight);
        stroker.setCapStyle(Qt::FlatCap);
        stroker.setJoinStyle(style.roundJoins ? Qt::RoundJoin : Qt::SvgMiterJoin);
        stroker.setMiterLimit(2.0);  // sharp vertices (V, W, N) end cut off, as stamped
        outline.addPath(stroker.createStroke(skeleton));
    }
    QPainterPath cell;
    cell.addRect(QRectF(-t / 2, -t / 2, w + t, h + t));
    outline = outline.intersected(cell);
    outline.translate(-w / 2, -h / 2);
    return outline;
}

}  // namespace plategen
