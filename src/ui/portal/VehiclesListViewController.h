#pragma once

#include "ui/portal/RecordListViewController.h"

// The vehicles registered to the licence holder; a row opens the vehicle's detail.
class VehiclesListViewController : public RecordListViewController
{
    Q_OBJECT
    QML_NAMED_ELEMENT(VehiclesListViewModel)
public:
    explicit VehiclesListViewController(QObject *parent = nullptr);
    QString title() const override { return QStringLiteral("Veicoli"); }
    void selectRow(int index) override;

    // The picture of the vehicle at `index`: the cost log's photo of the plate when it exists
    // (a file URL), else by the stored tax category ("moto_2.png", "truck_1.png", "vehicle_5.png").
    static QString imageForVehicle(const VehicleData &vehicle, int index);

protected:
    QList<QVariantMap> rows() const override;
    DriverRecordsMail::Mail mail() const override;
    void reportPageView() override;
};
