#pragma once

#include "records/MaintenanceVehicle.h"
#include "ui/common/RowListModel.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The "Costi" tab: a row to add a vehicle, then one row per cost-log vehicle (photo or category
// picture, name, plate). A vehicle opens its cost list; its detail button opens the editor.
class MaintenanceVehiclesViewController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MaintenanceVehiclesViewModel)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(RowListModel *rowModel READ rowModel CONSTANT)
    Q_PROPERTY(bool editing READ editing WRITE setEditing NOTIFY editingChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
public:
    explicit MaintenanceVehiclesViewController(QObject *parent = nullptr);

    QString title() const { return QStringLiteral("Costi"); }
    RowListModel *rowModel() { return &m_rowModel; }
    bool editing() const { return m_editing; }
    void setEditing(bool editing);
    bool loading() const { return false; }
    const QList<MaintenanceVehicle> &vehicles() const { return m_vehicles; }

    // Reads the vehicles again (each time the screen is shown) and reports the page view.
    Q_INVOKABLE void viewWillAppear();
    Q_INVOKABLE void load();
    // Row 0 opens the editor for a new vehicle; a vehicle row its cost list.
    Q_INVOKABLE void selectRow(int row);
    // The detail button of a vehicle row: the editor of that vehicle.
    Q_INVOKABLE void editRow(int row);
    // Deletes the vehicle of a row when none of its costs is left; otherwise the alert.
    Q_INVOKABLE void deleteRow(int row);

signals:
    void editingChanged();
    void loadingChanged();
    void openPage(const QString &page, const QVariantMap &properties);
    void alert(const QString &title, const QString &message);

private:
    const MaintenanceVehicle *vehicleOfRow(int row) const;

    RowListModel m_rowModel;
    QList<MaintenanceVehicle> m_vehicles;
    bool m_editing = false;
};
