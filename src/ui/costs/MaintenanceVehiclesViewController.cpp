/*
 * Lists the stored vehicles under an "add" row and turns row taps, edits and deletes into page
 * requests or database calls. load keeps the vehicles in m_vehicles in the same order as their
 * rows. vehicleOfRow maps a row back by skipping the add row, so that mapping holds only until the
 * next load replaces the list.
 */
#include "ui/costs/MaintenanceVehiclesViewController.h"

#include "core/PageViewReporter.h"
#include "store/DbManager.h"
#include "ui/costs/CostsUi.h"

MaintenanceVehiclesViewController::MaintenanceVehiclesViewController(QObject *parent)
    : QObject(parent)
{
}

void MaintenanceVehiclesViewController::setEditing(bool editing)
{
    if (m_editing == editing)
        return;
    m_editing = editing;
    emit editingChanged();
}

void MaintenanceVehiclesViewController::viewWillAppear()
{
    PageViewReporter::instance()->pageView(QStringLiteral("MaintenanceVehiclesViewController"));
    load();
}

void MaintenanceVehiclesViewController::load()
{
    // The add row is always row 0, so vehicles start at row 1.
    m_vehicles = DbManager::instance()->getMaintenanceVehicles();
    QVariantList rows;
    rows.append(QVariantMap{{"section", 0},
                            {"sectionHeader", QStringLiteral("")},
                            {"title", QStringLiteral("Aggiungi Veicolo")},
                            {"image", CostsUi::imageUrl(QStringLiteral("tasks_primaryIcon.png"))},
                            {"height", 60},
                            {"deletable", false}});
    for (int i = 0; i < m_vehicles.size(); ++i) {
        const MaintenanceVehicle &v = m_vehicles.at(i);
        // An unnamed vehicle shows its plate as the title; the row position i is also passed to
        // vehiclePicture.
        QVariantMap row{{"section", 1},
                                {"title", v.name.isEmpty() ? v.plate : v.name},
                                {"detail", v.plate},
                                {"image", CostsUi::vehiclePicture(v, i)},
                                {"height", 70},
                                {"deletable", true}};
        if (i == 0)
            row.insert("sectionHeader", QStringLiteral(""));
        rows.append(row);
    }
    m_rowModel.setRows(rows);
}

const MaintenanceVehicle *MaintenanceVehiclesViewController::vehicleOfRow(int row) const
{
    // Row 0 and rows past the list give null, e.g. row 3 is m_vehicles[2].
    const int index = row - 1;
    return index >= 0 && index < m_vehicles.size() ? &m_vehicles.at(index) : nullptr;
}

void MaintenanceVehiclesViewController::selectRow(int row)
{
    if (row == 0) {
        // The add row opens the vehicle editor with an empty plate and a "Nuovo veicolo" title.
        emit openPage(QStringLiteral("EditMaintenanceVehicle.qml"),
                      {{"vehiclePlate", QString()},
                       {"navigationTitle", QStringLiteral("Nuovo veicolo")},
                       {"backButtonText", QStringLiteral("Annulla")}});
        return;
    }
    if (const MaintenanceVehicle *v = vehicleOfRow(row))
        emit openPage(QStringLiteral("MaintenanceListViewController.qml"),
                      {{"licensePlate", v->plate}, {"backButtonText", QStringLiteral("‹ Costi")}});
}

void MaintenanceVehiclesViewController::editRow(int row)
{
    if (const MaintenanceVehicle *v = vehicleOfRow(row))
        emit openPage(QStringLiteral("EditMaintenanceVehicle.qml"),
                      {{"vehiclePlate", v->plate}, {"backButtonText", QStringLiteral("Annulla")}});
}

void MaintenanceVehiclesViewController::deleteRow(int row)
{
    const MaintenanceVehicle *v = vehicleOfRow(row);
    if (!v)
        return;
    // The plate is copied first, because load replaces m_vehicles and v would no longer point into
    // it.
    const QString plate = v->plate;
    DbManager *db = DbManager::instance();
    // When canDeleteMaintenanceVehicle refuses, nothing is deleted and the alert asks to remove
    // the vehicle's costs first.
    if (!db->canDeleteMaintenanceVehicle(plate)) {
        emit alert(QStringLiteral("Attenzione"),
                   QStringLiteral("Non puoi cancellare questo veicolo,\ncancella prima tutti i costi associati."));
        return;
    }
    // The photo is removed and the list reloaded only after the database reports the vehicle
    // deleted.
    if (db->deleteMaintenanceVehicle(plate)) {
        MaintenanceVehicle::removePhoto(plate);
        load();
    }
}
