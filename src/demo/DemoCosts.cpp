// The sample's cost log: a year of driving simulated day by day for the car and the motorbike,
// with a refill whenever the tank runs low, and the year's other costs.

#include "demo/DemoData.h"
#include "demo/DemoDates.h"

#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace DemoData {

namespace {

constexpr int kDays = 364;

enum Category { Fuel = 1, Washing = 2, Mechanic = 3, Fine = 4, Parking = 5, TaxAndInsurance = 6, Other = 7 };

double seconds(const QDate &day, const QTime &time)
{
    return double(QDateTime(day, time, Qt::LocalTime).toMSecsSinceEpoch()) / 1000.0;
}

double roundTo(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// Euro per litre on `day`: dearer in summer, with a small wiggle from one day to the next.
double fuelPrice(const QDate &day)
{
    const double season = std::sin(2.0 * std::numbers::pi * (day.dayOfYear() - 80) / 365.0);
    const double wiggle = double(int(day.toJulianDay() * 37 % 9) - 4) * 0.004;
    return roundTo(1.81 + 0.06 * season + wiggle, 3);
}

// A vehicle of the simulation: tank, consumption, how far it goes on each day.
struct Driving {
    QString plate;
    double tankLitres;
    double reserveLitres;
    double startKm;
    double winterLitresPer100Km; // January
    double summerLitresPer100Km; // July
    int partialEvery;            // every n-th refill is a partial one (0: never)
    double (*kmOn)(const QDate &day, int index);
};

double carKm(const QDate &day, int index)
{
    switch (day.dayOfWeek()) {
    case 6:
        return 55.0;
    case 7:
        return index % 14 < 7 ? 120.0 : 0.0; // a trip every other Sunday
    default:
        return 34.0 + double(index * 7 % 11);
    }
}

double motorbikeKm(const QDate &day, int index)
{
    if (day.month() < 4 || day.month() > 10)
        return 0.0; // garaged for the winter
    if (day.dayOfWeek() == 7)
        return index % 21 < 7 ? 85.0 : 0.0;
    return day.dayOfWeek() == 6 ? 0.0 : 16.0;
}

double litresPer100Km(const Driving &v, const QDate &day)
{
    const double winterShare = (std::cos(2.0 * std::numbers::pi * (day.month() - 1) / 12.0) + 1.0) / 2.0;
    return v.summerLitresPer100Km + (v.winterLitresPer100Km - v.summerLitresPer100Km) * winterShare;
}

MaintenanceTask entry(const QString &plate, int category, const QDate &day, const QTime &time, double km,
                      double cost, double pricePerLitre, bool full, const QString &notes)
{
    MaintenanceTask task;
    task.vehiclePlate = plate;
    task.taskTypeId = category;
    task.kms = qint64(std::floor(km));
    task._date = seconds(day, time);
    task.cost = roundTo(cost, 2);
    task.costPerUnit = pricePerLitre;
    task.isFull = full;
    task.notes = notes;
    return task;
}

// Drives `v` from `first` to the day before `today`; appends the refills and keeps the odometer
// reading at the end of every day in `odometer`.
void drive(const Driving &v, const QDate &first, const QDate &today, QList<MaintenanceTask> &out,
           QList<double> &odometer)
{
    double km = v.startKm;
    double level = v.tankLitres;
    int refills = 0;
    int index = 0;
    for (QDate day = first; day < today; day = day.addDays(1), ++index) {
        const double distance = v.kmOn(day, index);
        km += distance;
        level -= distance * litresPer100Km(v, day) / 100.0;
        odometer << km;
        if (level >= v.reserveLitres)
            continue;
        const double price = fuelPrice(day);
        const QTime time = QTime(18, 0).addSecs(60 * (index * 13 % 120));
        ++refills;
        const bool partial = v.partialEvery > 0 && refills % v.partialEvery == 0;
        const double cost = partial ? 30.0 : roundTo((v.tankLitres - level) * price, 2);
        out << entry(v.plate, Fuel, day, time, km, cost, price, !partial,
                     partial ? QStringLiteral("Rifornimento parziale") : QString());
        level = partial ? level + cost / price : v.tankLitres;
    }
}

struct OtherCost {
    int daysAgo;
    bool motorbike;
    int category;
    double cost;
    const char *notes;
};

const OtherCost kOtherCosts[] = {
    {357, false, TaxAndInsurance, 412.50, "Assicurazione RC auto, rinnovo annuale"},
    {330, false, Mechanic, 238.00, "Tagliando 45.000 km: olio, filtri e candele"},
    {270, false, Other, 39.90, "Catene da neve"},
    {250, true, TaxAndInsurance, 19.63, "Bollo moto"},
    {200, true, TaxAndInsurance, 148.00, "Assicurazione moto"},
    {180, true, Mechanic, 120.00, "Tagliando moto"},
    {150, false, Mechanic, 196.00, "Due pneumatici anteriori"},
    {95, false, Other, 24.50, "Spazzole tergicristallo"},
    {60, true, Washing, 10.00, "Lavaggio moto"},
    {20, false, Mechanic, 89.00, "Cambio olio e filtro"},
};

} // namespace

QList<MaintenanceTask> sampleCosts(const QDate &today)
{
    const QDate first = today.addDays(-kDays);
    const QString car = QString::fromLatin1(kCarPlate);
    const QString motorbike = QString::fromLatin1(kMotorbikePlate);
    QList<MaintenanceTask> costs;
    QList<double> carKms;
    QList<double> motorbikeKms;
    drive({car, 35.0, 8.0, 44500.0, 6.4, 5.6, 4, carKm}, first, today, costs, carKms);
    drive({motorbike, 7.5, 2.6, 8300.0, 2.9, 2.6, 0, motorbikeKm}, first, today, costs, motorbikeKms);

    // The odometer on the day `daysAgo` days before today.
    const auto kmOn = [&](const QList<double> &kms, int daysAgo) {
        return kms.at(std::clamp(kDays - daysAgo, 0, int(kms.size()) - 1));
    };
    const auto add = [&](int daysAgo, bool onMotorbike, int category, double cost, const QString &notes) {
        const QDate day = today.addDays(-daysAgo);
        const QTime time = QTime(9, 30).addSecs(60 * (daysAgo * 17 % 480));
        costs << entry(onMotorbike ? motorbike : car, category, day, time,
                       kmOn(onMotorbike ? motorbikeKms : carKms, daysAgo), cost, fuelPrice(day), false, notes);
    };
    for (const OtherCost &c : kOtherCosts)
        add(c.daysAgo, c.motorbike, c.category, c.cost, QString::fromUtf8(c.notes));

    // Tied to the profile and the tax records: the fine of the points taken, the tax paid in time.
    add(int(DemoDates::phoneFineDay(today).addDays(12).daysTo(today)), false, Fine, 165.00,
        QStringLiteral("Multa: telefono alla guida (art. 173)"));
    add(int(DemoDates::paidTaxDeadline(today).addDays(-5).daysTo(today)), false, TaxAndInsurance, 131.58,
        QStringLiteral("Bollo auto"));

    // Washing every five weeks, parking now and then.
    for (int daysAgo = kDays - 10, n = 0; daysAgo > 0; daysAgo -= 35, ++n)
        add(daysAgo, false, Washing, n % 2 ? 18.00 : 12.00,
            n % 2 ? QStringLiteral("Lavaggio interno ed esterno") : QStringLiteral("Autolavaggio self service"));
    const std::pair<double, const char *> parking[] = {
        {1.50, "Strisce blu in centro"}, {3.00, "Parcheggio della stazione"}, {6.50, "Parcheggio dell'ospedale"},
        {2.00, "Strisce blu in centro"}};
    for (int daysAgo = kDays - 5, n = 0; daysAgo > 0; daysAgo -= 19, ++n)
        add(daysAgo, false, Parking, parking[n % 4].first, QString::fromUtf8(parking[n % 4].second));

    std::stable_sort(costs.begin(), costs.end(),
                     [](const MaintenanceTask &a, const MaintenanceTask &b) { return *a._date < *b._date; });
    return costs;
}

} // namespace DemoData
