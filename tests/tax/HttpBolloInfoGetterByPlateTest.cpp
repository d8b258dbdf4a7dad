// The tax lookup client against a local server: the form post, the image check through the
// shared cookie jar, the slow-answer notice and the time limits.

#include "TestSupport.h"

#include "core/NetworkAccess.h"
#include "tax/BolloCaptchaLoader.h"
#include "tax/HttpBolloInfoGetterByPlate.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const char *const kSubmitPath = "/servizi/bollo/calcolo/propostapagamentosemplice.htm";
const char *const kFormPath = "/servizi/bollo/calcolo/RichiestaPagamentoSemplice.htm";
const char *const kCaptchaPath = "/servizi/bollo/calcolo/captcha.php";

// Records each delegate callback. outcomes() counts pages plus connection errors and is what the
// tests wait on.
struct Recorder : HttpBolloByPlateGetterDelegate {
    QList<QByteArray> pages;
    QStringList errors;
    int slowNotices = 0;

    void httpBolloGetterDataObtained(HttpBolloInfoGetterByPlate *, const QVariantMap &data) override
    {
        // The delivered page is carried in the map under dataKey().
        pages << data.value(HttpBolloInfoGetterByPlate::dataKey()).toByteArray();
    }
    void httpBolloGetterConnectionError(HttpBolloInfoGetterByPlate *, const QString &plate) override
    {
        errors << plate;
    }
    void userFeedbackTimeout() override { ++slowNotices; }
    int outcomes() const { return int(pages.size() + errors.size()); }
};

// A server that accepts connections and answers only when told to.
class SilentServer
{
public:
    // Accepts every connection and keeps its socket, but sends nothing until answer() is called.
    SilentServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // The loop drains every pending connection, since one newConnection signal can stand
            // for several.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                m_sockets << socket;
                // Counting disconnects lets tests check that the client closed every connection it
                // abandoned.
                QObject::connect(socket, &QTcpSocket::disconnected, [this] { ++m_closed; });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    int connections() const { return int(m_sockets.size()); }
    int closed() const { return m_closed; }
    void answer(const QByteArray &body)
    {
        for (QTcpSocket *socket : std::as_const(m_sockets)) {
            // A complete response with Content-Length and Connection: close is written to each
            // socket accepted so far.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->flush();
        }
    }

private:
    QTcpServer m_server;
    QList<QTcpSocket *> m_sockets;
    int m_closed = 0;
};

class TaxClientTest : public ::testing::Test
{
protected:
    void pointAt(const QString &base)
    {
        loadTestConfig(m_configDir.filePath("motorina.ini"),
                       {"tax/form_base_url=" + base, "tax/submit_base_url=" + base});
    }
    // Cookies are cleared before each test so no earlier session cookie is sent.
    void SetUp() override { NetworkAccess::clearCookies(); }
    // The empty configuration leaves later tests pointing at no server from this one.
    void TearDown() override { loadTestConfig(m_configDir.filePath("empty.ini"), {}); }

    QTemporaryDir m_configDir;
};

} // namespace

TEST(TaxCategories, CodesAndLabels)
{
    const struct {
        int category;
        std::optional<QString> code;
    } codes[] = {{0, QString("01-autoveicolo")}, {1, QString("02-motoveicolo")}, {2, QString("03-rimorchio")},
                 {3, std::nullopt},              {-1, std::nullopt}};
    for (const auto &c : codes)
        EXPECT_EQ(HttpBolloInfoGetterByPlate::categoryToString(c.category), c.code) << c.category;

    const struct {
        const char *text;
        int category;
    } texts[] = {{"01-autoveicolo", 0}, {"02-MOTOVEICOLO", 1}, {"03-Rimorchio", 2},
                 {"Autoveicolo", 3},    {"", 3},               {"01-autoveicolo ", 3}};
    for (const auto &t : texts)
        EXPECT_EQ(HttpBolloInfoGetterByPlate::stringToCategory(t.text), t.category) << t.text;
}

TEST(TaxCategories, FormBodyEncodesItsValues)
{
    // The field order is fixed and the body ends with CRLF.
    EXPECT_EQ(HttpBolloInfoGetterByPlate::buildBody("01-autoveicolo", "AB123CD", "x7k2"),
              "categoria=01-autoveicolo&targa=AB123CD&lang=it&inCaptchaChars=x7k2"
              "&tiposervizio=PropostaPagamentoSemplice&procedi=Calcola+importo\r\n");
    // A value can neither add fields nor end early.
    EXPECT_EQ(HttpBolloInfoGetterByPlate::buildBody("02-motoveicolo", "AB 12&targa=X", "a+b=c"),
              "categoria=02-motoveicolo&targa=AB+12%26targa%3DX&lang=it&inCaptchaChars=a%2Bb%3Dc"
              "&tiposervizio=PropostaPagamentoSemplice&procedi=Calcola+importo\r\n");
    // An empty category and a null image answer still produce their keys, with empty values.
    EXPECT_TRUE(HttpBolloInfoGetterByPlate::buildBody("", "AB123CD", QString()).contains("&inCaptchaChars=&"));
}

TEST_F(TaxClientTest, PostsTheFormAndDeliversTheAnswerPage)
{
    ShortTimeouts timeouts(5s, 5s, 10s);
    LocalHttpServer server;
    const QByteArray page = readFixture("risposta_bollo.html");
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int posts = 0;
    // This route answers only POST requests.
    server.server().route(kSubmitPath, QHttpServerRequest::Method::Post, [&](const QHttpServerRequest &request) {
        ++posts;
        headers = request.headers();
        body = request.body();
        return QHttpServerResponse("text/html", page);
    });
    pointAt(server.baseUrl().toString());

    Recorder recorder;
    HttpBolloInfoGetterByPlate client;
    client.setDelegate(&recorder);
    client.setPlate("AB123CD");
    // Category 1 appears in the body as "02-motoveicolo".
    client.setCategory(1);
    client.setCaptcha("k7Q2");
    QSignalSpy running(&client, &HttpBolloInfoGetterByPlate::runningChanged);
    client.getData();
    // getData returns at once and the request runs asynchronously, so the client reports running
    // right away.
    EXPECT_TRUE(client.isRunning());
    ASSERT_TRUE(waitUntil([&] { return recorder.outcomes() > 0; }));

    ASSERT_EQ(recorder.pages.size(), 1);
    EXPECT_EQ(recorder.pages.first(), page);
    EXPECT_TRUE(recorder.errors.isEmpty());
    EXPECT_EQ(recorder.slowNotices, 0);
    EXPECT_FALSE(client.isRunning());
    // runningChanged fires twice: once when the request starts and once when it ends.
    EXPECT_EQ(running.size(), 2);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(body, "categoria=02-motoveicolo&targa=AB123CD&lang=it&inCaptchaChars=k7Q2"
                    "&tiposervizio=PropostaPagamentoSemplice&procedi=Calcola+importo\r\n");
    // Header names are matched without regard to case, as HTTP allows.
    auto header = [&](const QByteArray &name) {
        for (const auto &h : std::as_const(headers))
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return h.second;
        return QByteArray();
    };
    EXPECT_EQ(header("Accept"), "application/xml");
    EXPECT_EQ(header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(header("User-Agent"),
              "User-Agent=Mozilla/5.0 (Macintosh; Intel Mac OS X 10.7; rv:10.0) Gecko/20100101 Firefox/10.0");
}

// The form line of the log leaves out the characters the user typed from the image check.
TEST_F(TaxClientTest, LogNeverHoldsTheImageCheckAnswer)
{
    ShortTimeouts timeouts(5s, 5s, 10s);
    LocalHttpServer server;
    server.server().route(kSubmitPath, QHttpServerRequest::Method::Post, [&](const QHttpServerRequest &) {
        return QHttpServerResponse("text/html", QByteArray("<html></html>"));
    });
    pointAt(server.baseUrl().toString());
    // Static, because the handler must be a capture-less lambda to convert to QtMessageHandler; it
    // is cleared because a static survives repeated runs.
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) { lines << text; });
    Recorder recorder;
    HttpBolloInfoGetterByPlate client;
    client.setDelegate(&recorder);
    client.setPlate("AB123CD");
    client.setCaptcha("Zq9xW");
    client.getData();
    const bool done = waitUntil([&] { return recorder.outcomes() > 0; });
    // The previous handler is restored before the ASSERT, which would otherwise return with the
    // capture still installed.
    qInstallMessageHandler(previous);
    ASSERT_TRUE(done);
    EXPECT_EQ(lines.filter("postString = ").size(), 1) << lines.join('\n').toStdString();
    // The one logged form line shows *** in place of the typed characters.
    EXPECT_TRUE(lines.filter("postString = ").value(0).contains("inCaptchaChars=***"));
    EXPECT_TRUE(lines.filter("Zq9xW").isEmpty()) << lines.join('\n').toStdString();
}

TEST_F(TaxClientTest, AnErrorPageIsStillAPage)
{
    ShortTimeouts timeouts(5s, 5s, 10s);
    LocalHttpServer server;
    // A 500 answer is still delivered as a page, not as a connection error.
    server.server().route(kSubmitPath, [](const QHttpServerRequest &) {
        return QHttpServerResponse("text/html", QByteArray("<html>Errore interno</html>"),
                                   QHttpServerResponse::StatusCode::InternalServerError);
    });
    pointAt(server.baseUrl().toString());
    Recorder recorder;
    HttpBolloInfoGetterByPlate client;
    client.setDelegate(&recorder);
    client.setPlate("AB123CD");
    client.getData();
    ASSERT_TRUE(waitUntil([&] { return recorder.outcomes() > 0; }));
    EXPECT_EQ(recorder.pages, QList<QByteArray>{"<html>Errore interno</html>"});
    EXPECT_TRUE(recorder.errors.isEmpty());
}

TEST_F(TaxClientTest, FormPageCaptchaAndPostShareTheCookies)
{
    ShortTimeouts timeouts(5s, 5s, 10s);
    LocalHttpServer server;
    const QByteArray image = readFixture("captcha.png");
    QStringList log;
    server.server().route(kFormPath, [&](const QHttpServerRequest &) {
        log << "form";
        QHttpServerResponse response("text/html", readFixture("richiesta_pagamento.html"));
        // The form page sets JSESSIONID and the image sets a second cookie; the post must carry
        // both, which shows the loader and the client share one cookie jar.
        response.addHeader("Set-Cookie", "JSESSIONID=s3ss10n; Path=/");
        return response;
    });
    server.server().route(kCaptchaPath, [&](const QHttpServerRequest &request) {
        // The logged type value is expected to be "i".
        log << "captcha " + request.query().queryItemValue("type") + " " + QString::fromLatin1(request.value("Cookie"));
        QHttpServerResponse response("image/png", image);
        response.addHeader("Set-Cookie", "captcha=c0de; Path=/");
        return response;
    });
    server.server().route(kSubmitPath, [&](const QHttpServerRequest &request) {
        log << "post " + QString::fromLatin1(request.value("Cookie"));
        return QHttpServerResponse("text/html", QByteArray("<html></html>"));
    });
    pointAt(server.baseUrl().toString());

    BolloCaptchaLoader loader;
    QSignalSpy ready(&loader, &BolloCaptchaLoader::captchaReady);
    QSignalSpy failed(&loader, &BolloCaptchaLoader::failed);
    // The loader fetches the form page and then the image; captchaReady carries the image bytes
    // and their MIME type.
    loader.load();
    ASSERT_TRUE(waitUntil([&] { return ready.size() + failed.size() > 0; }));
    ASSERT_EQ(ready.size(), 1);
    EXPECT_EQ(ready.first().at(0).toByteArray(), image);
    EXPECT_EQ(ready.first().at(1).toString(), "image/png");

    Recorder recorder;
    HttpBolloInfoGetterByPlate client;
    client.setDelegate(&recorder);
    client.setPlate("AB123CD");
    client.setCaptcha("abcd");
    client.getData();
    ASSERT_TRUE(waitUntil([&] { return recorder.outcomes() > 0; }));
    // Exactly three requests arrive, so the client posts without loading the form page again.
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log.at(0), "form");
    EXPECT_EQ(log.at(1), "captcha i JSESSIONID=s3ss10n");
    EXPECT_TRUE(log.at(2).startsWith("post ")) << qPrintable(log.at(2));
    EXPECT_TRUE(log.at(2).contains("JSESSIONID=s3ss10n")) << qPrintable(log.at(2));
    EXPECT_TRUE(log.at(2).contains("captcha=c0de")) << qPrintable(log.at(2));
}

TEST_F(TaxClientTest, CaptchaLoaderReportsFailuresOnce)
{
    LocalHttpServer server;
    // A 404 on the form page makes the loader fail.
    server.server().route(kFormPath, [](const QHttpServerRequest &) {
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    });
    SilentServer silent;

    {
        ShortTimeouts timeouts(5s, 5s, 10s);
        pointAt(server.baseUrl().toString());
        BolloCaptchaLoader loader;
        QSignalSpy ready(&loader, &BolloCaptchaLoader::captchaReady);
        QSignalSpy failed(&loader, &BolloCaptchaLoader::failed);
        loader.load();
        ASSERT_TRUE(waitUntil([&] { return failed.size() > 0; }));
        EXPECT_EQ(ready.size(), 0);
        EXPECT_FALSE(loader.isRunning());
    }
    {
        // The 200 ms requestLimit ends the silent wait.
        ShortTimeouts timeouts(5s, 10s, 200ms);
        pointAt(silent.base());
        BolloCaptchaLoader loader;
        QSignalSpy ready(&loader, &BolloCaptchaLoader::captchaReady);
        QSignalSpy failed(&loader, &BolloCaptchaLoader::failed);
        loader.load();
        ASSERT_TRUE(waitUntil([&] { return failed.size() > 0; }));
        // The abandoned request is closed; nothing more is reported.
        ASSERT_TRUE(waitUntil([&] { return silent.closed() == silent.connections(); }));
        // Even after its connection closes, the loader has reported failure only once.
        EXPECT_EQ(failed.size(), 1);
        EXPECT_EQ(ready.size(), 0);
        EXPECT_FALSE(failed.first().at(0).toString().isEmpty());
    }
}

// No answer for the slow-answer wait: one notice, the request goes on and its answer arrives.
TEST_F(TaxClientTest, SlowServerGetsOneNoticeAndIsStillHeard)
{
    // The notice comes after 50 ms, while both limits stay far away at 10 s.
    ShortTimeouts timeouts(50ms, 10s, 10s);
    SilentServer silent;
    pointAt(silent.base());
    Recorder recorder;
    HttpBolloInfoGetterByPlate client;
    client.setDelegate(&recorder);
    client.setPlate("AB123CD");
    client.getData();
    ASSERT_TRUE(waitUntil([&] { return recorder.slowNotices > 0; }));
    EXPECT_EQ(recorder.outcomes(), 0);
    // The answer arrives after the notice and is still delivered.
    silent.answer("<html>risposta</html>");
    ASSERT_TRUE(waitUntil([&] { return recorder.outcomes() > 0; }));
    EXPECT_EQ(recorder.pages, QList<QByteArray>{"<html>risposta</html>"});
    EXPECT_EQ(recorder.slowNotices, 1);
}

// The whole-request limit and the per-request time-out each end the lookup with one error.
TEST_F(TaxClientTest, TimeLimitsReportOneConnectionError)
{
    const struct {
        const char *name;
        std::chrono::milliseconds requestTimeout;
        std::chrono::milliseconds requestLimit;
    } cases[] = {{"request limit", 10s, 300ms}, {"request time-out", 150ms, 10s}};
    for (const auto &c : cases) {
        ShortTimeouts timeouts(50ms, c.requestTimeout, c.requestLimit);
        SilentServer silent;
        pointAt(silent.base());
        Recorder recorder;
        HttpBolloInfoGetterByPlate client;
        client.setDelegate(&recorder);
        client.setPlate("XY98765");
        client.getData();
        ASSERT_TRUE(waitUntil([&] { return recorder.outcomes() > 0; })) << c.name;
        // Each connection the client opened must also be closed.
        ASSERT_TRUE(waitUntil([&] { return silent.connections() > 0 && silent.closed() == silent.connections(); }))
            << c.name;
        EXPECT_EQ(recorder.errors, QStringList{"XY98765"}) << c.name;
        EXPECT_TRUE(recorder.pages.isEmpty()) << c.name;
        // The 50 ms notice comes before either end (150 ms or 300 ms), so each case sees exactly
        // one.
        EXPECT_EQ(recorder.slowNotices, 1) << c.name;
        EXPECT_FALSE(client.isRunning()) << c.name;
    }
}

TEST_F(TaxClientTest, RefusedConnectionIsAConnectionError)
{
    ShortTimeouts timeouts(5s, 5s, 10s);
    quint16 port = 0;
    {
        // The probe takes a free port and releases it at the end of this block, so the client's
        // connection is refused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    pointAt(QStringLiteral("http://127.0.0.1:%1").arg(port));
    Recorder recorder;
    HttpBolloInfoGetterByPlate client;
    client.setDelegate(&recorder);
    client.setPlate("AB123CD");
    client.getData();
    ASSERT_TRUE(waitUntil([&] { return recorder.outcomes() > 0; }));
    EXPECT_EQ(recorder.errors, QStringList{"AB123CD"});
}

TEST_F(TaxClientTest, CancelledOrPlatelessLookupsReportNothing)
{
    ShortTimeouts timeouts(50ms, 10s, 200ms);
    SilentServer silent;
    pointAt(silent.base());
    // A second lookup started afterwards, with the same waits: once it has failed, every timer
    // of the first one would have fired too.
    auto witnessFails = [] {
        Recorder recorder;
        HttpBolloInfoGetterByPlate witness;
        witness.setDelegate(&recorder);
        witness.setPlate("WITNESS");
        witness.getData();
        // The witness fails once its 200 ms limit passes.
        return waitUntil([&] { return recorder.errors.size() == 1; });
    };

    Recorder recorder;
    HttpBolloInfoGetterByPlate noPlate;
    noPlate.setDelegate(&recorder);
    // Without a plate, getData starts nothing.
    noPlate.getData();
    EXPECT_FALSE(noPlate.isRunning());
    ASSERT_TRUE(witnessFails());
    // The one connection is the witness's, so the plateless lookup never connected.
    EXPECT_EQ(silent.connections(), 1); // only the witness connected

    HttpBolloInfoGetterByPlate client;
    client.setDelegate(&recorder);
    client.setPlate("AB123CD");
    client.getData();
    client.cancelRequest();
    EXPECT_FALSE(client.isRunning());
    ASSERT_TRUE(witnessFails());
    // The cancelled client reports no outcome and no notice, even though its 50 ms wait has
    // passed.
    EXPECT_EQ(recorder.outcomes(), 0);
    EXPECT_EQ(recorder.slowNotices, 0);
}

// A client made with create() lives until its outcome even when its creator lets go of it.
TEST_F(TaxClientTest, CreatedClientKeepsItselfAliveUntilItsOutcome)
{
    ShortTimeouts timeouts(5s, 5s, 10s);
    LocalHttpServer server;
    server.server().route(kSubmitPath, [](const QHttpServerRequest &) {
        return QHttpServerResponse("text/html", QByteArray("<html>ok</html>"));
    });
    pointAt(server.baseUrl().toString());
    Recorder recorder;
    std::weak_ptr<HttpBolloInfoGetterByPlate> watch;
    {
        // create() returns a shared_ptr to a client that keeps itself alive.
        std::shared_ptr<HttpBolloInfoGetterByPlate> client = HttpBolloInfoGetterByPlate::create();
        client->setDelegate(&recorder);
        client->setPlate("AB123CD");
        client->getData();
        watch = client;
    }
    // The only outside shared_ptr has left scope, yet the client still exists.
    EXPECT_FALSE(watch.expired());
    ASSERT_TRUE(waitUntil([&] { return recorder.outcomes() > 0; }));
    EXPECT_EQ(recorder.pages.size(), 1);
    // The client expires once its outcome has been delivered.
    EXPECT_TRUE(waitUntil([&] { return watch.expired(); }));
}
