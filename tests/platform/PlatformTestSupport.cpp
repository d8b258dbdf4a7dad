/*
 * Runs the Python helper scripts that the platform tests use and checks their results with gtest
 * expectations. runPythonHelper runs a script to completion and parses its standard output as one
 * JSON object. LocalSmtpServer starts the SMTP script as a long-lived child process and learns its
 * port from the first line the script prints. It stops the script by closing its standard input,
 * and reads received mail from its temporary folder as numbered .eml and .json files.
 */
#include "PlatformTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {
QString scriptPath(const QString &script)
{
    // The scripts folder is fixed at build time by a macro, and the script name is joined onto it.
    return QDir(QStringLiteral(MOTORINA_PLATFORM_SCRIPTS_DIR)).filePath(script);
}
} // namespace

QJsonObject runPythonHelper(const QString &script, const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(MOTORINA_TEST_PYTHON), QStringList{scriptPath(script)} + arguments);
    // Failures use EXPECT, not ASSERT, so an object is still returned (possibly empty) and the
    // calling test goes on.
    EXPECT_TRUE(process.waitForFinished(30000)) << qPrintable(script);
    const QByteArray out = process.readAllStandardOutput();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << qPrintable(script) << ": " << process.readAllStandardError().constData();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << out.constData();
    // A parse error or a non-object document gives an empty object here.
    return document.object();
}

LocalSmtpServer::LocalSmtpServer(Mode mode, const QString &certificate, const QString &user, const QString &password)
{
    const QString fixtures = QStringLiteral(MOTORINA_TLS_FIXTURES_DIR);
    // The server writes into this object's temporary folder, which lives exactly as long as the
    // server object.
    QStringList arguments{scriptPath(QStringLiteral("smtp_server.py")), QStringLiteral("--out"), m_folder.path(),
                          QStringLiteral("--mode")};
    arguments << (mode == Mode::StartTls ? QStringLiteral("starttls")
                  : mode == Mode::Smtps  ? QStringLiteral("smtps")
                                         : QStringLiteral("plain"));
    arguments << QStringLiteral("--cert") << QDir(fixtures).filePath(certificate + QStringLiteral(".pem"))
              << QStringLiteral("--key") << QDir(fixtures).filePath(certificate + QStringLiteral(".key"));
    // Login arguments are passed only with a user name; an empty user turns login off and the
    // password is ignored.
    if (!user.isEmpty())
        arguments << QStringLiteral("--user") << user << QStringLiteral("--password") << password;

    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->start(QStringLiteral(MOTORINA_TEST_PYTHON), arguments);
    // On any failure below, m_port stays 0, so isRunning() reports false.
    if (!m_process->waitForStarted(10000)) {
        ADD_FAILURE() << "SMTP server did not start";
        return;
    }
    QByteArray line;
    // Gathers output until a newline arrives; the loop gives up after 15 seconds with no new
    // output.
    while (!line.contains('\n') && m_process->waitForReadyRead(15000))
        line += m_process->readAllStandardOutput();
    // The first line must read "PORT <n>", e.g. "PORT 2525\n" gives mid(5) = "2525\n", trimmed and
    // parsed to 2525.
    if (!line.startsWith("PORT ")) {
        ADD_FAILURE() << "SMTP server did not report its port: " << line.constData()
                      << m_process->readAllStandardError().constData();
        return;
    }
    m_port = quint16(line.mid(5).trimmed().toUInt());
}

LocalSmtpServer::~LocalSmtpServer()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->closeWriteChannel(); // the server stops when its standard input closes
        // If the server ignores the closed input for 10 seconds, it is killed and given 3 more
        // seconds to end.
        if (!m_process->waitForFinished(10000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
}

int LocalSmtpServer::messageCount() const
{
    // Counts only .eml files, so the envelope .json files beside them are left out.
    return int(QDir(m_folder.path()).entryList({QStringLiteral("*.eml")}, QDir::Files).size());
}

QString LocalSmtpServer::messagePath(int number) const
{
    return QDir(m_folder.path()).filePath(QStringLiteral("%1.eml").arg(number));
}

QJsonObject LocalSmtpServer::envelope(int number) const
{
    QFile file(QDir(m_folder.path()).filePath(QStringLiteral("%1.json").arg(number)));
    // A missing envelope gives an empty object, not a test failure.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}
