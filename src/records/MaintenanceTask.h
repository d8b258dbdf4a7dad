#pragma once

#include <QString>

#include <optional>

// One cost entry of the cost log. Fields that a read does not load stay absent.
struct MaintenanceTask {
    std::optional<int> _id;            // row id; absent or 0 for an entry not yet stored
    QString vehiclePlate;              // plate of the vehicle (the entry's only link to it)
    QString taskTypeName;              // name of its category
    std::optional<int> taskTypeId;     // category id
    QString taskTypeIcon;              // image file name of the category
    std::optional<qint64> kms;         // odometer reading in km
    std::optional<double> _date;       // seconds since 1970-01-01 UTC
    std::optional<double> cost;        // euro
    std::optional<double> costPerUnit; // euro per litre (meaningful for fuel)
    QString notes;
    std::optional<bool> isFull;        // the refill filled the tank

    bool operator==(const MaintenanceTask &) const = default;
};

// One cost category. `total` is filled only by the per-vehicle totals read.
struct MaintenanceTaskType {
    std::optional<int> _id;
    QString name;
    std::optional<int> isSystemType; // 1 for the seven categories the database is seeded with
    QString iconFilename;
    std::optional<double> total;     // euro

    bool operator==(const MaintenanceTaskType &) const = default;
};
