#include "store/PasswordVault.h"

#include "core/FSUtils.h"
#include "core/Logging.h"
#include "store/CredentialStore.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

struct CachedKey {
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

// The key of the key file, made when the file is missing or unusable.
std::optional<QByteArray> keyFromFile(const QString &path)
{
    QFile file(path);
    if (file.exists()) {
        if ((file.permissions() & ~(kOwnerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0) {
            qCWarning(lcStore, "Key file %s was readable by others: now owner only", qPrintable(path));
            file.setPermissions(kOwnerOnly);
        }
        if (file.open(QIODevice::ReadOnly)) {
            if (const auto key = decodeKey(file.readAll()))
                return key;
        }
        qCWarning(lcStore, "Key file %s unusable: a new key is made", qPrintable(path));
        file.close();
        file.remove();
    }
    const auto key = newKey();
    if (!key)
        return std::nullopt;
    // Created with owner-only permissions from the start: the key is never readable by others.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly)
        || file.write(key->toBase64() + '\n') < 0 || !file.flush()) {
        qCWarning(lcStore, "Key file %s cannot be written: %s", qPrintable(path), qPrintable(file.errorString()));
        file.close();
        file.remove();
        return std::nullopt;
    }
    return key;
}

std::optional<QByteArray> lookUpKey(const QString &keyFile)
{
    // A key file made while no keyring answered keeps being used.
    if (QFileInfo::exists(keyFile))
        return keyFromFile(keyFile);
    CredentialStore &store = CredentialStore::current();
    const QString account = QString::fromLatin1(PasswordVault::kKeyAccount);
    QString stored;
    switch (store.readPassword(account, &stored)) {
    case CredentialStore::Status::Ok:
        if (const auto key = decodeKey(stored.toLatin1()))
            return key;
        qCWarning(lcStore, "Password key in the keyring unusable: the key file is used");
        break;
    case CredentialStore::Status::NotFound:
        if (const auto key = newKey()) {
            if (store.writePassword(account, QString::fromLatin1(key->toBase64())) == CredentialStore::Status::Ok)
                return key;
        }
        break;
    case CredentialStore::Status::Unavailable:
    case CredentialStore::Status::Failed:
        break;
    }
    qCInfo(lcStore, "No system keyring for the password key: key file %s", qPrintable(keyFile));
    return keyFromFile(keyFile);
}

} // namespace

bool PasswordVault::isEncrypted(const QString &column)
{
    return column.startsWith(QLatin1String(kPrefix));
}

QString PasswordVault::keyFilePath()
{
    const QString folder = FSUtils::applicationDocumentsDirectory();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QLatin1String(kKeyFileName);
}

void PasswordVault::forgetKey()
{
    g_cache = CachedKey();
}

std::optional<QByteArray> PasswordVault::key()
{
    const QString path = keyFilePath();
    if (path.isEmpty())
        return std::nullopt;
    const int generation = CredentialStore::generation();
    if (!g_cache.key.isEmpty() && g_cache.folder == path && g_cache.storeGeneration == generation)
        return g_cache.key;
    const auto key = lookUpKey(path);
    if (!key)
        return std::nullopt;
    g_cache = {path, generation, *key};
    return key;
}

std::optional<QString> PasswordVault::encrypt(const QString &password, const QString &userName)
{
    const auto k = key();
    if (!k)
        return std::nullopt;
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
    return QLatin1String(kPrefix) + QString::fromLatin1((nonce + cipher + tag).toBase64());
}

std::optional<QString> PasswordVault::decrypt(const QString &column, const QString &userName)
{
    if (!isEncrypted(column))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(column.mid(int(qstrlen(kPrefix))).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < kNonceBytes + kTagBytes)
        return std::nullopt;
    const auto k = key();
    if (!k)
        return std::nullopt;
    const QByteArray &data = decoded.decoded;
    const QByteArray nonce = data.left(kNonceBytes);
    const QByteArray cipher = data.mid(kNonceBytes, data.size() - kNonceBytes - kTagBytes);
    QByteArray tag = data.right(kTagBytes);
    const QByteArray associated = userName.toUtf8();
    QByteArray plain(cipher.size() + 16, '\0');
    CipherContext ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    int total = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(*k), bytes(nonce)) != 1
        || EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes(associated), int(associated.size())) != 1
        || EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()), &len, bytes(cipher),
                             int(cipher.size())) != 1)
        return std::nullopt;
    total = len;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()) + total, &len) != 1) {
        qCWarning(lcStore, "Stored password of user %s cannot be decrypted", qPrintable(userName));
        return std::nullopt;
    }
    total += len;
    plain.truncate(total);
    return QString::fromUtf8(plain);
}
