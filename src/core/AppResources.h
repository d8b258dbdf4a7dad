#pragma once

#include <QString>
#include <QStringList>

// Files the app carries beside its binary (model file, reference database, documents).
// MOTORINA_RESOURCES_DIR, when set, is the one resources folder; otherwise they are looked up in
// "resources" next to the binary or one folder up, then the installed data folder.
class AppResources
{
public:
    static QStringList searchFolders();
    // Absolute path of the resource `name`, or empty when it is nowhere.
    static QString path(const QString &name);
};
