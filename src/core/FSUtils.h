#pragma once

#include <QString>

// Standard folders of the user's data. The documents folder is the per-user application data
// folder, or the folder chosen with --data-dir / MOTORINA_DATA_DIR.
class FSUtils
{
public:
    // Overrides the documents folder for this process (tests, tools, --data-dir).
    static void setDocumentsDirectoryOverride(const QString &path);

    // The documents folder (created when missing); empty when none can be had.
    static QString applicationDocumentsDirectory();
    // "Private Documents" inside the documents folder, created on every call.
    static QString applicationDataDirectory();

    // A uniquely named empty file "<folder>/<prefix>.XXXXXX"; the folder is created first.
    // Empty on failure.
    static QString createTemporaryFileAtPath(const QString &folder, const QString &prefix);
    // The same, making a uniquely named folder.
    static QString createTemporaryDirectoryAtPath(const QString &folder, const QString &prefix);
};
