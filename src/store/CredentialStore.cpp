/*
 * Picks the process-wide password backend and implements two of them: one that talks to the system
 * keyring through QtKeychain, and one that keeps passwords in a hash in memory. current() builds
 * the backend named by an environment variable the first time it is asked for one. setCurrent()
 * replaces the backend and bumps a generation counter, so callers can tell when keys they read
 * earlier come from a backend that is gone. The keyring backend blocks each call in a nested event
 * loop until the job answers or 10 s pass, and treats a missing answer as Unavailable.
 */
#include "store/CredentialStore.h"

#include "core/Logging.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

// Holds the backend until the next setCurrent() destroys it, so a reference from current() must
// not be kept across that call.
std::unique_ptr<CredentialStore> g_store;
// Starts at 0 and only setCurrent() increments it.
int g_generation = 0;

// A keyring that does not answer within this time counts as unavailable.
constexpr int kKeychainWaitMs = 10000;

// Runs a keychain job to its end. Returns false when the keyring did not answer in time.
bool runJob(QKeychain::Job &job)
{
    // The job lives on the caller's stack, so it must not delete itself when it finishes.
    job.setAutoDelete(false);
    job.setInsecureFallback(false); // never fall back to a plain-text settings file
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(kKeychainWaitMs);
    // The job may report before start() returns; the flag check then skips the loop, because a
    // quit() sent before exec() would not stop it.
    job.start();
    // Only user input is held back while waiting; timers and other events, including the job's
    // own, are still delivered.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return finished;
}

// Maps QtKeychain errors to the four statuses. Any error not listed here, such as a denied access,
// becomes Failed.
CredentialStore::Status statusOf(const QKeychain::Job &job)
{
    switch (job.error()) {
    case QKeychain::NoError:
        return CredentialStore::Status::Ok;
    case QKeychain::EntryNotFound:
        return CredentialStore::Status::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return CredentialStore::Status::Unavailable;
    default:
        return CredentialStore::Status::Failed;
    }
}

} // namespace

CredentialStore::~CredentialStore() = default;

CredentialStore &CredentialStore::current()
{
    // Created on first use without any lock.
    if (!g_store)
        g_store = createDefault();
    return *g_store;
}

void CredentialStore::setCurrent(std::unique_ptr<CredentialStore> store)
{
    g_store = std::move(store);
    ++g_generation;
}

int CredentialStore::generation()
{
    return g_generation;
}

std::unique_ptr<CredentialStore> CredentialStore::createDefault()
{
    // For example, "  Memory " becomes "memory" and gives an available in-memory store. An unset
    // or unknown value falls through to the keyring.
    const QString choice = qEnvironmentVariable("MOTORINA_CREDENTIAL_STORE").trimmed().toLower();
    if (choice == QLatin1String("memory"))
        return std::make_unique<MemoryCredentialStore>(true);
    if (choice == QLatin1String("none") || choice == QLatin1String("file"))
        return std::make_unique<MemoryCredentialStore>(false);
    return std::make_unique<KeychainCredentialStore>();
}

QString CredentialStore::unavailableMessage()
{
    return QStringLiteral("Impossibile conservare la password in modo sicuro (nessun portachiavi di sistema "
                          "e nessun file di chiave scrivibile nella cartella dei dati): la password non viene "
                          "salvata e andrà inserita di nuovo a ogni aggiornamento del profilo.");
}

KeychainCredentialStore::KeychainCredentialStore(const QString &service)
    : m_service(service)
{
}

bool KeychainCredentialStore::isAvailable()
{
    // The probe runs once per object. A timeout or error is cached as 0 as well, so later calls
    // return Unavailable at once instead of waiting again.
    if (m_available < 0) {
        QKeychain::ReadPasswordJob probe(m_service);
        probe.setKey(QStringLiteral("motorina-keyring-probe"));
        const bool answered = runJob(probe);
        const Status status = answered ? statusOf(probe) : Status::Unavailable;
        // NotFound also counts as available: a keyring that answers, even with no entry under the
        // probe key, can keep passwords.
        m_available = (status == Status::Ok || status == Status::NotFound) ? 1 : 0;
        if (!m_available)
            qCWarning(lcStore, "System keyring not available (%s)",
                      answered ? qPrintable(probe.errorString()) : "no answer");
    }
    return m_available == 1;
}

CredentialStore::Status KeychainCredentialStore::writePassword(const QString &account, const QString &password)
{
    if (!isAvailable())
        return Status::Unavailable;
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(account);
    job.setTextData(password);
    // A keyring that does not answer gives Unavailable rather than Failed, as in the probe.
    if (!runJob(job))
        return Status::Unavailable;
    const Status status = statusOf(job);
    if (status != Status::Ok)
        qCWarning(lcStore, "Keyring write failed: %s", qPrintable(job.errorString()));
    return status;
}

CredentialStore::Status KeychainCredentialStore::readPassword(const QString &account, QString *password)
{
    if (!isAvailable())
        return Status::Unavailable;
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(account);
    if (!runJob(job))
        return Status::Unavailable;
    const Status status = statusOf(job);
    // On any other status *password is left untouched. A null pointer is allowed, for checking
    // that an entry exists.
    if (status == Status::Ok && password)
        *password = job.textData();
    return status;
}

CredentialStore::Status KeychainCredentialStore::removePassword(const QString &account)
{
    if (!isAvailable())
        return Status::Unavailable;
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(account);
    if (!runJob(job))
        return Status::Unavailable;
    return statusOf(job);
}

CredentialStore::Status MemoryCredentialStore::writePassword(const QString &account, const QString &password)
{
    if (!m_available)
        return Status::Unavailable;
    // Writing an account that is already stored overwrites its password.
    m_entries.insert(account, password);
    return Status::Ok;
}

CredentialStore::Status MemoryCredentialStore::readPassword(const QString &account, QString *password)
{
    if (!m_available)
        return Status::Unavailable;
    const auto it = m_entries.constFind(account);
    if (it == m_entries.constEnd())
        return Status::NotFound;
    if (password)
        *password = *it;
    return Status::Ok;
}

CredentialStore::Status MemoryCredentialStore::removePassword(const QString &account)
{
    if (!m_available)
        return Status::Unavailable;
    // remove() returns how many entries it dropped, so 0 means the account was not there.
    return m_entries.remove(account) ? Status::Ok : Status::NotFound;
}
