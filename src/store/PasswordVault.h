#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Profile passwords as the Users table keeps them: an authenticated encryption (AES-256-GCM) of
// the password, written as kPrefix followed by the base64 of nonce, cipher text and tag. The
// profile's user name is bound to it as associated data, so a value copied onto another row
// does not decrypt.
//
// The 256-bit key is made once per data folder. It lives in the system keyring (through the
// CredentialStore) where one answers, otherwise in kKeyFileName in the documents folder, a file
// readable and writable by its owner alone. A key file that exists is always preferred, so that
// passwords written while no keyring answered stay readable once one does.
class PasswordVault
{
public:
    static constexpr const char *kPrefix = "aes256gcm:";
    static constexpr const char *kKeyFileName = "Guidabook.key";
    // Account name of the key in the CredentialStore.
    static constexpr const char *kKeyAccount = "password-key";

    // Whether a Password column value is in the encrypted form.
    static bool isEncrypted(const QString &column);

    // The column text for `password`; nothing when no key can be had.
    static std::optional<QString> encrypt(const QString &password, const QString &userName);
    // The clear password of an encrypted column value; nothing when the value is not in the
    // encrypted form, was changed, belongs to another user name or was made with another key.
    static std::optional<QString> decrypt(const QString &column, const QString &userName);

    // Path of the key file of the current documents folder.
    static QString keyFilePath();
    // Drops the key kept in memory (the next call looks it up again).
    static void forgetKey();

private:
    static std::optional<QByteArray> key();
};
