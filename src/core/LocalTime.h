#pragma once

#include <QDateTime>

// Local times of stored instants (seconds since 1970), converted with the system time zone read
// once per process instead of asking the C library (which checks the zone file again at every
// conversion). The result carries the local time's UTC offset, so toString() prints the local
// date and time fields, and Qt::ISODate adds the offset ("2012-03-01T08:30:15+01:00").
namespace LocalTime {

// `seconds` rounded to whole milliseconds, at the local offset of that instant.
QDateTime fromSeconds(double seconds);
QDateTime fromMSecs(qint64 msecs);

} // namespace LocalTime
