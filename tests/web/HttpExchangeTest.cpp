// The HTTP exchange of the web clients against servers on 127.0.0.1: request building and form
// bodies, the page's own character set, what counts as an answer, the waits, the redirect and
// TLS rules, and log lines without secrets.

#include "TestSupport.h"

#include "core/AppConfig.h"
#include "core/NetworkAccess.h"
#include "web/HttpExchange.h"

#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

Q_LOGGING_CATEGORY(lcExchangeTest, "motorina.exchangetest")

namespace {

// --- Helpers ---

// The receiving side of a form: pairs split at "&" and "=", "+" read as a blank, %XX decoded.
QList<std::pair<QString, QString>> decodeForm(const QByteArray &body)
{
    QList<std::pair<QString, QString>> fields;
    for (const QByteArray &pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        auto decode = [](QByteArray part) { return QString::fromUtf8(QByteArray::fromPercentEncoding(part.replace('+', ' '))); };
        fields.append({decode(pair.left(eq)), decode(pair.mid(eq + 1))});
    }
    return fields;
}

QByteArray httpResponse(int status, const QByteArray &body, const QList<QByteArray> &headers = {})
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: " + QByteArray::number(body.size())
                     + "\r\nConnection: close\r\n";
    for (const QByteArray &header : headers)
        out += header + "\r\n";
    return out + "\r\n" + body;
}

// An HTTP server that hands every complete request to `onRequest`, which may answer it at once,
// later or never.
class RawServer
{
public:
    struct Connection {
        QPointer<QTcpSocket> socket;
        QByteArray data;
        bool handled = false;
        bool closed = false;
    };
    std::function<void(int index, const QByteArray &request)> onRequest;

    RawServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                const int index = int(m_connections.size());
                m_connections.append(std::make_shared<Connection>());
                m_connections.last()->socket = socket;
                QObject::connect(socket, &QTcpSocket::readyRead, [this, index] { read(index); });
                QObject::connect(socket, &QTcpSocket::disconnected, [this, index] { m_connections[index]->closed = true; });
            }
        });
    }
    QUrl url(const QString &pathAndQuery, const QString &host = QStringLiteral("127.0.0.1")) const
    {
        return QUrl(QStringLiteral("http://%1:%2%3").arg(host).arg(m_server.serverPort()).arg(pathAndQuery));
    }
    int requests() const
    {
        return int(std::count_if(m_connections.begin(), m_connections.end(), [](const auto &c) { return c->handled; }));
    }
    QByteArray request(int i) const { return m_connections.at(i)->data; }
    bool closed(int i) const { return m_connections.at(i)->closed; }
    void respond(int i, const QByteArray &response)
    {
        if (QTcpSocket *socket = m_connections.at(i)->socket) {
            socket->write(response);
            socket->flush();
        }
    }
    void close(int i)
    {
        if (QTcpSocket *socket = m_connections.at(i)->socket)
            socket->disconnectFromHost();
    }

private:
    void read(int index)
    {
        Connection &c = *m_connections[index];
        c.data += c.socket->readAll();
        const qsizetype headEnd = c.data.indexOf("\r\n\r\n");
        if (c.handled || headEnd < 0)
            return;
        qsizetype length = 0;
        for (const QByteArray &line : c.data.left(headEnd).split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        if (c.data.size() < headEnd + 4 + length)
            return;
        c.handled = true;
        if (onRequest)
            onRequest(index, c.data);
    }

    // Before the server, whose sockets still signal while it goes.
    QList<std::shared_ptr<Connection>> m_connections;
    QTcpServer m_server;
};

// Everything one exchange signals, in order.
struct Recorder {
    QStringList events;
    std::optional<HttpExchange::Answer> answer;
    std::optional<HttpExchange::Failure> failure;
    QObject context;

    explicit Recorder(HttpExchange &exchange)
    {
        QObject::connect(&exchange, &HttpExchange::answerStarted, &context, [this] { events << "started"; });
        QObject::connect(&exchange, &HttpExchange::slowToAnswer, &context, [this] { events << "slow"; });
        QObject::connect(&exchange, &HttpExchange::answered, &context, [this](const HttpExchange::Answer &a) {
            events << "answered";
            answer = a;
        });
        QObject::connect(&exchange, &HttpExchange::failed, &context, [this](const HttpExchange::Failure &f) {
            events << "failed";
            failure = f;
        });
    }
    bool done() const { return answer || failure; }
};

// Log lines of every category, "category: message".
QStringList *g_log = nullptr;
QtMessageHandler g_previous = nullptr;
void captureLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_log)
        g_log->append(QString::fromLatin1(context.category ? context.category : "") + ": " + message);
    if (g_previous)
        g_previous(type, context, message);
}

class HttpExchangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NetworkAccess::clearCookies();
        g_log = &log;
        g_previous = qInstallMessageHandler(captureLog);
    }
    void TearDown() override
    {
        qInstallMessageHandler(g_previous);
        g_log = nullptr;
    }

    bool logged(const QString &line) const { return log.contains(line); }

    HttpExchange exchange{lcExchangeTest};
    QStringList log;
};

// A QHttpServer speaking HTTPS on 127.0.0.1 with a certificate pair of the fixtures.
struct LocalHttpsServer {
    QHttpServer server;
    quint16 port = 0;
    LocalHttpsServer(const char *certificate, const char *key)
    {
        const QString dir = QStringLiteral(MOTORINA_TLS_FIXTURES_DIR "/");
        QFile keyFile(dir + key);
        if (!keyFile.open(QIODevice::ReadOnly))
            ADD_FAILURE() << "missing key " << key;
        server.sslSetup(QSslCertificate::fromPath(dir + certificate).value(0), QSslKey(&keyFile, QSsl::Rsa));
        port = server.listen(QHostAddress::LocalHost, 0);
    }
    QUrl url(const QString &path) const { return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(path)); }
};

// Trusts the fixtures' test authority while it lives.
struct TrustTestAuthority {
    QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    TrustTestAuthority()
    {
        QSslConfiguration trusting = saved;
        trusting.addCaCertificates(QSslCertificate::fromPath(QStringLiteral(MOTORINA_TLS_FIXTURES_DIR "/test-ca.pem")));
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    ~TrustTestAuthority() { QSslConfiguration::setDefaultConfiguration(saved); }
};

HttpExchange::Request get(const QUrl &url)
{
    HttpExchange::Request request;
    request.url = url;
    return request;
}

HttpExchange::Request post(const QUrl &url, const QByteArray &body)
{
    HttpExchange::Request request;
    request.url = url;
    request.method = "POST";
    request.body = body;
    request.contentType = "application/x-www-form-urlencoded";
    return request;
}

} // namespace

// --- Bodies, addresses and pages without a server ---

TEST(HttpExchangeForms, ValuesAreEncodedAndComeBackUnchanged)
{
    const struct {
        QString value;
        const char *plus;
        const char *percent;
    } cases[] = {
        {"AB123CD", "AB123CD", "AB123CD"},
        {"", "", ""},
        {"Calcola importo", "Calcola+importo", "Calcola%20importo"},
        {"p&ss=w+rd", "p%26ss%3Dw%2Brd", "p%26ss%3Dw%2Brd"},
        {"100%", "100%25", "100%25"},
        {"-._~", "-._~", "-._~"},
        {"è/?#", "%C3%A8%2F%3F%23", "%C3%A8%2F%3F%23"},
        {"a\r\nb", "a%0D%0Ab", "a%0D%0Ab"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        EXPECT_EQ(HttpExchange::formEncode(c.value, HttpExchange::Blank::Plus), QByteArray(c.plus));
        EXPECT_EQ(HttpExchange::formEncode(c.value, HttpExchange::Blank::Percent), QByteArray(c.percent));
        for (auto blank : {HttpExchange::Blank::Plus, HttpExchange::Blank::Percent}) {
            const auto fields = decodeForm(HttpExchange::formBody({{"name", c.value}, {"next", "x"}}, blank));
            ASSERT_EQ(fields.size(), 2);
            EXPECT_EQ(fields.at(0).second, c.value);
            EXPECT_EQ(fields.at(1), std::make_pair(QString("next"), QString("x")));
        }
    }
    EXPECT_EQ(HttpExchange::formBody({{"a b", "1"}, {"c", "2 3"}}), "a+b=1&c=2+3");
    EXPECT_EQ(HttpExchange::formBody({}), "");
}

TEST(HttpExchangePages, DecodedInTheirOwnCharacterSet)
{
    const QByteArray latin1 = QByteArray("perch\xe8 pi\xf9");
    const QByteArray utf8 = QString("perchè più").toUtf8();
    const QString text = QStringLiteral("perchè più");
    const QByteArray latin1Meta = "<html><head><meta charset=\"iso-8859-1\"></head><body>" + latin1 + "</body></html>";
    const QByteArray latin1HttpEquiv =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\"></head>" + latin1;
    const QByteArray utf8Meta = "<meta charset=utf-8>" + utf8;
    const struct {
        const char *label;
        QByteArray page;
        QByteArray contentType;
        QString expected;
    } cases[] = {
        {"header charset", latin1, "text/html; charset=ISO-8859-1", text},
        {"quoted header charset", latin1, "text/html;charset=\"iso-8859-1\"", text},
        {"meta charset", latin1Meta, "text/html", "<html><head><meta charset=\"iso-8859-1\"></head><body>" + text + "</body></html>"},
        {"http-equiv charset", latin1HttpEquiv, "",
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\"></head>" + text},
        {"header wins over meta", "<meta charset=utf-8>" + latin1, "text/html; charset=iso-8859-1", "<meta charset=utf-8>" + text},
        {"utf-8 meta", utf8Meta, "", "<meta charset=utf-8>" + text},
        {"nothing declared", utf8, "", text},
        {"unknown charset", utf8, "text/html; charset=x-unknown-set", text},
        {"declared utf-8 but latin-1 bytes", latin1, "text/html; charset=utf-8", text},
        {"byte-order mark wins", "\xef\xbb\xbf" + utf8, "text/html; charset=iso-8859-1", text},
        {"empty", "", "text/html", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HttpExchange::decodePage(c.page, c.contentType), c.expected) << c.label;

    EXPECT_EQ(HttpExchange::charsetOf("text/html; charset=UTF-8"), "UTF-8");
    EXPECT_EQ(HttpExchange::charsetOf("text/html; boundary=x; CHARSET = 'latin1' "), "latin1");
    EXPECT_EQ(HttpExchange::charsetOf("text/html"), "");
    EXPECT_EQ(HttpExchange::charsetOf("text/html; charsetx=1"), "");
}

TEST(HttpExchangeAddresses, BaseAddressesAndEscaping)
{
    QTemporaryDir dir;
    loadTestConfig(dir.filePath("c.ini"), {"svc/plain=https://host.example", "svc/slashes=https://host.example/base//",
                                           "svc/port=http://127.0.0.1:8080/"});
    EXPECT_EQ(HttpExchange::configuredAddress("svc", "plain", "/a/b.htm?x=1"), "https://host.example/a/b.htm?x=1");
    EXPECT_EQ(HttpExchange::configuredAddress("svc", "slashes", "/a"), "https://host.example/base/a");
    EXPECT_EQ(HttpExchange::configuredAddress("svc", "port", "/http://other:7777/p"), "http://127.0.0.1:8080/http://other:7777/p");
    EXPECT_EQ(HttpExchange::configuredAddress("svc", "missing", "/a"), "/a");
    AppConfig::load(QString());

    const struct {
        const char *text;
        const char *encoded;
    } urls[] = {
        {"https://web.example/a b?x=è", "https://web.example/a%20b?x=%C3%A8"},
        {"https://web.example/http://am:8080/Login?goto=http://h:8080/g.jsp&amp;scope=null",
         "https://web.example/http://am:8080/Login?goto=http://h:8080/g.jsp&amp;scope=null"},
        {"http://h/p%20q", "http://h/p%20q"},
    };
    for (const auto &u : urls)
        EXPECT_EQ(HttpExchange::escapedUrl(QString::fromUtf8(u.text)).toEncoded(), QByteArray(u.encoded)) << u.text;
}

TEST(HttpExchangeMultipart, PartsInOrderThenTheClosingLine)
{
    HttpMultipartBody body("XyZ");
    EXPECT_EQ(body.body(), "--XyZ--\r\n");
    body.addField("udid", "");
    body.addField("notes", "due\r\nrighe è");
    body.addFile("attachment", "vehicle_image", "vehicle_image.jpg", "application/octet-stream", QByteArray("\xff\xd8\x00", 3));
    body.addField("a\"b\r\n", "v");
    EXPECT_EQ(body.body(), QByteArray("--XyZ\r\nContent-Disposition: form-data; name=\"udid\"\r\n\r\n\r\n"
                                      "--XyZ\r\nContent-Disposition: form-data; name=\"notes\"\r\n\r\ndue\r\nrighe ")
                               + QString("è").toUtf8()
                               + QByteArray("\r\n--XyZ\r\nContent-Disposition: attachment; name=\"vehicle_image\"; "
                                            "filename=\"vehicle_image.jpg\"\r\nContent-Type: application/octet-stream\r\n\r\n")
                               + QByteArray("\xff\xd8\x00", 3)
                               + "\r\n--XyZ\r\nContent-Disposition: form-data; name=\"a%22b%0D%0A\"\r\n\r\nv\r\n--XyZ--\r\n");
    EXPECT_EQ(body.contentType(), "multipart/form-data; boundary=XyZ");
}

TEST(HttpExchangeRedirects, Rule)
{
    const QUrl https("https://web.example/login");
    const QUrl http("http://web.example/page");
    const struct {
        QUrl from;
        const char *to;
        int status;
        bool body;
        bool toPlainHttp;
        bool followed;
    } cases[] = {
        // without a body every web address is followed
        {http, "http://other.example/x", 302, false, false, true},
        {http, "https://other.example/x", 301, false, false, true},
        {http, "http://other.example/x", 307, false, false, true},
        // 301, 302 and 303 go on with a GET, so a body is no reason to stop
        {http, "http://other.example/x", 303, true, false, true},
        // 307 and 308 resend the body: only to the same scheme, host and port
        {https, "https://web.example/altro", 307, true, false, true},
        {https, "https://WEB.example:443/altro", 308, true, false, true},
        {http, "http://web.example:80/altro", 307, true, false, true},
        {https, "https://other.example/altro", 307, true, false, false},
        {https, "https://web.example:8443/altro", 308, true, false, false},
        {https, "http://web.example/altro", 307, true, true, false},
        // from https to plain http only when the request allows it
        {https, "http://web.example/altro", 302, false, false, false},
        {https, "http://web.example/altro", 302, false, true, true},
        {https, "http://web.example/altro", 303, true, true, true},
        // never away from the web
        {http, "file:///etc/passwd", 302, false, true, false},
        {http, "ftp://web.example/x", 302, false, true, false},
        {http, "http:///nohost", 302, false, true, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(HttpExchange::acceptsRedirect(c.from, QUrl(c.to), c.status, c.body, c.toPlainHttp), c.followed)
            << c.from.toString().toStdString() << " -> " << c.to << " " << c.status << " body=" << c.body
            << " plain=" << c.toPlainHttp;
    }
}

// --- Against local servers ---

TEST_F(HttpExchangeTest, SendsMethodHeadersAndFormBody)
{
    LocalHttpServer server;
    QByteArray method, body;
    QList<QPair<QByteArray, QByteArray>> headers;
    server.server().route("/form", [&](const QHttpServerRequest &request) {
        method = request.method() == QHttpServerRequest::Method::Post ? "POST" : "other";
        body = request.body();
        headers = request.headers();
        return QHttpServerResponse("text/html", QByteArray("<html>ok</html>"));
    });
    const QList<std::pair<QString, QString>> fields{
        {"IDToken2", "p&ss=w+rd è%"}, {"IDToken1", "mario rossi"}, {"lang", "it"}};

    HttpExchange::Request request = post(server.baseUrl().resolved(QUrl("/form")), HttpExchange::formBody(fields) + "\r\n");
    request.userAgent = "Prova v1.2";
    request.headers = {{"Accept", "application/xml"}, {"X-Extra", "1"}};
    Recorder recorder(exchange);
    ASSERT_TRUE(exchange.send(request));
    EXPECT_TRUE(exchange.isRunning());
    ASSERT_TRUE(waitUntil([&] { return recorder.done(); }));

    EXPECT_EQ(recorder.events, QStringList({"started", "answered"}));
    EXPECT_FALSE(exchange.isRunning());
    EXPECT_EQ(recorder.answer->status, 200);
    EXPECT_EQ(recorder.answer->body, "<html>ok</html>");
    EXPECT_EQ(recorder.answer->contentType, "text/html");
    EXPECT_EQ(method, "POST");
    ASSERT_TRUE(body.endsWith("\r\n"));
    EXPECT_EQ(decodeForm(body.chopped(2)), fields);
    auto header = [&](const QByteArray &name) {
        for (const auto &h : std::as_const(headers))
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return h.second;
        return QByteArray();
    };
    EXPECT_EQ(header("User-Agent"), "Prova v1.2");
    EXPECT_EQ(header("Accept"), "application/xml");
    EXPECT_EQ(header("X-Extra"), "1");
    EXPECT_EQ(header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(HttpExchangeTest, Latin1PageIsReadInItsCharacterSet)
{
    LocalHttpServer server;
    const QByteArray page = "<html><body>Targa non trovata: perch\xe8 pi\xf9</body></html>";
    server.server().route("/latin1", [&] { return QHttpServerResponse("text/html; charset=ISO-8859-1", page); });
    server.server().route("/meta", [&] {
        return QHttpServerResponse("text/html", "<meta charset=\"ISO-8859-1\">" + page);
    });
    for (const char *path : {"/latin1", "/meta"}) {
        Recorder recorder(exchange);
        ASSERT_TRUE(exchange.send(get(server.baseUrl().resolved(QUrl(path)))));
        ASSERT_TRUE(waitUntil([&] { return recorder.done(); })) << path;
        ASSERT_TRUE(recorder.answer) << path;
        EXPECT_TRUE(recorder.answer->body.endsWith(page)) << path; // the bytes are handed on unchanged
        EXPECT_TRUE(recorder.answer->text().endsWith(QStringLiteral("Targa non trovata: perchè più</body></html>"))) << path;
    }
}

TEST_F(HttpExchangeTest, WhatCountsAsAnAnswer)
{
    LocalHttpServer server;
    server.server().route("/status/<arg>", [](int status) {
        return QHttpServerResponse("text/html", "page " + QByteArray::number(status),
                                   QHttpServerResponse::StatusCode(status));
    });
    using Rule = HttpExchange::AnswerRule;
    const struct {
        int status;
        Rule rule;
        bool answered;
    } cases[] = {
        {200, Rule::AnyStatus, true},      {404, Rule::AnyStatus, true},      {500, Rule::AnyStatus, true},
        {400, Rule::AnyStatus, true},      {204, Rule::AnyStatus, true},      {200, Rule::BelowStatus400, true},
        {204, Rule::BelowStatus400, true}, {404, Rule::BelowStatus400, false}, {503, Rule::BelowStatus400, false},
        {200, Rule::OnlyStatus200, true},  {204, Rule::OnlyStatus200, false},  {404, Rule::OnlyStatus200, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << " rule " << int(c.rule));
        HttpExchange::Request request = get(server.baseUrl().resolved(QUrl("/status/" + QString::number(c.status))));
        request.answerRule = c.rule;
        Recorder recorder(exchange);
        ASSERT_TRUE(exchange.send(request));
        ASSERT_TRUE(waitUntil([&] { return recorder.done(); }));
        if (c.answered) {
            ASSERT_TRUE(recorder.answer);
            EXPECT_EQ(recorder.answer->status, c.status);
            EXPECT_EQ(recorder.answer->body, c.status == 204 ? "" : "page " + QByteArray::number(c.status));
        } else {
            ASSERT_TRUE(recorder.failure);
            EXPECT_EQ(recorder.failure->kind, HttpExchange::Failure::Status);
            EXPECT_EQ(recorder.failure->status, c.status);
        }
    }

    // No usable answer: a port where nobody listens, a connection closed without an answer, and
    // an answer cut short (its status line came, but not the whole page).
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    RawServer raw;
    raw.onRequest = [&](int i, const QByteArray &request) {
        if (request.startsWith("GET /cut"))
            raw.respond(i, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort");
        raw.close(i);
    };
    const struct {
        QUrl url;
        QNetworkReply::NetworkError error;
    } failures[] = {
        {QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort)), QNetworkReply::ConnectionRefusedError},
        {raw.url("/nothing"), QNetworkReply::RemoteHostClosedError},
        {raw.url("/cut"), QNetworkReply::RemoteHostClosedError},
    };
    for (const auto &f : failures) {
        SCOPED_TRACE(f.url.toString().toStdString());
        Recorder recorder(exchange);
        ASSERT_TRUE(exchange.send(get(f.url)));
        ASSERT_TRUE(waitUntil([&] { return recorder.done(); }));
        ASSERT_TRUE(recorder.failure);
        EXPECT_EQ(recorder.failure->kind, HttpExchange::Failure::Transport);
        EXPECT_EQ(recorder.failure->error, f.error) << recorder.failure->description.toStdString();
        EXPECT_EQ(recorder.failure->url, f.url);
        EXPECT_FALSE(recorder.failure->description.isEmpty());
    }
}

TEST_F(HttpExchangeTest, AddressesThatAreNotWebAddressesAreNeverSent)
{
    for (const char *address : {"file:///etc/passwd", "ftp://web.example/x", "http:///nohost", "", "relative/path"}) {
        Recorder recorder(exchange);
        EXPECT_FALSE(exchange.send(get(QUrl(address)))) << address;
        EXPECT_FALSE(exchange.isRunning()) << address;
        EXPECT_TRUE(recorder.events.isEmpty()) << address;
    }
    EXPECT_TRUE(logged("motorina.exchangetest: Connection could not be created for ftp://web.example/x"))
        << log.join('\n').toStdString();
}

// The slow notice and the two time-outs, with waits short enough that the test never waits long.
TEST_F(HttpExchangeTest, SlowNoticeAndTimeLimits)
{
    const struct {
        const char *label;
        std::optional<std::chrono::milliseconds> slowNotice;
        std::optional<std::chrono::milliseconds> transferTimeout;
        std::chrono::milliseconds deadline;
        std::chrono::milliseconds answerAfter; // 0: never
        QStringList events;
        std::optional<HttpExchange::Failure::Kind> failure;
    } cases[] = {
        {"slow, then the answer", 20ms, std::nullopt, 5000ms, 150ms, {"slow", "started", "answered"}, std::nullopt},
        {"never answered: the limit", 20ms, std::nullopt, 150ms, 0ms, {"slow", "failed"}, HttpExchange::Failure::TimedOut},
        {"never answered: no progress", std::nullopt, 100ms, 5000ms, 0ms, {"failed"}, HttpExchange::Failure::Transport},
        {"limit before the notice", 5000ms, std::nullopt, 50ms, 0ms, {"failed"}, HttpExchange::Failure::TimedOut},
        {"limit already past", 5000ms, std::nullopt, 0ms, 0ms, {"failed"}, HttpExchange::Failure::TimedOut},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        log.clear();
        RawServer server;
        server.onRequest = [&](int i, const QByteArray &) {
            if (c.answerAfter > 0ms)
                QTimer::singleShot(c.answerAfter, [&server, i] { server.respond(i, httpResponse(200, "late")); });
        };
        HttpExchange::Request request = get(server.url("/wait"));
        request.slowNotice = c.slowNotice;
        request.transferTimeout = c.transferTimeout;
        request.deadline = QDeadlineTimer(c.deadline);
        Recorder recorder(exchange);
        ASSERT_TRUE(exchange.send(request));
        ASSERT_TRUE(waitUntil([&] { return recorder.done(); }));
        EXPECT_EQ(recorder.events, c.events);
        EXPECT_EQ(logged("motorina.exchangetest: Forcing user feedback"), c.events.contains("slow"));
        if (c.failure) {
            ASSERT_TRUE(recorder.failure);
            EXPECT_EQ(recorder.failure->kind, *c.failure);
            EXPECT_EQ(logged("motorina.exchangetest: Forcing network timeout"),
                      *c.failure == HttpExchange::Failure::TimedOut);
            // The abandoned request is closed on the wire.
            EXPECT_TRUE(waitUntil([&] { return server.requests() == 0 || server.closed(0); }));
        } else {
            EXPECT_EQ(recorder.answer->body, "late");
        }
    }
}

// A notice or a limit never comes after the request's end: a second request with the same
// waits, started afterwards, shows when they would have come.
TEST_F(HttpExchangeTest, WaitsEndWithTheRequest)
{
    RawServer server;
    server.onRequest = [&](int i, const QByteArray &request) {
        if (request.startsWith("GET /quick"))
            server.respond(i, httpResponse(200, "quick"));
    };
    auto request = [&](const char *path) {
        HttpExchange::Request r = get(server.url(path));
        r.slowNotice = 60ms;
        r.deadline = QDeadlineTimer(120ms);
        return r;
    };
    Recorder recorder(exchange);
    ASSERT_TRUE(exchange.send(request("/quick")));
    ASSERT_TRUE(waitUntil([&] { return recorder.done(); }));

    HttpExchange witness(lcExchangeTest);
    Recorder witnessed(witness);
    ASSERT_TRUE(witness.send(request("/held")));
    ASSERT_TRUE(waitUntil([&] { return witnessed.done(); }));
    EXPECT_EQ(witnessed.events, QStringList({"slow", "failed"}));
    EXPECT_EQ(recorder.events, QStringList({"started", "answered"}));

    // Cancelled: nothing at all follows, and the connection is closed.
    recorder.events.clear();
    recorder.answer.reset();
    ASSERT_TRUE(exchange.send(request("/held")));
    ASSERT_TRUE(waitUntil([&] { return server.requests() == 3; }));
    exchange.cancel();
    EXPECT_FALSE(exchange.isRunning());
    witnessed.events.clear();
    witnessed.failure.reset();
    ASSERT_TRUE(witness.send(request("/held")));
    ASSERT_TRUE(waitUntil([&] { return witnessed.done(); }));
    EXPECT_TRUE(recorder.events.isEmpty()) << recorder.events.join(',').toStdString();
    EXPECT_TRUE(waitUntil([&] { return server.closed(2); }));
}

TEST_F(HttpExchangeTest, ReceiversMaySendAgainOrCancelFromInsideASignal)
{
    LocalHttpServer server;
    server.server().route("/page/<arg>", [](int n) { return QHttpServerResponse("text/html", "page " + QByteArray::number(n)); });
    // A chain: every answer starts the next request until the third.
    QList<QByteArray> bodies;
    QObject context;
    QObject::connect(&exchange, &HttpExchange::answered, &context, [&](const HttpExchange::Answer &answer) {
        bodies << answer.body;
        if (bodies.size() < 3)
            exchange.send(get(server.baseUrl().resolved(QUrl("/page/" + QString::number(bodies.size() + 1)))));
    });
    ASSERT_TRUE(exchange.send(get(server.baseUrl().resolved(QUrl("/page/1")))));
    ASSERT_TRUE(waitUntil([&] { return bodies.size() == 3; }));
    EXPECT_EQ(bodies, (QList<QByteArray>{"page 1", "page 2", "page 3"}));
    EXPECT_FALSE(exchange.isRunning());

    // Cancelled when the answer starts: its end never arrives.
    HttpExchange other(lcExchangeTest);
    Recorder recorder(other);
    QObject::connect(&other, &HttpExchange::answerStarted, &context, [&] { other.cancel(); });
    ASSERT_TRUE(other.send(get(server.baseUrl().resolved(QUrl("/page/9")))));
    ASSERT_TRUE(waitUntil([&] { return !recorder.events.isEmpty(); }));
    HttpExchange witness(lcExchangeTest);
    Recorder witnessed(witness);
    ASSERT_TRUE(witness.send(get(server.baseUrl().resolved(QUrl("/page/8")))));
    ASSERT_TRUE(waitUntil([&] { return witnessed.done(); }));
    EXPECT_EQ(recorder.events, QStringList{"started"});
}

TEST_F(HttpExchangeTest, RedirectsOverPlainHttp)
{
    RawServer target; // reached as "localhost": another host for the rules
    target.onRequest = [&](int i, const QByteArray &) { target.respond(i, httpResponse(200, "target page")); };
    RawServer origin;
    QByteArray location;
    int status = 0;
    origin.onRequest = [&](int i, const QByteArray &request) {
        if (request.contains(" /same "))
            origin.respond(i, httpResponse(200, "same page"));
        else
            origin.respond(i, httpResponse(status, "<html>moved</html>", {"Location: " + location}));
    };
    const struct {
        const char *label;
        int status;
        bool elsewhere;
        bool withBody;
        bool followed;
    } cases[] = {
        {"302 GET elsewhere", 302, true, false, true},
        {"303 POST elsewhere goes on as GET", 303, true, true, true},
        {"307 POST to the same origin keeps its body", 307, false, true, true},
        {"307 POST elsewhere is refused", 307, true, true, false},
        {"308 POST elsewhere is refused", 308, true, true, false},
        {"307 GET elsewhere", 307, true, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        log.clear();
        status = c.status;
        location = c.elsewhere ? target.url("/moved?token=s3cr3t", "localhost").toEncoded()
                               : origin.url("/same").toEncoded();
        const int targetBefore = target.requests();
        const int originBefore = origin.requests();
        HttpExchange::Request request = c.withBody ? post(origin.url("/start"), "a=1&b=2") : get(origin.url("/start"));
        Recorder recorder(exchange);
        ASSERT_TRUE(exchange.send(request));
        ASSERT_TRUE(waitUntil([&] { return recorder.done(); }));
        if (c.followed) {
            ASSERT_TRUE(recorder.answer);
            // Only the final page's body: the redirect's own body is dropped.
            EXPECT_EQ(recorder.answer->body, c.elsewhere ? "target page" : "same page");
            EXPECT_EQ(recorder.events, QStringList({"started", "answered"}));
            const QByteArray hop = c.elsewhere ? target.request(targetBefore) : origin.request(originBefore + 1);
            const bool resent = c.status == 307 || c.status == 308;
            EXPECT_EQ(hop.startsWith("POST "), c.withBody && resent) << hop.constData();
            EXPECT_EQ(hop.endsWith("a=1&b=2"), c.withBody && resent) << hop.constData();
        } else {
            ASSERT_TRUE(recorder.failure);
            EXPECT_EQ(recorder.failure->kind, HttpExchange::Failure::Transport);
            EXPECT_EQ(target.requests(), targetBefore); // the body never went elsewhere
            EXPECT_TRUE(logged(QStringLiteral("motorina.exchangetest: Redirect refused: http://localhost:%1/moved")
                                   .arg(target.url("/").port())))
                << log.join('\n').toStdString();
        }
        for (const QString &line : std::as_const(log))
            EXPECT_FALSE(line.contains("s3cr3t")) << line.toStdString();
    }
}

TEST_F(HttpExchangeTest, TlsIsVerifiedAndPlainHttpOnlyWhenAllowed)
{
    TrustTestAuthority trust;
    LocalHttpServer plain;
    plain.server().route("/home", [] { return QHttpServerResponse("text/html", QByteArray("plain home")); });
    LocalHttpsServer secure("server.pem", "server.key");
    secure.server.route("/login", [&] {
        QHttpServerResponse response(QHttpServerResponder::StatusCode::Found);
        response.addHeader("Location", plain.baseUrl().toEncoded() + "/home");
        return response;
    });
    secure.server.route("/page", [] { return QHttpServerResponse("text/html", QByteArray("secure page")); });

    // A trusted certificate: the page arrives.
    {
        Recorder recorder(exchange);
        ASSERT_TRUE(exchange.send(get(secure.url("/page"))));
        ASSERT_TRUE(waitUntil([&] { return recorder.done(); }));
        ASSERT_TRUE(recorder.answer);
        EXPECT_EQ(recorder.answer->body, "secure page");
    }
    // From https to plain http: refused unless the request allows it.
    for (bool allowed : {false, true}) {
        HttpExchange::Request request = get(secure.url("/login"));
        request.followsToPlainHttp = allowed;
        Recorder recorder(exchange);
        ASSERT_TRUE(exchange.send(request));
        ASSERT_TRUE(waitUntil([&] { return recorder.done(); })) << allowed;
        if (allowed) {
            ASSERT_TRUE(recorder.answer);
            EXPECT_EQ(recorder.answer->body, "plain home");
        } else {
            ASSERT_TRUE(recorder.failure);
            EXPECT_EQ(recorder.failure->kind, HttpExchange::Failure::Transport);
        }
    }
    // A certificate the process does not trust: the request fails and nothing reaches the server.
    LocalHttpsServer untrusted("untrusted.pem", "untrusted.key");
    int reached = 0;
    untrusted.server.route("/page", [&] {
        ++reached;
        return QHttpServerResponse("text/html", QByteArray("should not be read"));
    });
    Recorder recorder(exchange);
    ASSERT_TRUE(exchange.send(post(untrusted.url("/page"), "secret=1")));
    ASSERT_TRUE(waitUntil([&] { return recorder.done(); }));
    ASSERT_TRUE(recorder.failure);
    EXPECT_EQ(recorder.failure->kind, HttpExchange::Failure::Transport);
    EXPECT_EQ(recorder.failure->error, QNetworkReply::SslHandshakeFailedError);
    EXPECT_EQ(reached, 0);
}

// Passwords, cookies, credentials in headers or addresses and bodies never reach the log, through
// every path where the exchange logs: refused redirect, slow notice, time-out, refused address.
TEST_F(HttpExchangeTest, LogLinesCarryNoSecrets)
{
    RawServer server;
    QList<QByteArray> requests;
    server.onRequest = [&](int i, const QByteArray &request) {
        requests << request;
        if (request.startsWith("GET /cookie"))
            server.respond(i, httpResponse(200, "ok", {"Set-Cookie: SESSION=c00kieVal; Path=/"}));
        else if (request.startsWith("POST /login"))
            server.respond(i, httpResponse(307, "", {"Location: " + server.url("/next?sid=qu3ryVal", "localhost").toEncoded()}));
        // "/held" never answers
    };
    auto run = [&](HttpExchange::Request request) {
        Recorder recorder(exchange);
        EXPECT_TRUE(exchange.send(request));
        EXPECT_TRUE(waitUntil([&] { return recorder.done(); }));
    };
    run(get(server.url("/cookie")));
    const QByteArray secretBody = HttpExchange::formBody({{"IDToken2", "Segret0Pwd"}, {"IDToken1", "mario"}});
    HttpExchange::Request login = post(server.url("/login"), secretBody);
    login.headers = {{"Authorization", "Basic dXNlcjpTZWdyZXQwUHdk"}};
    run(login);
    HttpExchange::Request held = post(server.url("/held"), secretBody);
    held.slowNotice = 10ms;
    held.deadline = QDeadlineTimer(80ms);
    run(held);
    EXPECT_FALSE(exchange.send(get(QUrl("ftp://mario:Segret0Pwd@web.example/x?sid=qu3ryVal"))));

    // The cookie did travel with the login, the body and the header too.
    ASSERT_GE(requests.size(), 2);
    EXPECT_TRUE(requests.at(1).contains("SESSION=c00kieVal"));
    EXPECT_TRUE(requests.at(1).contains("Segret0Pwd"));
    for (const char *line : {"Redirect refused: http://localhost:", "Forcing user feedback", "Forcing network timeout",
                             "Connection could not be created for ftp://web.example/x"}) {
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const QString &l) { return l.contains(line); }))
            << line << "\n" << log.join('\n').toStdString();
    }
    for (const QString &line : std::as_const(log)) {
        for (const char *secret : {"c00kieVal", "Segret0Pwd", "dXNlcjpTZWdyZXQwUHdk", "qu3ryVal", "IDToken", "mario"})
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    }
}

// A text holding the boundary line (a user's comment) stays inside its own part.
TEST(HttpMultipartBody, TextCannotForgeParts)
{
    HttpMultipartBody body("BOUND");
    body.addField("comment", "ciao\r\n--BOUND\r\nContent-Disposition: form-data; name=\"targa\"\r\n\r\nFORGED\r\n--BOUND--");
    body.addField("targa", "AB123CD");
    const QByteArray bytes = body.body();
    EXPECT_EQ(bytes.count("\r\n--BOUND\r\n") + (bytes.startsWith("--BOUND\r\n") ? 1 : 0), 2) << bytes.constData();
    EXPECT_EQ(bytes.count("name=\"targa\"\r\n\r\nAB123CD"), 1);
    EXPECT_TRUE(bytes.endsWith("\r\n--BOUND--\r\n"));
    EXPECT_EQ(bytes.count("--BOUND--"), 1);
}
