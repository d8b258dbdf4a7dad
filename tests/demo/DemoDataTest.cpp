// The sample data: what every tab reads from the store after seeding, the cost log's own
// arithmetic for any day of the year, and the refusal of a data file that holds user data.

#include "TestSupport.h"

#include "demo/DemoData.h"
#include "records/BolloByPlatePageData.h"
#include "records/CostsGroup.h"
#include "records/DriverRecords.h"
#include "records/Expiration.h"
#include "records/MaintenanceVehicle.h"
#include "store/DbManager.h"

#include <QDateTime>
#include <QDir>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Reads an amount as the pages show it, with a decimal comma, by turning each comma into a dot
// before parsing. For example "120,50" gives 120.5. Text that does not parse fails the calling
// test without stopping it, and the value returned is 0.
double amount(const QString &pageText)
{
    bool ok = false;
    const double value = QString(pageText).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    EXPECT_TRUE(ok) << qPrintable(pageText);
    return value;
}

// Each test starts from a store seeded with the sample data for today. The members are built
// before SetUp runs, so dir exists by the time the store is fetched and seeded.
class DemoSeeded : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = DbManager::instance();
        QString error;
        // An assertion in SetUp ends the test at once, and the seeding error is printed with it.
        ASSERT_TRUE(DemoData::seed(*db, QDate::currentDate(), &summary, &error)) << qPrintable(error);
    }

    // Collects the unfinished deadlines whose plate matches exactly. It returns an empty list when
    // the plate has none.
    QList<Expiration> pendingOf(const QString &plate) const
    {
        QList<Expiration> found;
        for (const Expiration &e : db->getUnfinishedExpirations())
            if (e.plate() == plate)
                found << e;
        return found;
    }

    TestDataDir dir;
    DbManager *db = nullptr;
    DemoData::Summary summary;
};

TEST_F(DemoSeeded, ProfileReadsBackWithVehiclesCentresHistoryAndLicence)
{
    // The sample creates exactly one profile, under the name DemoData exports.
    const QString user = QString::fromLatin1(DemoData::kUserName);
    EXPECT_EQ(db->getUsersList(), QStringList{user});
    const std::optional<GeneralInfoPageData> general = db->getGeneralDataForUser(user);
    ASSERT_TRUE(general);
    // The summary's vehicle count must agree with what the profile reads back, so the two cannot
    // drift apart.
    EXPECT_EQ(general->vehicles().size(), summary.vehicles);
    EXPECT_GE(general->vehicles().size(), 2);
    EXPECT_FALSE(general->assistanceCenters().isEmpty());
    for (const VehicleData &v : general->vehicles()) {
        ASSERT_TRUE(v.revisionExpirationDate && v.plateNumber);
        // Every vehicle's inspection date converts, so it has its pending deadline.
        EXPECT_TRUE(DbManager::revisionExpirationDateToNSDate(*v.revisionExpirationDate))
            << qPrintable(*v.revisionExpirationDate);
        // Every vehicle needs a positive power figure.
        EXPECT_GT(v.powerKwFloat, 0.0f);
        // An inspection deadline is recognised by the start of its description, so that text must
        // stay in step with the code that builds the deadlines.
        bool inspection = false;
        for (const Expiration &e : pendingOf(*v.plateNumber))
            inspection = inspection || e.description().startsWith("Scadenza revisione");
        EXPECT_TRUE(inspection) << qPrintable(*v.plateNumber);
    }

    // The balance is the 20 starting points plus the history.
    const DriverLicenseHistoryPageData history = db->getDriverLicenseHistoryForUser(user);
    ASSERT_FALSE(history.events().isEmpty());
    // Each history event's delta is added to the 20 starting points. For example, events of -3 and
    // +2 give a balance of 19, and the stored balance must equal it.
    int points = 20;
    for (const DriverLicenseHistoryEntry &e : history.events()) {
        points += e.pointsDelta;
        ASSERT_TRUE(e.date);
        // History dates are stored as dd/MM/yyyy text. A date in any other form parses as invalid
        // and fails the check, as does any day from today onward.
        const QDate day = QDate::fromString(*e.date, "dd/MM/yyyy");
        EXPECT_TRUE(day.isValid() && day < QDate::currentDate()) << qPrintable(*e.date);
    }
    EXPECT_EQ(db->getDriverLicensePointsForUser(user), points);

    ASSERT_TRUE(history.additionalDriverData && history.additionalDriverData->licenseExpirationDate);
    const std::optional<QDateTime> expiry =
        DbManager::licenseExpirationDateToNSDate(*history.additionalDriverData->licenseExpirationDate);
    ASSERT_TRUE(expiry);
    EXPECT_GT(*expiry, QDateTime::currentDateTime());
    // The driver name in the licence data must match the profile's real name.
    EXPECT_EQ(db->getRealNameForUserWithUsername(user), *history.additionalDriverData->driverName);

    // No password is kept, so no key was made either.
    EXPECT_FALSE(db->getPasswordForUser(user));
    // The key file is looked for in the test's own data folder.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Guidabook.key")));
}

TEST_F(DemoSeeded, OneTaxRecordIsPaidAndTheOtherIsLateWithInterestsAndPenalties)
{
    // Exactly two tax records are seeded: the first car's record is paid and the second car's is
    // late.
    EXPECT_EQ(summary.taxRecords, 2);
    const std::optional<BolloByPlatePageData> paid = db->getBolloInfoByPlate(DemoData::kCarPlate);
    const std::optional<BolloByPlatePageData> late = db->getBolloInfoByPlate(DemoData::kSecondCarPlate);
    ASSERT_TRUE(paid && late);

    EXPECT_TRUE(db->isBolloPaidForData(*paid, 35));
    // A paid record carries no interests and no penalties, so its total equals the tax due.
    EXPECT_EQ(amount(paid->interessi) + amount(paid->sanzioni), 0.0);
    EXPECT_NEAR(amount(paid->totale), amount(paid->tassaDovuta), 0.001);
    // Paid: the next payment is estimated a year after the deadline, far enough to need no warning.
    const QList<Expiration> estimate = pendingOf(DemoData::kCarPlate);
    bool nextTax = false;
    for (const Expiration &e : estimate) {
        if (e.description().startsWith("Scadenza bollo")) {
            nextTax = true;
            EXPECT_EQ(e.status(), Expiration::NoWarning) << qPrintable(e.action());
        }
    }
    EXPECT_TRUE(nextTax);

    // The same check is run for the late record, and it reports it as unpaid.
    EXPECT_FALSE(db->isBolloPaidForData(*late, 35));
    EXPECT_GT(amount(late->interessi), 0.0);
    EXPECT_GT(amount(late->sanzioni), 0.0);
    // A late total is the tax plus interests plus penalties. For example 120,50 + 1,20 + 3,60 =
    // 125,30. The 0.001 margin absorbs rounding in the decimal texts.
    EXPECT_NEAR(amount(late->totale), amount(late->tassaDovuta) + amount(late->interessi) + amount(late->sanzioni), 0.001);
    bool overdue = false;
    for (const Expiration &e : pendingOf(DemoData::kSecondCarPlate))
        overdue = overdue || (e.description().startsWith("Scadenza bollo") && e.status() == Expiration::Expired);
    EXPECT_TRUE(overdue);
}

TEST_F(DemoSeeded, PendingDeadlinesCoverEveryUrgencyAndCompletedOnesExist)
{
    // Counts the pending deadlines per status class and, separately, the ones the user set.
    QMap<int, int> byStatus;
    int ownPending = 0;
    for (const Expiration &e : db->getUnfinishedExpirations()) {
        ++byStatus[e.status()];
        ownPending += e.setByUser() ? 1 : 0;
    }
    // The sample must show each of the four urgency classes at least once.
    for (int status : {Expiration::Expired, Expiration::Urgent, Expiration::Warning, Expiration::NoWarning})
        EXPECT_GT(byStatus.value(status), 0) << "no pending deadline of class " << status;
    EXPECT_EQ(summary.pendingDeadlines, db->getUnfinishedExpirations().size());

    // Completed: a deadline of the user's own and the paid tax.
    bool ownDone = false;
    bool taxDone = false;
    for (const Expiration &e : db->getFinishedExpirations()) {
        // One completed deadline of the user's own, and the paid car's tax deadline, must both be
        // among the finished ones.
        ownDone = ownDone || e.setByUser();
        taxDone = taxDone || (e.plate() == DemoData::kCarPlate && e.description().startsWith("Scadenza bollo"));
    }
    EXPECT_TRUE(ownDone);
    EXPECT_TRUE(taxDone);
    // ownDone adds at most one, so the summary's count of user deadlines allows a single completed
    // one beside the pending ones.
    EXPECT_EQ(ownPending + (ownDone ? 1 : 0), summary.userDeadlines);

    // A rebuild (as at every launch) keeps the picture: nothing is lost or duplicated.
    const qsizetype pending = db->getUnfinishedExpirations().size();
    // The rebuild must leave the number of pending deadlines unchanged, so seeded deadlines are
    // neither lost nor duplicated by it.
    ASSERT_TRUE(db->updateExpirations());
    EXPECT_EQ(db->getUnfinishedExpirations().size(), pending);
}

TEST_F(DemoSeeded, CostLogHasAYearOfCostsAndMeasurableRefillsForBothVehicles)
{
    const QList<MaintenanceVehicle> vehicles = db->getMaintenanceVehicles();
    // The cost log holds exactly the two sample vehicles, and each has a display name that differs
    // from its plate.
    ASSERT_EQ(vehicles.size(), 2);
    for (const MaintenanceVehicle &v : vehicles)
        EXPECT_NE(v.name, v.plate);

    // Twelve months, none empty; only the latest month, when it has just begun, may lack a refill.
    const QList<CostsGroup> months = db->getMaintenanceCostsForVehicle(DemoData::kCarPlate);
    // The car's costs group into exactly twelve months.
    ASSERT_EQ(months.size(), 12);
    int withFuel = 0;
    for (const CostsGroup &m : months) {
        EXPECT_GT(m.total(), 0.0) << qPrintable(m.name());
        // A month counts as having a refill when its first category total is above zero.
        withFuel += m.totalCat1 > 0 ? 1 : 0;
    }
    EXPECT_GE(withFuel, 11);
    // Every category has costs of the car over the year.
    for (const MaintenanceTaskType &t : db->getMaintenanceTasksTotalForVehicle(DemoData::kCarPlate))
        EXPECT_GT(t.total.value_or(0), 0.0) << qPrintable(t.name);

    // Each vehicle needs at least two full refills, because consumption is measured only between
    // two full ones.
    for (const char *plate : {DemoData::kCarPlate, DemoData::kMotorbikePlate}) {
        int full = 0;
        for (const MaintenanceTask &t : db->getFuelMaintenanceTasksForVehicle(plate))
            full += t.isFull.value_or(false) ? 1 : 0;
        EXPECT_GE(full, 2) << plate;
    }
    int stored = 0;
    for (const MaintenanceVehicle &v : vehicles)
        stored += int(db->getMaintenanceTasksForVehicle(v.plate).size());
    // The tasks stored for the two vehicles must add up to the number of costs the summary
    // reports.
    EXPECT_EQ(stored, summary.costs);
}

// The cost log is computed for the day of seeding: for any day it must make sense.
class DemoCostsOnDay : public ::testing::TestWithParam<const char *>
{
};

TEST_P(DemoCostsOnDay, RefillsAndOdometersAreConsistent)
{
    // Each parameter is an ISO date that stands in for the day of seeding.
    const QDate today = QDate::fromString(QString::fromLatin1(GetParam()), Qt::ISODate);
    const QList<MaintenanceTask> costs = DemoData::sampleCosts(today);
    ASSERT_FALSE(costs.isEmpty());
    // Two calls for the same day must give equal lists, so the sample is deterministic per day.
    EXPECT_EQ(DemoData::sampleCosts(today), costs); // the same day gives the same sample

    // The window starts 366 days back so that a leap year fits. For 2024-02-29 it starts on
    // 2023-02-28. Both ends are local midnight, in seconds.
    const double first = double(QDateTime(today.addDays(-366), QTime(0, 0)).toSecsSinceEpoch());
    const double end = double(QDateTime(today, QTime(0, 0)).toSecsSinceEpoch());
    // Tank sizes in litres. No single refill may hold more than a full tank.
    const QMap<QString, double> tank{{DemoData::kCarPlate, 35.0}, {DemoData::kMotorbikePlate, 7.5}};
    // value() gives 0 for a plate not yet seen, so the first odometer reading of each vehicle
    // always passes.
    QMap<QString, qint64> lastKm;
    // These pointers point into costs, which outlives the loop.
    QMap<QString, const MaintenanceTask *> lastFull;
    QMap<QString, double> litresSinceFull;
    QMap<QString, int> partials;
    QSet<int> carMonths;
    double previousDate = 0;
    for (const MaintenanceTask &t : costs) {
        const QString plate = t.vehiclePlate;
        ASSERT_TRUE(tank.contains(plate)) << qPrintable(plate);
        // Every field the checks below read must be set.
        ASSERT_TRUE(t._date && t.kms && t.cost && t.taskTypeId && t.isFull && t.costPerUnit);
        EXPECT_GE(*t._date, previousDate); // oldest first
        EXPECT_GE(*t._date, first);
        EXPECT_LT(*t._date, end); // nothing today or later
        previousDate = *t._date;
        EXPECT_GE(*t.kms, lastKm.value(plate)) << "odometer going back on " << qPrintable(plate);
        lastKm[plate] = *t.kms;
        EXPECT_GT(*t.cost, 0.0);
        // Cost categories run from 1 to 7. Only category 1 is fuel, and a task of any other
        // category is never marked full.
        EXPECT_GE(*t.taskTypeId, 1);
        EXPECT_LE(*t.taskTypeId, 7);
        // The month comes from the local date of the timestamp, and together the car's costs must
        // cover all twelve months.
        if (plate == DemoData::kCarPlate)
            carMonths.insert(QDateTime::fromSecsSinceEpoch(qint64(*t._date)).date().month());
        if (*t.taskTypeId != 1) {
            EXPECT_FALSE(*t.isFull);
            continue;
        }
        // Every refill's price per litre must lie strictly between 1.5 and 2.2.
        EXPECT_GT(*t.costPerUnit, 1.5);
        EXPECT_LT(*t.costPerUnit, 2.2);
        // The litres come from cost over unit price. For example 52.50 / 1.75 = 30 litres, which
        // fits the car's 35-litre tank.
        const double litres = *t.cost / *t.costPerUnit;
        EXPECT_LE(litres, tank.value(plate) + 0.01) << "more than a tank on " << qPrintable(plate);
        // The litres are added before the full or partial test, so the total that closes at a full
        // refill includes that refill's own litres.
        litresSinceFull[plate] += litres;
        if (!*t.isFull) {
            ++partials[plate];
            continue;
        }
        // Between two full refills: litres over kilometres, as the fuel analysis measures it.
        if (const MaintenanceTask *previous = lastFull.value(plate)) {
            // Consumption is the litres since the last full refill over the kilometres driven
            // between the two. For example 30 litres over 500 km gives 6.0, which is inside the
            // car's range of 5 to 7.5.
            const double per100 = litresSinceFull[plate] / double(*t.kms - *previous->kms) * 100.0;
            const double low = plate == DemoData::kCarPlate ? 5.0 : 2.0;
            const double high = plate == DemoData::kCarPlate ? 7.5 : 3.5;
            EXPECT_GT(per100, low) << qPrintable(plate);
            EXPECT_LT(per100, high) << qPrintable(plate);
        }
        // The first full refill of each vehicle has no earlier one, so it only opens the first
        // measured stretch. The litre total is reset after each full refill.
        lastFull[plate] = &t;
        litresSinceFull[plate] = 0;
    }
    // The car needs at least one partial refill, so the partial litres get added into a measured
    // stretch.
    EXPECT_GT(partials.value(DemoData::kCarPlate), 0);
    EXPECT_EQ(carMonths.size(), 12);
}

// A leap day, the turn of the year, midsummer (the motorbike's season), a month end.
INSTANTIATE_TEST_SUITE_P(Days, DemoCostsOnDay,
                         ::testing::Values("2024-02-29", "2025-01-01", "2025-07-15", "2025-10-31", "2026-03-30"));

// Any user data already there: the sample is refused and the file keeps exactly what it had.
struct ExistingData {
    // The name is used in the test's name and in its printed output.
    const char *name;
    const char *words; // in the refusal
    // Writes a single piece of user data into an empty store and reports whether the store
    // accepted it.
    std::function<bool(DbManager &)> write;
};

// Lets the test framework print a parameter by its name instead of dumping the struct's bytes.
void PrintTo(const ExistingData &data, std::ostream *os)
{
    *os << data.name;
}

class DemoRefusal : public ::testing::TestWithParam<ExistingData>
{
};

// Counts the rows of each table, or gives -1 when the count query returns no row. Comparing these
// counts before and after a refusal shows whether anything was written.
QMap<QString, int> rowCounts(DbManager &db)
{
    QMap<QString, int> counts;
    for (const char *table : {"Users", "Vehicle", "RevisionCenter", "DriverLicenseHistory", "DriverAdditionalData",
                              "UserInfo", "InfoBolloByPlate", "Expirations", "VehicleMaintenanceTasks",
                              "MaintenanceVehicles"}) {
        SqlStatement q = db.prepare(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
        counts[QLatin1String(table)] = q.step() ? int(q.integer(0)) : -1;
    }
    return counts;
}

TEST_P(DemoRefusal, FileWithUserDataIsLeftAsItWas)
{
    TestDataDir dir;
    DbManager *db = DbManager::instance();
    ASSERT_TRUE(GetParam().write(*db));
    const QMap<QString, int> before = rowCounts(*db);
    // The description of the data already present must name the kind just written, in the same
    // words the refusal uses.
    EXPECT_TRUE(DemoData::existingData(*db).contains(QString::fromUtf8(GetParam().words)));

    DemoData::Summary summary;
    QString error;
    EXPECT_FALSE(DemoData::seed(*db, QDate::currentDate(), &summary, &error));
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().words))) << qPrintable(error);
    // Besides naming the kind of data, the refusal must say that the file already contains some.
    EXPECT_TRUE(error.contains("contiene già")) << qPrintable(error);
    EXPECT_EQ(rowCounts(*db), before);
    // A refused seed leaves the summary's cost count at zero.
    EXPECT_EQ(summary.costs, 0);
}

const ExistingData kExisting[] = {
    {"Profile", "profili",
     [](DbManager &db) { return db.storeUserWithName("anna.verdi", QString(), 20); }},
    {"TaxRecord", "bolli",
     [](DbManager &db) {
         BolloByPlatePageData data;
         data.plate = "AB123CD";
         data.scadenza = "31/01/2030";
         return db.storeBolloInfosByPlate(data);
     }},
    {"UserDeadline", "scadenze",
     [](DbManager &db) {
         const QDate day = QDate::currentDate().addDays(3);
         // A user deadline three days ahead, with its date and action built the way the Expiration
         // helpers build them.
         return db.addUserSetExpirationWithDate(Expiration::userDeadlineDate(day), "Gomme",
                                                Expiration::userDeadlineAction(day));
     }},
    {"Cost", "costi",
     [](DbManager &db) {
         MaintenanceTask task;
         task.vehiclePlate = "AB123CD";
         task.taskTypeId = 2;
         task.cost = 10.0;
         // The date is in seconds since the epoch.
         task._date = 1.0e9;
         return db.setMaintenanceTask(task);
     }},
    {"CostVehicle", "veicoli dei costi",
     [](DbManager &db) { return db.createMaintenanceVehicle({"AB123CD", "Auto", 0, std::nullopt}); }},
};

// Each instance is named after its parameter, for example
// Existing/DemoRefusal.FileWithUserDataIsLeftAsItWas/Profile.
INSTANTIATE_TEST_SUITE_P(Existing, DemoRefusal, ::testing::ValuesIn(kExisting),
                         [](const ::testing::TestParamInfo<ExistingData> &info) { return std::string(info.param.name); });

TEST(DemoEmptyFile, FreshDatabaseHoldsNoUserData)
{
    TestDataDir dir;
    // A brand-new store reports no existing data, so seeding it is allowed.
    EXPECT_TRUE(DemoData::existingData(*DbManager::instance()).isEmpty());
}

} // namespace
