#pragma once

#include <QString>

#include <optional>

// A vehicle of the cost log, identified by its plate.
struct MaintenanceVehicle {
    QString plate;
    QString name;
    std::optional<int> type;  // VehicleType id; -1 for a vehicle created by its first cost
    std::optional<int> order; // never written by the app

    // "<application data folder>/<plate>.png", the vehicle's photo. Empty for a plate that
    // would name a file outside that folder (a path separator in it) or when there is no
    // application data folder.
    static QString photoPath(const QString &plate);
    // Removes the vehicle's photo file; true when no such file is left behind.
    static bool removePhoto(const QString &plate);

    bool operator==(const MaintenanceVehicle &) const = default;
};
