#include "core/LocalTime.h"

#include <QTimeZone>

#include <cmath>
#include <optional>

namespace {

// The system zone, when Qt reads it the way the C library does: its offsets are checked against
// the C library's at a few instants (summer and winter, past and future); a zone that Qt cannot
// read (an unusual TZ value) or that disagrees is not used.
const std::optional<QTimeZone> &cachedZone()
{
    static const std::optional<QTimeZone> zone = []() -> std::optional<QTimeZone> {
        const QTimeZone system = QTimeZone::systemTimeZone();
        if (!system.isValid())
            return std::nullopt;
        for (const qint64 seconds : {0LL, 946684800LL, 962409600LL, 1700000000LL, 1720000000LL, 2500000000LL}) {
            const QDateTime utc = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
            if (system.offsetFromUtc(utc) != utc.toLocalTime().offsetFromUtc())
                return std::nullopt;
        }
        return system;
    }();
    return zone;
}

} // namespace

namespace LocalTime {

QDateTime fromMSecs(qint64 msecs)
{
    const std::optional<QTimeZone> &zone = cachedZone();
    if (!zone)
        return QDateTime::fromMSecsSinceEpoch(msecs).toLocalTime();
    const int offset = zone->offsetFromUtc(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC));
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, offset);
}

QDateTime fromSeconds(double seconds)
{
    return fromMSecs(qint64(std::llround(seconds * 1000.0)));
}

} // namespace LocalTime
