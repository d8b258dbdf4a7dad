#pragma once

#include "records/Expiration.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// iCalendar (RFC 5545) export of deadlines: one VEVENT per deadline, starting at its date and one
// hour long, titled with the description and noted with the action, with two reminders (one day
// and one hour before). Each event's UID depends only on what the deadline is, so importing the
// file again after a rebuild updates the events instead of duplicating them.
namespace CalendarExport {

// The reminders of a deadline's event, in minutes before its start: one day and one hour.
inline constexpr int kDeadlineAlarmMinutes[] = {1440, 60};
// The length of a deadline's event, in seconds.
inline constexpr int kDeadlineEventSeconds = 3600;

// The UID of a deadline's event: a user deadline by its row, an automatic one by what it is
// about (its description, which names the kind and the licence or vehicle, and its plate), not
// by its date nor its row, which change when the deadline moves or is rebuilt. Importing the
// file again after a renewal then moves the event instead of adding a second one.
QString eventUid(const Expiration &expiration);

// One event of the calendar: the deadline and its UID.
struct Event {
    Expiration expiration;
    QString uid;
};

// The deadlines that become events, in their order: identical automatic deadlines (two profiles
// listing the same vehicle) give one event; two deadlines about the same thing on different
// days (a tax payment and the estimate of the next one) give two, the later ones with the UID
// followed by "-2", "-3", ... in date order.
QList<Event> distinctEvents(const QList<Expiration> &expirations);

// The calendar text (UTF-8, CRLF line ends, long lines folded). `stamp` is the DTSTAMP.
QByteArray toICalendar(const QList<Expiration> &expirations,
                       const QDateTime &stamp = QDateTime::currentDateTimeUtc());

// Writes the calendar to `path`; false with *error set when the file cannot be written.
bool writeFile(const QString &path, const QList<Expiration> &expirations, QString *error = nullptr);

// Escapes a TEXT value (backslash, semicolon, comma, line breaks).
QString escapeText(const QString &text);

// The pieces every calendar file of the app is written with (also for single events).
// Appends one content line with CRLF, folded so that no physical line exceeds 75 octets; a fold
// never splits a UTF-8 sequence.
void appendLine(QByteArray &out, const QString &line);
// A date-time in UTC form ("20130131T093000Z").
QString utcStamp(const QDateTime &when);
// The relative TRIGGER of a reminder `minutesBefore` minutes before the start: "-P1D", "-PT1H",
// "-PT15M", "PT0S" at the start itself.
QString alarmTrigger(int minutesBefore);
// Appends a VALARM that displays `text` `minutesBefore` minutes before the start.
void appendAlarm(QByteArray &out, int minutesBefore, const QString &text);
// BEGIN:VCALENDAR with version, product and scale; endCalendar closes it.
void beginCalendar(QByteArray &out);
void endCalendar(QByteArray &out);

} // namespace CalendarExport
