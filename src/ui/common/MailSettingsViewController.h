#pragma once

#include "platform/MailAccount.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The mail account screen: outgoing server, port, security (STARTTLS or SMTPS), sender address,
// user name and password. The settings go to the account file, the password to the keyring.
class MailSettingsViewController : public QObject
{
    Q_OBJECT
    // In QML the page MailSettingsPage.qml carries the screen, and this view model the one below.
    QML_NAMED_ELEMENT(MailSettingsViewModel)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY changed)
    Q_PROPERTY(QString port READ port WRITE setPort NOTIFY changed)
    // 0 STARTTLS, 1 SMTPS.
    Q_PROPERTY(int security READ security WRITE setSecurity NOTIFY changed)
    Q_PROPERTY(QString sender READ sender WRITE setSender NOTIFY changed)
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY changed)
    // What the user typed in the password field (never read back from the keyring).
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    // A password for the stored account is in the keyring.
    Q_PROPERTY(bool passwordStored READ passwordStored NOTIFY passwordStoredChanged)
    Q_PROPERTY(QString passwordPlaceholder READ passwordPlaceholder NOTIFY passwordStoredChanged)
    Q_PROPERTY(bool loading READ loading CONSTANT)
    Q_PROPERTY(QString footerText READ footerText CONSTANT)
public:
    explicit MailSettingsViewController(QObject *parent = nullptr);

    QString title() const { return QStringLiteral("Account di posta"); }
    QString host() const { return m_account.host; }
    void setHost(const QString &host);
    QString port() const { return m_port; }
    void setPort(const QString &port);
    int security() const { return m_account.security == MailAccount::Security::Tls ? 1 : 0; }
    // Switching the mode also switches a port left at the other mode's usual one.
    void setSecurity(int security);
    QString sender() const { return m_account.senderAddress; }
    void setSender(const QString &sender);
    QString userName() const { return m_account.userName; }
    void setUserName(const QString &user);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    bool passwordStored() const { return m_passwordStored; }
    QString passwordPlaceholder() const;
    bool loading() const { return false; }
    QString footerText() const;

    // Reads the account file and asks the keyring whether its password is there.
    Q_INVOKABLE void load();
    // Checks the fields and saves; true when saved (then saved() is emitted).
    Q_INVOKABLE bool save();
    // Removes the account file's settings and the password.
    Q_INVOKABLE void removeAccount();

    // The path the account is kept in (tests).
    void setSettingsPath(const QString &path) { m_path = path; }

signals:
    void changed();
    void passwordStoredChanged();
    void alert(const QString &title, const QString &message);
    void saved();

private:
    void setPasswordStored(bool stored);

    QString m_path;
    MailAccount m_account;
    MailAccount m_stored; // as last read or saved: the keyring entry it names
    QString m_port;
    QString m_password;
    bool m_passwordStored = false;
};
