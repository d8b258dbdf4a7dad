#pragma once

#include "store/CredentialStore.h"

#include <QString>
#include <QUrl>

// The user's outgoing mail server. Kept in "Posta.ini" in the documents folder (a small INI
// file the user may also edit by hand, readable by its owner only):
//
//   [smtp]
//   host=smtp.example.it
//   port=587
//   security=starttls      ; or "ssl" (SMTPS, TLS from the first byte, usually port 465)
//   sender=mario.rossi@example.it
//   user=mario.rossi@example.it
//
// The password never goes into the file: it lives in the system keyring (CredentialStore) under
// passwordAccount(), which names the user and the server, so a password is only ever sent to
// the server it was given for.
struct MailAccount {
    enum class Security { StartTls, Tls };

    static constexpr const char *kFileName = "Posta.ini";

    QString host;
    int port = 587;
    Security security = Security::StartTls;
    QString senderAddress;
    QString userName; // empty: the server takes mail without login

    // Whether mail can be sent through this account: a valid host name or address, a port,
    // a valid sender address.
    bool isConfigured() const;
    // The usual port of each mode: 587 (STARTTLS) and 465 (SMTPS).
    static int defaultPort(Security security);
    // "smtp://host:port" (STARTTLS required) or "smtps://host:port"; empty when not configured.
    QUrl serverUrl() const;

    // The settings file of the current documents folder.
    static QString settingsPath();
    // The account in `path`; an empty (not configured) account when there is none.
    static MailAccount load(const QString &path = settingsPath());
    // Writes the account atomically; false with *error (Italian) when it cannot.
    bool save(const QString &path = settingsPath(), QString *error = nullptr) const;

    // The password in the keyring.
    QString passwordAccount() const;
    CredentialStore::Status storePassword(const QString &password) const;
    CredentialStore::Status readPassword(QString *password) const;
    CredentialStore::Status removePassword() const;

    // Whether `host` is a host name, an IPv4 address or a bracketed IPv6 address (nothing that
    // could change the server address built from it).
    static bool isValidHost(const QString &host);
};
