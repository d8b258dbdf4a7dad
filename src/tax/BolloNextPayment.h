#pragma once

#include "records/BolloByPlatePageData.h"

#include <QDate>

#include <optional>

// The estimated date of the next tax payment of a record: its official deadline (`scadenza`,
// day/month/year) plus its validity in months (12 when below 1); none when the deadline is not a
// full date.
std::optional<QDate> nextBolloPaymentEstimate(const BolloByPlatePageData &data);
