#pragma once

#include <QList>
#include <QString>

// The fixed vehicle categories of the cost log.
struct VehicleType {
    int _id = 0;
    QString label;

    // "Autoveicolo", "Motoveicolo", "Rimorchio" for 0, 1, 2; the empty text otherwise.
    static QString getVehicleTypeByID(int id);
    // The three categories in id order.
    static QList<VehicleType> all();
};
