// The tax side of the driver-data manager: the answer page's result handling with its
// notifications, staleness, and the lookups it starts.

#include "TestSupport.h"

#include "core/NetworkAccess.h"
#include "core/NotificationCenter.h"
#include "portal/DriverInfoManager.h"
#include "store/DbManager.h"
#include "records/BolloByPlatePageData.h"
#include "tax/HttpBolloInfoGetterByPlate.h"

#include <QDateTime>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Every notification of interest, as "name" or "name:plate", with its sender checked.
class NotificationLog
{
public:
    NotificationLog()
    {
        for (const char *name : {"bolloInfoChanged", "bolloInfoNotChanged", "bolloInfoByPlateAvailable",
                                 "bolloByPlateDataError", "expirationsDataChangedNotification",
                                 "connectionErrorNotification", "serverSlowToAnswer"}) {
            // Each block in a test makes its own log, so its entries hold only the notifications
            // sent while it exists.
            NotificationCenter::defaultCenter().addObserver(&m_context, QString::fromLatin1(name),
                                                            [this](const Notification &n) { record(n); });
        }
    }
    QStringList entries;
    bool wrongSender = false;

private:
    void record(const Notification &n)
    {
        // The plate is recorded exactly as the notification carries it. A failed lookup of
        // "ab123cd" logs "bolloByPlateDataError:ab123cd", while a stored one logs
        // "bolloInfoByPlateAvailable:AB123CD".
        const QString plate = n.userInfo.value(QStringLiteral("plateDataKey")).toString();
        entries << (n.userInfo.contains(QStringLiteral("plateDataKey")) ? n.name + ':' + plate : n.name);
        // Every recorded notification except the deadline change must be sent by the manager
        // instance; a single exception sets the flag for the rest of the log's life.
        if (n.name != QLatin1String("expirationsDataChangedNotification")
            && n.sender != static_cast<QObject *>(DriverInfoManager::instance()))
            wrongSender = true;
    }
    QObject m_context;
};

double now()
{
    // Returns seconds with a millisecond fraction, the same unit as LastUpdateDate.
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

void setLastUpdate(const QString &plate, double when)
{
    // Ages a stored record directly in the table, so staleness and rewrites can be tested without
    // waiting. The bind indexes start at 1. Because this helper returns void, a failing
    // ASSERT_TRUE ends only the helper, not the test.
    SqlStatement q = DbManager::instance()->prepare(
        QStringLiteral("UPDATE InfoBolloByPlate SET LastUpdateDate = ? WHERE PlateNumber = ?"));
    q.bind(1, when);
    q.bind(2, plate);
    ASSERT_TRUE(q.exec());
}

QString page(const char *name = "risposta_bollo.html")
{
    return QString::fromUtf8(readFixture(name));
}

} // namespace

TEST(TaxResultHandling, FirstAndRepeatedLookups)
{
    TestDataDir dir;
    DbManager *db = DbManager::instance();
    DriverInfoManager *manager = DriverInfoManager::instance();

    {
        NotificationLog log;
        // The lower-case plate is stored and announced upper case. The deadline change comes
        // before "bolloInfoChanged", and "bolloInfoChanged" comes before the availability notice.
        manager->updateBolloDataForPlateWithHTML("ab123cd", 0, page());
        EXPECT_EQ(log.entries,
                  (QStringList{"expirationsDataChangedNotification", "bolloInfoChanged", "bolloInfoByPlateAvailable:AB123CD"}));
        EXPECT_FALSE(log.wrongSender);
    }
    ASSERT_TRUE(db->getBolloInfoByPlate("AB123CD").has_value());
    EXPECT_EQ(db->getBolloInfoByPlate("AB123CD")->tassaDovuta, "180,76");

    // The same page again: nothing changed, but the row is written anew (removal and store each
    // rebuild the deadlines).
    setLastUpdate("AB123CD", 1310000000);
    {
        NotificationLog log;
        const double before = now();
        manager->updateBolloDataForPlateWithHTML("AB123CD", 0, page());
        EXPECT_EQ(log.entries, (QStringList{"expirationsDataChangedNotification", "expirationsDataChangedNotification",
                                            "bolloInfoNotChanged", "bolloInfoByPlateAvailable:AB123CD"}));
        // The old time set above must be replaced by one taken during this update; 10 ms of slack
        // covers rounding.
        EXPECT_GE(db->getLastUpdateDateForBolloInfoForPlate("AB123CD").value_or(0), before - 0.01);
    }

    // A changed amount.
    {
        NotificationLog log;
        manager->updateBolloDataForPlateWithHTML("AB123CD", 0, page().replace("180,76", "190,00"));
        EXPECT_TRUE(log.entries.contains("bolloInfoChanged"));
        EXPECT_FALSE(log.entries.contains("bolloInfoNotChanged"));
        EXPECT_EQ(db->getBolloInfoByPlate("AB123CD")->tassaDovuta, "190,00");
    }

    // The stored record yields its tax deadline at 10:30 local time of its day.
    SqlStatement q = db->prepare(
        "SELECT Date FROM Expirations WHERE PlateNumberIfBolloOrRevision = 'AB123CD' AND IsFinished = 0");
    ASSERT_TRUE(q.step());
    // The stored date is in seconds, so it is scaled to milliseconds before being converted to
    // local time. The final step() shows that there is exactly one pending tax row.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(qRound64(q.real(0) * 1000)).toLocalTime();
    EXPECT_EQ(when.date(), QDate(2013, 1, 31));
    EXPECT_EQ(when.time(), QTime(10, 30));
    EXPECT_FALSE(q.step());
}

TEST(TaxResultHandling, UnreadablePageLeavesTheStoreAlone)
{
    TestDataDir dir;
    DbManager *db = DbManager::instance();
    DriverInfoManager *manager = DriverInfoManager::instance();
    manager->updateBolloDataForPlateWithHTML("AB123CD", 0, page());
    // The old update time is the mark that every failing case must leave untouched.
    setLastUpdate("AB123CD", 1310000000);

    const struct {
        const char *name;
        QString html;
    } cases[] = {
        {"form page", page("richiesta_pagamento.html")},
        {"17 spans", page().replace("<span class=\"out4\">31/01/2013</span>", "31/01/2013")},
        {"empty", QString()},
    };
    for (const auto &c : cases) {
        NotificationLog log;
        // The plate is passed in lower case and with category 1, unlike the stored record. The
        // error notice carries the plate as it was passed.
        manager->updateBolloDataForPlateWithHTML("ab123cd", 1, c.html);
        EXPECT_EQ(log.entries, QStringList{"bolloByPlateDataError:ab123cd"}) << c.name;
        EXPECT_FALSE(log.wrongSender) << c.name;
        // Exact equality holds only if the row was not rewritten at all.
        EXPECT_EQ(db->getLastUpdateDateForBolloInfoForPlate("AB123CD"), 1310000000.0) << c.name;
    }
}

TEST(TaxResultHandling, StalenessAfterTwentyDays)
{
    TestDataDir dir;
    DriverInfoManager *manager = DriverInfoManager::instance();
    // A plate that was never looked up counts as stale.
    EXPECT_TRUE(manager->bolloDataNeedsUpateForPlate("AB123CD")); // never looked up
    manager->updateBolloDataForPlateWithHTML("AB123CD", 0, page());
    EXPECT_FALSE(manager->bolloDataNeedsUpateForPlate("AB123CD"));

    // The limit is 20 × 86400 = 1,728,000 seconds. The one-second margins on each side give room
    // for the time between setting the date and checking it. A date in the future also counts as
    // stale.
    const double day = 86400;
    const struct {
        const char *name;
        double age;
        bool stale;
    } cases[] = {
        {"20 days and one second", 20 * day + 1, true},
        {"20 days less one second", 20 * day - 1, false},
        {"19 days", 19 * day, false},
        {"one minute in the future", -60, true},
    };
    for (const auto &c : cases) {
        setLastUpdate("AB123CD", now() - c.age);
        EXPECT_EQ(manager->bolloDataNeedsUpateForPlate("AB123CD"), c.stale) << c.name;
    }
}

TEST(TaxResultHandling, DirectRouteEndsInTheManager)
{
    TestDataDir dir;
    QTemporaryDir configDir;
    NetworkAccess::clearCookies();
    LocalHttpServer server;
    QByteArray body;
    // Only the submit route is served: this route posts the typed characters directly and does not
    // fetch the form or the image first.
    server.server().route("/servizi/bollo/calcolo/propostapagamentosemplice.htm", [&](const QHttpServerRequest &r) {
        body = r.body();
        return QHttpServerResponse("text/html", readFixture("risposta_bollo.html"));
    });
    loadTestConfig(configDir.filePath("motorina.ini"), {"tax/submit_base_url=" + server.baseUrl().toString()});
    ShortTimeouts timeouts(5s, 5s, 10s);

    NotificationLog log;
    std::weak_ptr<HttpBolloInfoGetterByPlate> client =
        DriverInfoManager::instance()->updateBolloDataForPlate("AB123CD", 1, "q9Zx");
    ASSERT_TRUE(waitUntil([&] { return log.entries.contains("bolloInfoByPlateAvailable:AB123CD"); }));
    EXPECT_TRUE(log.entries.contains("bolloInfoChanged"));
    EXPECT_TRUE(body.contains("categoria=02-motoveicolo&targa=AB123CD&lang=it&inCaptchaChars=q9Zx&"));
    EXPECT_TRUE(DbManager::instance()->isBolloDataPresentForPlate("AB123CD"));
    // The manager keeps no ownership of the client once the request ends, so the weak pointer
    // expires.
    EXPECT_TRUE(waitUntil([&] { return client.expired(); }));

    // A refused connection and a silent server: the connection error carries the plate, and a
    // silent server first brings the slow-answer notice.
    quint16 closedPort = 0;
    {
        // Listening on port 0 picks a free port. The server closes when this scope ends, so a
        // connection to that port is then refused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    loadTestConfig(configDir.filePath("motorina.ini"),
                   {QStringLiteral("tax/submit_base_url=http://127.0.0.1:%1").arg(closedPort)});
    log.entries.clear();
    DriverInfoManager::instance()->updateBolloDataForPlate("XY98765", 0, "abc");
    ASSERT_TRUE(waitUntil([&] { return !log.entries.isEmpty(); }));
    EXPECT_EQ(log.entries, QStringList{"connectionErrorNotification:XY98765"});

    // This server accepts connections but never answers, so the slow-answer notice, which carries
    // no plate, comes before the connection error.
    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost, 0);
    loadTestConfig(configDir.filePath("motorina.ini"),
                   {QStringLiteral("tax/submit_base_url=http://127.0.0.1:%1").arg(silent.serverPort())});
    ShortTimeouts fast(50ms, 10s, 300ms);
    log.entries.clear();
    DriverInfoManager::instance()->updateBolloDataForPlate("XY98765", 0, "abc");
    ASSERT_TRUE(waitUntil([&] { return log.entries.size() >= 2; }));
    EXPECT_EQ(log.entries, (QStringList{"serverSlowToAnswer", "connectionErrorNotification:XY98765"}));
    EXPECT_FALSE(log.wrongSender);
    loadTestConfig(configDir.filePath("empty.ini"), {});
}
