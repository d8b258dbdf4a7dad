/*
 * Holds the outgoing mail account. load() parses the [smtp] group of an INI file into the struct,
 * save() writes the fields back, and isConfigured() and serverUrl() decide from those fields
 * whether and where mail can go. The password methods key the keyring by passwordAccount(), built
 * from user, host and port, so changing any of these makes them use a different entry.
 */
#include "platform/MailAccount.h"

#include "core/FSUtils.h"
#include "platform/MailFormat.h"
#include "platform/PlatformLogging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSettings>

bool MailAccount::isValidHost(const QString &host)
{
    if (host.startsWith(u'[') && host.endsWith(u']')) {
        QHostAddress address;
        return address.setAddress(host.mid(1, host.size() - 2))
            && address.protocol() == QAbstractSocket::IPv6Protocol;
    }
    static const QRegularExpression name(QStringLiteral(
        R"(^[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*$)"));
    return host.size() <= 253 && name.match(host).hasMatch();
}

bool MailAccount::isConfigured() const
{
    return isValidHost(host) && port > 0 && port <= 65535 && MailFormat::isValidAddress(senderAddress);
}

int MailAccount::defaultPort(Security security)
{
    return security == Security::Tls ? 465 : 587;
}

QUrl MailAccount::serverUrl() const
{
    // An empty URL rather than one built from an invalid host, port or sender.
    if (!isConfigured())
        return {};
    return QUrl(QStringLiteral("%1://%2:%3")
                    .arg(security == Security::Tls ? QStringLiteral("smtps") : QStringLiteral("smtp"), host)
                    .arg(port));
}

QString MailAccount::settingsPath()
{
    const QString folder = FSUtils::applicationDocumentsDirectory();
    // Empty when no documents folder is known; load() then returns an empty account and save()
    // fails.
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QString::fromLatin1(kFileName));
}

MailAccount MailAccount::load(const QString &path)
{
    MailAccount account;
    if (path.isEmpty() || !QFileInfo::exists(path))
        return account;
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(QStringLiteral("smtp"));
    account.host = file.value(QStringLiteral("host")).toString().trimmed();
    // Any value other than "ssl", "tls" or "smtps", including a missing key, means STARTTLS.
    const QString security = file.value(QStringLiteral("security")).toString().trimmed().toLower();
    account.security = (security == QLatin1String("ssl") || security == QLatin1String("tls")
                        || security == QLatin1String("smtps"))
                           ? Security::Tls
                           : Security::StartTls;
    bool ok = false;
    // Read as text and converted, so a missing or non-numeric port falls back to the mode's
    // default, 465 or 587, instead of 0; a written "0" still parses and leaves the account
    // unconfigured.
    const int port = file.value(QStringLiteral("port")).toString().trimmed().toInt(&ok);
    account.port = ok ? port : defaultPort(account.security);
    account.senderAddress = file.value(QStringLiteral("sender")).toString().trimmed();
    account.userName = file.value(QStringLiteral("user")).toString().trimmed();
    // A read error is only logged; whatever values were read are still returned.
    if (file.status() != QSettings::NoError)
        qCWarning(lcPlatform, "The mail settings file could not be read: %s", qPrintable(path));
    return account;
}

bool MailAccount::save(const QString &path, QString *error) const
{
    auto fail = [&](const QString &text) {
        qCWarning(lcPlatform, "Mail settings not saved: %s", qPrintable(path));
        if (error)
            *error = text;
        return false;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("Nessuna cartella dei dati in cui salvare le impostazioni della posta."));
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        // QSettings writes through a temporary file renamed over the old one.
        QSettings file(path, QSettings::IniFormat);
        // clear() drops every key already in the file, so keys or groups added by hand do not
        // survive a save.
        file.clear();
        file.beginGroup(QStringLiteral("smtp"));
        file.setValue(QStringLiteral("host"), host);
        file.setValue(QStringLiteral("port"), port);
        file.setValue(QStringLiteral("security"),
                      security == Security::Tls ? QStringLiteral("ssl") : QStringLiteral("starttls"));
        file.setValue(QStringLiteral("sender"), senderAddress);
        file.setValue(QStringLiteral("user"), userName);
        file.endGroup();
        file.sync();
        if (file.status() != QSettings::NoError)
            return fail(QStringLiteral("Impossibile salvare le impostazioni della posta in %1.").arg(path));
    }
    // Runs after the QSettings object has left scope, so the file is in place before its mode is
    // set to owner read and write.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

QString MailAccount::passwordAccount() const
{
    return QStringLiteral("smtp:%1@%2:%3").arg(userName, host).arg(port);
}

CredentialStore::Status MailAccount::storePassword(const QString &password) const
{
    return CredentialStore::current().writePassword(passwordAccount(), password);
}

CredentialStore::Status MailAccount::readPassword(QString *password) const
{
    return CredentialStore::current().readPassword(passwordAccount(), password);
}

CredentialStore::Status MailAccount::removePassword() const
{
    return CredentialStore::current().removePassword(passwordAccount());
}
