#pragma once

#include <QString>
#include <QStringList>

// Options shared by the app and the command-line tool: --data-dir DIR and --config FILE (or the
// MOTORINA_DATA_DIR and MOTORINA_CONFIG environment variables). Applying them points FSUtils and
// AppConfig at the chosen places before anything opens a file.
struct StartupOptions {
    QString dataDir;
    QString configFile;
    QStringList remaining; // arguments not consumed here, in order
    QString error;         // Italian message when an option lacks its value

    static StartupOptions parse(const QStringList &arguments);
    void apply() const;
};
