/*
 * Offers the vehicle categories from VehicleType::all() as picker choices and passes the picked id
 * to a vehicle editor.
 */
#include "ui/costs/VehicleTypeViewController.h"

#include "records/VehicleType.h"
#include "ui/costs/EditMaintenanceVehicle.h"

namespace {

QList<CategoryPickerViewController::Choice> vehicleTypeChoices()
{
    QList<CategoryPickerViewController::Choice> choices;
    for (const VehicleType &type : VehicleType::all())
        choices.append({type._id, QVariantMap{{"title", type.label}, {"height", 60}}});
    return choices;
}

} // namespace

VehicleTypeViewController::VehicleTypeViewController(QObject *parent)
    : CategoryPickerViewController(QStringLiteral("Categoria"), vehicleTypeChoices(), parent)
{
}

void VehicleTypeViewController::handOver(QObject *delegate, int id)
{
    // A delegate of any other type is ignored.
    if (auto *editor = qobject_cast<EditMaintenanceVehicle *>(delegate))
        editor->changeSelectedVehicleType(id);
}
