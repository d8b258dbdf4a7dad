#pragma once

#include <QHash>
#include <QString>

#include <memory>

// The system keyring, where the key that encrypts the profiles' passwords lives (see
// PasswordVault). The database keeps only the encrypted passwords.
//
// The process-wide backend is chosen on first use from MOTORINA_CREDENTIAL_STORE:
//   "keychain" (default)  the system keyring through QtKeychain (Secret Service, KWallet, ...)
//   "memory"              kept in this process only (tests, throw-away runs)
//   "none" or "file"      no keyring: the key lives in the key file of the data folder
// When the keyring does not answer (a machine without a desktop session), calls fail with
// Status::Unavailable; PasswordVault then uses its key file, unless the stored passwords were
// encrypted with a key that lives in the keyring (see PasswordVault).
class CredentialStore
{
public:
    enum class Status { Ok, NotFound, Unavailable, Failed };

    virtual ~CredentialStore();

    virtual QString backendName() const = 0;
    // Whether passwords can be kept at all (probes the keyring once per process).
    virtual bool isAvailable() = 0;
    virtual Status writePassword(const QString &account, const QString &password) = 0;
    virtual Status readPassword(const QString &account, QString *password) = 0;
    virtual Status removePassword(const QString &account) = 0;

    static CredentialStore &current();
    // Replaces the process-wide backend.
    static void setCurrent(std::unique_ptr<CredentialStore> store);
    // Changes each time the backend is replaced (keys read from the old one are then stale).
    static int generation();
    // The backend named by MOTORINA_CREDENTIAL_STORE (the keyring when unset or unknown).
    static std::unique_ptr<CredentialStore> createDefault();

    // The Italian explanation shown when a password could not be kept (no keyring and no
    // writable key file).
    static QString unavailableMessage();
};

// The system keyring. Every call waits for the keyring's answer (at most a few seconds).
class KeychainCredentialStore : public CredentialStore
{
public:
    explicit KeychainCredentialStore(const QString &service = QStringLiteral("Motorina - Portale dell'Automobilista"));

    QString backendName() const override { return QStringLiteral("keychain"); }
    bool isAvailable() override;
    Status writePassword(const QString &account, const QString &password) override;
    Status readPassword(const QString &account, QString *password) override;
    Status removePassword(const QString &account) override;

private:
    QString m_service;
    int m_available = -1; // -1 not probed yet
};

// Passwords kept in this process only. `available` false behaves like a machine without keyring.
class MemoryCredentialStore : public CredentialStore
{
public:
    explicit MemoryCredentialStore(bool available = true) : m_available(available) {}

    QString backendName() const override { return m_available ? QStringLiteral("memory") : QStringLiteral("none"); }
    bool isAvailable() override { return m_available; }
    Status writePassword(const QString &account, const QString &password) override;
    Status readPassword(const QString &account, QString *password) override;
    Status removePassword(const QString &account) override;

    int entryCount() const { return int(m_entries.size()); }

private:
    bool m_available;
    QHash<QString, QString> m_entries;
};
