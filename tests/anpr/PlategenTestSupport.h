// Shared by the generator tests: the localisation settings of the shipped model, written to a
// settings file and read back as `plate train --settings` and the generator read them.
#pragma once

#include "CharacterSamples.h"
#include "PlateRenderer.h"

#include "anpr/XConfig.h"

#include <QTemporaryDir>

#include <cstdint>
#include <fstream>
#include <memory>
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

// A cutter with those settings and a renderer of clean plates (no blur, noise, light or dirt).
struct CleanPlates {
    QTemporaryDir dir;
    XConfig settings;
    std::unique_ptr<plategen::CharacterCutter> cutter;
    std::unique_ptr<plategen::PlateRenderer> renderer;
};

// Fills `plates`; an empty text when ready, else what is missing.
inline std::string setUpCleanPlates(CleanPlates &plates, std::uint32_t seed,
                                    double drawnLetteringShare = plategen::RenderSettings().drawnLetteringShare)
{
    if (!plates.dir.isValid() || loadSettings(plates.dir, &plates.settings).empty())
        return "no settings file";
    plates.cutter = std::make_unique<plategen::CharacterCutter>(plates.settings);
    plategen::RenderSettings clean;
    clean.degrade = false;
    clean.drawnLetteringShare = drawnLetteringShare;
    plates.renderer = std::make_unique<plategen::PlateRenderer>(seed, plategen::defaultFontFiles(), clean);
    if (plates.renderer->fontCount() == 0)
        return "no plate font installed (scripts/setup)";
    return {};
}

} // namespace plategentest
