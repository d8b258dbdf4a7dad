// The count of urgent and overdue deadlines on the app's launcher entry, read back from a D-Bus
// session bus the test runs in (dbus-run-session), and its absence without any session bus.
// MOTORINA_TEST_SESSION_BUS says which of the two the test was started with: "private" or "none".

#include "TestSupport.h"

#include "platform/DeadlineBadge.h"
#include "store/DbManager.h"

#include <QCoreApplication>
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

#include "DeadlineBadgeTest.moc"
