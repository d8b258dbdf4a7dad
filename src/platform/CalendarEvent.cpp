/*
 * Turns a deadline, or fields set by the caller, into one iCalendar event, renders it with the
 * shared CalendarExport writer helpers, and saves it as a file that the desktop calendar program
 * can open. forDeadline fills the fields, toICalendar turns them into bytes, and save fixes the
 * UID before writing, so the UID inside the file matches the one in its name. openInCalendar then
 * hands the saved path to the desktop opener.
 */
#include "platform/CalendarEvent.h"

#include "deadlines/CalendarExport.h"
#include "platform/DesktopOpener.h"
#include "platform/PlatformLogging.h"

#include <QDir>
#include <QSaveFile>
#include <QUuid>

CalendarEvent CalendarEvent::forDeadline(const Expiration &expiration)
{
    CalendarEvent event;
    event.uid = CalendarExport::eventUid(expiration);
    event.title = expiration.description();
    event.start = expiration.when();
    event.end = expiration.when().addSecs(CalendarExport::kDeadlineEventSeconds);
    event.notes = expiration.action();
    for (const int minutes : CalendarExport::kDeadlineAlarmMinutes)
        event.alarmMinutesBefore << minutes;
    return event;
}

QByteArray CalendarEvent::toICalendar(const QDateTime &stamp) const
{
    using namespace CalendarExport;
    // An empty uid gets a new random UID on every call, so two renders of the same uid-less event
    // look like two different events to a calendar.
    const QString eventUid = uid.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral("@motorina") : uid;
    // An end that is invalid or not after start is replaced by start plus the default event
    // length, so DTEND never equals or precedes DTSTART.
    const QDateTime finish = end.isValid() && end > start ? end : start.addSecs(kDeadlineEventSeconds);
    QByteArray out;
    beginCalendar(out);
    appendLine(out, QStringLiteral("METHOD:PUBLISH"));
    appendLine(out, QStringLiteral("BEGIN:VEVENT"));
    appendLine(out, QStringLiteral("UID:") + eventUid);
    appendLine(out, QStringLiteral("DTSTAMP:") + utcStamp(stamp));
    appendLine(out, QStringLiteral("DTSTART:") + utcStamp(start));
    appendLine(out, QStringLiteral("DTEND:") + utcStamp(finish));
    appendLine(out, QStringLiteral("SUMMARY:") + escapeText(title));
    // DESCRIPTION is left out entirely when there are no notes.
    if (!notes.isEmpty())
        appendLine(out, QStringLiteral("DESCRIPTION:") + escapeText(notes));
    // One alarm block per list entry, in list order; a repeated value gives a repeated alarm.
    for (const int minutes : alarmMinutesBefore)
        appendAlarm(out, minutes, title);
    appendLine(out, QStringLiteral("END:VEVENT"));
    endCalendar(out);
    return out;
}

namespace CalendarEventFile {

QString save(const CalendarEvent &event, const QString &folder, QString *error)
{
    // Logs the message, fills *error when the caller passed one, and returns the empty path that
    // callers take as failure.
    auto fail = [&](const QString &text) {
        qCWarning(lcPlatform, "Calendar event not saved: %s", qPrintable(text));
        if (error)
            *error = text;
        return QString();
    };
    // The start is checked before mkpath, so an event without a start creates no folder.
    if (!event.start.isValid())
        return fail(QStringLiteral("L'evento non ha una data di inizio."));
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return fail(QStringLiteral("Impossibile creare la cartella dell'evento: %1").arg(folder));

    // The change is made on a copy, so the caller's event keeps its empty uid.
    CalendarEvent written = event;
    if (written.uid.isEmpty())
        written.uid = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral("@motorina");
    QString name;
    // Any character outside ASCII letters, digits, '-', '_' and '.' becomes '_': "a@b" gives
    // "a_b". Distinct UIDs can therefore share a file name.
    for (const QChar c : written.uid) {
        const bool safe = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                          || c == u'-' || c == u'_' || c == u'.';
        name += safe ? c : QChar(u'_');
    }
    const QString path = QDir(folder).filePath(QStringLiteral("Evento-%1.ics").arg(name.left(120)));

    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file in
    // place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Impossibile salvare l'evento %1: %2").arg(path, file.errorString()));
    file.write(written.toICalendar());
    if (!file.commit())
        return fail(QStringLiteral("Impossibile salvare l'evento %1: %2").arg(path, file.errorString()));
    return path;
}

bool openInCalendar(const QString &path)
{
    return DesktopOpener::openFile(path);
}

} // namespace CalendarEventFile
