#pragma once

#include "ui/common/RowListModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class EditMaintenanceVehicle;

// The vehicle category picker: the three categories, a check mark on the current one.
class VehicleTypeViewController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(VehicleTypeViewModel)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(RowListModel *rowModel READ rowModel CONSTANT)
    Q_PROPERTY(int selectedVehicleTypeId READ selectedVehicleTypeId WRITE setSelectedVehicleTypeId NOTIFY selectionChanged)
    // The editor that gets the choice.
    Q_PROPERTY(QObject *delegate READ delegate WRITE setDelegate NOTIFY delegateChanged)
    Q_PROPERTY(bool loading READ loading CONSTANT)
public:
    explicit VehicleTypeViewController(QObject *parent = nullptr);

    QString title() const { return QStringLiteral("Categoria"); }
    RowListModel *rowModel() { return &m_rowModel; }
    int selectedVehicleTypeId() const { return m_selected; }
    void setSelectedVehicleTypeId(int id);
    QObject *delegate() const;
    void setDelegate(QObject *delegate);
    bool loading() const { return false; }

    // Moves the check mark, hands the category to the editor and closes.
    Q_INVOKABLE void selectRow(int row);

signals:
    void selectionChanged();
    void delegateChanged();
    void closeRequested();

private:
    void fillRows();

    RowListModel m_rowModel;
    int m_selected = -1;
    QPointer<EditMaintenanceVehicle> m_delegate;
};
