/*
 * Implements the shared test helpers: a per-test documents folder that also resets the database
 * instance, a scoped cut of the process-wide network timeouts, fixture reading, writing and
 * loading an INI configuration, a loopback HTTP server on a free port, and running the CLI binary
 * as a child process. TestDataDir and ShortTimeouts change global state in their constructors and
 * put it back in their destructors, so nested objects restore correctly because locals are
 * destroyed in reverse order. Waiting goes through QTest::qWaitFor, which keeps the event loop
 * turning so in-process servers and network replies make progress.
 */
#include "TestSupport.h"

#include "core/AppConfig.h"
#include "core/FSUtils.h"
#include "core/NetworkAccess.h"
#include "store/DbManager.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QHttpServer>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

TestDataDir::TestDataDir()
{
    DbManager::resetInstance();
    FSUtils::setDocumentsDirectoryOverride(m_dir.path());
}

TestDataDir::~TestDataDir()
{
    // The reset comes before the override is cleared and before m_dir is destroyed after this
    // body, so the next test cannot reach a database left in the deleted folder.
    DbManager::resetInstance();
    FSUtils::setDocumentsDirectoryOverride(QString());
}

ShortTimeouts::ShortTimeouts(std::chrono::milliseconds slowNotice, std::chrono::milliseconds requestTimeout,
                             std::chrono::milliseconds requestLimit)
{
    NetworkTimeouts &t = NetworkTimeouts::current();
    // The slots are fixed as 0 slowNotice, 1 requestTimeout, 2 requestLimit, and the destructor
    // reads them back by the same indices.
    m_saved[0] = t.slowNotice;
    m_saved[1] = t.requestTimeout;
    m_saved[2] = t.requestLimit;
    t.slowNotice = slowNotice;
    t.requestTimeout = requestTimeout;
    t.requestLimit = requestLimit;
}

ShortTimeouts::~ShortTimeouts()
{
    NetworkTimeouts &t = NetworkTimeouts::current();
    t.slowNotice = m_saved[0];
    t.requestTimeout = m_saved[1];
    t.requestLimit = m_saved[2];
}

QByteArray readFixtureFile(const QString &folder, const QString &name)
{
    QFile file(folder + '/' + name);
    if (!file.open(QIODevice::ReadOnly)) {
        // ADD_FAILURE marks the test failed but lets it go on, so the caller gets an empty array
        // instead of a crash.
        ADD_FAILURE() << "fixture missing: " << qPrintable(file.fileName());
        return {};
    }
    return file.readAll();
}

void loadTestConfig(const QString &path, const QStringList &entries)
{
    {
        QSettings settings(path, QSettings::IniFormat);
        // clear() drops keys left at this path by an earlier call.
        settings.clear();
        for (const QString &entry : entries) {
            const int eq = entry.indexOf('=');
            settings.setValue(entry.left(eq), entry.mid(eq + 1));
        }
    }
    AppConfig::load(path);
}

LocalHttpServer::LocalHttpServer()
    : m_server(std::make_unique<QHttpServer>())
{
    // Port 0 lets the system pick a free port; listen returns the port it got, or 0 on failure.
    m_port = m_server->listen(QHostAddress::LocalHost, 0);
    if (m_port == 0)
        ADD_FAILURE() << "local HTTP server could not listen on 127.0.0.1";
}

LocalHttpServer::~LocalHttpServer() = default;

bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    return QTest::qWaitFor(done, int(timeout.count()));
}

QJsonDocument CliResult::json() const
{
    return QJsonDocument::fromJson(out);
}

CliResult runCli(const QStringList &args, const QByteArray &input, std::chrono::milliseconds timeout)
{
    CliResult result;
    QProcess process;
    process.start(QStringLiteral(MOTORINA_CLI_PATH), args);
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << "motorina-cli did not start (build the motorina-cli target): " << MOTORINA_CLI_PATH;
        return result;
    }
    if (!input.isEmpty())
        process.write(input);
    // The write channel is closed even when there is no input, so a child reading standard input
    // sees its end and does not block.
    process.closeWriteChannel();
    if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, timeout)) {
        ADD_FAILURE() << "motorina-cli did not finish: " << qPrintable(args.join(' '));
        // After kill, the short wait lets the child end before the QProcess object is destroyed.
        process.kill();
        process.waitForFinished(5000);
    }
    // A crash or kill reports -1, so it is never mistaken for a real exit code.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}
