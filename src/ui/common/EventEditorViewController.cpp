/*
 * Holds the editable state of one calendar event: title, start and end as typed text, notes, and a
 * reminder list. open() and setEvent() load an event and format its dates as text. event() parses
 * and validates the text back into a CalendarEvent. save() runs that check, writes the file and
 * hands it to the calendar program, reporting through alert(), failed() or saved(). fillAlarms()
 * keeps m_alarmMinutes, m_alarmChecked and the model rows in the same order.
 */
#include "ui/common/EventEditorViewController.h"

#include "core/FSUtils.h"

#include <QDir>

namespace {
// The reminders offered on every event, in minutes before the start.
const QList<int> kPresetMinutes{0, 15, 60, 1440, 2880, 10080};

// Picks the largest whole unit. For example, 10080 gives one week, 2880 gives "2 giorni prima",
// and 90 fits no larger unit and gives "90 minuti prima".
QString alarmText(int minutes)
{
    if (minutes == 0)
        return QStringLiteral("All'ora dell'evento");
    if (minutes % 10080 == 0)
        return minutes == 10080 ? QStringLiteral("1 settimana prima") : QStringLiteral("%1 settimane prima").arg(minutes / 10080);
    if (minutes % 1440 == 0)
        return minutes == 1440 ? QStringLiteral("1 giorno prima") : QStringLiteral("%1 giorni prima").arg(minutes / 1440);
    if (minutes % 60 == 0)
        return minutes == 60 ? QStringLiteral("1 ora prima") : QStringLiteral("%1 ore prima").arg(minutes / 60);
    return minutes == 1 ? QStringLiteral("1 minuto prima") : QStringLiteral("%1 minuti prima").arg(minutes);
}

QString formatDate(const QDateTime &when)
{
    return when.isValid() ? when.toLocalTime().toString(QString::fromLatin1(EventEditorViewController::kDateFormat)) : QString();
}

QDateTime parseDate(const QString &text)
{
    // simplified() trims and collapses runs of spaces, so extra spaces between the date and the
    // time still match the format.
    QDateTime when = QDateTime::fromString(text.simplified(), QString::fromLatin1(EventEditorViewController::kDateFormat));
    if (!when.isValid()) // a day without time: the start of the day
        when = QDateTime(QDate::fromString(text.simplified(), QStringLiteral("dd/MM/yyyy")), QTime(0, 0));
    return when;
}
} // namespace

EventEditorViewController::EventEditorViewController(QObject *parent)
    : QObject(parent)
{
    // Fills the preset rows, all unchecked, so the model has rows before any event is opened.
    fillAlarms({});
}

void EventEditorViewController::setEventTitle(const QString &title)
{
    // All four setters share eventChanged(). The equality guard keeps a QML binding from
    // re-emitting an unchanged value.
    if (title == m_title)
        return;
    m_title = title;
    emit eventChanged();
}

void EventEditorViewController::setStartText(const QString &text)
{
    if (text == m_startText)
        return;
    m_startText = text;
    emit eventChanged();
}

void EventEditorViewController::setEndText(const QString &text)
{
    if (text == m_endText)
        return;
    m_endText = text;
    emit eventChanged();
}

void EventEditorViewController::setNotes(const QString &notes)
{
    if (notes == m_notes)
        return;
    m_notes = notes;
    emit eventChanged();
}

QVariantMap EventEditorViewController::toMap(const CalendarEvent &event)
{
    QVariantList alarms;
    for (const int minutes : event.alarmMinutesBefore)
        alarms << minutes;
    return {{"uid", event.uid},   {"title", event.title}, {"start", event.start},
            {"end", event.end},   {"notes", event.notes}, {"alarms", alarms}};
}

void EventEditorViewController::setEvent(const CalendarEvent &event)
{
    m_uid = event.uid;
    m_title = event.title;
    m_startText = formatDate(event.start);
    m_endText = formatDate(event.end);
    m_notes = event.notes;
    fillAlarms(event.alarmMinutesBefore);
    emit eventChanged();
}

void EventEditorViewController::open(const QVariantMap &map)
{
    CalendarEvent event;
    event.uid = map.value(QStringLiteral("uid")).toString();
    event.title = map.value(QStringLiteral("title")).toString();
    event.start = map.value(QStringLiteral("start")).toDateTime();
    event.end = map.value(QStringLiteral("end")).toDateTime();
    event.notes = map.value(QStringLiteral("notes")).toString();
    // Negative values are dropped. Entries that are not numbers convert to 0 and so select the
    // at-event reminder.
    for (const QVariant &minutes : map.value(QStringLiteral("alarms")).toList())
        if (minutes.toInt() >= 0)
            event.alarmMinutesBefore << minutes.toInt();
    if (!event.start.isValid()) // a new event: the next full hour, one hour long
        event.start = QDateTime(QDate::currentDate(), QTime(QTime::currentTime().hour(), 0)).addSecs(3600);
    if (!event.end.isValid())
        event.end = event.start.addSecs(3600);
    setEvent(event);
}

void EventEditorViewController::fillAlarms(const QList<int> &chosen)
{
    // Starts from the presets and adds each chosen value not already present, so a duplicate never
    // makes a second row. Sorting puts the rows in ascending minutes. For example, choosing {30}
    // gives 0, 15, 30, 60, 1440, 2880 and 10080, with only 30 checked.
    m_alarmMinutes = kPresetMinutes;
    for (const int minutes : chosen)
        if (!m_alarmMinutes.contains(minutes))
            m_alarmMinutes << minutes;
    std::sort(m_alarmMinutes.begin(), m_alarmMinutes.end());
    m_alarmChecked.clear();
    QList<QVariantMap> rows;
    for (const int minutes : std::as_const(m_alarmMinutes)) {
        m_alarmChecked << chosen.contains(minutes);
        rows << QVariantMap{{"title", alarmText(minutes)}, {"checked", m_alarmChecked.last()}, {"minutes", minutes}};
    }
    m_alarmModel.setRows(rows);
}

void EventEditorViewController::toggleAlarm(int row)
{
    if (row < 0 || row >= m_alarmChecked.size())
        return;
    // Both the checked list and the model row are updated so that event() and the screen agree.
    // The indexes match because fillAlarms() built both in the same order.
    m_alarmChecked[row] = !m_alarmChecked[row];
    QVariantMap values = m_alarmModel.rows().at(row);
    values.insert(QStringLiteral("checked"), m_alarmChecked[row]);
    m_alarmModel.setRow(row, values);
}

CalendarEvent EventEditorViewController::event(QString *error) const
{
    // Stores the reason only when a pointer was given, and returns an empty event either way.
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return CalendarEvent();
    };
    CalendarEvent event;
    event.uid = m_uid;
    event.title = m_title.trimmed();
    if (event.title.isEmpty())
        return fail(QStringLiteral("Inserire un titolo"));
    event.start = parseDate(m_startText);
    if (!event.start.isValid())
        return fail(QStringLiteral("L'inizio deve essere una data come 31/01/2026 10:30."));
    event.end = parseDate(m_endText);
    if (!event.end.isValid())
        return fail(QStringLiteral("La fine deve essere una data come 31/01/2026 11:30."));
    if (event.end <= event.start)
        return fail(QStringLiteral("La fine deve venire dopo l'inizio."));
    event.notes = m_notes.trimmed();
    for (int i = 0; i < m_alarmMinutes.size(); ++i)
        if (m_alarmChecked.value(i))
            event.alarmMinutesBefore << m_alarmMinutes[i];
    return event;
}

QString EventEditorViewController::eventFolder() const
{
    if (!m_folder.isEmpty())
        return m_folder;
    const QString documents = FSUtils::applicationDocumentsDirectory();
    return documents.isEmpty() ? QString() : QDir(documents).filePath(QStringLiteral("Eventi"));
}

void EventEditorViewController::setEventFolder(const QString &folder)
{
    if (folder == m_folder)
        return;
    m_folder = folder;
    emit eventFolderChanged();
}

void EventEditorViewController::save()
{
    QString error;
    const CalendarEvent current = event(&error);
    // A non-empty error means event() failed, and the empty event it returned is not used.
    if (!error.isEmpty()) {
        emit alert(QStringLiteral("Attenzione"), error);
        return;
    }
    const QString path = CalendarEventFile::save(current, eventFolder(), &error);
    if (path.isEmpty()) {
        emit failed(error);
        return;
    }
    // The file already exists at this point, so the message names where it was written.
    if (!CalendarEventFile::openInCalendar(path)) {
        emit failed(QStringLiteral("L'evento è stato salvato in %1, ma nessun programma di calendario ha potuto aprirlo.")
                        .arg(QDir::toNativeSeparators(path)));
        return;
    }
    emit saved(path);
}

void EventEditorViewController::cancel()
{
    emit canceled();
}
