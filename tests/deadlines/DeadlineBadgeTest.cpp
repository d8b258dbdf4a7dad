// What the deadlines tell the desktop over D-Bus, read back from a session bus the test runs in
// (dbus-run-session): the count of urgent and overdue deadlines on the app's launcher entry, and
// the reminders of `motorina-cli deadlines notify` received by a small notification server; and
// what happens without any session bus.
// MOTORINA_TEST_SESSION_BUS says which of the two the test was started with: "private" or "none".

#include "TestSupport.h"

#include "platform/DeadlineNotifier.h"

#include "platform/DeadlineBadge.h"
#include "store/DbManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

// Records the launcher-entry signals that reach its own connection to the bus.
class LauncherListener : public QObject
{
    Q_OBJECT
public:
    struct Update {
        QString appUri;
        qint64 count = -1;
        bool countVisible = false;
    };
    QList<Update> updates;

public slots:
    void onUpdate(const QString &appUri, const QVariantMap &properties)
    {
        updates.append({appUri, properties.value(QStringLiteral("count")).toLongLong(),
                        properties.value(QStringLiteral("count-visible")).toBool()});
    }
};

// A notification server that records what it receives.
class NotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Received {
        QString app;
        QString summary;
        QString body;
        int urgency;
    };
    QList<Received> received;

public slots:
    uint Notify(const QString &app, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &hints, int)
    {
        received.append({app, summary, body, hints.value(QStringLiteral("urgency")).toInt()});
        return uint(received.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
};

int addOwn(int days)
{
    const QDate day = QDate::currentDate().addDays(days);
    DbManager *db = DbManager::instance();
    EXPECT_TRUE(db->addUserSetExpirationWithDate(Expiration::userDeadlineDate(day), QStringLiteral("Scadenza %1").arg(days),
                                                 Expiration::userDeadlineAction(day)));
    return db->getCurrentPrimaryKeyFromTable(QStringLiteral("Expirations"));
}

} // namespace

TEST(DeadlineBadge, LauncherCountFollowsTheDeadlinesOnTheSessionBus)
{
    const QString bus = qEnvironmentVariable("MOTORINA_TEST_SESSION_BUS");
    ASSERT_TRUE(bus == QLatin1String("private") || bus == QLatin1String("none"))
        << "run through ctest: under dbus-run-session or without a bus";
    TestDataDir dir;
    const int overdue = addOwn(-1);
    const int soon = addOwn(10);
    addOwn(40); // not urgent yet

    if (bus == QLatin1String("none")) {
        ASSERT_FALSE(QDBusConnection::sessionBus().isConnected());
        DeadlineBadge::instance()->start();
        EXPECT_EQ(DeadlineBadge::instance()->count(), 2);
        EXPECT_FALSE(DeadlineBadge::instance()->launcherUpdated());
        EXPECT_FALSE(DeadlineBadge::publishLauncherCount(QString::fromLatin1(DeadlineBadge::kDesktopEntry), 2));
        return;
    }

    // A second connection of its own, as a dock would have.
    QDBusConnection reader = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("dock"));
    ASSERT_TRUE(reader.isConnected()) << "no session bus: dbus-run-session runs this test";
    LauncherListener listener;
    ASSERT_TRUE(reader.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                               QStringLiteral("Update"), &listener, SLOT(onUpdate(QString,QVariantMap))));

    DeadlineBadge::instance()->start();
    ASSERT_TRUE(waitUntil([&] { return !listener.updates.isEmpty(); }));
    EXPECT_TRUE(DeadlineBadge::instance()->launcherUpdated());
    EXPECT_EQ(listener.updates.last().appUri, QStringLiteral("application://it.motorina.Motorina.desktop"));
    EXPECT_EQ(listener.updates.last().count, 2);
    EXPECT_TRUE(listener.updates.last().countVisible);

    // Completing the overdue one and deleting the other: 1, then 0 and hidden.
    ASSERT_TRUE(DbManager::instance()->updateExpirationWithId(overdue, true));
    ASSERT_TRUE(waitUntil([&] { return listener.updates.last().count == 1; }));
    ASSERT_TRUE(DbManager::instance()->deleteUserSetExpirationWithId(soon));
    ASSERT_TRUE(waitUntil([&] { return listener.updates.last().count == 0; }));
    EXPECT_FALSE(listener.updates.last().countVisible);
    // A change that leaves the count as it was sends nothing.
    const qsizetype sent = listener.updates.size();
    addOwn(90);
    DeadlineBadge::instance()->update();
    QCoreApplication::processEvents();
    EXPECT_EQ(listener.updates.size(), sent);
    QDBusConnection::disconnectFromBus(QStringLiteral("dock"));
}

TEST(DeadlineBadge, NotifyAnnouncesEachUrgentDeadlineOnceForItsDate)
{
    const QString bus = qEnvironmentVariable("MOTORINA_TEST_SESSION_BUS");
    ASSERT_TRUE(bus == QLatin1String("private") || bus == QLatin1String("none"));
    TestDataDir dir;
    addOwn(-1);
    const int soon = addOwn(10);
    const int later = addOwn(40);
    const auto notify = [&] {
        DbManager::resetInstance(); // the command has the file to itself
        return runCli({"--data-dir", dir.path(), "deadlines", "notify", "--json"});
    };

    if (bus == QLatin1String("none")) {
        const CliResult r = notify();
        EXPECT_EQ(r.exitCode, 4);
        EXPECT_TRUE(r.json().object().value("errore").toString().startsWith("Nessun servizio di notifica disponibile"))
            << r.out.constData();
        // Nothing is remembered as announced: the next run with a desktop sends them.
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Promemoria scadenze.json"))));
        return;
    }

    QDBusConnection server = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("notifications"));
    ASSERT_TRUE(server.isConnected());
    NotificationServer recorder;
    ASSERT_TRUE(server.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &recorder,
                                      QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.Notifications")));

    CliResult r = notify();
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(r.json().object().value("inviate").toArray().size(), 2);
    ASSERT_EQ(recorder.received.size(), 2);
    // Date order: the overdue one first.
    EXPECT_EQ(recorder.received[0].app, QStringLiteral("Motorina"));
    EXPECT_EQ(recorder.received[0].summary, QStringLiteral("Scadenza superata"));
    EXPECT_TRUE(recorder.received[0].body.startsWith(QStringLiteral("Scadenza -1 (")));
    EXPECT_EQ(recorder.received[0].urgency, 2);
    EXPECT_EQ(recorder.received[1].summary, QStringLiteral("Scadenza vicina"));
    EXPECT_TRUE(recorder.received[1].body.contains(Expiration::userDeadlineAction(QDate::currentDate().addDays(10))));
    EXPECT_EQ(recorder.received[1].urgency, 1);

    // Nothing new: nothing sent.
    r = notify();
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(recorder.received.size(), 2);

    // One comes within 30 days, another moves to a new date: both are announced, once.
    DbManager *db = DbManager::instance();
    for (const auto &[id, days] : {std::pair{later, 5}, std::pair{soon, 12}}) {
        const QDate day = QDate::currentDate().addDays(days);
        const Expiration e = *db->getExpirationWithId(id);
        ASSERT_TRUE(db->updateExpirationWithId(id, Expiration(Expiration::userDeadlineDate(day), e.description(),
                                                              Expiration::userDeadlineAction(day), true, {}, false, id)));
    }
    r = notify();
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    ASSERT_EQ(recorder.received.size(), 4);
    EXPECT_TRUE(recorder.received[2].body.startsWith(QStringLiteral("Scadenza 40 (")));
    EXPECT_TRUE(recorder.received[3].body.startsWith(QStringLiteral("Scadenza 10 (")));
    r = notify();
    EXPECT_EQ(recorder.received.size(), 4);
    QDBusConnection::disconnectFromBus(QStringLiteral("notifications"));
}

#include "DeadlineBadgeTest.moc"
