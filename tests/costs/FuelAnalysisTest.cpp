// Consumption between full-tank refills: the interval walk, the acceptance rule, the texts of
// each item and of the summary. Dates are local (TZ=Europe/Rome), printed "dd MMM" in Italian.

#include "costs/FuelAnalysisHelper.h"

#include "CostsTestHelpers.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Seconds in a day. 90 * kDay = 7776000 is the first gap that isValidIntervalFrom rejects, as
// IntervalValidity checks.
constexpr double kDay = 86400.0;

// Returns noon, local Italian time, on the given day, in seconds since 1970. The zone is pinned
// first, so the "dd MMM" titles the helper prints fall on that same day.
double day(int month, int dayOfMonth, int year = 2012)
{
    useItalianTime();
    return double(QDateTime(QDate(year, month, dayOfMonth), QTime(12, 0)).toMSecsSinceEpoch()) / 1000.0;
}

// Sets only the date, odometer, cost, price per litre and whether the tank was filled. Plate, type
// and notes keep MaintenanceTask's defaults.
MaintenanceTask refill(double date, qint64 kms, double cost, double price, bool full)
{
    MaintenanceTask t;
    t._date = date;
    t.kms = kms;
    t.cost = cost;
    t.costPerUnit = price;
    t.isFull = full;
    return t;
}

// With the defaults, a full refill is 40 / 1.6 = 25 L, so two fulls 500 km apart give 5.0 L/100km.
MaintenanceTask full(double date, qint64 kms, double cost = 40, double price = 1.6)
{
    return refill(date, kms, cost, price, true);
}

MaintenanceTask partial(double date, qint64 kms, double cost, double price = 1.6)
{
    return refill(date, kms, cost, price, false);
}

// Each output starts as "untouched", so a test can tell whether the helper wrote it at all.
struct Summary {
    QString eurPerKm = QStringLiteral("untouched");
    QString litres = QStringLiteral("untouched");
    QString kmPerLitre = QStringLiteral("untouched");
};

// The summary flag passed on is whether the caller gave a Summary. Without one, the outputs still
// point at a local Summary, so the helper always gets valid pointers. Every case below lists tasks
// newest first.
QList<FuelGraphItem> run(const QList<MaintenanceTask> &tasks, Summary *summary = nullptr, bool onlyFirst = false)
{
    Summary ignored;
    Summary &s = summary ? *summary : ignored;
    return FuelAnalysisHelper::setVehicleConsumptionData(tasks, summary != nullptr, onlyFirst, &s.eurPerKm, &s.litres,
                                                         &s.kmPerLitre);
}

TEST(FuelAnalysisTest, TwoFullRefillsGiveOneItemWithItsTexts)
{
    Summary summary;
    // 40 € at 1.6 €/L is 25 L over 10500 - 10000 = 500 km. That gives 5.0 L/100km, 20.0 km/L and
    // 40 / 500 = 0.08 €/km, printed with one decimal as "0.1". The older refill's own 30 € does
    // not enter the interval.
    const QList<FuelGraphItem> items = run({full(day(3, 10), 10500, 40, 1.6), full(day(3, 1), 10000, 30, 1.5)}, &summary);
    ASSERT_EQ(items.size(), 1);
    const FuelGraphItem &item = items.first();
    EXPECT_EQ(item.title, QStringLiteral("10 mar"));
    EXPECT_FLOAT_EQ(item.value, 5.0f);
    EXPECT_EQ(item.lastFullRefill, QStringLiteral("10 mar - 40.00€ - Pieno"));
    EXPECT_EQ(item.prevFullRefill, QStringLiteral("01 mar - 30.00€ - Pieno"));
    EXPECT_TRUE(item.middleRefill.isEmpty());
    EXPECT_EQ(item.footer, QStringLiteral("Totale: 500km per 25.0L di combustibile"));
    EXPECT_EQ(summary.litres, QStringLiteral("5.0 L/100km"));
    EXPECT_EQ(summary.kmPerLitre, QStringLiteral("20.0 km/L"));
    EXPECT_EQ(summary.eurPerKm, QStringLiteral("0.1 €/km"));
}

TEST(FuelAnalysisTest, PartialRefillsBetweenFullOnes)
{
    struct Case {
        const char *name;
        QList<MaintenanceTask> tasks;
        float value;
        QString middle;
        QString footer;
    };
    // In the first case, 16 € at 1.6 adds 10 L to 25 L: 35 L over 500 km is 7.0. In the second,
    // the text truncates 16.99 and 8.01 to 16 and 8, yet the litres use the exact 25.00 €: 25 +
    // 15.625 = 40.625 L, which is 8.125. In the last, the text is cut after 30 characters, ending
    // in "50", and then gets the suffix.
    const QList<Case> cases = {
        {"one partial of 16 euro",
         {full(day(3, 10), 10500), partial(day(3, 5), 10250, 16), full(day(3, 1), 10000)},
         7.0f,
         QStringLiteral("16€  - Parziali"),
         QStringLiteral("Totale: 500km per 35.0L di combustibile")},
        {"partials are truncated to whole euro",
         {full(day(3, 10), 10500), partial(day(3, 7), 10300, 16.99), partial(day(3, 5), 10250, 8.01),
          full(day(3, 1), 10000)},
         8.125f,
         QStringLiteral("16€ + 8€  - Parziali"),
         QStringLiteral("Totale: 500km per 40.6L di combustibile")},
        {"a partial newer than the newest full is ignored",
         {partial(day(3, 12), 10600, 50), full(day(3, 10), 10500), full(day(3, 1), 10000)},
         5.0f,
         QString(),
         QStringLiteral("Totale: 500km per 25.0L di combustibile")},
        {"a long partials text is cut at 30 characters",
         {full(day(3, 10), 20000), partial(day(3, 9), 19000, 100), partial(day(3, 8), 18000, 200),
          partial(day(3, 7), 17000, 300), partial(day(3, 6), 16000, 400), partial(day(3, 5), 15000, 500),
          full(day(3, 1), 10000)},
         0, // checked below
         QStringLiteral("100€ + 200€ + 300€ + 400€ + 50… - Parziali"),
         QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<FuelGraphItem> items = run(c.tasks);
        ASSERT_EQ(items.size(), 1);
        // A zero value or an empty footer in a case means that field is not checked.
        if (c.value > 0) {
            EXPECT_FLOAT_EQ(items[0].value, c.value);
        }
        EXPECT_EQ(items[0].middleRefill, c.middle);
        if (!c.footer.isEmpty()) {
            EXPECT_EQ(items[0].footer, c.footer);
        }
    }
}

TEST(FuelAnalysisTest, RejectedIntervals)
{
    struct Case {
        const char *name;
        QList<MaintenanceTask> tasks;
        int items;
    };
    // 20 € at 2 €/L is 10 L over 1 km, so 1000 L/100km, and the interval is dropped. 19.98 € gives
    // 9.99 L, so 999, and it is kept. In the last two cases the newest interval is dropped (90
    // days, zero distance) and the older pair still counts, so a rejection does not end the walk.
    const QList<Case> cases = {
        {"no entry", {}, 0},
        {"a single full refill", {full(day(3, 10), 10500)}, 0},
        {"only partial refills", {partial(day(3, 10), 10500, 20), partial(day(3, 1), 10000, 20)}, 0},
        {"90 days apart", {full(day(1, 1) + 90 * kDay, 10500), full(day(1, 1), 10000)}, 0},
        {"zero price of the later refill", {full(day(3, 10), 10500, 40, 0), full(day(3, 1), 10000)}, 0},
        {"negative price", {full(day(3, 10), 10500, 40, -1), full(day(3, 1), 10000)}, 0},
        {"zero distance", {full(day(3, 10), 10000), full(day(3, 1), 10000)}, 0},
        {"negative distance", {full(day(3, 10), 9000), full(day(3, 1), 10000)}, 0},
        {"a partial with zero price", {full(day(3, 10), 10500), partial(day(3, 5), 10200, 10, 0), full(day(3, 1), 10000)}, 0},
        {"1000 L/100km or more", {full(day(3, 10), 10001, 20, 2), full(day(3, 1), 10000)}, 0},
        {"just below 1000 L/100km", {full(day(3, 10), 10001, 19.98, 2), full(day(3, 1), 10000)}, 1},
        {"a gap of 90 days leaves the next pair",
         {full(day(6, 10), 12000), full(day(6, 10) - 90 * kDay, 11000), full(day(6, 10) - 100 * kDay, 10500)},
         1},
        {"a dropped interval leaves the next pair",
         {full(day(3, 20), 11000), full(day(3, 10), 11000), full(day(3, 1), 10500)},
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Summary summary;
        const QList<FuelGraphItem> items = run(c.tasks, &summary);
        EXPECT_EQ(items.size(), c.items);
        // When no interval is accepted, all three summary outputs must keep their sentinel.
        if (c.items == 0) {
            EXPECT_EQ(summary.litres, QStringLiteral("untouched"));
            EXPECT_EQ(summary.kmPerLitre, QStringLiteral("untouched"));
            EXPECT_EQ(summary.eurPerKm, QStringLiteral("untouched"));
        }
    }
}

TEST(FuelAnalysisTest, AtMostTheNewestEightItemsAndOnlyFirst)
{
    // Nine intervals: ten full refills a week apart, newest first, consumption rising into the past.
    QList<MaintenanceTask> tasks;
    // Each refill is 500 km and one week before the previous one, so every gap passes the 90-day
    // rule. The newer refill of each interval costs 40 + i, so consumption rises further back.
    qint64 kms = 20000;
    for (int i = 0; i < 10; ++i) {
        tasks << full(day(6, 30) - i * 7 * kDay, kms, 40 + i, 1.6);
        kms -= 500;
    }
    Summary summary;
    const QList<FuelGraphItem> items = run(tasks, &summary);
    // Ten refills make nine intervals, but only the newest eight come back, newest first. The last
    // title is seven weeks before the first.
    ASSERT_EQ(items.size(), 8);
    EXPECT_EQ(items.first().title, FuelAnalysisHelper::shortDate(day(6, 30)));
    EXPECT_EQ(items.last().title, FuelAnalysisHelper::shortDate(day(6, 30) - 7 * 7 * kDay));
    // Item i uses its newer refill's cost. For i = 0 that is 40 / 1.6 = 25 L over 500 km, or 5.0.
    // For i = 7 it is 47 / 1.6 L over 500 km, or 5.875.
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(items[i].value, float(40 + i) / 1.6f / 500.0f * 100.0f) << i;
    EXPECT_EQ(summary.litres, QStringLiteral("5.0 L/100km")); // the newest item

    // With onlyFirst set, the result is just the newest accepted item, equal to the first item of
    // the full run.
    const QList<FuelGraphItem> first = run(tasks, nullptr, true);
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first.first(), items.first());

    // Only-first skips dropped intervals until one is accepted.
    tasks.prepend(full(day(7, 1), 20000)); // zero distance: dropped
    // The prepended refill repeats 20000 km, so its interval has zero distance. onlyFirst must
    // walk past it and still return the old first item.
    const QList<FuelGraphItem> skipped = run(tasks, nullptr, true);
    ASSERT_EQ(skipped.size(), 1);
    EXPECT_EQ(skipped.first(), items.first());
}

TEST(FuelAnalysisTest, SummaryIsTheNewestAcceptedItem)
{
    Summary summary;
    // 70 € at 1.75 €/L is 40 L over 500 km, which is 8.0 L/100km and 12.5 km/L. The summary takes
    // this newest item, not the older 5.0 one.
    const QList<FuelGraphItem> items = run({full(day(3, 20), 11000, 70, 1.75), // 40 L over 500 km: 8.0
                                            full(day(3, 10), 10500, 40, 1.6), full(day(3, 1), 10000)},
                                           &summary);
    ASSERT_EQ(items.size(), 2);
    EXPECT_FLOAT_EQ(items[0].value, 8.0f);
    EXPECT_EQ(summary.litres, QStringLiteral("8.0 L/100km"));
    EXPECT_EQ(summary.kmPerLitre, QStringLiteral("12.5 km/L"));
    EXPECT_EQ(summary.eurPerKm, QStringLiteral("0.1 €/km")); // 0.14 rounds to one decimal

    // Without the summary flag the outputs stay as they were.
    Summary untouched;
    // With the flag false, the helper must leave the three strings alone even though the pointers
    // are valid.
    FuelAnalysisHelper::setVehicleConsumptionData({full(day(3, 10), 10500), full(day(3, 1), 10000)}, false, false,
                                                  &untouched.eurPerKm, &untouched.litres, &untouched.kmPerLitre);
    EXPECT_EQ(untouched.litres, QStringLiteral("untouched"));
}

TEST(FuelAnalysisTest, IntervalValidity)
{
    const struct {
        double seconds;
        bool valid;
    } cases[] = {{0, true}, {7775999, true}, {7776000, false}, {7776001, false}, {-5, true}};
    // The first argument is the later date. A gap of 7775999 s passes, 7776000 s (exactly 90 days)
    // and more fail, and a later date before the earlier one still counts as valid.
    for (const auto &c : cases)
        EXPECT_EQ(FuelAnalysisHelper::isValidIntervalFrom(1e9 + c.seconds, 1e9), c.valid) << c.seconds;
}

TEST(FuelAnalysisTest, ReferenceVehicles)
{
    // The list is a fixed table in a fixed order. The test checks every name and value, plus the
    // image of two entries and one description.
    const QList<FuelReferenceVehicle> &refs = FuelAnalysisHelper::referenceVehicles();
    ASSERT_EQ(refs.size(), 6);
    const char *names[] = {"Smart Fortwo", "Toyota Prius Hybrid", "Ferrari F12", "Media 2007", "Media 1990",
                           "Airbus A320"};
    const float values[] = {4.9f, 5.6f, 14.7f, 7.2f, 9.0f, 624.0f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(refs[i].name, QString::fromUtf8(names[i]));
        EXPECT_EQ(refs[i].value, values[i]);
    }
    EXPECT_EQ(refs[5].description, QStringLiteral("Aeroplano civile (150 passegg.)"));
    EXPECT_EQ(refs[5].image, QStringLiteral("airplane.png"));
    EXPECT_EQ(refs[0].image, QStringLiteral("vehicle_5.png"));
}

TEST(FuelAnalysisTest, ShortDatesAreItalianAndLocal)
{
    useItalianTime();
    EXPECT_EQ(FuelAnalysisHelper::shortDate(day(1, 5)), QStringLiteral("05 gen"));
    EXPECT_EQ(FuelAnalysisHelper::shortDate(day(12, 31)), QStringLiteral("31 dic"));
    // 23:30 UTC on 31 May is already 1 June in Rome.
    const double lateUtc = double(QDateTime(QDate(2012, 5, 31), QTime(23, 30), Qt::UTC).toMSecsSinceEpoch()) / 1000.0;
    EXPECT_EQ(FuelAnalysisHelper::shortDate(lateUtc), QStringLiteral("01 giu"));
}

} // namespace
