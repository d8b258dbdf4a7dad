#pragma once

#include "ui/costs/CategoryPickerViewController.h"

// The vehicle category picker: the three categories, a check mark on the current one.
class VehicleTypeViewController : public CategoryPickerViewController
{
    Q_OBJECT
    QML_NAMED_ELEMENT(VehicleTypeViewModel)
public:
    explicit VehicleTypeViewController(QObject *parent = nullptr);

protected:
    void handOver(QObject *delegate, int id) override;
};
