#pragma once

#include "records/MaintenanceTask.h"
#include "ui/common/RowListModel.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// One vehicle's cost list: rows to add a cost, open the charts, the fuel consumption and the CSV
// transfer, then the costs newest first, and the total of all of them.
class MaintenanceListViewController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MaintenanceListViewModel)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString licensePlate READ licensePlate WRITE setLicensePlate NOTIFY licensePlateChanged)
    Q_PROPERTY(RowListModel *rowModel READ rowModel CONSTANT)
    Q_PROPERTY(bool invalidPlate READ invalidPlate NOTIFY rowsChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY rowsChanged)
    Q_PROPERTY(int actionRowCount READ actionRowCount CONSTANT)
    Q_PROPERTY(bool editing READ editing WRITE setEditing NOTIFY editingChanged)
    Q_PROPERTY(bool loading READ loading CONSTANT)
public:
    explicit MaintenanceListViewController(QObject *parent = nullptr);

    QString title() const { return QStringLiteral("Lista costi"); }
    QString licensePlate() const { return m_licensePlate; }
    void setLicensePlate(const QString &plate);
    RowListModel *rowModel() { return &m_rowModel; }
    bool invalidPlate() const { return m_invalidPlate; }
    // "Totale: 123,45 € in 4 costi", or the text for a list without costs.
    QString totalText() const;
    int actionRowCount() const { return 4; }
    bool editing() const { return m_editing; }
    void setEditing(bool editing);
    bool loading() const { return false; }
    const QList<MaintenanceTask> &tasks() const { return m_tasks; }

    // The detail line of a cost row ("10 mar 2012 - 10500km - 40€ - P").
    static QString detailText(const MaintenanceTask &task);

    Q_INVOKABLE void viewWillAppear();
    // Reads the costs again (unless the plate is invalid).
    Q_INVOKABLE void load();
    Q_INVOKABLE void selectRow(int row);
    // Deletes the cost of a row.
    Q_INVOKABLE void deleteRow(int row);

signals:
    void licensePlateChanged();
    void rowsChanged();
    void editingChanged();
    void openPage(const QString &page, const QVariantMap &properties);

private:
    RowListModel m_rowModel;
    QString m_licensePlate;
    QList<MaintenanceTask> m_tasks;
    bool m_invalidPlate = false;
    bool m_editing = false;
};
