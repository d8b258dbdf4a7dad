#pragma once

#include "records/BolloByPlatePageData.h"

#include <QDate>

#include <optional>

// The estimated date of the next tax payment of a record: its official deadline (`scadenza`,
// day/month/year) plus its validity in months (12 when below 1); none when the deadline is not a
// full date.
std::optional<QDate> nextBolloPaymentEstimate(const BolloByPlatePageData &data);

// A stored record as the details screen presents it.
struct BolloRecordStatus {
    // Days after the official deadline within which a completed tax deadline still marks the
    // record as paid.
    static constexpr int paidEpsilonDays = 35;

    std::optional<double> lastUpdateDate;    // seconds since 1970; none when the plate has no single row
    bool isPaid = false;                     // "Segnato come pagato"
    std::optional<QDate> nextPaymentEstimate; // nextBolloPaymentEstimate of the record

    // Reads the update time and the paid state of `data` from the store.
    static BolloRecordStatus of(const BolloByPlatePageData &data);
};
