#pragma once

#include "records/MaintenanceTask.h"

#include <QString>

#include <optional>

// Rules of the cost log shared by the cost screens, the CSV import and the command-line tool.
namespace CostLog {

// Makes sure `plate` has a cost-log vehicle: the first cost of a plate creates one named after
// the plate, without a vehicle type. false when it was missing and could not be created.
bool ensureVehicle(const QString &plate);

// The cost category with `id`; none when there is no such category.
std::optional<MaintenanceTaskType> category(int id);

// Puts `type` as the category of `task` (id, name and icon).
void setCategory(MaintenanceTask &task, const MaintenanceTaskType &type);

} // namespace CostLog
