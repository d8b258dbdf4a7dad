/*
 * Returns the first regular file of that name found in the search folders, trying them in their
 * order.
 */
#include "core/AppResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QStringList AppResources::searchFolders()
{
    QStringList folders;
    // The variable names the whole resources folder: what is missing there is missing.
    const QString env = qEnvironmentVariable("MOTORINA_RESOURCES_DIR");
    if (!env.isEmpty())
        return {env};
    // Without a QCoreApplication the binary's folder is unknown, so no folders are listed and
    // path() finds nothing.
    if (QCoreApplication::instance()) {
        const QString bin = QCoreApplication::applicationDirPath();
        folders << bin + "/resources" << bin + "/../resources" << bin + "/../share/motorina";
    }
    return folders;
}

QString AppResources::path(const QString &name)
{
    for (const QString &folder : searchFolders()) {
        const QFileInfo info(QDir(folder).filePath(name));
        if (info.isFile())
            return info.absoluteFilePath();
    }
    return QString();
}
