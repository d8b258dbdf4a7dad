#pragma once

#include "records/DriverRecords.h"

#include <QJsonObject>
#include <QString>

// A stored profile as its overview shows it: the driver records read back from the store, the
// time of the last update and the texts of the overview's counts.
struct ProfileSummary {
    QString userName;
    GeneralInfoPageData general;          // empty when the profile has none stored
    DriverLicenseHistoryPageData history;
    double lastUpdateDate = 0.0;          // seconds since 1970; 0 when never updated

    // Reads the profile's records from the store.
    static ProfileSummary load(const QString &userName);

    // {"userName", "driverLicensePoints", "lastUpdateDate", "vehicles", "assistanceCenters",
    //  "additionalDriverData", "events"}.
    QJsonObject toJson() const;

    // "1 Veicolo", "0 Veicoli"; "1 Centro", "2 Centri"; "1 Variazione", "3 Variazioni".
    static QString vehicleCountText(qsizetype count);
    static QString centreCountText(qsizetype count);
    static QString changeCountText(qsizetype count);
};
