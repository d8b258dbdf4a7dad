// Shared by the generator tests: the localisation settings of the shipped model, written to a
// settings file and read back as `plate train --settings` and the generator read them.
#pragma once

#include "anpr/XConfig.h"

#include <QTemporaryDir>

#include <fstream>
#include <string>

namespace plategentest {

inline const char *const kSettings = "string force_country_format = \"it\";\n"
                                     "int expected_characters = \"7\";\n"
                                     "int min_characters = \"5\";\n"
                                     "bool force_italian_lastchars = \"true\";\n";

// Writes the settings into `dir` and loads them into `settings`; the file's path, or an empty
// text when it could not be written or read.
inline std::string loadSettings(const QTemporaryDir &dir, XConfig *settings)
{
    const std::string path = dir.path().toStdString() + "/settings.cnf";
    std::ofstream(path) << kSettings;
    return settings->load_from_file(path) ? path : std::string();
}

} // namespace plategentest
