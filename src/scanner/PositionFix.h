#pragma once

#include <QDateTime>

#include <optional>

// A position of the device as the scanner keeps it.
struct PositionFix {
    double latitude = 0;
    double longitude = 0;
    double horizontalAccuracy = -1; // metres; negative when unknown
    QDateTime timestamp;
};

namespace PositionFilter {

// A fix whose time is more than 14 whole seconds away from `now` is ignored (false).
bool isFresh(const PositionFix &fix, const QDateTime &now);
// Accuracy good enough to show "GPS": 110 metres or better (a known accuracy).
bool isAccurate(const PositionFix &fix);

} // namespace PositionFilter
