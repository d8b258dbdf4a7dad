/*
 * Builds a new cost entry for a vehicle, prefilled from the store. Its date is now, its kilometres
 * are the vehicle's highest recorded reading and its price is the default fuel cost. It is not
 * marked as a full tank.
 */
#include "costs/MaintenanceTask.h"

#include "costs/MaintenanceVehicle.h"
#include "store/DbManager.h"

#include <QDateTime>

MaintenanceTask MaintenanceTask::withDefaultsForVehicle(const QString &plate)
{
    DbManager *db = DbManager::instance();
    MaintenanceTask task;
    task._id = 0;
    task.cost = 0;
    task._date = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    task.kms = db->getLongestKilometer(plate);
    task.notes = QString();
    task.costPerUnit = db->getDefaultFuelCost();
    task.isFull = false;
    // When the store has no default task type, the three type fields keep their
    // default-constructed values.
    if (const auto type = db->getDefaultTaskType()) {
        task.taskTypeName = type->name;
        task.taskTypeId = type->_id;
        task.taskTypeIcon = type->iconFilename;
    }
    task.vehiclePlate = plate;
    return task;
}
