/*
 * Encrypts and decrypts profile passwords with OpenSSL AES-256-GCM and chooses the 32-byte key
 * they use. encrypt and decrypt both go through key(), which reuses g_cache while the key file
 * path and the CredentialStore generation match and the cached key decrypts the given sample.
 * Otherwise lookUpKey weighs the key file against the keyring entry, or makes a new key when
 * nothing is stored yet. decryptWith both tests candidate keys (through decrypts) and yields the
 * clear text. fail() records each outcome in g_lastError and g_keyLost, which lastError() and
 * keyLost() report and which key() clears on success.
 */
#include "store/PasswordVault.h"

#include "core/FSUtils.h"
#include "core/Logging.h"
#include "store/CredentialStore.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace {

// 32 bytes is the AES-256 key length, 12 bytes the GCM nonce and 16 bytes the full tag. A stored
// value is nonce, cipher text and tag, so it decodes to at least 28 bytes.
constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

struct CachedKey {
    // folder holds the key file path the key was found for, and key() compares it with
    // keyFilePath(). storeGeneration is CredentialStore::generation() at that time. An empty key
    // means nothing is cached.
    QString folder;
    int storeGeneration = -1;
    QByteArray key;
};
CachedKey g_cache;

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

std::optional<QByteArray> decodeKey(const QByteArray &text)
{
    // Trimming drops the newline that createKeyFile writes after the base64. Strict decoding and
    // the exact 32-byte length reject anything else, so a truncated or padded key counts as
    // unusable.
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != kKeyBytes)
        return std::nullopt;
    return decoded.decoded;
}

std::optional<QByteArray> newKey()
{
    QByteArray key(kKeyBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), kKeyBytes) != 1)
        return std::nullopt;
    return key;
}

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString g_lastError;
bool g_keyLost = false;

void fail(const QString &italian, bool lost = false)
{
    // Callers pass an empty text on success, which clears both the message and the lost flag.
    g_lastError = italian;
    g_keyLost = lost;
}

// What the key file holds: no file, a key, or a file that cannot be used (kept as it is).
struct FileKey {
    bool exists = false;
    std::optional<QByteArray> key;
};

FileKey readKeyFile(const QString &path)
{
    FileKey result;
    QFile file(path);
    if (!file.exists())
        return result;
    result.exists = true;
    // Any permission bit beyond read and write for the owner or user, that is group or other
    // access, resets the file to owner-only before it is read.
    if ((file.permissions() & ~(kOwnerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0) {
        qCWarning(lcStore, "Key file %s was readable by others: now owner only", qPrintable(path));
        file.setPermissions(kOwnerOnly);
    }
    // A file that exists but cannot be opened or decoded leaves exists true with no key. lookUpKey
    // treats that case as an error, never as a reason to make a new key.
    if (file.open(QIODevice::ReadOnly))
        result.key = decodeKey(file.readAll());
    if (!result.key)
        qCWarning(lcStore, "Key file %s cannot be read: it is kept as it is", qPrintable(path));
    return result;
}

// Writes a new key file atomically: a private temporary file beside it, linked under the final
// name only when no file has that name yet. When another process got there first, its key is
// the key.
std::optional<QByteArray> createKeyFile(const QString &path, const QByteArray &key)
{
    QTemporaryFile temp(path + QStringLiteral(".XXXXXX"));
    // Owner-only permissions are set before the key is written, and fsync puts the bytes on disk
    // before the file appears under its final name.
    if (!temp.open() || !temp.setPermissions(kOwnerOnly) || temp.write(key.toBase64() + '\n') < 0 || !temp.flush()
        || ::fsync(temp.handle()) != 0) {
        qCWarning(lcStore, "Key file %s cannot be written: %s", qPrintable(path), qPrintable(temp.errorString()));
        return std::nullopt;
    }
    const QByteArray from = QFile::encodeName(temp.fileName());
    const QByteArray to = QFile::encodeName(path);
    // Unlike rename, link() fails with EEXIST when the final name is taken, so an existing key
    // file is never overwritten. The temporary name is removed when temp is destroyed, leaving
    // only the linked file.
    if (::link(from.constData(), to.constData()) == 0)
        return key;
    const int error = errno;
    if (error == EEXIST) {
        qCInfo(lcStore, "Key file %s made by another process meanwhile: its key is used", qPrintable(path));
        return readKeyFile(path).key;
    }
    qCWarning(lcStore, "Key file %s cannot be written: %s", qPrintable(path), std::strerror(error));
    return std::nullopt;
}

// The clear text of decoded column bytes (nonce, cipher text, tag) under `key`.
std::optional<QString> decryptWith(const QByteArray &key, const QByteArray &data, const QString &userName,
                                   bool logFailure = true)
{
    const QByteArray nonce = data.left(kNonceBytes);
    // For example, 33 decoded bytes give a 12-byte nonce, 5 bytes of cipher text and a 16-byte
    // tag. Callers check the 28-byte minimum first, so the middle length is never negative.
    const QByteArray cipher = data.mid(kNonceBytes, data.size() - kNonceBytes - kTagBytes);
    QByteArray tag = data.right(kTagBytes);
    const QByteArray associated = userName.toUtf8();
    // GCM adds no padding, so the clear text is as long as the cipher text; the 16 spare bytes
    // leave room for the final call.
    QByteArray plain(cipher.size() + 16, '\0');
    CipherContext ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    int total = 0;
    // The user name goes in as associated data, with a null output pointer, so the tag matches
    // only for the same user name used at encryption.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1
        || EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes(associated), int(associated.size())) != 1
        || EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()), &len, bytes(cipher),
                             int(cipher.size())) != 1)
        return std::nullopt;
    total = len;
    // The expected tag must be set before the final call, which fails on a wrong key, another user
    // name or altered bytes. Probing callers pass logFailure false so these failures are not
    // logged.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()) + total, &len) != 1) {
        if (logFailure)
            qCWarning(lcStore, "Stored password of user %s cannot be decrypted", qPrintable(userName));
        return std::nullopt;
    }
    total += len;
    plain.truncate(total);
    return QString::fromUtf8(plain);
}

// Whether `key` decrypts the sample.
bool decrypts(const QByteArray &key, const PasswordVault::Sample &sample)
{
    if (!PasswordVault::isEncrypted(sample.column))
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(sample.column.mid(int(qstrlen(PasswordVault::kPrefix))).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.size() >= kNonceBytes + kTagBytes
        && decryptWith(key, decoded.decoded, sample.userName, false).has_value();
}

// Beside the key file: a note that the key lives in the keyring. While it is there, a keyring
// that does not answer is a keyring to wait for, not a lost key.
QString keyringMarkerPath(const QString &keyFile)
{
    // The directory part keeps its trailing slash: "/docs/Guidabook.key" gives
    // "/docs/Guidabook.keyring". A path without a slash gives lastIndexOf -1, so only the marker
    // name is left.
    return keyFile.left(keyFile.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral("Guidabook.keyring");
}

void markKeyInKeyring(const QString &marker)
{
    if (QFileInfo::exists(marker))
        return;
    QFile file(marker);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
        file.write("La chiave delle password salvate è nel portachiavi di sistema.\n");
}

std::optional<QByteArray> lookUpKey(const QString &keyFile, const std::optional<PasswordVault::Sample> &existing)
{
    CredentialStore &store = CredentialStore::current();
    const QString account = QString::fromLatin1(PasswordVault::kKeyAccount);
    // Both sources are read before deciding, since with stored passwords either one may hold the
    // key that decrypts them.
    const FileKey fileKey = readKeyFile(keyFile);
    QString stored;
    const CredentialStore::Status status = store.readPassword(account, &stored);
    std::optional<QByteArray> keyringKey;
    if (status == CredentialStore::Status::Ok) {
        keyringKey = decodeKey(stored.toLatin1());
        if (!keyringKey)
            qCWarning(lcStore, "Password key in the keyring unusable: it is kept as it is");
    }

    const QString marker = keyringMarkerPath(keyFile);
    if (existing) {
        // Stored passwords decide: the key that decrypts them, wherever it lives.
        if (fileKey.key && decrypts(*fileKey.key, *existing))
            return fileKey.key;
        // The marker is written only when the keyring key is the one that works, so a later run
        // finds it when the keyring is silent.
        if (keyringKey && decrypts(*keyringKey, *existing)) {
            markKeyInKeyring(marker);
            return keyringKey;
        }
        // Only Unavailable and Failed count as a keyring that did not answer.
        const bool keyringSilent =
            status == CredentialStore::Status::Unavailable || status == CredentialStore::Status::Failed;
        // The three failures are checked in order: a silent keyring with the marker present, then
        // an unreadable key file, and only otherwise a lost key. The lost key is the only fail()
        // call here that sets keyLost.
        if (keyringSilent && QFileInfo::exists(marker)) {
            qCWarning(lcStore, "The keyring does not answer and no key file decrypts the stored passwords");
            fail(QStringLiteral("Il portachiavi di sistema non risponde: le password salvate non sono leggibili. "
                                "Riprovare quando il portachiavi è disponibile."));
        } else if (fileKey.exists && !fileKey.key) {
            fail(QStringLiteral("Il file della chiave %1 non è leggibile: non è stato modificato. "
                                "Ripristinarlo o rimuoverlo a mano.").arg(keyFile));
        } else {
            qCWarning(lcStore, "No key decrypts the stored passwords");
            fail(QStringLiteral("La chiave delle password salvate non è più disponibile: "
                                "inserire di nuovo la password."), true);
        }
        return std::nullopt;
    }

    // No stored password yet: an existing key is used, else a new one is made.
    if (keyringKey) {
        markKeyInKeyring(marker);
        return keyringKey;
    }
    if (fileKey.key)
        return fileKey.key;
    // This is reached with status Ok only when the keyring entry did not decode.
    if (fileKey.exists || status == CredentialStore::Status::Ok) {
        // An unusable key file or keyring entry is never replaced.
        fail(QStringLiteral("Il file della chiave %1 non è leggibile: non è stato modificato. "
                            "Ripristinarlo o rimuoverlo a mano.").arg(keyFile));
        return std::nullopt;
    }
    const auto key = newKey();
    if (!key)
        return std::nullopt;
    // The keyring is written only when it answered NotFound. With Unavailable or Failed, or when
    // the keyring write fails, the new key goes to a key file instead.
    if (status == CredentialStore::Status::NotFound
        && store.writePassword(account, QString::fromLatin1(key->toBase64())) == CredentialStore::Status::Ok) {
        markKeyInKeyring(marker);
        return key;
    }
    qCInfo(lcStore, "No system keyring for the password key: key file %s", qPrintable(keyFile));
    const auto made = createKeyFile(keyFile, *key);
    if (!made)
        fail(CredentialStore::unavailableMessage());
    return made;
}

} // namespace

bool PasswordVault::isEncrypted(const QString &column)
{
    return column.startsWith(QLatin1String(kPrefix));
}

QString PasswordVault::keyFilePath()
{
    const QString folder = FSUtils::applicationDocumentsDirectory();
    // With no documents folder the path is empty, and key() then returns no key.
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QLatin1String(kKeyFileName);
}

void PasswordVault::forgetKey()
{
    g_cache = CachedKey();
}

QString PasswordVault::lastError()
{
    return g_lastError;
}

bool PasswordVault::keyLost()
{
    return g_keyLost;
}

std::optional<QByteArray> PasswordVault::key(const std::optional<Sample> &existing)
{
    const QString path = keyFilePath();
    if (path.isEmpty())
        return std::nullopt;
    const int generation = CredentialStore::generation();
    // A cache hit needs a non-empty key, the same path and generation, and, when a sample is
    // given, a key that decrypts it. Otherwise lookUpKey runs again. A hit also clears the last
    // error.
    if (!g_cache.key.isEmpty() && g_cache.folder == path && g_cache.storeGeneration == generation
        && (!existing || decrypts(g_cache.key, *existing))) {
        fail(QString());
        return g_cache.key;
    }
    const auto key = lookUpKey(path, existing);
    if (!key)
        return std::nullopt;
    fail(QString());
    g_cache = {path, generation, *key};
    return key;
}

std::optional<QString> PasswordVault::encrypt(const QString &password, const QString &userName,
                                              const std::optional<Sample> &existing)
{
    const auto k = key(existing);
    if (!k)
        return std::nullopt;
    // GCM needs a nonce that never repeats under one key, so each call draws a new random one.
    QByteArray nonce(kNonceBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), kNonceBytes) != 1)
        return std::nullopt;
    const QByteArray plain = password.toUtf8();
    const QByteArray associated = userName.toUtf8();
    QByteArray cipher(plain.size() + 16, '\0');
    QByteArray tag(kTagBytes, '\0');
    CipherContext ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    int total = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(*k), bytes(nonce)) != 1
        || EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes(associated), int(associated.size())) != 1
        || EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(cipher.data()), &len, bytes(plain),
                             int(plain.size())) != 1)
        return std::nullopt;
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(cipher.data()) + total, &len) != 1)
        return std::nullopt;
    total += len;
    cipher.truncate(total);
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag.data()) != 1)
        return std::nullopt;
    // For example, a 5-byte password gives 12 + 5 + 16 = 33 bytes, which is 44 base64 characters
    // after the prefix.
    return QLatin1String(kPrefix) + QString::fromLatin1((nonce + cipher + tag).toBase64());
}

std::optional<QString> PasswordVault::decrypt(const QString &column, const QString &userName)
{
    if (!isEncrypted(column))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(column.mid(int(qstrlen(kPrefix))).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Malformed values are rejected before key(), so they never start a key lookup.
    if (!decoded || decoded.decoded.size() < kNonceBytes + kTagBytes)
        return std::nullopt;
    // The column itself is the sample, so key() returns only a key that decrypts this value;
    // decryptWith then produces the clear text.
    const auto k = key(Sample{column, userName});
    if (!k) {
        qCWarning(lcStore, "Stored password of user %s cannot be decrypted", qPrintable(userName));
        return std::nullopt;
    }
    return decryptWith(*k, decoded.decoded, userName);
}
