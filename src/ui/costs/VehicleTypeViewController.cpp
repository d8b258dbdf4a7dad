#include "ui/costs/VehicleTypeViewController.h"

#include "records/VehicleType.h"
#include "ui/costs/EditMaintenanceVehicle.h"

VehicleTypeViewController::VehicleTypeViewController(QObject *parent)
    : QObject(parent)
{
    fillRows();
}

void VehicleTypeViewController::setSelectedVehicleTypeId(int id)
{
    if (m_selected == id)
        return;
    m_selected = id;
    fillRows();
    emit selectionChanged();
}

QObject *VehicleTypeViewController::delegate() const
{
    return m_delegate.data();
}

void VehicleTypeViewController::setDelegate(QObject *delegate)
{
    m_delegate = qobject_cast<EditMaintenanceVehicle *>(delegate);
    emit delegateChanged();
}

void VehicleTypeViewController::fillRows()
{
    QVariantList rows;
    for (const VehicleType &type : VehicleType::all())
        rows.append(QVariantMap{{"title", type.label}, {"checked", type._id == m_selected}, {"height", 60}});
    m_rowModel.setRows(rows);
}

void VehicleTypeViewController::selectRow(int row)
{
    const QList<VehicleType> types = VehicleType::all();
    if (row < 0 || row >= types.size())
        return;
    setSelectedVehicleTypeId(types.at(row)._id);
    if (m_delegate)
        m_delegate->changeSelectedVehicleType(m_selected);
    emit closeRequested();
}
