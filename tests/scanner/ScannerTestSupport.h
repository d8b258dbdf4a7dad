#pragma once

#include "core/NotificationCenter.h"

#include <QByteArray>
#include <QHttpServer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

// Records the notifications of the given names posted on the default centre while it lives.
class NotificationRecorder
{
public:
    explicit NotificationRecorder(const QStringList &names);
    ~NotificationRecorder();

    const QList<Notification> &received() const { return m_received; }
    QStringList names() const;
    int count() const { return int(m_received.size()); }

private:
    QObject m_context;
    QList<Notification> m_received;
};

// An HTTP server on 127.0.0.1 that holds every request until the test answers it, or never
// answers at all.
class HeldHttpServer
{
public:
    struct Held {
        QPointer<QTcpSocket> socket;
        QByteArray request; // what arrived so far
    };

    HeldHttpServer();
    QUrl baseUrl() const;
    int requestCount() const { return int(m_held.size()); }
    // The request line and headers of request `i` once they arrived, else empty.
    QByteArray requestHead(int i) const;
    // True while the client keeps request `i`'s connection open.
    bool isOpen(int i) const;
    // Answers request `i` with a 200 page.
    void respond(int i, const QByteArray &body);

private:
    QTcpServer m_server;
    QList<std::shared_ptr<Held>> m_held;
};

// A QHttpServer speaking HTTPS on 127.0.0.1 with a certificate and key from the fixtures.
class LocalHttpsServer
{
public:
    LocalHttpsServer(const QString &certificateFixture, const QString &keyFixture);
    QHttpServer &server() { return m_server; }
    QUrl baseUrl() const;

private:
    QHttpServer m_server;
    quint16 m_port = 0;
};

// Trusts the test certificate authority (fixtures/test-ca.pem) for every later request of this
// process.
void trustTestCertificateAuthority();

// The path of a fixture file.
QString fixturePath(const QString &name);

// Counts the log lines of one category containing `text` while it lives.
class LogCounter
{
public:
    explicit LogCounter(const char *text);
    ~LogCounter();
    int count() const;
};

// Forces the connectivity flag for the lifetime of the object.
class ConnectivityOverride
{
public:
    explicit ConnectivityOverride(bool connected);
    ~ConnectivityOverride();
};
