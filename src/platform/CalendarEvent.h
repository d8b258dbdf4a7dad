#pragma once

#include "records/Expiration.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// One calendar event handed to the desktop calendar program as an iCalendar file (the same
// writer as the deadline calendar: escaping, folding, reminders).
struct CalendarEvent {
    QString uid; // empty: a new random one each time the file is written
    QString title;
    QDateTime start;
    QDateTime end;
    QString notes;
    QList<int> alarmMinutesBefore; // one reminder per entry

    // A deadline's event: its date, one hour long, titled with the description, noted with the
    // action, reminders one day and one hour before, the UID of the deadline calendar.
    static CalendarEvent forDeadline(const Expiration &expiration);

    // The calendar text with this one event (UTF-8, CRLF). `stamp` is the DTSTAMP.
    QByteArray toICalendar(const QDateTime &stamp = QDateTime::currentDateTimeUtc()) const;
};

namespace CalendarEventFile {

// Writes the event atomically into `folder` (created when missing) as "Evento-<uid>.ics", the UID
// reduced to letters, digits, '-', '_' and '.'; writing the same event again replaces its file.
// Returns the path; empty with *error (Italian) when it cannot be written.
QString save(const CalendarEvent &event, const QString &folder, QString *error = nullptr);

// Opens the file in the desktop calendar program; false when the desktop could not.
bool openInCalendar(const QString &path);

} // namespace CalendarEventFile
