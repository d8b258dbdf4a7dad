/*
 * Reads and writes single keys in an INI file in the application data folder, opening a fresh
 * QSettings on each call. Without a data folder, reads give the default and writes fail.
 */
#include "core/UserSettings.h"

#include "core/FSUtils.h"
#include "core/Logging.h"

#include <QDir>
#include <QSettings>

QString UserSettings::path()
{
    const QString folder = FSUtils::applicationDataDirectory();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("UserSettings.ini"));
}

QVariant UserSettings::value(const QString &key, const QVariant &defaultValue)
{
    const QString file = path();
    if (file.isEmpty())
        return defaultValue;
    return QSettings(file, QSettings::IniFormat).value(key, defaultValue);
}

int UserSettings::intValue(const QString &key, int defaultValue)
{
    bool ok = false;
    // A missing key or a non-numeric value fails toInt and gives the default.
    const int number = value(key).toInt(&ok);
    return ok ? number : defaultValue;
}

bool UserSettings::setValue(const QString &key, const QVariant &value)
{
    const QString file = path();
    if (file.isEmpty())
        return false;
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(key, value);
    // Flushes now, so the write status can be checked before returning.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        qCWarning(lcApp, "Impossibile salvare l'impostazione %s", qPrintable(key));
        return false;
    }
    return true;
}
