/*
 * Tests HttpGetter's login-and-download chain against FakePortal and, for TLS, against QHttpServer
 * instances. Each test checks the delegate callbacks, the progress notifications, the requests the
 * portal received and the log. The HttpGetterTest fixture clears cookies, loads fixture pages and
 * points the configuration at its own portal. It also installs a message handler that copies log
 * lines into logLines, and start wires a getter to the RecordingDelegate and calls getData. Tests
 * wait on delegate.finished, or settle for a fixed time so that any late callback would be caught.
 * The HttpGetterPages tests call HttpGetter's static helpers directly, without a server.
 */
#include "portal/HttpGetter.h"

#include "FakePortal.h"
#include "TestSupport.h"

#include "core/AppConfig.h"
#include "core/NetworkAccess.h"
#include "core/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>

#include <functional>

using namespace std::chrono_literals;

// Readable failure messages.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Records each callback's name in order, with the latest data, error and credentials. The optional
// hooks let a test act from inside a callback on the getter that made it, such as cancelling or
// retrying.
struct RecordingDelegate : HttpGetterDelegate {
    QStringList calls;
    QVariantMap data;
    std::optional<HttpGetterErrorType> error;
    QString user;
    QString pass;
    std::function<void(HttpGetter *)> onLoginSuccess;
    std::function<void(HttpGetter *)> onData;

    void userFeedbackTimeout() override { calls << "feedback"; }
    void httpGetterLoginSuccess(HttpGetter *getter, const QString &u, const QString &p) override
    {
        calls << "login";
        user = u;
        pass = p;
        if (onLoginSuccess)
            onLoginSuccess(getter);
    }
    void httpGetterDataObtained(HttpGetter *getter, const QVariantMap &d, const QString &u, const QString &p) override
    {
        calls << "data";
        data = d;
        user = u;
        pass = p;
        if (onData)
            onData(getter);
    }
    void httpGetterFatalError(HttpGetter *, HttpGetterErrorType type, const QString &u, const QString &p) override
    {
        calls << "error";
        error = type;
        user = u;
        pass = p;
    }
    // True once either ending callback has arrived; a login success alone does not end the chain.
    bool finished() const { return calls.contains("data") || calls.contains("error"); }
};

// Every notification of the session, in order.
struct NotificationLog {
    struct Entry {
        QString name;
        QObject *sender;
        QVariantMap userInfo;
    };
    QObject context;
    QList<Entry> entries;
    // Runs after each entry is stored, so a test can react to a notification while the getter is
    // still inside its chain.
    std::function<void(const Notification &)> hook;

    NotificationLog()
    {
        for (const QString &name : {PortalProgress::connected, PortalProgress::loggedIn, PortalProgress::generalInfo}) {
            NotificationCenter::defaultCenter().addObserver(&context, name, [this](const Notification &n) {
                entries.append({n.name, n.sender, n.userInfo});
                if (hook)
                    hook(n);
            });
        }
    }
    QStringList names() const
    {
        QStringList out;
        for (const Entry &e : entries)
            out << e.name;
        return out;
    }
};

// Captures the portal's log lines.
QStringList *g_logLines = nullptr;
QtMessageHandler g_previousHandler = nullptr;
// Appends each message while g_logLines is set, then passes it to the handler that was installed
// before, so the usual output still appears.
void captureLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_logLines)
        g_logLines->append(message);
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

class HttpGetterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared so a session cookie kept from an earlier test cannot carry a request through.
        NetworkAccess::clearCookies();
        portal.overviewPage = readFixture("session_overview.html");
        portal.statementPage = readFixture("history_full.html");
        loadTestConfig(configDir.filePath("motorina.ini"), portal.configEntries());
        g_logLines = &logLines;
        g_previousHandler = qInstallMessageHandler(captureLog);
    }
    // Restores the previous handler before dropping g_logLines, so no message reaches a list that
    // is going away.
    void TearDown() override
    {
        qInstallMessageHandler(g_previousHandler);
        g_logLines = nullptr;
        AppConfig::load(QString());
    }

    // Returned as a shared_ptr; some tests drop it at once to show that the running chain keeps
    // the getter alive.
    std::shared_ptr<HttpGetter> start(const QString &user, const QString &password)
    {
        auto getter = HttpGetter::create();
        getter->setDelegate(&delegate);
        getter->setUserName(user);
        getter->setPassword(password);
        getter->getData();
        return getter;
    }

    // Lets the event loop run for a while (timers and late answers get their chance).
    static void settle(std::chrono::milliseconds wait) { waitUntil([] { return false; }, wait); }

    QTemporaryDir configDir;
    FakePortal portal;
    RecordingDelegate delegate;
    NotificationLog notifications;
    QStringList logLines;
};

} // namespace

TEST_F(HttpGetterTest, LogsInAndDownloadsBothPages)
{
    // Waits long enough that no slow notice or time-out fires, which the exact call list below
    // relies on.
    ShortTimeouts waits(2000ms, 2000ms, 5000ms);
    // Characters that mean something in a form body must arrive unchanged.
    portal.userName = "mario.rossi@example.it";
    // Holds '&', '=', '+', a space, a non-ASCII letter and '%', each of which would break an
    // unescaped form body.
    portal.password = "p&ss=w+rd è%";
    auto getter = start(portal.userName, portal.password);
    ASSERT_TRUE(waitUntil([&] { return delegate.finished(); }));

    EXPECT_EQ(delegate.calls, QStringList({"login", "data"}));
    EXPECT_EQ(delegate.user, portal.userName);
    EXPECT_EQ(delegate.pass, portal.password);
    QByteArray overview = portal.overviewPage;
    overview.replace("{{STATEMENT_URL}}", portal.statementUrl());
    EXPECT_EQ(delegate.data.value(PortalKeys::generalInfoDataKey).toByteArray(), overview);
    EXPECT_EQ(delegate.data.value(PortalKeys::driverLicenseHistoryDataKey).toByteArray(), portal.statementPage);
    // Only the two pages are delivered; the login and welcome answers are not part of the data.
    EXPECT_EQ(delegate.data.size(), 2);

    // Progress: "1/6" at the start and at the end of the login answer, then one per page.
    EXPECT_EQ(notifications.names(), QStringList({PortalProgress::connected, PortalProgress::connected,
                                                  PortalProgress::loggedIn, PortalProgress::generalInfo}));
    // Every notification names this getter as sender and carries the same credentials it was
    // started with.
    for (const auto &entry : notifications.entries) {
        EXPECT_EQ(entry.sender, getter.get());
        EXPECT_EQ(entry.userInfo.value(PortalKeys::userNameDataKey).toString(), portal.userName);
        EXPECT_EQ(entry.userInfo.value(PortalKeys::passwordDataKey).toString(), portal.password);
    }

    // The login request, its redirect to the welcome page, the two pages with the session cookie.
    ASSERT_EQ(portal.requests.size(), 4);
    const FakePortal::Request &login = portal.requests.at(0);
    EXPECT_EQ(login.page, FakePortal::Page::Login);
    EXPECT_EQ(login.target, FakePortal::loginTarget());
    EXPECT_EQ(login.headers.value("accept"), "application/xml");
    EXPECT_EQ(login.headers.value("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(login.headers.value("user-agent"), "motorina-tests v4.3.0");
    // Shows the field order (password first), '&', '=' and '+' percent-encoded, the space as %20,
    // the non-ASCII letter as UTF-8 bytes, and the trailing CRLF that formFields strips.
    EXPECT_EQ(login.body, "IDToken2=p%26ss%3Dw%2Brd%20%C3%A8%25&IDToken1=mario.rossi%40example.it\r\n");
    EXPECT_EQ(portal.requests.at(1).page, FakePortal::Page::Welcome);
    EXPECT_EQ(portal.requests.at(1).method, "GET");
    EXPECT_EQ(portal.requests.at(2).page, FakePortal::Page::Overview);
    EXPECT_EQ(portal.requests.at(3).page, FakePortal::Page::Statement);
    // The cookie set by the login redirect is sent back with the later pages.
    EXPECT_TRUE(portal.requests.at(2).headers.value("cookie").contains("PORTALSESSION="));

    EXPECT_EQ(getter->currentRequest(), HttpGetter::NoRequest);
    // After one completed run the counter is at one and the getter is not yet expired;
    // RetriesCountAsStarts shows it expire on the third run.
    EXPECT_EQ(getter->expirationCount(), 1);
    EXPECT_FALSE(getter->isExpired());
    // The password and the form body never reach the log.
    for (const QString &line : logLines) {
        EXPECT_FALSE(line.contains("p&ss")) << line.toStdString();
        EXPECT_FALSE(line.contains("IDToken")) << line.toStdString();
    }
    // The logged address is the base URL string followed directly by the raw login target.
    EXPECT_TRUE(logLines.contains("Contact URL for UserData: " + portal.baseUrl().toString()
                                  + QString::fromLatin1(FakePortal::loginTarget())));
}

TEST_F(HttpGetterTest, WrongPasswordIsALoginError)
{
    ShortTimeouts waits(2000ms, 2000ms, 5000ms);
    // The portal answers a bad password with its login page and status 200, so the error comes
    // from the page content, not from the status.
    auto getter = start(portal.userName, "sbagliata");
    ASSERT_TRUE(waitUntil([&] { return delegate.finished(); }));
    EXPECT_EQ(delegate.calls, QStringList({"error"}));
    EXPECT_EQ(delegate.error, HttpGetterErrorType::loginError);
    EXPECT_EQ(delegate.pass, "sbagliata");
    // Two connected notices and no loggedIn, since the login never succeeded.
    EXPECT_EQ(notifications.names(), QStringList({PortalProgress::connected, PortalProgress::connected}));
    // A short settle is enough to catch a repeat login started automatically after the error.
    settle(50ms);
    EXPECT_EQ(portal.count(FakePortal::Page::Login), 1); // no second attempt by itself
    EXPECT_EQ(portal.count(FakePortal::Page::Overview), 0);
}

TEST_F(HttpGetterTest, SlowPortalNoticeComesOnceAndTheChainGoesOn)
{
    // The first wait is 50 ms while the login answer is held for 250 ms, so the slow notice fires
    // once during the delay and the chain still finishes.
    ShortTimeouts waits(50ms, 2000ms, 5000ms);
    portal.setBehaviour(FakePortal::Page::Login, {FakePortal::Mode::Normal, 250});
    auto getter = start(portal.userName, portal.password);
    ASSERT_TRUE(waitUntil([&] { return delegate.finished(); }));
    EXPECT_EQ(delegate.calls, QStringList({"feedback", "login", "data"}));
    EXPECT_TRUE(logLines.contains("Forcing user feedback"));
}

TEST_F(HttpGetterTest, FailuresEndInOneReport)
{
    const struct {
        const char *label;
        FakePortal::Page page;
        FakePortal::Mode mode;
        const char *overview; // fixture served as overview page (empty: the linked one)
        HttpGetterErrorType expected;
        const char *logLine;
    } cases[] = {
        // no answer at all: the request's own time-out
        {"silent login", FakePortal::Page::Login, FakePortal::Mode::Silent, "", HttpGetterErrorType::connectionError,
         "Connection failed! Error - "},
        // an answer that never ends: the request limit
        {"endless overview", FakePortal::Page::Overview, FakePortal::Mode::Trickle, "",
         HttpGetterErrorType::connectionError, "Forcing network timeout"},
        {"refused statement", FakePortal::Page::Statement, FakePortal::Mode::Close, "",
         HttpGetterErrorType::connectionError, "Connection failed! Error - "},
        // the login body must not follow a redirect to another host
        {"login sent elsewhere", FakePortal::Page::Login, FakePortal::Mode::RedirectElsewhere, "",
         HttpGetterErrorType::connectionError, "Connection failed! Error - "},
        {"overview without link", FakePortal::Page::Overview, FakePortal::Mode::Normal, "overview_nine_cells.html",
         HttpGetterErrorType::dataError, nullptr},
        {"overview with two links", FakePortal::Page::Overview, FakePortal::Mode::Normal, "two_links_overview.html",
         HttpGetterErrorType::dataError, nullptr},
        // a link that is not a web address is never opened
        {"link to a local file", FakePortal::Page::Overview, FakePortal::Mode::Normal, "file_link_overview.html",
         HttpGetterErrorType::connectionError, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Short waits make each failure arrive quickly; the outer waitUntil still allows up to
        // 3000 ms per case.
        ShortTimeouts waits(50ms, 150ms, 400ms);
        // Each case gets its own server and configuration, so behaviours, tokens and recorded
        // requests do not carry over between cases.
        FakePortal server;
        // An empty overview name (first character zero) selects the default linked fixture.
        server.overviewPage = *c.overview ? readFixture(c.overview) : readFixture("session_overview.html");
        server.statementPage = readFixture("history_full.html");
        server.setBehaviour(c.page, {c.mode, 0});
        loadTestConfig(configDir.filePath("motorina.ini"), server.configEntries());
        RecordingDelegate recorder;
        logLines.clear();

        auto getter = HttpGetter::create();
        getter->setDelegate(&recorder);
        getter->setUserName(server.userName);
        getter->setPassword(server.password);
        getter->getData();
        ASSERT_TRUE(waitUntil([&] { return recorder.finished(); }, 3000ms));
        // 450 ms is past the longest wait of 400 ms, so a second report or late data would show up
        // here.
        settle(450ms); // past every wait: nothing more may come
        EXPECT_EQ(recorder.calls.count("error"), 1);
        EXPECT_FALSE(recorder.calls.contains("data"));
        EXPECT_EQ(recorder.error, c.expected);
        EXPECT_EQ(recorder.user, server.userName);
        if (c.logLine) {
            EXPECT_TRUE(std::any_of(logLines.begin(), logLines.end(),
                                    [&](const QString &l) { return l.startsWith(c.logLine); }))
                << logLines.join('\n').toStdString();
        }
        if (c.mode == FakePortal::Mode::RedirectElsewhere) {
            // The 307 points at "localhost" on this same server, so a single recorded request
            // shows the redirect was not followed.
            EXPECT_EQ(server.requests.size(), 1); // the redirect target was never contacted
        }
    }
}

TEST_F(HttpGetterTest, NothingAnswersAtAll)
{
    ShortTimeouts waits(50ms, 200ms, 600ms);
    // A port where nobody listens any more.
    quint16 closedPort = 0;
    {
        // The portal is destroyed at the end of this block, so its listener is closed before the
        // getter starts.
        FakePortal gone;
        closedPort = gone.port();
    }
    loadTestConfig(configDir.filePath("motorina.ini"),
                   {QStringLiteral("portal/base_url=http://127.0.0.1:%1").arg(closedPort)});
    auto getter = start("u", "p");
    ASSERT_TRUE(waitUntil([&] { return delegate.finished(); }));
    EXPECT_EQ(delegate.error, HttpGetterErrorType::connectionError);
    // No progress notice at all, since no answer ever arrived.
    EXPECT_TRUE(notifications.entries.isEmpty());
}

TEST_F(HttpGetterTest, CancelledWhileWaitingStaysSilent)
{
    ShortTimeouts waits(50ms, 150ms, 400ms);
    // The login answer is held 100 ms, which leaves time to cancel after the request arrived but
    // before its answer.
    portal.setBehaviour(FakePortal::Page::Login, {FakePortal::Mode::Normal, 100});
    std::weak_ptr<HttpGetter> watch;
    QStringList callsBeforeCancel;
    qsizetype notificationsBeforeCancel = 0;
    {
        auto getter = start(portal.userName, portal.password);
        watch = getter;
        // Cancelling only once the portal has recorded the login puts the cancel in the middle of
        // a pending request.
        ASSERT_TRUE(waitUntil([&] { return portal.count(FakePortal::Page::Login) == 1; }));
        getter->cancelRequest();
        // On a busy machine the slow notice may come before the cancel; nothing may come after it.
        callsBeforeCancel = delegate.calls;
        notificationsBeforeCancel = notifications.entries.size();
    }
    // 500 ms covers the 100 ms delay and the 400 ms longest wait, so anything that would still
    // arrive would arrive in this window.
    settle(500ms); // the delayed answer, the slow notice and both time-outs would all have come
    EXPECT_EQ(delegate.calls, callsBeforeCancel) << delegate.calls.join(',').toStdString();
    EXPECT_EQ(notifications.entries.size(), notificationsBeforeCancel);
    // Once cancelled and released by the test, nothing else holds the getter.
    EXPECT_TRUE(watch.expired()); // released once cancelled and let go by its owner
}

TEST_F(HttpGetterTest, CancelFromInsideTheChainStopsIt)
{
    ShortTimeouts waits(2000ms, 2000ms, 5000ms);
    // On the first sign of the login answer, the whole answer is already on its way.
    std::shared_ptr<HttpGetter> getter;
    // Cancels on the very first notification, while the rest of the login answer is already
    // arriving.
    notifications.hook = [&](const Notification &) { getter->cancelRequest(); };
    getter = start(portal.userName, portal.password);
    ASSERT_TRUE(waitUntil([&] { return !notifications.entries.isEmpty(); }));
    settle(200ms);
    // A single connected notice: nothing from the already-received answer is reported after the
    // cancel.
    EXPECT_EQ(notifications.names(), QStringList({PortalProgress::connected}));
    EXPECT_TRUE(delegate.calls.isEmpty());
    EXPECT_EQ(portal.count(FakePortal::Page::Overview), 0);

    // Cancelled by the delegate when the login succeeds: the overview is never asked for.
    notifications.hook = nullptr;
    notifications.entries.clear();
    RecordingDelegate second;
    // Cancelling from inside the login-success callback must keep the chain from requesting the
    // overview.
    second.onLoginSuccess = [](HttpGetter *g) { g->cancelRequest(); };
    auto other = HttpGetter::create();
    other->setDelegate(&second);
    other->setUserName(portal.userName);
    other->setPassword(portal.password);
    other->getData();
    ASSERT_TRUE(waitUntil([&] { return second.calls.contains("login"); }));
    settle(200ms);
    EXPECT_EQ(second.calls, QStringList({"login"}));
    EXPECT_EQ(portal.count(FakePortal::Page::Overview), 0);
}

TEST_F(HttpGetterTest, RetriesCountAsStarts)
{
    ShortTimeouts waits(2000ms, 2000ms, 5000ms);
    // A delegate that, like the update manager, starts again until the getter has expired.
    QList<bool> expiredAtData;
    // Retries from inside the data callback until the getter reports expired; the expected pattern
    // false, false, true means three full runs.
    delegate.onData = [&](HttpGetter *g) {
        expiredAtData << g->isExpired();
        if (!g->isExpired())
            g->retry();
    };
    std::weak_ptr<HttpGetter> watch;
    {
        auto getter = start(portal.userName, portal.password);
        watch = getter;
    } // the running chain keeps the getter alive
    ASSERT_TRUE(waitUntil([&] { return expiredAtData.size() == 3; }));
    EXPECT_EQ(expiredAtData, QList<bool>({false, false, true}));
    EXPECT_EQ(delegate.calls, QStringList({"login", "data", "login", "data", "login", "data"}));
    EXPECT_EQ(portal.count(FakePortal::Page::Login), 3);
    // After the last run no retry follows, so the getter is freed even though the test dropped its
    // own pointer earlier.
    ASSERT_TRUE(waitUntil([&] { return watch.expired(); }, 1000ms));
}

TEST_F(HttpGetterTest, HttpsLoginForwardsThroughPlainHttpWithVerifiedCertificates)
{
    ShortTimeouts waits(2000ms, 2000ms, 5000ms);
    const QString tls = QStringLiteral(MOTORINA_FIXTURES_DIR "/tls/");

    // The home application answers on plain HTTP, as the portal's login forwards there.
    LocalHttpServer home;
    int welcomes = 0;
    home.server().route("/portal/gotohome.jsp", [&welcomes] {
        ++welcomes;
        return QHttpServerResponse(QByteArrayLiteral("text/html"), FakePortal::kWelcomePage);
    });

    // The public web host speaks HTTPS with a certificate of the test authority.
    QHttpServer web;
    QFile keyFile(tls + "server.key");
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(tls + "server.pem");
    ASSERT_FALSE(certificates.isEmpty());
    web.sslSetup(certificates.first(), QSslKey(&keyFile, QSsl::Rsa));
    const quint16 port = web.listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(port, 0);
    const QByteArray base = "https://127.0.0.1:" + QByteArray::number(port);
    web.route("/<arg>", [&](const QUrl &, const QHttpServerRequest &request) {
        const QString path = request.url().path();
        if (path.contains(QLatin1String("amserver/UI/Login"))) {
            QHttpServerResponse response(QHttpServerResponder::StatusCode::Found);
            // Forwards from HTTPS to the plain-HTTP home server with an absolute address, the
            // scheme change the redirect rule allows for a login.
            response.addHeader("Location", home.baseUrl().toEncoded() + "/portal/gotohome.jsp");
            return response;
        }
        if (path.contains(QLatin1String("Scheda.page"))) {
            QByteArray page = readFixture("session_overview.html");
            // The statement link points back at this HTTPS server by absolute address.
            page.replace("{{STATEMENT_URL}}", base + "/cittadino/private/EstrattoConto.page");
            return QHttpServerResponse(QByteArrayLiteral("text/html"), page);
        }
        if (path.contains(QLatin1String("EstrattoConto.page")))
            return QHttpServerResponse(QByteArrayLiteral("text/html"), readFixture("history_full.html"));
        return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
    });

    // A certificate the process does not trust: nothing is sent, the session fails. (Asked by
    // another name of the same server, whose connections are not shared with the run below.)
    {
        loadTestConfig(configDir.filePath("motorina.ini"),
                       {QStringLiteral("portal/base_url=https://localhost:%1").arg(port),
                        QStringLiteral("portal/access_manager_host=am.portal.test"),
                        QStringLiteral("portal/home_host=home.portal.test"),
                        QStringLiteral("portal/citizen_host=citizen.portal.test")});
        auto getter = start("mario", "segreto");
        ASSERT_TRUE(waitUntil([&] { return delegate.finished(); }));
        EXPECT_EQ(delegate.calls, QStringList({"error"}));
        EXPECT_EQ(delegate.error, HttpGetterErrorType::connectionError);
        // No welcome request shows the login was refused before any forward.
        EXPECT_EQ(welcomes, 0);
    }

    loadTestConfig(configDir.filePath("motorina.ini"),
                   {QStringLiteral("portal/base_url=") + QString::fromLatin1(base),
                    QStringLiteral("portal/access_manager_host=am.portal.test"),
                    QStringLiteral("portal/home_host=home.portal.test"),
                    QStringLiteral("portal/citizen_host=citizen.portal.test")});
    // The test authority is trusted only through the process default configuration, and the saved
    // default is restored before the ASSERT, so a failure cannot leave later tests trusting it.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    trusting.addCaCertificates(QSslCertificate::fromPath(tls + "test-ca.pem"));
    QSslConfiguration::setDefaultConfiguration(trusting);
    delegate.calls.clear();
    delegate.error.reset();
    auto getter = start("mario", "segreto");
    const bool finished = waitUntil([&] { return delegate.finished(); });
    QSslConfiguration::setDefaultConfiguration(saved);
    ASSERT_TRUE(finished);
    EXPECT_EQ(delegate.calls, QStringList({"login", "data"}));
    EXPECT_EQ(welcomes, 1);
    EXPECT_EQ(delegate.data.value(PortalKeys::driverLicenseHistoryDataKey).toByteArray(), readFixture("history_full.html"));
}

// From these cases: the greeting must be the whole trimmed, case-exact text of a span directly
// inside a div. Extra words, another parent element or markup inside the span are rejected.
TEST(HttpGetterPages, ValidateLoginPage)
{
    const struct {
        QByteArray page;
        bool accepted;
    } cases[] = {
        {FakePortal::kWelcomePage, true},
        {"<div><span>\n  Benvenuto </span></div>", true},
        {"<div><span>x</span></div><div><b>y</b><span>Benvenuto</span></div>", true},
        {"<div><span>Benvenuto Mario</span></div>", false},
        {"<div><span>benvenuto</span></div>", false},
        {"<p><span>Benvenuto</span></p>", false},
        {"<div><p><span>Benvenuto</span></p></div>", false},
        {"<div><span><b>Benvenuto</b></span></div>", false},
        {FakePortal::kLoginPage, false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HttpGetter::validateLoginPage(c.page), c.accepted) << c.page.toStdString();
}

TEST(HttpGetterPages, AddressesFromConfiguration)
{
    QTemporaryDir dir;
    loadTestConfig(dir.filePath("c.ini"), {"portal/base_url=https://web.example/", "portal/access_manager_host=am.example",
                                           "portal/home_host=home.example", "portal/citizen_host=citizen.example"});
    // The login address is the base URL followed by the access manager address on port 8080,
    // keeping the literal "&amp;".
    EXPECT_EQ(HttpGetter::loginAddress(), "https://web.example/http://am.example:8080/amserver/UI/Login"
                                          "?goto=http://home.example:8080/portal/gotohome.jsp&amp;scope=null");
    EXPECT_EQ(HttpGetter::overviewAddress(),
              "https://web.example/http://citizen.example:7777/cittadino/private/Scheda.page?invalidateSession=true");
    // Building the request leaves an already valid address byte for byte and sets the Accept
    // header.
    const QNetworkRequest request = HttpGetter::buildRequestWithUrl(HttpGetter::loginAddress());
    EXPECT_EQ(request.url().toEncoded(), HttpGetter::loginAddress().toUtf8());
    EXPECT_EQ(request.rawHeader("Accept"), "application/xml");
    // Characters that may not stand in an address are escaped, the rest is left alone.
    EXPECT_EQ(HttpGetter::buildRequestWithUrl("https://web.example/a b?x=è").url().toEncoded(),
              "https://web.example/a%20b?x=%C3%A8");
    AppConfig::load(QString());
}

TEST(HttpGetterPages, LoginBody)
{
    // The password field comes first and the body ends in CRLF.
    EXPECT_EQ(HttpGetter::loginBody("utente", "segreto"), "IDToken2=segreto&IDToken1=utente\r\n");
    EXPECT_EQ(HttpGetter::loginBody("a b", "x&y=z+w"), "IDToken2=x%26y%3Dz%2Bw&IDToken1=a%20b\r\n");
    // A round trip through formFields must give back the exact password, including '&', '=', '+',
    // the space, the non-ASCII letter and '%'.
    const QMap<QString, QString> fields = FakePortal::formFields(HttpGetter::loginBody("mario", "&=+ è%"));
    EXPECT_EQ(fields.value("IDToken2"), "&=+ è%");
    EXPECT_EQ(fields.value("IDToken1"), "mario");
}

TEST(HttpGetterPages, RedirectRule)
{
    const QUrl login("https://web.example/http://am.example:8080/amserver/UI/Login");
    const struct {
        const char *to;
        int status;
        bool carriesBody;
        bool followed;
    } cases[] = {
        // the login forwards through plain-HTTP addresses: followed as proposed
        {"http://home.example:8080/portal/gotohome.jsp", 302, true, true},
        {"http://other.example/", 303, true, true},
        {"https://web.example/altro", 301, false, true},
        // a body that would be sent again goes only to the same scheme, host and port
        {"https://web.example/altro", 307, true, true},
        {"https://web.example:443/altro", 308, true, true},
        {"https://other.example/amserver", 307, true, false},
        {"http://web.example/amserver", 307, true, false},
        {"https://web.example:8443/amserver", 308, true, false},
        // without a body, 307 and 308 go anywhere on the web
        {"http://other.example/", 307, false, true},
        // never away from the web
        {"file:///etc/passwd", 302, false, false},
        {"ftp://web.example/x", 302, false, false},
    };
    // The rule is checked without a network, directly from the current address, the proposed one,
    // the status and whether a body would be sent again.
    for (const auto &c : cases)
        EXPECT_EQ(HttpGetter::acceptsRedirect(login, QUrl(c.to), c.status, c.carriesBody), c.followed)
            << c.to << " " << c.status << " body=" << c.carriesBody;
}
