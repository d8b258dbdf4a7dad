#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Profile passwords as the Users table keeps them: an authenticated encryption (AES-256-GCM) of
// the password, written as kPrefix followed by the base64 of nonce, cipher text and tag. The
// profile's user name is bound to it as associated data, so a value copied onto another row
// does not decrypt.
//
// The 256-bit key is made once per data folder, and only while no encrypted password exists:
// a key that encrypted a stored password is never replaced. It lives in the system keyring
// (through the CredentialStore) where one answers, otherwise in kKeyFileName in the documents
// folder, a file readable and writable by its owner alone, created atomically (two processes
// starting at once end up with the same key). Both places are looked at, and the key that
// decrypts the stored passwords is the one used. A key file that cannot be read is reported and
// left as it is, never deleted or replaced; a keyring that does not answer while the stored
// passwords need its key is an error for the operation (lastError()), not a reason for a new key.
class PasswordVault
{
public:
    // An encrypted Password column value with its user name: tells which key is in use.
    struct Sample {
        QString column;
        QString userName;
    };

    static constexpr const char *kPrefix = "aes256gcm:";
    static constexpr const char *kKeyFileName = "Guidabook.key";
    // Account name of the key in the CredentialStore.
    static constexpr const char *kKeyAccount = "password-key";

    // Whether a Password column value is in the encrypted form.
    static bool isEncrypted(const QString &column);

    // The column text for `password`; nothing when no key can be had. `existing` is a password
    // already stored (none when there is none): the key used is the one that decrypts it.
    static std::optional<QString> encrypt(const QString &password, const QString &userName,
                                          const std::optional<Sample> &existing = std::nullopt);
    // The clear password of an encrypted column value; nothing when the value is not in the
    // encrypted form, was changed, belongs to another user name or was made with another key.
    static std::optional<QString> decrypt(const QString &column, const QString &userName);

    // Path of the key file of the current documents folder.
    static QString keyFilePath();
    // Drops the key kept in memory (the next call looks it up again).
    static void forgetKey();

    // The Italian explanation of the last failure to have a key (empty after a success).
    static QString lastError();
    // Whether the last failure was a lost key: the keyring answered and no key file exists, yet
    // no key decrypts the stored passwords (they can never be read again here).
    static bool keyLost();

private:
    static std::optional<QByteArray> key(const std::optional<Sample> &existing);
};
