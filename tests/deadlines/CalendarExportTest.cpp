// The iCalendar export, read back with a small RFC 5545 reader (unfolding, unescaping).

#include "deadlines/CalendarExport.h"

#include <QMap>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Builds a wall-clock time in the process's local zone, at 10:30 by default.
QDateTime local(int y, int m, int d, int h = 10, int min = 30)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

// Holds one parsed BEGIN/END block. Property values stay raw and still escaped, and value()
// returns one of the values stored under a key.
struct Component {
    QString name;
    QMultiMap<QString, QString> properties; // name -> raw value
    QList<Component> children;
    QString value(const QString &key) const { return properties.value(key); }
};

// Reverses iCalendar text escaping. A backslash followed by n or N becomes a newline, and a
// backslash before any other character yields that character, so "\;" gives ";". A lone final
// backslash is kept.
QString unescape(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\\' && i + 1 < text.size()) {
            const QChar next = text.at(++i);
            out += (next == u'n' || next == u'N') ? QChar(u'\n') : next;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

// Parses the calendar; fails the test on malformed structure.
Component parse(const QByteArray &data)
{
    // The data must end in CR LF. Splitting on LF then leaves an empty last piece, which the loop
    // skips.
    EXPECT_TRUE(data.endsWith("\r\n"));
    const QList<QByteArray> physical = data.split('\n');
    QStringList lines;
    for (QByteArray line : physical) {
        if (line.isEmpty())
            continue;
        EXPECT_TRUE(line.endsWith('\r')) << "bare LF in " << line.constData();
        line.chop(1);
        // Each physical line may be at most 75 bytes of UTF-8 once its CR is removed.
        EXPECT_LE(line.size(), 75) << "line not folded: " << line.constData();
        // A line that starts with a space continues the previous logical line: the space is
        // dropped and the rest appended. Such a line must never come first.
        if (line.startsWith(' ')) {
            EXPECT_FALSE(lines.isEmpty());
            lines.last() += QString::fromUtf8(line.mid(1));
        } else {
            lines << QString::fromUtf8(line);
        }
    }
    // The stack starts with a synthetic root. BEGIN pushes a component, END checks that it closes
    // the open one and moves it into its parent, and any other line becomes a property of the open
    // component. The key is everything before the first colon, so any parameters would stay part
    // of it.
    QList<Component> stack{Component{"root", {}, {}}};
    for (const QString &line : lines) {
        const qsizetype colon = line.indexOf(u':');
        EXPECT_GT(colon, 0) << qPrintable(line);
        const QString key = line.left(colon);
        const QString value = line.mid(colon + 1);
        if (key == "BEGIN") {
            stack.append(Component{value, {}, {}});
        } else if (key == "END") {
            EXPECT_EQ(stack.last().name, value);
            const Component done = stack.takeLast();
            stack.last().children.append(done);
        } else {
            stack.last().properties.insert(key, value);
        }
    }
    // At the end only the root may still be open, and it must hold exactly one component, the
    // calendar. children.value(0) gives an empty Component if there is none.
    EXPECT_EQ(stack.size(), 1);
    EXPECT_EQ(stack.first().children.size(), 1);
    return stack.first().children.value(0);
}

} // namespace

TEST(CalendarExport, OneEventPerDeadlineWithTwoReminders)
{
    // The summary holds a comma, a semicolon, a backslash and accented letters, and is long enough
    // that it must be folded.
    const QString longDescription = QStringLiteral(
        "Scadenza patente numero U1A2B3C4D5 intestata a MARIA GIOVANNA DELL'ACQUA, via Ça; città \\ più lunga");
    const QList<Expiration> list{
        Expiration(local(2013, 1, 31), "Scadenza bollo per il veicolo targato AB123CD",
                   "Pagare il Bollo entro il 31/01/2013", false, "AB123CD", false, 12),
        Expiration(local(2013, 3, 31), longDescription, "Rinnovo\npatente, subito", false, "", false, 13),
        Expiration(local(2013, 7, 1), "Tagliando", "Scadenza: lunedì 1 luglio 2013", true, "", true, 14),
    };
    // Passing a fixed stamp time makes DTSTAMP predictable.
    const Component calendar = parse(CalendarExport::toICalendar(list, QDateTime(QDate(2026, 12, 13), QTime(1, 2, 3), Qt::UTC)));
    EXPECT_EQ(calendar.name, "VCALENDAR");
    EXPECT_EQ(calendar.value("VERSION"), "2.0");
    EXPECT_FALSE(calendar.value("PRODID").isEmpty());
    ASSERT_EQ(calendar.children.size(), 3);

    // The expected UTC times are 10:30 in an Italian local zone: one hour back for the January
    // date, and two for the March and July dates, which already fall in summer time. Each event
    // lasts one hour.
    const char *starts[] = {"20130131T093000Z", "20130331T083000Z", "20130701T083000Z"};
    const char *ends[] = {"20130131T103000Z", "20130331T093000Z", "20130701T093000Z"};
    QStringList uids;
    for (int i = 0; i < 3; ++i) {
        const Component &event = calendar.children[i];
        EXPECT_EQ(event.name, "VEVENT");
        EXPECT_EQ(event.value("DTSTART"), starts[i]);
        EXPECT_EQ(event.value("DTEND"), ends[i]);
        EXPECT_EQ(event.value("DTSTAMP"), "20261213T010203Z");
        EXPECT_EQ(unescape(event.value("SUMMARY")), list[i].description());
        EXPECT_EQ(unescape(event.value("DESCRIPTION")), list[i].action());
        uids << event.value("UID");
        ASSERT_EQ(event.children.size(), 2);
        QStringList triggers;
        for (const Component &alarm : event.children) {
            EXPECT_EQ(alarm.name, "VALARM");
            EXPECT_EQ(alarm.value("ACTION"), "DISPLAY");
            EXPECT_FALSE(alarm.value("DESCRIPTION").isEmpty());
            triggers << alarm.value("TRIGGER");
        }
        // Each event carries two display alarms, one a day before the start and one an hour
        // before, in that order.
        EXPECT_EQ(triggers, (QStringList{"-P1D", "-PT1H"}));
    }
    EXPECT_EQ(QSet<QString>(uids.begin(), uids.end()).size(), 3) << "UIDs are distinct";
    // Escaped specials: the raw value keeps no bare separator.
    EXPECT_TRUE(calendar.children[1].value("SUMMARY").contains("DELL'ACQUA\\, via Ça\\; città \\\\ più"));
    // In the raw value, the action's newline must be written as backslash-n and its comma escaped
    // as backslash-comma.
    EXPECT_TRUE(calendar.children[1].value("DESCRIPTION").contains("Rinnovo\\npatente\\, subito"));
}

TEST(CalendarExport, UidsStayTheSameAcrossRebuilds)
{
    // A rebuild stores the automatic deadlines again under new row numbers.
    const Expiration before(local(2013, 1, 31), "Scadenza bollo per il veicolo targato AB123CD", "a", false, "AB123CD", false, 3);
    const Expiration rebuilt(local(2013, 1, 31), "Scadenza bollo per il veicolo targato AB123CD", "a", false, "AB123CD", false, 17);
    // When the fourth argument is false, the UID ignores the trailing number. The checks below
    // show it also ignores the date and action but changes with the description and plate.
    EXPECT_EQ(CalendarExport::eventUid(before), CalendarExport::eventUid(rebuilt));
    // The same deadline moved to another day (a new tax payment, a renewed inspection) keeps its
    // UID, so importing the file again moves the event; another plate or kind has its own.
    const Expiration nextYear(local(2014, 1, 31), "Scadenza bollo per il veicolo targato AB123CD", "b", false, "AB123CD", false, 18);
    const Expiration otherPlate(local(2013, 1, 31), "Scadenza bollo per il veicolo targato ZZ999ZZ", "a", false, "ZZ999ZZ", false, 3);
    const Expiration inspection(local(2013, 1, 31), "Scadenza revisione per il veicolo targato AB123CD", "a", false, "AB123CD", false, 3);
    EXPECT_EQ(CalendarExport::eventUid(before), CalendarExport::eventUid(nextYear));
    EXPECT_NE(CalendarExport::eventUid(before), CalendarExport::eventUid(otherPlate));
    EXPECT_NE(CalendarExport::eventUid(before), CalendarExport::eventUid(inspection));
    // A user deadline keeps its UID when the user edits its date or text.
    const Expiration mine(local(2013, 5, 1), "Tagliando", "a", true, "", false, 5);
    const Expiration edited(local(2013, 6, 1), "Tagliando grande", "b", true, "", false, 5);
    // When the fourth argument is true, the UID follows the trailing number instead: editing the
    // date or text keeps it, and another number changes it.
    EXPECT_EQ(CalendarExport::eventUid(mine), CalendarExport::eventUid(edited));
    EXPECT_NE(CalendarExport::eventUid(mine), CalendarExport::eventUid(Expiration(local(2013, 5, 1), "Tagliando", "a", true, "", false, 6)));
}

// Two profiles listing the same vehicle give two identical inspection deadlines: one event, as a
// calendar may hold each UID once.
TEST(CalendarExport, IdenticalDeadlinesGiveOneEvent)
{
    const Expiration inspection(local(2013, 4, 30), "Scadenza revisione per il veicolo targato AB123CD",
                                "Effettuare la revisione entro Aprile 2013", false, "AB123CD", false, 7);
    const Expiration sameAgain(local(2013, 4, 30), "Scadenza revisione per il veicolo targato AB123CD",
                               "Effettuare la revisione entro Aprile 2013", false, "AB123CD", false, 8);
    const Expiration mine(local(2013, 4, 30), "Scadenza revisione per il veicolo targato AB123CD", "x", true, "", false, 9);
    // inspection and sameAgain differ only in their number, which their UID ignores, so a single
    // event carries that UID. mine has the fourth argument true and keeps its own event.
    const Component calendar = parse(CalendarExport::toICalendar({inspection, sameAgain, mine}));
    ASSERT_EQ(calendar.children.size(), 2);
    EXPECT_EQ(calendar.children[0].value("UID"), CalendarExport::eventUid(inspection));
    EXPECT_EQ(calendar.children[1].value("UID"), CalendarExport::eventUid(mine));
}

// A payment and the estimate of the next one, both pending: two events, the later one numbered;
// the earlier keeps the plain UID whatever the order of the list.
TEST(CalendarExport, SameSubjectOnTwoDaysGivesNumberedUids)
{
    const Expiration current(local(2013, 1, 31), "Scadenza bollo per il veicolo targato AB123CD", "a", false, "AB123CD", false, 3);
    const Expiration estimate(local(2014, 1, 31), "Scadenza bollo per il veicolo targato AB123CD", "b", false, "AB123CD", false, 4);
    // Both list orders are tried. The earlier date must always get the plain UID, and the later
    // one gets "-2".
    for (const QList<Expiration> &list : {QList<Expiration>{current, estimate}, QList<Expiration>{estimate, current}}) {
        const Component calendar = parse(CalendarExport::toICalendar(list));
        ASSERT_EQ(calendar.children.size(), 2);
        QMap<QString, QString> startByUid;
        for (const Component &event : calendar.children)
            startByUid.insert(event.value("UID"), event.value("DTSTART"));
        const QString base = CalendarExport::eventUid(current);
        ASSERT_TRUE(startByUid.contains(base));
        ASSERT_TRUE(startByUid.contains(base + "-2"));
        // Fixed-width UTC stamps compare as strings in time order.
        EXPECT_LT(startByUid.value(base), startByUid.value(base + "-2"));
    }
}

TEST(CalendarExport, EmptyListIsAValidCalendar)
{
    // An empty list still gives one VCALENDAR with no events, so parse's single-root checks pass.
    const Component calendar = parse(CalendarExport::toICalendar({}));
    EXPECT_EQ(calendar.name, "VCALENDAR");
    EXPECT_TRUE(calendar.children.isEmpty());
}
