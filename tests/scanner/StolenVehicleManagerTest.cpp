/*
 * Tests of StolenVehicleManager's archive lookup inside the test process. URL building is checked
 * directly through the static stolenInfoUrl. Asynchronous requests are checked by recording the
 * dataOK and dataFailure notifications the singleton posts to the default centre, plus its
 * connectionType. Each test points the archive at a local server, a closed port or a
 * HeldHttpServer by writing a test config, and TearDown reloads an empty config. Because the
 * manager is a shared singleton, every test must leave it Idle, which the cancel and replacement
 * tests also check on the wire.
 */
#include "ScannerTestSupport.h"
#include "TestSupport.h"
#include "core/AppConfig.h"
#include "scanner/StolenVehicleManager.h"

#include <QCoreApplication>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QString kQueryPath = QStringLiteral("/servpub/ver2/scar/ricerca_targa.asp");

StolenVehiclePageData receivedData(const Notification &n)
{
    // The page data travels inside the notification's userInfo under "ReceivedData" as a QVariant.
    return n.userInfo.value(QStringLiteral("ReceivedData")).value<StolenVehiclePageData>();
}

class StolenVehicleQuery : public ::testing::Test
{
protected:
    void pointArchiveAt(const QUrl &base)
    {
        // This overwrites the test config each time, so the most recent call decides where the
        // next request goes.
        loadTestConfig(m_dir.filePath("motorina.ini"), {"stolen/base_url=" + base.toString()});
    }

    // Serves the fixture page for the plates it knows, recording every query that arrives.
    void serveFixtures()
    {
        m_server.server().route(kQueryPath, [this](const QHttpServerRequest &request) {
            // The whole URL is kept, so tests can inspect both the encoded and the decoded query.
            m_queries.append(request.url());
            const QString plate = QUrlQuery(request.url()).queryItemValue("NumeroTarga", QUrl::FullyDecoded);
            if (plate == "AB123CD")
                return QHttpServerResponse("text/html", readFixture("stolen.html"));
            // ERR500 gets a page that looks like a stolen record, but with status 500.
            if (plate == "ERR500")
                return QHttpServerResponse("text/html", readFixture("stolen.html"),
                                           QHttpServerResponse::StatusCode::InternalServerError);
            return QHttpServerResponse("text/html", readFixture("not_stolen.html"));
        });
        pointArchiveAt(m_server.baseUrl());
    }

    // Loading an empty path resets AppConfig, so later tests do not inherit this test's archive
    // URL.
    void TearDown() override { AppConfig::load(QString()); }

    QTemporaryDir m_dir;
    LocalHttpServer m_server;
    QList<QUrl> m_queries;
    NotificationRecorder m_recorder{{"dataOK", "dataFailure", "postOK", "postFAIL"}};
    // This is a shared singleton, not owned by the fixture, so state left over from one test
    // carries into the next.
    StolenVehicleManager *m_manager = StolenVehicleManager::instance();
};

} // namespace

TEST_F(StolenVehicleQuery, PlainPlatesAndChassisGiveExactlyTheArchiveQuery)
{
    // No server is needed, because only the URL is built. The host and port are carried over as
    // given.
    pointArchiveAt(QUrl("http://archivio.example:8080"));
    const struct {
        QString plate, telaio;
        const char *query;
    } cases[] = {
        {"AB123CD", "", "NumeroTarga=AB123CD&NumeroTelaio="},
        {"", "ZFA1990000012345", "NumeroTarga=&NumeroTelaio=ZFA1990000012345"},
        // Anything else is percent-encoded and stays inside its own value.
        {"AB&NumeroTelaio=X", "", "NumeroTarga=AB%26NumeroTelaio%3DX&NumeroTelaio="},
        {"A B+C#D", "1/2?3%", "NumeroTarga=A%20B%2BC%23D&NumeroTelaio=1%2F2%3F3%25"},
        {"ÀB12", "\r\n", "NumeroTarga=%C3%80B12&NumeroTelaio=%0D%0A"},
        {"%1%2", "", "NumeroTarga=%251%252&NumeroTelaio="},
    };
    for (const auto &c : cases) {
        const QUrl url = StolenVehicleManager::stolenInfoUrl(c.plate, c.telaio);
        EXPECT_EQ(url.toEncoded(),
                  QByteArray("http://archivio.example:8080/servpub/ver2/scar/ricerca_targa.asp?") + c.query)
            << qPrintable(c.plate);
    }
}

TEST_F(StolenVehicleQuery, StolenAndNotStolenAnswersArePosted)
{
    serveFixtures();
    m_manager->getStolenInfoForVehicleAsyncronous("AB123CD", "");
    // The state changes to StolenQuery when the call is made, before any answer arrives.
    EXPECT_EQ(m_manager->connectionType(), StolenVehicleManager::StolenQuery);
    ASSERT_TRUE(waitUntil([&] { return m_recorder.count() == 1; }));
    ASSERT_EQ(m_recorder.names(), QStringList{"dataOK"});
    // The manager itself is the sender of notifications that come from a finished request.
    EXPECT_EQ(m_recorder.received().first().sender, m_manager);
    const StolenVehiclePageData stolen = receivedData(m_recorder.received().first());
    EXPECT_TRUE(stolen.isStolen);
    EXPECT_EQ(stolen.telaio, QStringLiteral("ZFA199000001234567"));
    // Once the answer has been posted, the manager is back to Idle.
    EXPECT_EQ(m_manager->connectionType(), StolenVehicleManager::Idle);

    m_manager->getStolenInfoForVehicleAsyncronous("", "ZFA0000000000");
    ASSERT_TRUE(waitUntil([&] { return m_recorder.count() == 2; }));
    EXPECT_EQ(m_recorder.names().last(), "dataOK");
    EXPECT_FALSE(receivedData(m_recorder.received().last()).isStolen);
    EXPECT_EQ(m_queries.last().query(QUrl::FullyEncoded), "NumeroTarga=&NumeroTelaio=ZFA0000000000");
}

TEST_F(StolenVehicleQuery, OddInputArrivesAsOneValueAndCannotAddKeys)
{
    serveFixtures();
    m_manager->getStolenInfoForVehicleAsyncronous("AB&NumeroTelaio=X Y", "#frag");
    ASSERT_TRUE(waitUntil([&] { return m_recorder.count() == 1; }));
    ASSERT_EQ(m_queries.size(), 1);
    const QUrlQuery query(m_queries.first());
    // Decoding gives back exactly the two original values. A stray & or = did not split a value,
    // and # did not cut off a fragment.
    const auto items = query.queryItems(QUrl::FullyDecoded);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0], qMakePair(QString("NumeroTarga"), QString("AB&NumeroTelaio=X Y")));
    EXPECT_EQ(items[1], qMakePair(QString("NumeroTelaio"), QString("#frag")));
}

TEST_F(StolenVehicleQuery, UnreadableOrForeignPagesGiveTheEmptyRecord)
{
    m_server.server().route(kQueryPath, [](const QHttpServerRequest &) {
        // six_nodes.html lacks the archive's layout, so parsing yields nothing, but the request
        // still counts as dataOK.
        return QHttpServerResponse("text/html", readFixture("six_nodes.html"));
    });
    pointArchiveAt(m_server.baseUrl());
    m_manager->getStolenInfoForVehicleAsyncronous("AB123CD", "");
    ASSERT_TRUE(waitUntil([&] { return m_recorder.count() == 1; }));
    ASSERT_EQ(m_recorder.names(), QStringList{"dataOK"});
    const StolenVehiclePageData data = receivedData(m_recorder.received().first());
    EXPECT_EQ(data, StolenVehiclePageData());
    // The chassis is an optional that stays unset, rather than holding an empty string.
    EXPECT_FALSE(data.telaio.has_value());
}

TEST_F(StolenVehicleQuery, ServerErrorDownTimeOutAndNoConnectivityAreFailures)
{
    // ShortTimeouts keeps the silent-server case below from waiting for the full time-out.
    ShortTimeouts shortTimeouts;
    serveFixtures();
    // An error page says nothing about the vehicle, even when it looks like an answer.
    m_manager->getStolenInfoForVehicleAsyncronous("ERR500", "");
    ASSERT_TRUE(waitUntil([&] { return m_recorder.count() == 1; }));
    EXPECT_EQ(m_recorder.names(), QStringList{"dataFailure"});

    // Nobody listening.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    // The probe closed before this request, so the connection is refused.
    pointArchiveAt(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort)));
    m_manager->getStolenInfoForVehicleAsyncronous("AB123CD", "");
    ASSERT_TRUE(waitUntil([&] { return m_recorder.count() == 2; }));
    EXPECT_EQ(m_recorder.names().last(), "dataFailure");
    EXPECT_EQ(m_manager->connectionType(), StolenVehicleManager::Idle);

    // A server that never answers: the (shortened) time-out ends the request.
    HeldHttpServer silent;
    pointArchiveAt(silent.baseUrl());
    m_manager->getStolenInfoForVehicleAsyncronous("AB123CD", "");
    ASSERT_TRUE(waitUntil([&] { return m_recorder.count() == 3; }));
    EXPECT_EQ(m_recorder.names().last(), "dataFailure");
    // Exactly one request reached the silent server before the time-out ended it.
    EXPECT_EQ(silent.requestCount(), 1);

    // Without connectivity nothing is sent.
    {
        ConnectivityOverride offline(false);
        // The failure is posted inside this call, which is why the count is checked without
        // waiting.
        m_manager->getStolenInfoForVehicleAsyncronous("AB123CD", "");
        ASSERT_EQ(m_recorder.count(), 4);
        EXPECT_EQ(m_recorder.names().last(), "dataFailure");
        // A null sender marks a failure that the manager posted without any request.
        EXPECT_EQ(m_recorder.received().last().sender, nullptr);
    }
    // While offline, no second connection reached the server.
    EXPECT_EQ(silent.requestCount(), 1);
}

TEST_F(StolenVehicleQuery, CancelEndsTheRequestAndItsAnswerNeverArrives)
{
    HeldHttpServer held;
    pointArchiveAt(held.baseUrl());
    m_manager->getStolenInfoForVehicleAsyncronous("AB123CD", "");
    // The wait lasts until the full head has arrived, so the cancel hits a request that is really
    // in flight.
    ASSERT_TRUE(waitUntil([&] { return held.requestCount() == 1 && !held.requestHead(0).isEmpty(); }));
    m_manager->cancelStolenInfoForVehicleRequest();
    // Cancelling posts dataFailure at once.
    EXPECT_EQ(m_recorder.names(), QStringList{"dataFailure"});
    EXPECT_EQ(m_manager->connectionType(), StolenVehicleManager::Idle);
    // The client closed the connection: nothing can answer it any more.
    ASSERT_TRUE(waitUntil([&] { return !held.isOpen(0); }));
    // The connection is already closed, so this respond writes nothing. processEvents then gives
    // any late delivery a chance to show up.
    held.respond(0, readFixture("stolen.html"));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_recorder.names(), QStringList{"dataFailure"});
}

TEST_F(StolenVehicleQuery, SecondRequestReplacesTheFirstAndAnswersAreNeverMixed)
{
    HeldHttpServer held;
    pointArchiveAt(held.baseUrl());
    m_manager->getStolenInfoForVehicleAsyncronous("AB123CD", "");
    ASSERT_TRUE(waitUntil([&] { return held.requestCount() == 1 && !held.requestHead(0).isEmpty(); }));
    // Starting a second request ends the first without posting anything for it.
    m_manager->getStolenInfoForVehicleAsyncronous("XY987ZW", "");
    EXPECT_TRUE(m_recorder.names().isEmpty()); // the first one ends silently
    ASSERT_TRUE(waitUntil([&] { return held.requestCount() == 2 && !held.requestHead(1).isEmpty(); }));
    EXPECT_TRUE(held.requestHead(1).startsWith(
        "GET /servpub/ver2/scar/ricerca_targa.asp?NumeroTarga=XY987ZW&NumeroTelaio= HTTP/1.1"));

    // The first request was ended on the wire, so its answer cannot reach the shared buffer.
    ASSERT_TRUE(waitUntil([&] { return !held.isOpen(0); }));
    EXPECT_TRUE(held.isOpen(1));
    // Socket 0 is closed, so this answer is dropped. Only the answer on socket 1 can arrive.
    held.respond(0, readFixture("stolen.html"));
    held.respond(1, readFixture("not_stolen.html"));
    ASSERT_TRUE(waitUntil([&] { return m_recorder.count() >= 1; }));
    // The extra processEvents pass lets any second notification arrive before the list is checked
    // for exactly one.
    QCoreApplication::processEvents();
    ASSERT_EQ(m_recorder.names(), QStringList{"dataOK"});
    const StolenVehiclePageData data = receivedData(m_recorder.received().first());
    EXPECT_FALSE(data.isStolen);
    EXPECT_EQ(data.plate, QStringLiteral("AB123CD")); // what not_stolen.html lists
    EXPECT_EQ(data.report, QStringLiteral("Nessuna denuncia"));
}
