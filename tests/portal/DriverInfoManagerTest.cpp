/*
 * Drives DriverInfoManager's update of one user against a local portal. Each test checks the
 * notifications posted, what the database holds afterwards, and how many pages the portal served.
 * Every test starts from an in-memory credential store, a config pointing at the LocalPortal, and
 * fixture overview and statement pages. update() starts one fetch and waits until a Recorder sees
 * a finishing notification, then returns every outcome name in order. Tests alter pages, config,
 * database rows or timing to reach the success, unchanged, retry, login, connection, store-failure
 * and slow-portal outcomes.
 */
#include "FakePortal.h"
#include "LocalPortal.h"

#include "core/NotificationCenter.h"
#include "portal/DriverInfoManager.h"
#include "portal/DriverLicenseHistoryPage.h"
#include "portal/GeneralInfoPage.h"
#include "store/CredentialStore.h"
#include "store/DbManager.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

const QString kUser = QStringLiteral("mario.rossi");
// The password mixes &, = and +, which carry meaning in URL-encoded form data.
const QString kPassword = QStringLiteral("pa&ss=wo+rd");

// The expirations change has no constant in DriverNotifications here, so it is named by its
// literal string.
const QStringList kOutcomes = {
    DriverNotifications::userInfoChanged,    DriverNotifications::userInfoNotChanged,
    DriverNotifications::driverDataUpdated,  DriverNotifications::driverDataError,
    DriverNotifications::connectionError,    DriverNotifications::loginError,
    DriverNotifications::serverSlowToAnswer, QStringLiteral("expirationsDataChangedNotification"),
};

// Every outcome notification, in order, with the user name it carries.
class Recorder
{
public:
    explicit Recorder(const QString &password)
    {
        for (const QString &name : kOutcomes)
            NotificationCenter::defaultCenter().addObserver(&m_context, name, [this, name, password](const Notification &n) {
                names << name;
                // Only finishing notifications, driverDataUpdated and names ending in
                // ErrorNotification, must come from the manager and carry the user name and the
                // password given to the Recorder.
                if (name == DriverNotifications::driverDataUpdated || name.endsWith(QLatin1String("ErrorNotification"))) {
                    EXPECT_EQ(n.sender, DriverInfoManager::instance());
                    EXPECT_EQ(n.userInfo.value(PortalKeys::userNameDataKey).toString(), kUser);
                    EXPECT_EQ(n.userInfo.value(PortalKeys::passwordDataKey).toString(), password);
                }
            });
    }
    // serverSlowToAnswer does not end in ErrorNotification, so a slow notice alone does not finish
    // an update.
    bool finished() const
    {
        for (const QString &n : names)
            if (n == DriverNotifications::driverDataUpdated || n.endsWith(QLatin1String("ErrorNotification")))
                return true;
        return false;
    }
    QStringList names;

private:
    QObject m_context;
};

// The overview page whose power texts read back from the store unchanged.
QByteArray roundTripOverview()
{
    // Rewrites the power cells into the text the store gives back for the number read from them,
    // e.g. 11 is stored as 11.0. A second download of this page then compares equal to what was
    // saved.
    QByteArray page = readFixture("overview_full.html");
    page.replace("<td>55,5</td>", "<td>55.5</td>");
    page.replace("<td>11</td>", "<td>11.0</td>");
    page.replace("<td>75</td>", "<td>75.0</td>");
    return page;
}

class DriverInfoManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // TearDown sets the credential store back to null, so no store carries over between tests.
        CredentialStore::setCurrent(std::make_unique<MemoryCredentialStore>(true));
        // TearDown reloads the same file with no entries, undoing the portal settings.
        loadTestConfig(dir.filePath(QStringLiteral("config.ini")), portal.configEntries());
        portal.setOverview(readFixture("overview_full.html"));
        portal.setStatement(readFixture("history_full.html"));
        ASSERT_TRUE(DbManager::instance()->isOpen());
    }
    void TearDown() override
    {
        CredentialStore::setCurrent(nullptr);
        loadTestConfig(dir.filePath(QStringLiteral("config.ini")), {});
    }

    // Runs one update to its outcome and returns the outcome notifications.
    QStringList update(const QString &password = kPassword)
    {
        Recorder recorder(password);
        // The returned getter is held until the wait ends. The slow-portal test shows that once a
        // caller cancels and drops it, no other owner keeps it.
        std::shared_ptr<HttpGetter> getter = DriverInfoManager::instance()->updateDataForUser(kUser, password);
        // On timeout the expectation fails, but the names seen so far are still returned.
        EXPECT_TRUE(waitUntil([&] { return recorder.finished(); }));
        return recorder.names;
    }

    TestDataDir dir;
    ShortTimeouts timeouts{std::chrono::milliseconds(2000), std::chrono::milliseconds(2000),
                           std::chrono::milliseconds(4000)};
    LocalPortal portal{kUser, kPassword};
};

TEST_F(DriverInfoManagerTest, FirstDownloadStoresTheProfile)
{
    EXPECT_TRUE(DriverInfoManager::instance()->needDataUpdateForUser(kUser));
    const QStringList names = update();
    // A first download posts the expirations change, then userInfoChanged, then the final success,
    // in that order.
    EXPECT_EQ(names, QStringList({"expirationsDataChangedNotification", "userInfoChanged",
                                  "driverDataUpdatedNotification"}));
    EXPECT_EQ(portal.logins(), 1);

    DbManager *db = DbManager::instance();
    ASSERT_TRUE(db->isUserStored(kUser));
    EXPECT_EQ(db->getPasswordForUser(kUser), kPassword);
    EXPECT_FALSE(DriverInfoManager::instance()->needDataUpdateForUser(kUser));

    // What was stored is what the pages show, with the powers in the database's number form.
    QJsonObject expected = QJsonDocument::fromJson(readFixture("overview_full.json")).object();
    QJsonArray vehicles = expected.value("vehicles").toArray();
    // The powers as the database returns them: 55,5 is read only up to the comma, giving 55,
    // stored as 55.0; 11 and 75 gain .0.
    const char *storedPowers[] = {"55.0", "11.0", "75.0"};
    for (int i = 0; i < vehicles.size(); ++i) {
        QJsonObject v = vehicles.at(i).toObject();
        v.insert("powerKwString", storedPowers[i]);
        vehicles.replace(i, v);
    }
    expected.insert("vehicles", vehicles);
    const auto general = db->getGeneralDataForUser(kUser);
    ASSERT_TRUE(general);
    EXPECT_EQ(general->toJson(), expected);
    EXPECT_EQ(db->getDriverLicenseHistoryForUser(kUser).toJson(),
              QJsonDocument::fromJson(readFixture("history_full.json")).object());
}

TEST_F(DriverInfoManagerTest, SamePagesAgainOnlyRenewTheUpdateTime)
{
    portal.setOverview(roundTripOverview());
    ASSERT_EQ(update().last(), DriverNotifications::driverDataUpdated);
    DbManager *db = DbManager::instance();
    const int id = db->getUserIdForUser(kUser);
    // Backdates the update time so the check below shows whether an unchanged download still
    // renews it.
    ASSERT_TRUE(db->execBatch(QStringLiteral("UPDATE Users SET LastUpdateDate = 1000")));

    const QStringList names = update();
    EXPECT_EQ(names, QStringList({"userInfoNotChanged", "driverDataUpdatedNotification"}));
    // Unchanged data keeps the same user id, so the rows were left in place rather than deleted
    // and reinserted.
    EXPECT_EQ(db->getUserIdForUser(kUser), id) << "the rows were not replaced";
    // Must be within 5 seconds of now; a missing date reads as 0 and fails.
    EXPECT_NEAR(db->getLastUpdateDateForUser(kUser).value_or(0), QDateTime::currentSecsSinceEpoch(), 5.0);

    // A page whose power text differs from the stored number form counts as a change.
    portal.setOverview(readFixture("overview_full.html"));
    // mid(1) skips the first notification, which this step does not check.
    EXPECT_EQ(update().mid(1), QStringList({"userInfoChanged", "driverDataUpdatedNotification"}));
    // Changed data is stored as new rows, so the user id grows.
    EXPECT_GT(db->getUserIdForUser(kUser), id);
}

TEST_F(DriverInfoManagerTest, UnreadableStatementRetriesTwiceThenFails)
{
    portal.setStatement("<html><body><p>Servizio non disponibile</p></body></html>");
    const QStringList names = update();
    EXPECT_EQ(names, QStringList({"driverDataErrorNotification"}));
    // Three logins and three statement requests: the first attempt plus two retries, each one
    // starting again from login.
    EXPECT_EQ(portal.logins(), 3);
    EXPECT_EQ(portal.statementRequests(), 3);
    EXPECT_FALSE(DbManager::instance()->isUserStored(kUser));
}

TEST_F(DriverInfoManagerTest, WrongPasswordFailsAtOnce)
{
    const QStringList names = update(QStringLiteral("sbagliata"));
    EXPECT_EQ(names, QStringList({"loginErrorNotification"}));
    // A rejected login is not retried.
    EXPECT_EQ(portal.logins(), 1);
    EXPECT_FALSE(DbManager::instance()->isUserStored(kUser));
}

TEST_F(DriverInfoManagerTest, OverviewWithoutStatementLinkIsADataError)
{
    QByteArray page = readFixture("overview_full.html");
    // Renaming the link id leaves the overview readable but without its statement link.
    page.replace("linkEstrattoConto", "altroLink");
    portal.setOverview(page);
    EXPECT_EQ(update(), QStringList({"driverDataErrorNotification"}));
    EXPECT_EQ(portal.logins(), 1) << "no retry for a missing link";
}

TEST_F(DriverInfoManagerTest, UnreachablePortalIsAConnectionError)
{
    // Points the portal at port 1 on the loopback address, where no server is expected, so the
    // request cannot connect.
    loadTestConfig(dir.filePath(QStringLiteral("config.ini")), {QStringLiteral("portal/base_url=http://127.0.0.1:1")});
    EXPECT_EQ(update(), QStringList({"connectionErrorNotification"}));
    EXPECT_FALSE(DbManager::instance()->isUserStored(kUser));
}

TEST_F(DriverInfoManagerTest, StoreFailureIsReportedAndKeepsTheOldData)
{
    ASSERT_EQ(update().last(), DriverNotifications::driverDataUpdated);
    DbManager *db = DbManager::instance();
    const int id = db->getUserIdForUser(kUser);
    // Aborts every Vehicle insert, so storing new data fails partway.
    ASSERT_TRUE(db->execBatch(QStringLiteral("CREATE TRIGGER failVehicle BEFORE INSERT ON Vehicle "
                                             "BEGIN SELECT RAISE(ABORT, 'disco pieno'); END")));
    QByteArray page = readFixture("overview_full.html");
    // Points go from 18 to 12, so the data differs and a store is attempted.
    page.replace("<td> 18 </td>", "<td> 12 </td>");
    portal.setOverview(page);

    EXPECT_EQ(update(), QStringList({"driverDataErrorNotification"}));
    // The failed store leaves the earlier rows: the same user id and still 18 points.
    EXPECT_EQ(db->getUserIdForUser(kUser), id);
    EXPECT_EQ(db->getDriverLicensePointsForUser(kUser), 18);
}

TEST_F(DriverInfoManagerTest, StalenessByAgeOfTheLastUpdate)
{
    ASSERT_EQ(update().last(), DriverNotifications::driverDataUpdated);
    DbManager *db = DbManager::instance();
    const struct {
        const char *label;
        double offsetSeconds; // stored time relative to now
        bool stale;
    } cases[] = {
        {"23 hours ago", -23 * 3600.0, false},
        {"25 hours ago", -25 * 3600.0, true},
        {"one minute in the future", 60.0, true},
        {"just now", 0.0, false},
        {"upgraded file (1310000000)", 1310000000.0 - QDateTime::currentSecsSinceEpoch(), true},
    };
    // The cases show an update is needed when the last one is somewhere between 23 and 25 hours
    // old, in the future, or at the 1310000000 value; not for one just made.
    for (const auto &c : cases) {
        const double stored = double(QDateTime::currentSecsSinceEpoch()) + c.offsetSeconds;
        // The time is written with three decimals, e.g. 23 hours ago is now minus 82800.000.
        ASSERT_TRUE(db->execBatch(QStringLiteral("UPDATE Users SET LastUpdateDate = %1").arg(stored, 0, 'f', 3)));
        EXPECT_EQ(DriverInfoManager::instance()->needDataUpdateForUser(kUser), c.stale) << c.label;
    }
    EXPECT_TRUE(DriverInfoManager::instance()->needDataUpdateForUser(QStringLiteral("mai.salvato")));
}

TEST_F(DriverInfoManagerTest, SlowPortalIsAnnouncedAndACancelledUpdateStaysSilent)
{
    // A portal whose login answer comes after the slow-portal wait.
    ShortTimeouts waits(std::chrono::milliseconds(50), std::chrono::milliseconds(3000), std::chrono::milliseconds(5000));
    FakePortal slow;
    slow.userName = kUser;
    slow.password = kPassword;
    slow.overviewPage = readFixture("session_overview.html");
    slow.statementPage = readFixture("history_full.html");
    slow.setBehaviour(FakePortal::Page::Login, {FakePortal::Mode::Normal, 300});
    loadTestConfig(dir.filePath(QStringLiteral("config.ini")), slow.configEntries());

    QList<QVariantMap> slowNotices;
    QObject context;
    // Empty during the first update, so the observer only records; set before the second update so
    // it also cancels.
    std::function<void()> onSlow;
    NotificationCenter::defaultCenter().addObserver(&context, DriverNotifications::serverSlowToAnswer,
                                                    [&](const Notification &n) {
                                                        EXPECT_EQ(n.sender, DriverInfoManager::instance());
                                                        slowNotices << n.userInfo;
                                                        if (onSlow)
                                                            onSlow();
                                                    });
    // The slow notice comes first, yet this update still completes normally.
    EXPECT_EQ(update(), QStringList({"serverSlowToAnswer", "expirationsDataChangedNotification", "userInfoChanged",
                                     "driverDataUpdatedNotification"}));
    ASSERT_EQ(slowNotices.size(), 1);
    EXPECT_TRUE(slowNotices.first().isEmpty());
    const int id = DbManager::instance()->getUserIdForUser(kUser);

    // The screen goes away while the portal is slow: the getter is cancelled and dropped, and
    // nothing about that update is posted afterwards, not even the answer already on its way.
    Recorder recorder(kPassword);
    QStringList progress;
    for (const QString &name : DriverInfoManager::progressNotificationNames())
        NotificationCenter::defaultCenter().addObserver(&context, name, [&](const Notification &n) { progress << n.name; });
    std::shared_ptr<HttpGetter> getter = DriverInfoManager::instance()->updateDataForUser(kUser, kPassword);
    std::weak_ptr<HttpGetter> watch = getter;
    // Cancels and drops the getter inside the slow-notice callback, while the login answer is
    // still pending.
    onSlow = [&] {
        getter->cancelRequest();
        getter.reset();
    };
    // One slow notice from each update.
    ASSERT_TRUE(waitUntil([&] { return slowNotices.size() == 2; }));
    // A fixed 700 ms wait, so any late posting from the cancelled update would have arrived by
    // now.
    waitUntil([] { return false; }, std::chrono::milliseconds(700)); // past the login answer
    EXPECT_EQ(recorder.names, QStringList({"serverSlowToAnswer"}));
    EXPECT_TRUE(progress.isEmpty()) << progress.join(',').toStdString();
    EXPECT_EQ(slow.count(FakePortal::Page::Overview), 1) << "only the first update reached the overview";
    EXPECT_EQ(DbManager::instance()->getUserIdForUser(kUser), id);
    // The expired weak pointer shows nothing else kept the getter once the test dropped it.
    EXPECT_TRUE(watch.expired());
}

} // namespace
