#include "tax/BolloNextPayment.h"

#include "store/DbManager.h"

std::optional<QDate> nextBolloPaymentEstimate(const BolloByPlatePageData &data)
{
    const QString text = data.scadenza.trimmed();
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
