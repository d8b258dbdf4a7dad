#pragma once

#include <QString>
#include <QVariant>

// The user's own few settings (the scanner shape "targaType"), kept in an INI file in the
// application data folder. Written at once; the file is replaced whole on every write.
class UserSettings
{
public:
    // "<data folder>/UserSettings.ini"; empty when there is no data folder.
    static QString path();

    static QVariant value(const QString &key, const QVariant &defaultValue = QVariant());
    static int intValue(const QString &key, int defaultValue);
    // False when the file could not be written.
    static bool setValue(const QString &key, const QVariant &value);
};
