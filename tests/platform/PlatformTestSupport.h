#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Runs one of the Python helpers of this folder on the system interpreter; fails the test when
// it does not exit with status 0. Returns its standard output read as a JSON object.
QJsonObject runPythonHelper(const QString &script, const QStringList &arguments);

// The local SMTP server (smtp_server.py) on 127.0.0.1, a free port, for as long as it lives.
// Received messages land in messageFolder() as 1.eml, 2.eml, ... with 1.json, ... beside them.
class LocalSmtpServer
{
public:
    enum class Mode { StartTls, Smtps, Plain };

    // `certificate` names a pair of the TLS fixtures ("server" or "untrusted"); with `user`,
    // a login with `password` is required.
    explicit LocalSmtpServer(Mode mode, const QString &certificate = QStringLiteral("server"),
                             const QString &user = {}, const QString &password = {});
    ~LocalSmtpServer();

    bool isRunning() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    QString messageFolder() const { return m_folder.path(); }
    // The messages received so far.
    int messageCount() const;
    QString messagePath(int number) const;
    QJsonObject envelope(int number) const;

private:
    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
};
