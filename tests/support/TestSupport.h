#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QJsonDocument>
#include <QStringList>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class QHttpServer;
class QHttpServerRequest;

// A fresh documents folder for one test: the store opens its database there, and the previous
// database instance is closed on both ends.
class TestDataDir
{
public:
    TestDataDir();
    ~TestDataDir();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// Shortens every network wait for the lifetime of the object.
class ShortTimeouts
{
public:
    explicit ShortTimeouts(std::chrono::milliseconds slowNotice = std::chrono::milliseconds(50),
                           std::chrono::milliseconds requestTimeout = std::chrono::milliseconds(200),
                           std::chrono::milliseconds requestLimit = std::chrono::milliseconds(600));
    ~ShortTimeouts();

private:
    std::chrono::milliseconds m_saved[3];
};

// Reads a file of the test's fixtures folder (MOTORINA_FIXTURES_DIR); fails the test when missing.
QByteArray readFixtureFile(const QString &folder, const QString &name);
#define readFixture(name) readFixtureFile(QStringLiteral(MOTORINA_FIXTURES_DIR), name)

// Writes a configuration file pointing the given sections' base URLs at `base` and loads it.
// `entries` are "section/key=value" lines.
void loadTestConfig(const QString &path, const QStringList &entries);

// A QHttpServer listening on 127.0.0.1 on a free port.
class LocalHttpServer
{
public:
    LocalHttpServer();
    ~LocalHttpServer();
    QHttpServer &server() { return *m_server; }
    quint16 port() const { return m_port; }
    QUrl baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }

private:
    std::unique_ptr<QHttpServer> m_server;
    quint16 m_port = 0;
};

// One run of motorina-cli (the binary built beside the tests).
struct CliResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QJsonDocument json() const; // standard output read as JSON (null when it is not JSON)
};

// Runs motorina-cli with `args` (add "--data-dir", dir yourself), feeding `input` on standard
// input. The event loop keeps running meanwhile, so an in-process LocalHttpServer can answer it.
CliResult runCli(const QStringList &args, const QByteArray &input = {},
                 std::chrono::milliseconds timeout = std::chrono::milliseconds(60000));

// Runs the event loop until `done` returns true or `timeout` passes; returns done().
bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
