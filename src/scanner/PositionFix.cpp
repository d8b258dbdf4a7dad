#include "scanner/PositionFix.h"

namespace PositionFilter {

namespace {
constexpr qint64 kFreshSeconds = 14;
constexpr double kAccurateMetres = 110.0;
} // namespace

bool isFresh(const PositionFix &fix, const QDateTime &now)
{
    if (!fix.timestamp.isValid() || !now.isValid())
        return false;
    // Whole seconds: a fix 14.9 s away is 14 s away.
    const qint64 seconds = fix.timestamp.msecsTo(now) / 1000;
    return seconds <= kFreshSeconds && seconds >= -kFreshSeconds;
}

bool isAccurate(const PositionFix &fix)
{
    return fix.horizontalAccuracy >= 0 && fix.horizontalAccuracy <= kAccurateMetres;
}

} // namespace PositionFilter
