#pragma once

#include "records/MaintenanceVehicle.h"
#include "ui/common/RowListModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class FuelAnalysisViewController;

// What the fuel consumption can be compared with: the other cost-log vehicles, then the reference
// vehicles. Choosing a row hands its name and consumption to the fuel screen; choosing the row
// already chosen clears the comparison.
class FuelAnalysisCompareList : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(FuelAnalysisCompareViewModel)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString licensePlate READ licensePlate WRITE setLicensePlate NOTIFY licensePlateChanged)
    Q_PROPERTY(QString comparisonName READ comparisonName WRITE setComparisonName NOTIFY rowsChanged)
    Q_PROPERTY(QObject *delegate READ delegate WRITE setDelegate NOTIFY delegateChanged)
    Q_PROPERTY(RowListModel *rowModel READ rowModel CONSTANT)
    Q_PROPERTY(bool loading READ loading CONSTANT)
public:
    explicit FuelAnalysisCompareList(QObject *parent = nullptr);

    QString title() const { return QStringLiteral("Confronta con"); }
    QString licensePlate() const { return m_licensePlate; }
    void setLicensePlate(const QString &plate);
    QString comparisonName() const { return m_comparisonName; }
    void setComparisonName(const QString &name);
    QObject *delegate() const;
    void setDelegate(QObject *delegate);
    RowListModel *rowModel() { return &m_rowModel; }
    bool loading() const { return false; }

    // The consumption of a vehicle's newest interval, -1 when none can be measured.
    static double vehicleConsumption(const QString &plate);

    Q_INVOKABLE void viewWillAppear();
    Q_INVOKABLE void load();
    Q_INVOKABLE void selectRow(int row);

signals:
    void licensePlateChanged();
    void rowsChanged();
    void delegateChanged();
    void closeRequested();

private:
    void fillRows();

    RowListModel m_rowModel;
    QString m_licensePlate;
    QString m_comparisonName;
    QList<MaintenanceVehicle> m_vehicles;
    QPointer<FuelAnalysisViewController> m_delegate;
};
