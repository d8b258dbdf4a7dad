#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

// What the stolen-vehicle archive says about one plate or chassis number. A record read from an
// answer page has every text present (possibly empty); a record made for a page without a result
// has every text absent and means that the vehicle is not in the archive.
struct StolenVehiclePageData {
    std::optional<QString> datiPervenuti; // the archive's note on its data
    std::optional<QString> plate;
    std::optional<QString> telaio;        // chassis number
    std::optional<QString> model;
    std::optional<QString> manufacturer;
    std::optional<QString> type;
    std::optional<QString> report;        // the theft-report text
    bool isStolen = false;

    bool operator==(const StolenVehiclePageData &) const = default;
};

Q_DECLARE_METATYPE(StolenVehiclePageData)
