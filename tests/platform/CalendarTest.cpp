// Calendar files: a single event read back by the icalendar library with its reminders, and the
// subscribed deadline calendar followed through the store's operations (user deadlines added,
// completed, reopened, edited and deleted, tax records imported, rebuilds).

#include "PlatformTestSupport.h"
#include "TestSupport.h"

#include "core/FSUtils.h"
#include "deadlines/CalendarExport.h"
#include "platform/CalendarEvent.h"
#include "platform/DeadlineCalendarFeed.h"
#include "platform/DesktopOpener.h"
#include "records/BolloByPlatePageData.h"
#include "store/DbManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// Builds a local time, at 10:30 unless another time is given.
QDateTime local(int y, int m, int d, int h = 10, int min = 30)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

// Reads a calendar file back through the Python helper and returns its "events" array. The array
// is empty when the helper's answer has none.
QJsonArray readEvents(const QString &path)
{
    return runPythonHelper(QStringLiteral("read_ics.py"), {path}).value("events").toArray();
}

// The helper reports alarm offsets in seconds before the start, which is why the tests expect
// minutes times 60.
QList<int> alarms(const QJsonObject &event)
{
    QList<int> out;
    for (const QJsonValue &v : event.value("alarms").toArray())
        out << v.toInt();
    return out;
}

// Summary -> UID of every event of the feed.
QMap<QString, QString> uidsBySummary(const QString &path)
{
    // QMap keeps one UID per summary, so a repeated summary keeps the last event's UID.
    QMap<QString, QString> out;
    for (const QJsonValue &v : readEvents(path))
        out.insert(v.toObject().value("summary").toString(), v.toObject().value("uid").toString());
    return out;
}

// Returns 0 when stat fails. A different inode at the same path shows that the file was replaced
// rather than written in place.
quint64 inode(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? quint64(info.st_ino) : 0;
}

} // namespace

TEST(CalendarEvent, FileParsesWithItsTextsTimesAndReminders)
{
    QTemporaryDir dir;
    CalendarEvent event;
    event.uid = QStringLiteral("prova-1@motorina");
    // The title holds commas, a semicolon, quotes, a backslash and a long run of non-ASCII
    // characters. These must come back intact through the iCalendar escaping and line folding.
    event.title = QStringLiteral("Revisione Fiat Panda, targa AB123CD; officina \"Dall'Acqua\" — perché sì ") + QString(60, u'è');
    event.start = local(2013, 3, 31, 9, 0);
    event.end = local(2013, 3, 31, 11, 15);
    // The notes add a newline and a backslash to the characters that have to be escaped.
    event.notes = QStringLiteral("Portare libretto,\nassicurazione; 45,00 €\\contanti");
    // The offsets are in minutes. 2880 minutes comes back as 172800 seconds, and 0 is an alarm at
    // the start itself.
    event.alarmMinutesBefore = {2880, 90, 15, 0};

    QString error;
    const QString path = CalendarEventFile::save(event, dir.filePath(QStringLiteral("Eventi")), &error);
    ASSERT_FALSE(path.isEmpty()) << qPrintable(error);
    const QJsonArray events = readEvents(path);
    ASSERT_EQ(events.size(), 1);
    const QJsonObject read = events[0].toObject();
    EXPECT_EQ(read.value("uid").toString(), event.uid);
    EXPECT_EQ(read.value("summary").toString(), event.title);
    EXPECT_EQ(read.value("description").toString(), event.notes);
    // These expected UTC times hold only for a local zone two hours ahead of UTC on that day.
    EXPECT_EQ(read.value("start").toString(), QStringLiteral("2013-03-31T07:00:00Z")); // summer time began that night
    EXPECT_EQ(read.value("end").toString(), QStringLiteral("2013-03-31T09:15:00Z"));
    EXPECT_EQ(alarms(read), (QList<int>{2880 * 60, 90 * 60, 15 * 60, 0}));

    // Saving the same event again replaces its file.
    event.title = QStringLiteral("Revisione spostata");
    // Saving with the same UID must return the same path, so the file is overwritten rather than
    // added beside the first.
    EXPECT_EQ(CalendarEventFile::save(event, dir.filePath(QStringLiteral("Eventi"))), path);
    EXPECT_EQ(readEvents(path)[0].toObject().value("summary").toString(), event.title);
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("Eventi"))).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(CalendarEvent, DeadlineEventMatchesTheDeadlineCalendar)
{
    // A deadline the user set and an automatic tax deadline are both covered, so the conversion
    // must not depend on the deadline's origin.
    const Expiration user(local(2013, 5, 10), QStringLiteral("Tagliando, 30.000 km"), QStringLiteral("Scadenza: venerdì 10 maggio 2013"),
                          true, QString(), false, 42);
    const Expiration automatic(local(2013, 1, 31), QStringLiteral("Scadenza bollo per il veicolo targato AB123CD"),
                               QStringLiteral("Pagare il Bollo entro il 31/01/2013"), false, QStringLiteral("AB123CD"), false, 7);
    QTemporaryDir dir;
    for (const Expiration &e : {user, automatic}) {
        // The event takes its UID from the deadline feed's own UID function, so the single event
        // and the subscribed calendar name the same deadline.
        const CalendarEvent event = CalendarEvent::forDeadline(e);
        EXPECT_EQ(event.uid, CalendarExport::eventUid(e));
        const QString path = CalendarEventFile::save(event, dir.path());
        ASSERT_FALSE(path.isEmpty());
        const QJsonArray events = readEvents(path);
        ASSERT_EQ(events.size(), 1);
        const QJsonObject read = events[0].toObject();
        EXPECT_EQ(read.value("uid").toString(), CalendarExport::eventUid(e));
        EXPECT_EQ(read.value("summary").toString(), e.description());
        EXPECT_EQ(read.value("description").toString(), e.action());
        EXPECT_EQ(read.value("start").toString(), e.when().toUTC().toString(Qt::ISODate));
        // A deadline event lasts one hour and has reminders one day and one hour before it.
        EXPECT_EQ(read.value("end").toString(), e.when().addSecs(3600).toUTC().toString(Qt::ISODate));
        EXPECT_EQ(alarms(read), (QList<int>{86400, 3600}));
    }
}

TEST(CalendarEvent, FileNameComesOnlyFromSafeCharactersOfTheUid)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Eventi"));
    CalendarEvent event;
    event.title = QStringLiteral("x");
    event.start = local(2013, 1, 1);
    // UIDs with path separators, parent-folder parts, an absolute path and an empty UID must each
    // still give a file inside the folder whose name starts with "Evento-".
    for (const char *uid : {"../../fuori", "a/b\\c:d", "..", "/etc/passwd", ""}) {
        event.uid = QString::fromLatin1(uid);
        const QString path = CalendarEventFile::save(event, folder);
        ASSERT_FALSE(path.isEmpty()) << uid;
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(folder).absolutePath()) << uid;
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("Evento-"))) << uid;
    }
    // Only the Eventi folder may sit in the temporary folder, so no file escaped above it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0) << "nothing outside the folder";

    QString error;
    // An event with no valid start is refused: the path comes back empty and an error is given.
    event.start = QDateTime();
    EXPECT_TRUE(CalendarEventFile::save(event, folder, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(CalendarEvent, OpeningReportsWhatTheDesktopAnswered)
{
    QTemporaryDir dir;
    CalendarEvent event;
    event.title = QStringLiteral("x");
    event.start = local(2013, 1, 1);
    const QString path = CalendarEventFile::save(event, dir.path());
    QList<QUrl> opened;
    bool accepts = true;
    // The handler records each URL it is asked to open and answers with accepts, so the test
    // controls what the desktop replies.
    DesktopOpener::setHandler([&](const QUrl &url) {
        opened << url;
        return accepts;
    });
    EXPECT_TRUE(CalendarEventFile::openInCalendar(path));
    accepts = false;
    EXPECT_FALSE(CalendarEventFile::openInCalendar(path));
    EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile(path), QUrl::fromLocalFile(path)}));
    // For a missing file the handler is never asked, as the unchanged count of two shows.
    EXPECT_FALSE(CalendarEventFile::openInCalendar(dir.filePath(QStringLiteral("manca.ics"))));
    EXPECT_EQ(opened.size(), 2);
    // With the handler cleared, opening falls back to the real desktop, which the tests expect to
    // fail.
    DesktopOpener::setHandler({});
    // Without a desktop session nothing can open it.
    EXPECT_FALSE(CalendarEventFile::openInCalendar(path));
}

TEST(CalendarExport, AlarmTriggers)
{
    // Whole days give a trigger in days and whole hours one in hours, while other offsets stay in
    // minutes. So 150 gives -PT150M and 120 gives -PT2H. Zero is written as PT0S with no minus
    // sign.
    const struct {
        int minutes;
        const char *trigger;
    } cases[] = {{1440, "-P1D"}, {2880, "-P2D"}, {60, "-PT1H"}, {150, "-PT150M"}, {90, "-PT90M"},
                 {120, "-PT2H"}, {15, "-PT15M"}, {0, "PT0S"}};
    for (const auto &c : cases)
        EXPECT_EQ(CalendarExport::alarmTrigger(c.minutes), QString::fromLatin1(c.trigger)) << c.minutes;
}

class DeadlineFeed : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = DbManager::instance();
        ASSERT_TRUE(db->isOpen());
    }

    // The feed's event summaries are sorted and joined, so the comparisons do not depend on event
    // order.
    QString pendingSummaries() const
    {
        QStringList out;
        for (const QJsonValue &v : readEvents(feed.path()))
            out << v.toObject().value("summary").toString();
        out.sort();
        return out.join(QStringLiteral(" | "));
    }

    // Read right after an add, this gives the id of the deadline just added.
    int lastId() const { return db->getCurrentPrimaryKeyFromTable(QStringLiteral("Expirations")); }

    // A paid record with no interests or penalties, varying only by plate and deadline.
    static BolloByPlatePageData taxRecord(const QString &plate, const QString &scadenza)
    {
        BolloByPlatePageData data;
        data.vehicleType = QStringLiteral("01-autoveicolo");
        data.plate = plate;
        data.region = QStringLiteral("Lazio");
        data.scadenza = scadenza;
        data.mesiValidita = QStringLiteral("12");
        data.tassaDovuta = QStringLiteral("120,50");
        data.interessi = QStringLiteral("0");
        data.sanzioni = QStringLiteral("0");
        data.totale = QStringLiteral("120,50");
        data.scadenza_next = QStringLiteral("ND");
        return data;
    }

    // A tax lookup's result handling: store the record, rebuild the deadlines.
    void importTax(const BolloByPlatePageData &data)
    {
        ASSERT_TRUE(db->storeBolloInfosByPlate(data));
        ASSERT_TRUE(db->updateExpirations());
    }

    TestDataDir dir;
    DbManager *db = nullptr;
    // Declared after dir, so the feed's path lies inside the test's own folder.
    DeadlineCalendarFeed feed{QDir(dir.path()).filePath(QStringLiteral("Scadenze.ics"))};
};

TEST_F(DeadlineFeed, PathIsInTheDocumentsFolder)
{
    EXPECT_EQ(DeadlineCalendarFeed::defaultPath(), QDir(FSUtils::applicationDocumentsDirectory()).filePath(QStringLiteral("Scadenze.ics")));
    EXPECT_EQ(DeadlineCalendarFeed().path(), DeadlineCalendarFeed::defaultPath());
}

TEST_F(DeadlineFeed, FollowsEveryChangeOfTheUserDeadlines)
{
    // No file exists before start, and start writes one at once, even when there are no deadlines.
    EXPECT_FALSE(QFileInfo::exists(feed.path()));
    QSignalSpy rewritten(&feed, &DeadlineCalendarFeed::rewritten);
    feed.start();
    EXPECT_TRUE(feed.isStarted());
    ASSERT_TRUE(QFileInfo::exists(feed.path())) << "written at start";
    EXPECT_EQ(readEvents(feed.path()).size(), 0);

    ASSERT_TRUE(db->addUserSetExpirationWithDate(local(2030, 5, 10), QStringLiteral("Tagliando"), QStringLiteral("Scadenza: 10 maggio")));
    const int tagliando = lastId();
    ASSERT_TRUE(db->addUserSetExpirationWithDate(local(2030, 6, 1), QStringLiteral("Gomme invernali, via"), QStringLiteral("x")));
    const int gomme = lastId();
    EXPECT_EQ(pendingSummaries(), QStringLiteral("Gomme invernali, via | Tagliando"));
    const QJsonArray events = readEvents(feed.path());
    for (const QJsonValue &v : events)
        EXPECT_EQ(alarms(v.toObject()), (QList<int>{86400, 3600}));

    // Each step changes the store and lists the pending summaries the feed must show afterwards,
    // sorted and joined.
    const struct {
        const char *step;
        std::function<bool()> change;
        const char *pending;
    } steps[] = {
        {"complete", [&] { return db->updateExpirationWithId(tagliando, true); }, "Gomme invernali, via"},
        {"reopen", [&] { return db->updateExpirationWithId(tagliando, false); }, "Gomme invernali, via | Tagliando"},
        {"edit",
         [&] {
             return db->updateExpirationWithId(tagliando, Expiration(local(2030, 5, 20), QStringLiteral("Tagliando 30.000 km"),
                                                                     QStringLiteral("y"), true, QString(), false, tagliando));
         },
         "Gomme invernali, via | Tagliando 30.000 km"},
        {"delete", [&] { return db->deleteUserSetExpirationWithId(gomme); }, "Tagliando 30.000 km"},
        {"rebuild", [&] { return db->updateExpirations(); }, "Tagliando 30.000 km"},
    };
    for (const auto &s : steps) {
        // Taking the inode before each change is what lets the loop detect the rename.
        const quint64 before = inode(feed.path());
        rewritten.clear();
        ASSERT_TRUE(s.change()) << s.step;
        // At least one rewritten signal must arrive, and the last one must report success.
        EXPECT_GE(rewritten.size(), 1) << s.step;
        EXPECT_TRUE(rewritten.last().at(0).toBool()) << s.step;
        EXPECT_EQ(pendingSummaries(), QString::fromUtf8(s.pending)) << s.step;
        // Replaced by a new file (written beside it and renamed), never rewritten in place, and
        // nothing is left beside it.
        EXPECT_NE(inode(feed.path()), before) << s.step;
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("Scadenze*")}, QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("Scadenze.ics")})
            << s.step;
    }

    // Stopped, it no longer follows.
    feed.stop();
    rewritten.clear();
    ASSERT_TRUE(db->addUserSetExpirationWithDate(local(2030, 7, 1), QStringLiteral("Dopo"), QStringLiteral("x")));
    // After stop, adding a deadline emits no signal and the file keeps its old content.
    EXPECT_EQ(rewritten.size(), 0);
    EXPECT_EQ(pendingSummaries(), QStringLiteral("Tagliando 30.000 km"));
}

TEST_F(DeadlineFeed, TaxImportsAndRebuildsKeepTheEventsAndTheirUids)
{
    feed.start();
    importTax(taxRecord(QStringLiteral("AB123CD"), QStringLiteral("31/01/2030")));
    importTax(taxRecord(QStringLiteral("EF456GH"), QStringLiteral("28/02/2030")));
    const QString bolloAB = QStringLiteral("Scadenza bollo per il veicolo targato AB123CD");
    const QString bolloEF = QStringLiteral("Scadenza bollo per il veicolo targato EF456GH");
    const QMap<QString, QString> first = uidsBySummary(feed.path());
    // QMap sorts its keys, so the AB plate comes before the EF plate.
    ASSERT_EQ(first.keys(), (QStringList{bolloAB, bolloEF}));

    // The same record looked up again, and a plain rebuild: same events, same UIDs.
    importTax(taxRecord(QStringLiteral("AB123CD"), QStringLiteral("31/01/2030")));
    ASSERT_TRUE(db->updateExpirations());
    EXPECT_EQ(uidsBySummary(feed.path()), first);

    // Paid: the completed deadline leaves the calendar; the next period's estimate comes in
    // with the UID of the plate's tax deadline.
    int paid = -1;
    for (const Expiration &e : db->getUnfinishedExpirations()) {
        if (e.description() == bolloAB)
            paid = e.identifier();
    }
    ASSERT_GT(paid, 0);
    // Completing the AB tax deadline takes it off the feed at once, without a rebuild.
    ASSERT_TRUE(db->updateExpirationWithId(paid, true));
    EXPECT_EQ(uidsBySummary(feed.path()).keys(), QStringList{bolloEF});
    // The rebuild adds the next period's estimate, one year after the old deadline. It must reuse
    // the AB deadline's UID, so the calendar moves that event rather than adding a new one.
    ASSERT_TRUE(db->updateExpirations());
    const QJsonArray events = readEvents(feed.path());
    ASSERT_EQ(events.size(), 2);
    for (const QJsonValue &v : events) {
        const QJsonObject event = v.toObject();
        EXPECT_EQ(event.value("uid").toString(), first.value(event.value("summary").toString()));
        if (event.value("summary").toString() == bolloAB) {
            EXPECT_EQ(event.value("start").toString(), local(2031, 1, 31).toUTC().toString(Qt::ISODate)) << "the estimate";
        }
    }

    // A renewed record (next year's deadline) moves the event instead of adding one.
    importTax(taxRecord(QStringLiteral("EF456GH"), QStringLiteral("28/02/2031")));
    const QMap<QString, QString> renewed = uidsBySummary(feed.path());
    EXPECT_EQ(renewed, first);
    // One event per pending deadline.
    EXPECT_EQ(readEvents(feed.path()).size(), db->getUnfinishedExpirations().size());
}

TEST_F(DeadlineFeed, UnwritableFileIsReportedAndTheOldOneKept)
{
    // The feed's path is taken by a folder: nothing can be written there.
    const QString blocked = QDir(dir.path()).filePath(QStringLiteral("Bloccato.ics"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    DeadlineCalendarFeed stuck(blocked);
    QSignalSpy rewritten(&stuck, &DeadlineCalendarFeed::rewritten);
    stuck.start();
    // Start reports its single failed write through the signal, with false.
    ASSERT_EQ(rewritten.size(), 1);
    EXPECT_FALSE(rewritten[0][0].toBool());
    EXPECT_TRUE(stuck.lastError().startsWith(QStringLiteral("Impossibile scrivere il calendario delle scadenze")))
        << qPrintable(stuck.lastError());
    // The folder is left as it was.
    EXPECT_TRUE(QFileInfo(blocked).isDir());

    // A second feed with a writable path works normally and keeps no error.
    feed.start();
    ASSERT_TRUE(db->addUserSetExpirationWithDate(local(2030, 5, 10), QStringLiteral("Tagliando"), QStringLiteral("x")));
    EXPECT_TRUE(feed.lastError().isEmpty());
    EXPECT_EQ(pendingSummaries(), QStringLiteral("Tagliando"));
}
