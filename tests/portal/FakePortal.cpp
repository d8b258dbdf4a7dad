/*
 * Serves a scripted HTTP/1.1 portal on a loopback port for the portal tests. onConnection gives
 * each accepted socket an empty buffer in m_buffers. onReadable collects bytes until the header
 * block and the declared body are complete, sorts the request into a Page, records it in requests
 * and passes it to handle. handle applies that page's Behaviour (silence, abort, redirect, trickle
 * or delay) before answer builds the real reply. answer checks the login form against userName and
 * password and serves the other pages only with this instance's session cookie. Every normal reply
 * closes its connection, so each request arrives on a fresh socket.
 */
#include "FakePortal.h"

#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

// Holds the greeting as the whole text of a span directly inside a div, the shape
// ValidateLoginPage accepts. It is served for a Welcome request that carries the session cookie.
const QByteArray FakePortal::kWelcomePage =
    "<html><body><div id='top'><span>Benvenuto</span> <span>MARIO ROSSI</span></div>"
    "<div><a href='/esci'>Esci</a></div></body></html>";
// Served when a login fails and when any page is asked for without the session cookie, so a client
// without a session gets the login form with status 200 rather than an error status.
const QByteArray FakePortal::kLoginPage =
    "<html><body><div><span>Accesso</span></div><form method='post'><input name='IDToken1'>"
    "<input name='IDToken2' type='password'></form><div><span>Utente o password non validi</span></div></body></html>";

namespace {

// Compared against the target with its query stripped, so a welcome request with any query string
// still matches.
const QByteArray kWelcomePath = "/portal/gotohome.jsp";
const QByteArray kStatementPath = "/cittadino/private/EstrattoConto.page";
// Counts the portals created in this process; together with the port it makes each instance's
// session token distinct, so a cookie issued by one portal never passes hasSession on another.
int g_sessions = 0;

// Only the codes this server sends get their own status line; any other code falls back to 404.
QByteArray statusLine(int code)
{
    switch (code) {
    case 200: return "HTTP/1.1 200 OK\r\n";
    case 302: return "HTTP/1.1 302 Found\r\n";
    case 307: return "HTTP/1.1 307 Temporary Redirect\r\n";
    default: return "HTTP/1.1 404 Not Found\r\n";
    }
}

// Every reply declares its Content-Length and Connection: close and then disconnects. extraHeaders
// must already end in CRLF, because the blank line that ends the headers is appended directly
// after it.
void respond(QTcpSocket *socket, int code, const QByteArray &body, const QByteArray &extraHeaders = {})
{
    QByteArray out = statusLine(code);
    out += "Content-Type: text/html; charset=UTF-8\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Connection: close\r\n";
    out += extraHeaders;
    out += "\r\n";
    out += body;
    socket->write(out);
    socket->disconnectFromHost();
}

// For example "/portal/gotohome.jsp?x=1" gives "/portal/gotohome.jsp"; a target without '?' is
// returned whole.
QByteArray pathOf(const QByteArray &target)
{
    const int q = target.indexOf('?');
    return q < 0 ? target : target.left(q);
}

} // namespace

// Port 0 lets the system pick a free port, which is read back through port(). A failed listen is
// recorded as a test failure rather than thrown. The token is built after listening, so it
// includes the real port: port 40123 on the third portal gives "tok-40123-3".
FakePortal::FakePortal()
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakePortal::onConnection);
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        ADD_FAILURE() << "fake portal could not listen on 127.0.0.1";
    m_sessionToken = "tok-" + QByteArray::number(port()) + "-" + QByteArray::number(++g_sessions);
}

// Closes the listener first so no new socket arrives, then aborts the sockets still open, so
// clients of silent or trickling pages see the connection end. keys() returns a copy, so the
// disconnected handler removing entries during abort does not disturb the loop.
FakePortal::~FakePortal()
{
    m_server.close();
    for (QTcpSocket *socket : m_buffers.keys())
        socket->abort();
}

QUrl FakePortal::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

// These host names must be the ones spelled inside loginTarget and overviewTarget, because
// onReadable compares those targets byte for byte.
QStringList FakePortal::configEntries() const
{
    return {
        QStringLiteral("portal/base_url=") + baseUrl().toString(),
        QStringLiteral("portal/access_manager_host=am.portal.test"),
        QStringLiteral("portal/home_host=home.portal.test"),
        QStringLiteral("portal/citizen_host=citizen.portal.test"),
    };
}

// Keeps the literal "&amp;" text, because the client's raw target must equal this string exactly
// to be classified as Login.
QByteArray FakePortal::loginTarget()
{
    return "/http://am.portal.test:8080/amserver/UI/Login?goto=http://home.portal.test:8080/portal/gotohome.jsp"
           "&amp;scope=null";
}

QByteArray FakePortal::overviewTarget()
{
    return "/http://citizen.portal.test:7777/cittadino/private/Scheda.page?invalidateSession=true";
}

QByteArray FakePortal::statementUrl() const
{
    return baseUrl().toEncoded() + kStatementPath + "?id=42";
}

// Only requests that were classified as a page are counted.
int FakePortal::count(Page page) const
{
    int n = 0;
    for (const Request &r : requests)
        n += (r.known && r.page == page) ? 1 : 0;
    return n;
}

// Decodes a form body. A trailing CRLF is dropped and pairs without '=' are skipped. '+' becomes a
// space before percent-decoding, so an encoded %2B stays a plus. A repeated name keeps its last
// value. Example: "a=x%26y+z" gives a -> "x&y z".
QMap<QString, QString> FakePortal::formFields(const QByteArray &body)
{
    QMap<QString, QString> fields;
    QByteArray text = body;
    if (text.endsWith("\r\n"))
        text.chop(2);
    for (const QByteArray &pair : text.split('&')) {
        const int eq = pair.indexOf('=');
        if (eq < 0)
            continue;
        QByteArray value = pair.mid(eq + 1);
        value.replace('+', ' ');
        fields.insert(QString::fromUtf8(pair.left(eq)), QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return fields;
}

// Loops because one newConnection signal can cover several pending sockets. The disconnected
// lambda drops the socket's buffer and defers its deletion, so onReadable's contains check ignores
// a socket whose connection has ended.
void FakePortal::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakePortal::onReadable(QTcpSocket *socket)
{
    if (!m_buffers.contains(socket))
        return;
    // Taken by reference so partial data persists across readyRead calls until a whole request has
    // arrived.
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    Request request;
    // Lines are split on '\n' alone; the '\r' left at each line end is removed by trimmed().
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        // A line with no name before its colon is skipped. Names are lower-cased, and a repeated
        // header keeps its last value.
        if (colon > 0)
            request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    // A missing or unparsable Content-Length counts as no body, which is what GET requests send.
    const int length = request.headers.value("content-length", "0").toInt();
    // Example: if the headers end at offset 120 and the length is 40, the request is complete only
    // at 164 bytes or more (120 + 4 + 40).
    if (buffer.size() < headerEnd + 4 + length)
        return; // body still coming
    request.body = buffer.mid(headerEnd + 4, length);
    // Clearing drops any bytes after the body; each connection is answered once and then closed.
    buffer.clear();

    const QByteArray path = pathOf(request.target);
    request.known = true;
    // Login matches only a POST with the exact target, and Overview needs the exact target
    // including its query. Welcome and Statement match by path alone.
    if (request.method == "POST" && request.target == loginTarget())
        request.page = Page::Login;
    else if (path == kWelcomePath)
        request.page = Page::Welcome;
    else if (request.target == overviewTarget())
        request.page = Page::Overview;
    else if (path == kStatementPath)
        request.page = Page::Statement;
    else
        request.known = false;
    // Recorded before any behaviour runs, so silent, refused or delayed pages still appear in
    // requests and in count.
    requests.append(request);
    handle(socket, request);
}

void FakePortal::handle(QTcpSocket *socket, const Request &request)
{
    if (!request.known) {
        respond(socket, 404, "<html><body>Pagina non trovata</body></html>");
        return;
    }
    // Indexed by the Page value, so the enum order Login..Statement must match the four slots of
    // m_behaviour.
    const Behaviour behaviour = m_behaviour[int(request.page)];
    switch (behaviour.mode) {
    // Leaves the socket open with no reply; only the client giving up or the destructor ends it.
    case Mode::Silent:
        return;
    case Mode::Close:
        socket->abort();
        return;
    // Same port and target but host name "localhost", so the client sees another origin even
    // though this server would answer there.
    case Mode::RedirectElsewhere:
        respond(socket, 307, QByteArray(),
                "Location: http://localhost:" + QByteArray::number(port()) + request.target + "\r\n");
        return;
    // Declares 100000 bytes but sends only a few and then one 'x' every 50 ms, so the body never
    // completes. The timer is parented to the socket and goes away with it.
    case Mode::Trickle: {
        socket->write(statusLine(200) + "Content-Type: text/html\r\nContent-Length: 100000\r\n\r\n<html>");
        auto *timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket] { socket->write("x"); });
        timer->start(50);
        return;
    }
    case Mode::Normal:
        break;
    }
    if (behaviour.delayMs > 0) {
        // The request is captured by value because the caller's reference does not outlive this
        // call. Using the socket as context drops the timer if the socket is deleted first.
        QTimer::singleShot(behaviour.delayMs, socket, [this, socket, request] { answer(socket, request); });
        return;
    }
    answer(socket, request);
}

// Splits the Cookie header on ';' and needs one trimmed entry equal to PORTALSESSION= and this
// instance's token exactly.
bool FakePortal::hasSession(const Request &request) const
{
    for (const QByteArray &cookie : request.headers.value("cookie").split(';')) {
        if (cookie.trimmed() == "PORTALSESSION=" + m_sessionToken)
            return true;
    }
    return false;
}

void FakePortal::answer(QTcpSocket *socket, const Request &request)
{
    switch (request.page) {
    case Page::Login: {
        const QMap<QString, QString> fields = formFields(request.body);
        // The decoded fields are compared, so percent-encoded characters in the body must decode
        // to exactly userName and password.
        if (fields.value("IDToken1") == userName && fields.value("IDToken2") == password) {
            // On success, a relative 302 to the welcome path sets the session cookie for every
            // path, which the later Welcome, Overview and Statement requests must send back.
            respond(socket, 302, QByteArray(),
                    "Location: " + kWelcomePath + "\r\nSet-Cookie: PORTALSESSION=" + m_sessionToken + "; Path=/\r\n");
        } else {
            respond(socket, 200, kLoginPage);
        }
        return;
    }
    case Page::Welcome:
        respond(socket, 200, hasSession(request) ? kWelcomePage : kLoginPage);
        return;
    case Page::Overview: {
        QByteArray page = overviewPage;
        // Substituted on each request so the link points at this instance's port.
        page.replace("{{STATEMENT_URL}}", statementUrl());
        respond(socket, 200, hasSession(request) ? page : kLoginPage);
        return;
    }
    case Page::Statement:
        respond(socket, 200, hasSession(request) ? statementPage : kLoginPage);
        return;
    }
}
