#pragma once

#include "records/MaintenanceTask.h"

#include <QList>
#include <QString>

// One measured interval between two full-tank refills.
struct FuelGraphItem {
    QString title;          // date of the later full refill, "dd MMM"
    float value = 0;        // litres per 100 km
    QString lastFullRefill; // "10 mar - 40.00€ - Pieno"
    QString middleRefill;   // the partial refills between the two, or empty
    QString prevFullRefill; // the earlier full refill
    QString footer;         // "Totale: 500km per 25.0L di combustibile"

    bool operator==(const FuelGraphItem &) const = default;
};

// A fixed vehicle to compare the consumption with.
struct FuelReferenceVehicle {
    QString name;
    QString description;
    QString image;
    float value; // litres per 100 km
};

// A vehicle's consumption as the fuel screen shows it: the measured intervals and the three
// summary figures of the newest one (zero figures when nothing can be measured).
struct FuelConsumptionSummary {
    QList<FuelGraphItem> items;
    QString eurPerKmLabel;       // "0.1 €/km"
    QString litresPer100KmLabel; // "5.0 L/100km"
    QString kmsPerLitreLabel;    // "20.0 km/L"

    bool hasData() const { return !items.isEmpty(); }
};

// Consumption between consecutive full-tank refills, all in single precision.
class FuelAnalysisHelper
{
public:
    // `tasks` are a vehicle's fuel entries, newest first. Returns the consumption items, newest
    // interval first, at most eight. With `andSetSummary` the three summary texts of the newest
    // item are written to the outputs given (untouched when there is no item); with
    // `returnOnlyFirst` the walk stops at the first item.
    static QList<FuelGraphItem> setVehicleConsumptionData(const QList<MaintenanceTask> &tasks, bool andSetSummary,
                                                          bool returnOnlyFirst, QString *eurPerKmLabel,
                                                          QString *litresPer100KmLabel, QString *kmsPerLitreLabel);

    // Every interval of a vehicle's fuel entries (newest first) with the summary figures.
    static FuelConsumptionSummary consumptionSummary(const QList<MaintenanceTask> &tasks);
    // The alert shown when no interval can be measured.
    static QString insufficientDataTitle();   // "Dati insufficienti"
    static QString insufficientDataMessage(); // "Per calcolare correttamente il consumo ..."

    // True when the later refill came less than 90 days after the earlier one.
    static bool isValidIntervalFrom(double laterDate, double earlierDate);

    // The reference vehicles of the comparison list, in their order.
    static const QList<FuelReferenceVehicle> &referenceVehicles();

    // A date as "dd MMM" in Italian ("10 mar"), local time.
    static QString shortDate(double secondsSinceEpoch);
};
