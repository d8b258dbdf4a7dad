/*
 * Small helpers around the cost database: creating a placeholder vehicle for a plate, looking up a
 * category by id, and copying a category onto a task.
 */
#include "costs/CostLog.h"

#include "records/MaintenanceVehicle.h"
#include "store/DbManager.h"

namespace CostLog {

bool ensureVehicle(const QString &plate)
{
    DbManager *db = DbManager::instance();
    // Any non-zero result counts as an existing vehicle.
    if (db->checkMaintenanceVehicleExists(plate) != 0)
        return true;
    MaintenanceVehicle vehicle;
    vehicle.plate = plate;
    vehicle.name = plate;
    vehicle.type = -1;
    return db->createMaintenanceVehicle(vehicle);
}

std::optional<MaintenanceTaskType> category(int id)
{
    // Fetches every category and scans them on each call.
    for (const MaintenanceTaskType &type : DbManager::instance()->getMaintenanceTaskTypes()) {
        if (type._id == id)
            return type;
    }
    return std::nullopt;
}

void setCategory(MaintenanceTask &task, const MaintenanceTaskType &type)
{
    task.taskTypeId = type._id;
    task.taskTypeName = type.name;
    task.taskTypeIcon = type.iconFilename;
}

} // namespace CostLog
