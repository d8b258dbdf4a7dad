/*
 * Test helpers for the scanner tests. NotificationRecorder captures notifications from the default
 * centre, and HeldHttpServer accepts raw TCP connections and answers only when a test calls
 * respond. LocalHttpsServer serves HTTPS with fixture certificates, and
 * trustTestCertificateAuthority adds the test CA to the process-wide TLS defaults. LogCounter
 * swaps in a message handler backed by file-level globals, so only one counter should be alive at
 * a time. ConnectivityOverride pushes a reachability state into the ConnectivityManager singleton,
 * and an environment variable set during static initialisation marks the process and its children
 * as connected.
 */
#include "ScannerTestSupport.h"

#include "TestSupport.h"
#include "core/ConnectivityManager.h"

#include <QFile>
#include <QMutex>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

#include <gtest/gtest.h>

NotificationRecorder::NotificationRecorder(const QStringList &names)
{
    for (const QString &name : names) {
        // Every observer is registered under m_context as its key, so the destructor can remove
        // all of them with one call. Each captured notification is appended in arrival order.
        NotificationCenter::defaultCenter().addObserver(&m_context, name,
                                                        [this](const Notification &n) { m_received.append(n); });
    }
}

NotificationRecorder::~NotificationRecorder()
{
    // This must run before m_received is destroyed, because the observers' lambdas capture this.
    NotificationCenter::defaultCenter().removeObserver(&m_context);
}

QStringList NotificationRecorder::names() const
{
    QStringList list;
    // The list follows arrival order and keeps duplicates, so two dataOK posts give {"dataOK",
    // "dataOK"}.
    for (const Notification &n : m_received)
        list << n.name;
    return list;
}

HeldHttpServer::HeldHttpServer()
{
    // Port 0 lets the system pick a free port. On failure the test is marked failed, but the
    // object still exists with no port.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        ADD_FAILURE() << "held server could not listen";
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        // Several connections can be pending at one signal, so the loop drains all of them.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // The shared_ptr is held both by m_held and by the readyRead lambda, so the buffer
            // outlives either side. Because socket is a QPointer, it reads as null once Qt deletes
            // the socket.
            auto held = std::make_shared<Held>();
            held->socket = socket;
            m_held.append(held);
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [held, socket] { held->request += socket->readAll(); });
        }
    });
}

QUrl HeldHttpServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

QByteArray HeldHttpServer::requestHead(int i) const
{
    const QByteArray &request = m_held.at(i)->request;
    // The head counts as complete only after the blank line that ends the headers. A partly
    // arrived request gives an empty result.
    const qsizetype end = request.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : request.left(end);
}

bool HeldHttpServer::isOpen(int i) const
{
    const QTcpSocket *socket = m_held.at(i)->socket;
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}

void HeldHttpServer::respond(int i, const QByteArray &body)
{
    QTcpSocket *socket = m_held.at(i)->socket;
    // If the client has already closed the connection, or the socket is gone, nothing is written.
    // This lets tests show that an abandoned request can no longer be answered.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    // Content-Length and Connection: close let the client take the body as complete when the
    // server closes the connection.
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
                  + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    socket->disconnectFromHost();
}

QString fixturePath(const QString &name)
{
    // MOTORINA_FIXTURES_DIR is a string macro supplied at build time. The name is appended after a
    // slash without normalisation.
    return QStringLiteral(MOTORINA_FIXTURES_DIR) + '/' + name;
}

LocalHttpsServer::LocalHttpsServer(const QString &certificateFixture, const QString &keyFixture)
{
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(fixturePath(certificateFixture));
    QFile keyFile(fixturePath(keyFixture));
    // If either fixture is missing, the server never listens, and m_port stays 0.
    if (certificates.isEmpty() || !keyFile.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "test certificate or key missing";
        return;
    }
    m_server.sslSetup(certificates.first(), QSslKey(&keyFile, QSsl::Rsa));
    // QHttpServer::listen returns the bound port, or 0 on failure, which is why 0 serves as the
    // failure check.
    m_port = m_server.listen(QHostAddress::LocalHost, 0);
    if (m_port == 0)
        ADD_FAILURE() << "local HTTPS server could not listen on 127.0.0.1";
}

QUrl LocalHttpsServer::baseUrl() const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(m_port));
}

void trustTestCertificateAuthority()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    const QList<QSslCertificate> ca = QSslCertificate::fromPath(fixturePath(QStringLiteral("test-ca.pem")));
    ASSERT_EQ(ca.size(), 1);
    // Checking first keeps repeated calls from adding the same CA to the default configuration
    // again.
    if (!config.caCertificates().contains(ca.first())) {
        config.addCaCertificates(ca);
        QSslConfiguration::setDefaultConfiguration(config);
    }
}

namespace {
QMutex g_logLock;
// These globals are shared by every LogCounter and guarded by g_logLock, because the handler may
// run on any thread.
const char *g_logText = nullptr;
int g_logCount = 0;
QtMessageHandler g_previousHandler = nullptr;

void countingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker locker(&g_logLock);
        // Matching is a plain substring test on each message of any type. The earlier handler is
        // still called afterwards, so output is not swallowed.
        if (g_logText && message.contains(QLatin1String(g_logText)))
            ++g_logCount;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}
} // namespace

LogCounter::LogCounter(const char *text)
{
    QMutexLocker locker(&g_logLock);
    g_logText = text;
    g_logCount = 0;
    // The earlier handler is kept so that messages are forwarded and the destructor can put it
    // back.
    g_previousHandler = qInstallMessageHandler(countingHandler);
}

LogCounter::~LogCounter()
{
    // The handler is restored before the text is cleared, so countingHandler never sees a dangling
    // pattern while it is still installed.
    qInstallMessageHandler(g_previousHandler);
    QMutexLocker locker(&g_logLock);
    g_logText = nullptr;
}

int LogCounter::count() const
{
    QMutexLocker locker(&g_logLock);
    return g_logCount;
}

ConnectivityOverride::ConnectivityOverride(bool connected)
{
    ReachabilityState state;
    state.status = connected ? NetworkStatus::ReachableViaWiFi : NetworkStatus::NotReachable;
    ConnectivityManager::instance()->updateConnectivityStatus(state);
}

ConnectivityOverride::~ConnectivityOverride()
{
    ReachabilityState state;
    // The destructor always restores a WiFi-reachable state, whatever the state was before
    // construction.
    state.status = NetworkStatus::ReachableViaWiFi;
    ConnectivityManager::instance()->updateConnectivityStatus(state);
}

namespace {
// The test servers live on 127.0.0.1, which is there with or without a network; the flag (and
// every motorina-cli started by a test) must not depend on the machine's connection.
const bool g_assumeConnected = [] {
    // This runs during static initialisation, before any test. Child processes inherit the
    // environment, so every started CLI sees the variable too.
    qputenv("MOTORINA_ASSUME_CONNECTED", "1");
    return true;
}();
} // namespace
