/*
 * Derives the next-payment estimate from a record and gathers the stored status the details screen
 * needs, reading the update time and the paid state from the DbManager singleton.
 */
#include "tax/BolloNextPayment.h"

#include "store/DbManager.h"

std::optional<QDate> nextBolloPaymentEstimate(const BolloByPlatePageData &data)
{
    const QString text = data.scadenza.trimmed();
    // Requires three slash-separated parts, so "03/2024" is rejected before parsing, while
    // "5/3/2024" and "05/03/2024" both pass.
    if (text.split(u'/').size() != 3)
        return std::nullopt;
    const QDate day = QDate::fromString(text, QStringLiteral("d/M/yyyy"));
    if (!day.isValid())
        return std::nullopt;
    const QDateTime start(day, QTime(0, 0), Qt::LocalTime);
    const QDateTime next =
        DbManager::getNextEstimateBolloPaymentDate(start, DbManager::validityMonthsForBollo(data.mesiValidita));
    return next.date();
}

BolloRecordStatus BolloRecordStatus::of(const BolloByPlatePageData &data)
{
    DbManager *db = DbManager::instance();
    BolloRecordStatus status;
    status.lastUpdateDate = db->getLastUpdateDateForBolloInfoForPlate(data.plate);
    status.isPaid = db->isBolloPaidForData(data, paidEpsilonDays);
    status.nextPaymentEstimate = nextBolloPaymentEstimate(data);
    return status;
}
