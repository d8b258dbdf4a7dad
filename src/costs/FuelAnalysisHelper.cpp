/*
 * Turns fuel cost entries into consumption figures for a graph. The walk treats the list as newest
 * first: each pass finds a full refill, collects the partial refills after it, and stops at the
 * next full refill, which closes the interval and opens the next pass. Litres are cost divided by
 * price per litre, summed over the partials and the later full refill, then divided by the km
 * driven between the two full refills. consumptionSummary() also turns the newest valid interval
 * into €/km, L/100km and km/L labels.
 */
#include "costs/FuelAnalysisHelper.h"

#include "records/CostFormat.h"

#include <QDateTime>
#include <QLocale>

namespace {

// An interval of 90 days or more gives no item.
constexpr double kMaxInterval = 7776000.0; // 90 days in seconds

// The date, the cost with two decimals, and "- Pieno" for a full refill.
QString refillText(const MaintenanceTask &refill)
{
    const QString fullText = refill.isFull.value_or(false) ? QStringLiteral("- Pieno") : QString();
    return QStringLiteral("%1 - %2€ %3")
        .arg(FuelAnalysisHelper::shortDate(refill._date.value_or(0)),
             CostFormat::fixed(float(refill.cost.value_or(0)), 2), fullText);
}

float litresOf(const MaintenanceTask &refill)
{
    // A missing price reads as 0, which gives infinite or NaN litres; the caller's range check
    // then rejects the result.
    return float(refill.cost.value_or(0)) / float(refill.costPerUnit.value_or(0));
}

} // namespace

// Day and Italian abbreviated month, in local time.
QString FuelAnalysisHelper::shortDate(double secondsSinceEpoch)
{
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(qint64(secondsSinceEpoch * 1000.0));
    return QLocale(QLocale::Italian, QLocale::Italy).toString(when.toLocalTime(), QStringLiteral("dd MMM"));
}

bool FuelAnalysisHelper::isValidIntervalFrom(double laterDate, double earlierDate)
{
    return laterDate - earlierDate < kMaxInterval;
}

const QList<FuelReferenceVehicle> &FuelAnalysisHelper::referenceVehicles()
{
    static const QList<FuelReferenceVehicle> vehicles = {
        {QStringLiteral("Smart Fortwo"), QStringLiteral("Superutilitaria con ingombri ridotti"),
         QStringLiteral("vehicle_5.png"), 4.9f},
        {QStringLiteral("Toyota Prius Hybrid"), QStringLiteral("Utilitaria con motore ibrido"),
         QStringLiteral("vehicle_4.png"), 5.6f},
        {QStringLiteral("Ferrari F12"), QStringLiteral("Automobile sportiva"), QStringLiteral("vehicle_3.png"), 14.7f},
        {QStringLiteral("Media 2007"), QStringLiteral("Media consumi in Europa - 2007"), QStringLiteral("vehicle_2.png"),
         7.2f},
        {QStringLiteral("Media 1990"), QStringLiteral("Media consumi in Europa - 1990"), QStringLiteral("vehicle_1.png"),
         9.0f},
        {QStringLiteral("Airbus A320"), QStringLiteral("Aeroplano civile (150 passegg.)"),
         QStringLiteral("airplane.png"), 624.0f},
    };
    return vehicles;
}

QList<FuelGraphItem> FuelAnalysisHelper::setVehicleConsumptionData(const QList<MaintenanceTask> &tasks,
                                                                   bool andSetSummary, bool returnOnlyFirst,
                                                                   QString *eurPerKmLabel,
                                                                   QString *litresPer100KmLabel,
                                                                   QString *kmsPerLitreLabel)
{
    QList<FuelGraphItem> items;
    const qsizetype n = tasks.size();
    qsizetype start = 0;
    while (start < n) {
        const MaintenanceTask *later = nullptr; // the later full refill of this interval
        QList<const MaintenanceTask *> partials;
        // start moves past the opening full refill and each partial, but not past the closing
        // refill. The next pass therefore begins at that refill and reuses it as its later end.
        for (qsizetype i = start; i < n; ++i) {
            const MaintenanceTask &entry = tasks.at(i);
            const bool full = entry.isFull.value_or(false);
            if (!later) {
                // A full refill opens the interval; a partial one newer than every full refill
                // belongs to no closed interval.
                if (full)
                    later = &entry;
                // Partial refills that come before the first full refill in the list are skipped.
                ++start;
                continue;
            }
            if (!full) {
                partials.append(&entry);
                ++start;
                continue;
            }
            // The earlier full refill closes the interval and opens the next one.
            const MaintenanceTask &earlier = entry;
            // A too-long interval gives no item, but the walk still continues from its closing
            // refill.
            if (isValidIntervalFrom(later->_date.value_or(0), earlier._date.value_or(0))) {
                float litres = 0;
                for (const MaintenanceTask *partial : std::as_const(partials))
                    litres += litresOf(*partial);
                litres += litresOf(*later);
                const float distance = float(later->kms.value_or(0)) - float(earlier.kms.value_or(0));
                // Example: a later full refill of 40 L plus 10 L of partials, between 62500 and
                // 63125 km, gives 50 / 625 * 100 = 8 L/100km.
                const float value = litres / distance * 100.0f;
                // Rejects results outside 0 to 1000, such as those from km that do not increase
                // toward the later refill or from a missing price.
                if (value > 0.0f && value < 1000.0f) {
                    QString partialsText;
                    for (qsizetype p = 0; p < partials.size(); ++p) {
                        // Euros are truncated, so 29.90 shows as 29.
                        const int euro = int(float(partials.at(p)->cost.value_or(0)));
                        partialsText += (p == 0 ? QStringLiteral("%1€ ") : QStringLiteral("+ %1€ ")).arg(euro);
                    }
                    FuelGraphItem item;
                    item.title = shortDate(later->_date.value_or(0));
                    item.value = value;
                    item.lastFullRefill = refillText(*later);
                    // Text of 31 characters or more is cut to its first 30 characters plus an
                    // ellipsis.
                    if (partialsText.size() >= 31)
                        item.middleRefill = partialsText.left(30) + QStringLiteral("… - Parziali");
                    else if (!partialsText.isEmpty())
                        item.middleRefill = partialsText + QStringLiteral(" - Parziali");
                    item.prevFullRefill = refillText(earlier);
                    item.footer = QStringLiteral("Totale: %1km per %2L di combustibile")
                                      .arg(int(distance))
                                      .arg(CostFormat::fixed(litres, 1));
                    // Only the first item, which is the newest interval, sets the labels, using
                    // the later refill's price. For example, 8 L/100km at 1.5 €/L gives 0.12 €/km,
                    // and 100 / 8 gives 12.5 km/L.
                    if (items.isEmpty() && andSetSummary) {
                        const float price = float(later->costPerUnit.value_or(0));
                        if (eurPerKmLabel)
                            *eurPerKmLabel = QStringLiteral("%1 €/km").arg(CostFormat::fixed(value / 100.0f * price, 1));
                        if (litresPer100KmLabel)
                            *litresPer100KmLabel = QStringLiteral("%1 L/100km").arg(CostFormat::fixed(value, 1));
                        if (kmsPerLitreLabel)
                            *kmsPerLitreLabel = QStringLiteral("%1 km/L").arg(CostFormat::fixed(100.0f / value, 1));
                    }
                    items.append(item);
                }
            }
            // Each pass ends at the closing full refill, whether or not it produced an item.
            break;
        }
        // Stops after one item when returnOnlyFirst is set, otherwise after eight items.
        if ((items.size() == 1 && returnOnlyFirst) || items.size() > 7)
            break;
    }
    return items;
}

FuelConsumptionSummary FuelAnalysisHelper::consumptionSummary(const QList<MaintenanceTask> &tasks)
{
    FuelConsumptionSummary summary;
    // These zero labels stay when no interval yields an item.
    summary.eurPerKmLabel = QStringLiteral("%1 €/km").arg(CostFormat::fixed(0, 1));
    summary.litresPer100KmLabel = QStringLiteral("%1 L/100km").arg(CostFormat::fixed(0, 1));
    summary.kmsPerLitreLabel = QStringLiteral("%1 km/L").arg(CostFormat::fixed(0, 1));
    summary.items = setVehicleConsumptionData(tasks, true, false, &summary.eurPerKmLabel, &summary.litresPer100KmLabel,
                                              &summary.kmsPerLitreLabel);
    return summary;
}

QString FuelAnalysisHelper::insufficientDataTitle()
{
    return QStringLiteral("Dati insufficienti");
}

QString FuelAnalysisHelper::insufficientDataMessage()
{
    return QStringLiteral("Per calcolare correttamente il consumo è importante inserire almeno 2 costi carburante con\n"
                          "'serbatoio pieno' in meno di 3 mesi\n(senza dimenticarsi gli eventuali rifornimenti "
                          "parziali intermedi!)\n\nDati con costi o kilometraggio errati possono venir ignorati.");
}
