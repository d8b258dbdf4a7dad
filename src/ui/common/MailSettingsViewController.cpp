/*
 * Keeps two copies of the account: m_account holds what is being edited, and m_stored holds what
 * was last loaded or saved and names the keyring entry now in use. The port and the typed password
 * stay as text beside them until save(). Each setter emits changed() only on a real difference.
 * load() rebuilds everything from the account file. save() checks the fields, writes the file, and
 * then keeps, moves, stores or removes the keyring password depending on whether the user, server
 * and port identity changed. removeAccount() saves an empty account and loads it back.
 */
#include "ui/common/MailSettingsViewController.h"

#include "platform/MailFormat.h"

MailSettingsViewController::MailSettingsViewController(QObject *parent)
    : QObject(parent)
    , m_path(MailAccount::settingsPath())
{
    // The port is kept as text so that half-typed or invalid input can sit in the field; it
    // becomes a number only in save().
    m_port = QString::number(m_account.port);
}

void MailSettingsViewController::setHost(const QString &host)
{
    // Compared after trimming, so adding only surrounding blanks emits nothing.
    if (host.trimmed() == m_account.host)
        return;
    m_account.host = host.trimmed();
    emit changed();
}

void MailSettingsViewController::setPort(const QString &port)
{
    if (port.trimmed() == m_port)
        return;
    m_port = port.trimmed();
    emit changed();
}

void MailSettingsViewController::setSecurity(int security)
{
    // Any value but 1 means STARTTLS, so a value out of range falls back to it.
    const auto mode = security == 1 ? MailAccount::Security::Tls : MailAccount::Security::StartTls;
    if (mode == m_account.security)
        return;
    const auto other = mode == MailAccount::Security::Tls ? MailAccount::Security::StartTls : MailAccount::Security::Tls;
    // A port left empty or at the other mode's default follows the new mode, while a port the user
    // chose is kept.
    if (m_port.isEmpty() || m_port == QString::number(MailAccount::defaultPort(other)))
        m_port = QString::number(MailAccount::defaultPort(mode));
    m_account.security = mode;
    emit changed();
}

void MailSettingsViewController::setSender(const QString &sender)
{
    if (sender.trimmed() == m_account.senderAddress)
        return;
    m_account.senderAddress = sender.trimmed();
    emit changed();
}

void MailSettingsViewController::setUserName(const QString &user)
{
    if (user.trimmed() == m_account.userName)
        return;
    m_account.userName = user.trimmed();
    emit changed();
}

void MailSettingsViewController::setPassword(const QString &password)
{
    // Not trimmed, since blanks may be part of a password.
    if (password == m_password)
        return;
    m_password = password;
    emit changed();
}

void MailSettingsViewController::setPasswordStored(bool stored)
{
    if (stored == m_passwordStored)
        return;
    m_passwordStored = stored;
    emit passwordStoredChanged();
}

QString MailSettingsViewController::passwordPlaceholder() const
{
    return m_passwordStored ? QStringLiteral("Salvata nel portachiavi") : QStringLiteral("Password");
}

QString MailSettingsViewController::footerText() const
{
    return QStringLiteral("Le mail escono da questo server, sempre cifrate (STARTTLS sulla porta 587, SMTPS sulla "
                          "porta 465). La password resta nel portachiavi del sistema. Senza un account le mail "
                          "vengono aperte nel programma di posta del computer.");
}

void MailSettingsViewController::load()
{
    m_account = MailAccount::load(m_path);
    m_stored = m_account;
    m_port = QString::number(m_account.port);
    // The password field is never filled from the keyring, so a load always starts it empty.
    m_password.clear();
    emit changed();
    QString ignored;
    // The keyring is asked only when a host is set; the text read is thrown away, because only its
    // presence counts.
    setPasswordStored(!m_account.host.isEmpty() && m_account.readPassword(&ignored) == CredentialStore::Status::Ok);
}

bool MailSettingsViewController::save()
{
    const QString title = QStringLiteral("Impostazioni non valide");
    if (!MailAccount::isValidHost(m_account.host)) {
        emit alert(title, QStringLiteral("Scrivi il nome del server di posta in uscita (per esempio smtp.esempio.it)."));
        return false;
    }
    bool ok = false;
    const int port = m_port.toInt(&ok);
    if (!ok || port < 1 || port > 65535) {
        emit alert(title, QStringLiteral("La porta deve essere un numero da 1 a 65535."));
        return false;
    }
    if (!MailFormat::isValidAddress(m_account.senderAddress)) {
        emit alert(title, QStringLiteral("Scrivi un indirizzo e-mail valido come mittente."));
        return false;
    }
    // A user name needs a password, either typed now or already in the keyring.
    if (!m_account.userName.isEmpty() && m_password.isEmpty() && !m_passwordStored) {
        emit alert(title, QStringLiteral("Scrivi la password dell'utente %1.").arg(m_account.userName));
        return false;
    }
    // The number is written into the account only after every check has passed, so a refused save
    // leaves the port as it was.
    m_account.port = port;

    // A password belongs to the user, server and port it was given for: when any of them
    // changes, the old one is removed and the new one must be typed.
    const bool sameIdentity = m_account.passwordAccount() == m_stored.passwordAccount();
    // With a new identity, the keyring flag refers to the old entry, so it cannot stand in for a
    // typed password.
    if (!sameIdentity && !m_account.userName.isEmpty() && m_password.isEmpty()) {
        emit alert(title, QStringLiteral("Il server o l'utente sono cambiati: scrivi di nuovo la password."));
        return false;
    }

    QString error;
    if (!m_account.save(m_path, &error)) {
        emit alert(QStringLiteral("Impossibile salvare"), error);
        return false;
    }
    // The old entry goes only after the file was written, so a failed write leaves the keyring as
    // it was.
    if (!sameIdentity && !m_stored.host.isEmpty())
        m_stored.removePassword();
    // The stored flag carries over only when the identity is unchanged and nothing new was typed.
    bool stored = sameIdentity && m_passwordStored;
    if (m_account.userName.isEmpty()) {
        m_account.removePassword();
        stored = false;
    } else if (!m_password.isEmpty()) {
        if (m_account.storePassword(m_password) != CredentialStore::Status::Ok) {
            // The file already holds the new account, so m_stored follows it even without a
            // password; saved() is not emitted.
            m_stored = m_account;
            setPasswordStored(false);
            emit alert(QStringLiteral("Password non salvata"), CredentialStore::unavailableMessage());
            return false;
        }
        stored = true;
    }
    m_stored = m_account;
    m_password.clear();
    emit changed();
    setPasswordStored(stored);
    emit saved();
    return true;
}

void MailSettingsViewController::removeAccount()
{
    // The keyring entry is named by the stored account, so it is removed before that account is
    // emptied.
    if (!m_stored.host.isEmpty())
        m_stored.removePassword();
    MailAccount empty;
    QString error;
    if (!empty.save(m_path, &error)) {
        emit alert(QStringLiteral("Impossibile salvare"), error);
        return;
    }
    load();
}
