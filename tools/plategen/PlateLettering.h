#pragma once

#include <QPainterPath>

#include <vector>

namespace plategen {

// The lettering of Italian plates drawn as strokes of even width: a condensed, monospaced sans
// whose letters (W and M too) share one cell width, with the flagged 1 without a foot and the
// rounded bowls of the plates. The shape choices below vary between
// plates the way the stamping dies of different years and the wear of the paint do.
struct LetteringStyle {
    double stroke = 0.13;        // stroke width as a share of the character height
    bool roundJoins = true;      // rounded or mitred corners where strokes meet
    bool flatThree = false;      // flat top bar and a diagonal, else a rounded upper bowl
    bool openFour = true;        // the 4's diagonal runs from the top right corner and its upright is short
    double fourBar = 0.74;       // height of the open 4's bar (from the top, share of the height)
    double fourStem = 0.6;       // where the open 4's upright starts (from the top)
    double threeJoin = 0.24;     // where the diagonal of the flat-topped 3 meets its bowl (share of the width)
    double gBarEnd = 0.5;        // where the bar of G ends inwards (share of the width); 1: no bar
    double gUpright = 0.54;      // how high the right upright of G rises (from the top, share of the height)
    bool gSharpCorner = false;   // the upright of G meets the bowl in a corner, not a curve
    double middleDepth = 0.62;   // how far down the middle vertex of M goes (share of the height)
    double wMiddle = 0.30;       // how far down from the top the middle vertex of W stays
    double innerWeight = 0.9;    // pen of the inner diagonals of W and M, relative to the stroke
    bool flatApexA = false;      // A with a narrow flat top instead of a point
    double bowlRound = 1.0;      // 1: round bowls and corners; smaller: squarer ones
};

// The default style and the two ends of the variation the renderer draws from: the lightest,
// squarest shapes and the heaviest ones.
std::vector<LetteringStyle> letteringStyleRange();

// The outline of one character (upper-case letter or digit) filling a box of the given width
// and height centred on the origin; empty for a character the plates do not use.
QPainterPath plateGlyph(char c, const LetteringStyle &style, double width, double height);

}  // namespace plategen
