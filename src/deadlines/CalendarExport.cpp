/*
 * Builds the iCalendar text of a list of deadlines and writes it to disk. toICalendar opens the
 * calendar and gets its events from distinctEvents, which gives each deadline a UID that no other
 * event shares. Each event is emitted line by line through appendLine, with TEXT values escaped by
 * escapeText and one VALARM for each entry of kDeadlineAlarmMinutes. writeFile stores the bytes
 * through QSaveFile, so the target is replaced only when commit succeeds.
 */
#include "deadlines/CalendarExport.h"

#include <QCryptographicHash>
#include <QSaveFile>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace CalendarExport {

QString utcStamp(const QDateTime &when)
{
    // Converting to UTC first keeps the trailing 'Z' correct for local-time inputs as well.
    return when.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

void appendLine(QByteArray &out, const QString &line)
{
    const QByteArray utf8 = line.toUtf8();
    qsizetype start = 0;
    // The first physical line may hold 75 octets. Each continuation line holds 74 plus its leading
    // blank, which is why the limit drops after the first fold.
    int limit = 75;
    while (utf8.size() - start > limit) {
        qsizetype cut = start + limit;
        // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut lands on a character
        // start. For example, a two-byte "è" at octets 74–75 moves whole to the next line, leaving
        // 74 octets on this one.
        while (cut > start && (quint8(utf8.at(cut)) & 0xC0) == 0x80)
            --cut;
        out += utf8.mid(start, cut - start);
        out += "\r\n ";
        start = cut;
        limit = 74; // the leading blank of a continuation line counts
    }
    out += utf8.mid(start);
    out += "\r\n";
}

QString alarmTrigger(int minutesBefore)
{
    if (minutesBefore <= 0)
        return QStringLiteral("PT0S");
    // The largest whole unit wins: 1440 gives "-P1D", 120 gives "-PT2H" and 90 gives "-PT90M".
    // Zero or negative values gave "PT0S" above.
    if (minutesBefore % 1440 == 0)
        return QStringLiteral("-P%1D").arg(minutesBefore / 1440);
    if (minutesBefore % 60 == 0)
        return QStringLiteral("-PT%1H").arg(minutesBefore / 60);
    return QStringLiteral("-PT%1M").arg(minutesBefore);
}

void appendAlarm(QByteArray &out, int minutesBefore, const QString &text)
{
    appendLine(out, QStringLiteral("BEGIN:VALARM"));
    appendLine(out, QStringLiteral("ACTION:DISPLAY"));
    appendLine(out, QStringLiteral("DESCRIPTION:") + escapeText(text));
    appendLine(out, QStringLiteral("TRIGGER:") + alarmTrigger(minutesBefore));
    appendLine(out, QStringLiteral("END:VALARM"));
}

void beginCalendar(QByteArray &out)
{
    appendLine(out, QStringLiteral("BEGIN:VCALENDAR"));
    appendLine(out, QStringLiteral("VERSION:2.0"));
    appendLine(out, QStringLiteral("PRODID:-//Motorina//Scadenze//IT"));
    appendLine(out, QStringLiteral("CALSCALE:GREGORIAN"));
}

void endCalendar(QByteArray &out)
{
    appendLine(out, QStringLiteral("END:VCALENDAR"));
}

QString escapeText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u';')
            out += QStringLiteral("\\;");
        else if (c == u',')
            out += QStringLiteral("\\,");
        else if (c == u'\r') {
            // For a CRLF pair the CR is skipped and the following LF emits the single "\n". A lone
            // CR still becomes "\n".
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                continue; // CRLF counts once
            out += QStringLiteral("\\n");
        } else if (c == u'\n')
            out += QStringLiteral("\\n");
        else
            out += c;
    }
    return out;
}

QString eventUid(const Expiration &expiration)
{
    // User deadlines are keyed by their row id.
    if (expiration.setByUser())
        return QStringLiteral("scadenza-utente-%1@motorina").arg(expiration.identifier());
    // Automatic deadlines hash description and plate with SHA-1 and never use the date or the row.
    // The same subject therefore keeps its UID after it moves or is stored again.
    const QString key = expiration.description() + u'\n' + expiration.plate();
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("scadenza-%1@motorina").arg(QString::fromLatin1(digest));
}

QList<Event> distinctEvents(const QList<Expiration> &expirations)
{
    // A calendar may hold each UID once: the same deadline twice gives one event, the same
    // subject on other days gives numbered UIDs, earliest first.
    QList<Expiration> sorted = expirations;
    // The stable sort by date makes each UID's list of days come out in date order, so the rank
    // computed below is the date rank. Equal dates keep the input order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Expiration &a, const Expiration &b) { return a.when() < b.when(); });
    QHash<QString, QList<QDateTime>> daysByUid;
    for (const Expiration &e : std::as_const(sorted)) {
        QList<QDateTime> &days = daysByUid[eventUid(e)];
        // A repeated date under the same UID is stored once, so identical deadlines share one rank
        // and later collapse into one event.
        if (!days.contains(e.when()))
            days.append(e.when());
    }
    // Back to the given order.
    QList<Event> events;
    QSet<QString> used;
    for (const Expiration &e : expirations) {
        const QString base = eventUid(e);
        const QList<QDateTime> days = daysByUid.value(base);
        const qsizetype rank = days.indexOf(e.when());
        // Rank 0 (the earliest date) keeps the bare UID. With dates in January and March under one
        // base, the March event gets "base-2". The list always contains the date, so rank is never
        // -1 here.
        const QString uid = rank <= 0 ? base : QStringLiteral("%1-%2").arg(base).arg(rank + 1);
        // The second deadline with the same UID and date is dropped, and the first one in input
        // order is kept.
        if (used.contains(uid))
            continue;
        used.insert(uid);
        events.append({e, uid});
    }
    return events;
}

QByteArray toICalendar(const QList<Expiration> &expirations, const QDateTime &stamp)
{
    QByteArray out;
    beginCalendar(out);
    appendLine(out, QStringLiteral("METHOD:PUBLISH"));
    // Every event gets the same DTSTAMP, taken from `stamp`.
    for (const Event &event : distinctEvents(expirations)) {
        const Expiration &e = event.expiration;
        appendLine(out, QStringLiteral("BEGIN:VEVENT"));
        appendLine(out, QStringLiteral("UID:") + event.uid);
        appendLine(out, QStringLiteral("DTSTAMP:") + utcStamp(stamp));
        appendLine(out, QStringLiteral("DTSTART:") + utcStamp(e.when()));
        // The event ends kDeadlineEventSeconds after its start.
        appendLine(out, QStringLiteral("DTEND:") + utcStamp(e.when().addSecs(kDeadlineEventSeconds)));
        appendLine(out, QStringLiteral("SUMMARY:") + escapeText(e.description()));
        appendLine(out, QStringLiteral("DESCRIPTION:") + escapeText(e.action()));
        for (const int minutes : kDeadlineAlarmMinutes)
            appendAlarm(out, minutes, e.description());
        appendLine(out, QStringLiteral("END:VEVENT"));
    }
    endCalendar(out);
    return out;
}

bool writeFile(const QString &path, const QList<Expiration> &expirations, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The write's result is not checked here; a failed write is expected to show up through
    // commit.
    file.write(toICalendar(expirations));
    // commit replaces the target only on success; otherwise the error text is returned and the old
    // file stays.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace CalendarExport
