/*
 * Maps the fixed vehicle category ids to Italian labels and lists them.
 */
#include "records/VehicleType.h"

QString VehicleType::getVehicleTypeByID(int id)
{
    switch (id) {
    case 0:
        return QStringLiteral("Autoveicolo");
    case 1:
        return QStringLiteral("Motoveicolo");
    case 2:
        return QStringLiteral("Rimorchio");
    default:
        return {};
    }
}

QList<VehicleType> VehicleType::all()
{
    QList<VehicleType> types;
    // The bound 3 must match the cases of the switch, or all() gains empty labels or misses one.
    for (int id = 0; id < 3; ++id)
        types.append(VehicleType{id, getVehicleTypeByID(id)});
    return types;
}
