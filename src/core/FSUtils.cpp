/*
 * Resolves the documents folder from the override, then MOTORINA_DATA_DIR, then the platform's
 * per-user data location. It makes that path absolute and creates the folder when missing. The
 * data folder is built on that path. Temporary names come from mkstemp and mkdtemp.
 */
#include "core/FSUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdlib>
#include <unistd.h>

namespace {
QString g_override;
}

void FSUtils::setDocumentsDirectoryOverride(const QString &path)
{
    // A relative path is resolved against the current folder at this call, not at later use.
    g_override = path.isEmpty() ? QString() : QDir(path).absolutePath();
}

QString FSUtils::applicationDocumentsDirectory()
{
    QString dir = g_override;
    if (dir.isEmpty())
        dir = qEnvironmentVariable("MOTORINA_DATA_DIR");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        return {};
    dir = QDir(dir).absolutePath();
    // Owner-only permissions are set only when this call created the folder; an existing folder
    // keeps its own.
    if (!QFileInfo::exists(dir) && QDir().mkpath(dir)) {
        // The user's data: a folder of their own.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return dir;
}

QString FSUtils::applicationDataDirectory()
{
    const QString docs = applicationDocumentsDirectory();
    if (docs.isEmpty())
        return {};
    const QString dir = docs + QStringLiteral("/Private Documents");
    QDir().mkdir(dir);
    return dir;
}

QString FSUtils::createTemporaryFileAtPath(const QString &folder, const QString &prefix)
{
    if (!QDir().mkpath(folder))
        return {};
    QByteArray path = QFile::encodeName(folder + '/' + prefix + QStringLiteral(".XXXXXX"));
    const int fd = mkstemp(path.data());
    if (fd < 0)
        return {};
    ::close(fd);
    return QFile::decodeName(path);
}

QString FSUtils::createTemporaryDirectoryAtPath(const QString &folder, const QString &prefix)
{
    if (!QDir().mkpath(folder))
        return {};
    QByteArray path = QFile::encodeName(folder + '/' + prefix + QStringLiteral(".XXXXXX"));
    if (!mkdtemp(path.data()))
        return {};
    return QFile::decodeName(path);
}
