// The cost-log store: statements, rounding, deletion rules, the monthly walk-back and the
// per-category totals. Months are local calendar months; the tests run with TZ=Europe/Rome.

#include "core/FSUtils.h"
#include "records/CostsGroup.h"
#include "records/MaintenanceTask.h"
#include "records/MaintenanceVehicle.h"
#include "records/VehicleType.h"
#include "store/DbManager.h"

#include "CostsTestHelpers.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// This gives seconds since the epoch, as a double, for a wall time in UTC rather than local time.
// It builds the instants that fall in a different local month.
double utcTime(int year, int month, int day, int hour, int minute)
{
    return double(QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch()) / 1000.0;
}

// Only plate, name and type are set; order and any other field keep their defaults.
MaintenanceVehicle makeVehicle(const QString &plate, const QString &name, int type)
{
    MaintenanceVehicle vehicle;
    vehicle.plate = plate;
    vehicle.name = name;
    vehicle.type = type;
    return vehicle;
}

// dir is a member, so it is built before SetUp runs and lives until the test ends. photoPath below
// resolves inside it.
class CostsStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every local time and calendar month in these tests depends on this zone.
        useItalianTime();
        db = DbManager::instance();
        // The fixture stops here if the database is closed, since every test reads or writes it.
        ASSERT_TRUE(db->isOpen());
    }

    // An ASSERT inside a void helper only returns from the helper, so the calling test goes on
    // after a failed store.
    void add(const MaintenanceTask &task) { ASSERT_TRUE(db->setMaintenanceTask(task)); }

    // A number column of the last stored cost entry, as SQLite holds it.
    double storedColumn(const char *column)
    {
        // This reads the raw value SQLite holds for the newest row by Id, bypassing the reading
        // code's conversions. The column name is pasted into the query text.
        SqlStatement q = db->prepare(
            QStringLiteral("SELECT %1 FROM VehicleMaintenanceTasks ORDER BY Id DESC LIMIT 1").arg(QLatin1String(column)));
        EXPECT_TRUE(q.step());
        // real(0) reads the first result column as a double.
        return q.real(0);
    }

    TestDataDir dir;
    DbManager *db = nullptr;
};

// --- Monthly walk-back ---

struct MonthlyCase {
    const char *name;
    QList<MaintenanceTask> tasks;
    QString plate;
    // Expected groups, oldest first: month, year and the seven category totals.
    QList<CostsGroup> expected;
};

// totals fill categories 1 to 7 in order, and those not given keep the CostsGroup default.
// Category names are taken from the store, so bodyStr shows the same names the store would.
CostsGroup group(int month, int year, std::initializer_list<double> totals = {})
{
    CostsGroup g;
    g.month = month;
    g.year = year;
    double *cats[] = {&g.totalCat1, &g.totalCat2, &g.totalCat3, &g.totalCat4, &g.totalCat5, &g.totalCat6, &g.totalCat7};
    int i = 0;
    for (double t : totals)
        *cats[i++] = t;
    // With an empty category table this loop adds no names, which the last test relies on.
    for (const MaintenanceTaskType &type : DbManager::instance()->getMaintenanceTaskTypes())
        g.categoryNames << type.name;
    return g;
}

TEST_F(CostsStoreTest, MonthlyGroupsWalkBackTwelveMonthsAndFillGaps)
{
    const QString p = QStringLiteral("AB123CD");
    // This is the second case's expected result: twelve months from April 2011 to March 2012, all
    // zero except March's 5 in category 5.
    QList<CostsGroup> aprToMar;
    for (int m = 4; m <= 12; ++m)
        aprToMar << group(m, 2011);
    aprToMar << group(1, 2012) << group(2, 2012) << group(3, 2012, {0, 0, 0, 0, 5});

    // Worked numbers for the first case: March sums 40 + 35.5 = 75.5 in category 1 and 10 in
    // category 2. Empty April is filled with zeros, and the walk ends at May, the newest month
    // with a cost.
    const QList<MonthlyCase> cases = {
        {"march and may give three groups",
         {makeTask(p, 1, localTime(2012, 3, 5), 40), makeTask(p, 2, localTime(2012, 3, 20), 10),
          makeTask(p, 1, localTime(2012, 3, 28), 35.5), makeTask(p, 6, localTime(2012, 5, 2), 300)},
         p,
         {group(3, 2012, {75.5, 10}), group(4, 2012), group(5, 2012, {0, 0, 0, 0, 0, 300})}},
        {"january 2011 falls out of the twelve months to march 2012",
         {makeTask(p, 3, localTime(2011, 1, 15), 200), makeTask(p, 5, localTime(2012, 3, 1), 5)},
         p,
         aprToMar},
        {"the walk crosses the year",
         {makeTask(p, 4, localTime(2011, 11, 30), 41), makeTask(p, 7, localTime(2012, 2, 1), 7)},
         p,
         {group(11, 2011, {0, 0, 0, 41}), group(12, 2011), group(1, 2012), group(2, 2012, {0, 0, 0, 0, 0, 0, 7})}},
        {"one month only", {makeTask(p, 1, localTime(2012, 6, 1), 20)}, p, {group(6, 2012, {20})}},
        {"months are local: 23:30 UTC on 31 March is April in Rome",
         {makeTask(p, 1, utcTime(2012, 3, 31, 23, 30), 20), makeTask(p, 1, utcTime(2012, 3, 31, 21, 30), 10)},
         p,
         {group(3, 2012, {10}), group(4, 2012, {20})}},
        {"a category above 7 is counted in no column",
         {makeTask(p, 8, localTime(2012, 6, 1), 99)},
         p,
         {group(6, 2012)}},
        {"no cost gives nothing", {}, p, {}},
        {"the plate is compared exactly",
         {makeTask(QStringLiteral("ab123cd"), 1, localTime(2012, 6, 1), 20)},
         p,
         {}},
        {"the plate is trimmed",
         {makeTask(p, 1, localTime(2012, 6, 1), 20)},
         QStringLiteral("  AB123CD\n"),
         {group(6, 2012, {20})}},
        {"a full year plus one month keeps the newest twelve",
         [&] {
             // Month m maps to year 2011 + (m-1)/12 and month (m-1)%12 + 1, so m = 13 is January
             // 2012. Each cost equals m.
             QList<MaintenanceTask> tasks;
             for (int m = 1; m <= 13; ++m)
                 tasks << makeTask(p, 1, localTime(2011 + (m - 1) / 12, (m - 1) % 12 + 1, 10), m);
             return tasks;
         }(),
         p,
         [] {
             // Starting at m = 2 drops January 2011, whose cost 1 is the thirteenth month back
             // from January 2012.
             QList<CostsGroup> groups;
             for (int m = 2; m <= 13; ++m)
                 groups << group((m - 1) % 12 + 1, 2011 + (m - 1) / 12, {double(m)});
             return groups;
         }()},
    };

    for (const MonthlyCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the table keeps each case independent of the cases before it.
        ASSERT_TRUE(db->execBatch(QStringLiteral("DELETE FROM VehicleMaintenanceTasks")));
        for (const MaintenanceTask &t : c.tasks)
            add(t);
        // Groups come oldest first and end at the newest month with a cost, reaching back at most
        // twelve months with empty months filled in. The plate is trimmed and compared exactly.
        const QList<CostsGroup> groups = db->getMaintenanceCostsForVehicle(c.plate);
        ASSERT_EQ(groups.size(), c.expected.size());
        for (qsizetype i = 0; i < groups.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(groups[i].month, c.expected[i].month);
            EXPECT_EQ(groups[i].year, c.expected[i].year);
            for (int cat = 1; cat <= 7; ++cat)
                EXPECT_DOUBLE_EQ(groups[i].totalCat(cat), c.expected[i].totalCat(cat)) << "category " << cat;
        }
    }
}

TEST_F(CostsStoreTest, CostsGroupTexts)
{
    // The total is 40 + 10.5 + 1.25 = 51.75.
    CostsGroup march = group(3, 2012, {40, 10.5, 0, 0, 0, 0, 1.25});
    EXPECT_EQ(march.name(), QStringLiteral("Marzo 2012"));
    EXPECT_EQ(march.label(), QStringLiteral("Mar"));
    EXPECT_EQ(march.titleStr(), QStringLiteral("Costi di Marzo 2012"));
    EXPECT_DOUBLE_EQ(march.total(), 51.75);
    EXPECT_EQ(march.bodyStr(), QStringLiteral("Carburante: 40.00€\nLavaggio Macchina: 10.50€\n"
                                              "Meccanica/Carrozzeria: 0.00€\nMulte: 0.00€\nParcheggio: 0.00€\n"
                                              "Tasse/Assicurazione: 0.00€\nAltro: 1.25€"));
    EXPECT_EQ(march.totalStr(), QStringLiteral("TOTALE: 51.75€"));
    // description joins the title, a blank line, the body, a line break and the total.
    EXPECT_EQ(march.description(), march.titleStr() + "\n\n" + march.bodyStr() + "\n" + march.totalStr());

    // The body prints the double, the total its single-precision narrowing: 0.005 lies just
    // above 0.005 as a double and just below as a float.
    const CostsGroup odd = group(1, 2013, {0.005});
    // The same 0.005 rounds up to 0.01 in the body but down to 0.00 in the total.
    EXPECT_TRUE(odd.bodyStr().startsWith(QStringLiteral("Carburante: 0.01€\n")));
    EXPECT_EQ(odd.totalStr(), QStringLiteral("TOTALE: 0.00€"));

    const QStringList full = {"Gennaio", "Febbraio", "Marzo",     "Aprile",  "Maggio",   "Giugno",
                              "Luglio",  "Agosto",   "Settembre", "Ottobre", "Novembre", "Dicembre"};
    const QStringList shortNames = {"Gen", "Feb", "Mar", "Apr", "Mag", "Giu", "Lug", "Ago", "Set", "Ott", "Nov", "Dic"};
    // Month numbers 1 to 12 map to Italian names, and numbers out of range give an empty string.
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(CostsGroup::monthStr(m), full[m - 1]);
        EXPECT_EQ(CostsGroup::monthStrShort(m), shortNames[m - 1]);
    }
    for (int m : {0, 13, -1}) {
        EXPECT_TRUE(CostsGroup::monthStr(m).isEmpty());
        EXPECT_TRUE(CostsGroup::monthStrShort(m).isEmpty());
    }
}

// --- Per-category totals ---

TEST_F(CostsStoreTest, CategoryTotalsListEveryCategoryInIdOrder)
{
    const QString p = QStringLiteral("AB123CD");
    // For AB123CD, category 1 sums 40 + 35.5 = 75.5 and category 5 holds 2.
    add(makeTask(p, 1, localTime(2012, 3, 1), 40));
    add(makeTask(p, 1, localTime(2012, 4, 1), 35.5));
    add(makeTask(p, 5, localTime(2012, 4, 2), 2));
    add(makeTask(QStringLiteral("ab123cd"), 1, localTime(2012, 4, 3), 1000)); // another plate for the exact match
    add(makeTask(QStringLiteral("ZZ999ZZ"), 7, localTime(2012, 4, 3), 1000));

    const QStringList names = {"Carburante", "Lavaggio Macchina", "Meccanica/Carrozzeria", "Multe",
                               "Parcheggio", "Tasse/Assicurazione", "Altro"};
    const double expected[] = {75.5, 0, 0, 0, 2, 0, 0};
    // The padded plate gives the same totals, so the plate is trimmed. The lower-case plate's 1000
    // is excluded, so the comparison is exact.
    for (const QString &plate : {p, QStringLiteral(" AB123CD ")}) {
        const QList<MaintenanceTaskType> totals = db->getMaintenanceTasksTotalForVehicle(plate);
        ASSERT_EQ(totals.size(), 7);
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(totals[i]._id, i + 1);
            EXPECT_EQ(totals[i].name, names[i]);
            ASSERT_TRUE(totals[i].total.has_value());
            EXPECT_DOUBLE_EQ(*totals[i].total, expected[i]);
        }
    }

    // An unknown plate still lists all seven categories with 0, while its monthly list is empty.
    const QList<MaintenanceTaskType> none = db->getMaintenanceTasksTotalForVehicle(QStringLiteral("NO000NO"));
    ASSERT_EQ(none.size(), 7);
    for (const MaintenanceTaskType &t : none)
        EXPECT_EQ(t.total, 0.0);
    EXPECT_TRUE(db->getMaintenanceCostsForVehicle(QStringLiteral("NO000NO")).isEmpty());
}

// --- Writes ---

TEST_F(CostsStoreTest, CostAndPriceAreRoundedFromSinglePrecisionByTheFormats)
{
    // The stored values show the input narrowed to float, then written with two decimals for cost
    // and three for price; 1.6789 becomes 1.679.
    struct Case {
        double cost;
        double price;
        double storedCost;
        double storedPrice;
    };
    const Case cases[] = {
        {12.345, 1.6789, 12.35, 1.679},
        {0.125, 1.6785, 0.12, 1.679}, // 0.125 is exact: half to even; 1.6785f lies above 1.6785
        {40, 1.6, 40, 1.6},
        {0.005, -1, 0, -1},           // 0.005f lies below 0.005 (as a double it lies above)
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cost);
        // Each add inserts a new row, so storedColumn reads this case's row.
        add(makeTask(QStringLiteral("AB123CD"), 1, localTime(2012, 3, 1), c.cost, 1000, c.price));
        EXPECT_DOUBLE_EQ(storedColumn("Cost"), c.storedCost);
        EXPECT_DOUBLE_EQ(storedColumn("CostPerUnit"), c.storedPrice);
    }
}

TEST_F(CostsStoreTest, InsertUpdateAndReadBack)
{
    // The notes hold quotes, semicolons and SQL text, and must come back unchanged.
    const QString notes = QStringLiteral("Cambio d'olio \"sintetico\"; filtro'); DROP TABLE Users; --");
    add(makeTask(QStringLiteral("AB123CD"), 3, localTime(2012, 3, 1, 9, 15), 120.5, 15000, 1.7, true, notes));
    // This is the id of the row just inserted, taken from the table's current key.
    const int id = db->getCurrentPrimaryKeyFromTable(QStringLiteral("VehicleMaintenanceTasks"));
    ASSERT_GT(id, 0);

    MaintenanceTask read = db->getMaintenanceTask(id);
    EXPECT_EQ(read._id, id);
    EXPECT_EQ(read.taskTypeId, 3);
    EXPECT_EQ(read.taskTypeName, QStringLiteral("Meccanica/Carrozzeria"));
    EXPECT_EQ(read.taskTypeIcon, QStringLiteral("tasks_mechanic.png"));
    EXPECT_EQ(read.kms, 15000);
    EXPECT_DOUBLE_EQ(*read._date, localTime(2012, 3, 1, 9, 15));
    EXPECT_DOUBLE_EQ(*read.cost, 120.5);
    EXPECT_DOUBLE_EQ(*read.costPerUnit, 1.7);
    EXPECT_EQ(read.isFull, true);
    EXPECT_EQ(read.notes, notes);
    // getMaintenanceTask does not fill in the plate.
    EXPECT_TRUE(read.vehiclePlate.isEmpty());

    // An update changes everything but the plate.
    read.vehiclePlate = QStringLiteral("XX000XX");
    read.taskTypeId = 1;
    read.kms = 15100;
    read.cost = 50;
    read.isFull = false;
    read.notes = QStringLiteral("L'ultimo");
    ASSERT_TRUE(db->setMaintenanceTask(read));
    const MaintenanceTask updated = db->getMaintenanceTask(id);
    // The category name follows the new id 1 and is not copied from the old entry.
    EXPECT_EQ(updated.taskTypeName, QStringLiteral("Carburante"));
    EXPECT_EQ(updated.kms, 15100);
    EXPECT_EQ(updated.isFull, false);
    EXPECT_EQ(updated.notes, QStringLiteral("L'ultimo"));
    EXPECT_EQ(db->getMaintenanceTasksForVehicle(QStringLiteral("AB123CD")).size(), 1);
    EXPECT_TRUE(db->getMaintenanceTasksForVehicle(QStringLiteral("XX000XX")).isEmpty());
    EXPECT_EQ(db->getCurrentPrimaryKeyFromTable(QStringLiteral("Users")), 0); // the notes did nothing else

    // A missing id gives an entry with every field absent.
    EXPECT_EQ(db->getMaintenanceTask(id + 100), MaintenanceTask());
}

TEST_F(CostsStoreTest, ListsOfEntries)
{
    // Three entries belong to AB123CD in some case: 1, 2 and 3 March, the middle one lower-case
    // and a wash.
    add(makeTask(QStringLiteral("AB123CD"), 1, localTime(2012, 3, 1), 40, 10000, 1.6, true, "n1"));
    add(makeTask(QStringLiteral("ab123cd"), 2, localTime(2012, 3, 3), 10, 10100, 1.6, false, "n2"));
    add(makeTask(QStringLiteral("AB123CD"), 1, localTime(2012, 3, 2), 20, 10050, 1.5, false, "n3"));
    add(makeTask(QStringLiteral("ZZ999ZZ"), 1, localTime(2012, 3, 4), 30, 90000, 1.5, true));

    // Case-insensitive, newest first, without notes, category id and plate.
    const QList<MaintenanceTask> all = db->getMaintenanceTasksForVehicle(QStringLiteral(" ab123CD "));
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].taskTypeName, QStringLiteral("Lavaggio Macchina"));
    EXPECT_EQ(all[0].taskTypeIcon, QStringLiteral("tasks_washing.png"));
    EXPECT_EQ(all[1].kms, 10050);
    EXPECT_EQ(all[2].isFull, true);
    for (const MaintenanceTask &t : all) {
        EXPECT_TRUE(t.notes.isEmpty());
        EXPECT_FALSE(t.taskTypeId.has_value());
        EXPECT_TRUE(t.vehiclePlate.isEmpty());
    }

    // Only category 1 entries are listed, newest first and matched without case, so the lower-case
    // wash is left out.
    const QList<MaintenanceTask> fuel = db->getFuelMaintenanceTasksForVehicle(QStringLiteral("ab123cd"));
    ASSERT_EQ(fuel.size(), 2);
    EXPECT_EQ(fuel[0].kms, 10050);
    EXPECT_DOUBLE_EQ(*fuel[0].costPerUnit, 1.5);
    EXPECT_EQ(fuel[1].isFull, true);
    EXPECT_DOUBLE_EQ(*fuel[1].cost, 40);

    // The longest kilometre compares the plate exactly and is not trimmed.
    EXPECT_EQ(db->getLongestKilometer(QStringLiteral("AB123CD")), 10050);
    // The lower-case plate's only entry has 10100 km.
    EXPECT_EQ(db->getLongestKilometer(QStringLiteral("ab123cd")), 10100);
    EXPECT_EQ(db->getLongestKilometer(QStringLiteral(" AB123CD")), 0);
    EXPECT_EQ(db->getLongestKilometer(QStringLiteral("NONE")), 0);
}

TEST_F(CostsStoreTest, DefaultFuelCostIsTheLatestPriceOrOnePointEight)
{
    struct Case {
        const char *name;
        QList<MaintenanceTask> tasks;
        float expected;
    };
    // The default is the price of the latest-dated entry of any plate and category, when it is at
    // least 0.1; otherwise it is 1.8. An older entry with a price does not count once the latest
    // has none.
    const QList<Case> cases = {
        {"no entries", {}, 1.8f},
        {"latest entry without a price", {makeTask("A", 1, localTime(2012, 1, 1), 1, 0, 1.5),
                                          makeTask("B", 3, localTime(2012, 2, 1), 1, 0, -1)}, 1.8f},
        {"latest price 1.659 of any vehicle and category",
         {makeTask("A", 1, localTime(2012, 3, 1), 1, 0, 1.5), makeTask("B", 5, localTime(2012, 4, 1), 1, 0, 1.659)},
         1.659f},
        {"price zero", {makeTask("A", 1, localTime(2012, 3, 1), 1, 0, 0)}, 1.8f},
        {"price just below 0.1", {makeTask("A", 1, localTime(2012, 3, 1), 1, 0, 0.099)}, 1.8f},
        {"price 0.1", {makeTask("A", 1, localTime(2012, 3, 1), 1, 0, 0.1)}, 0.1f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db->execBatch(QStringLiteral("DELETE FROM VehicleMaintenanceTasks")));
        for (const MaintenanceTask &t : c.tasks)
            add(t);
        // The value is a float, so it is compared with float tolerance.
        EXPECT_FLOAT_EQ(db->getDefaultFuelCost(), c.expected);
    }
}

TEST_F(CostsStoreTest, DefaultsOfANewEntry)
{
    add(makeTask(QStringLiteral("AB123CD"), 3, localTime(2012, 3, 1), 10, 23456, 1.749));
    // The time is taken before the call, so the new entry's date can be checked to fall between 1
    // s before and 60 s after it.
    const double before = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    // The new entry has id 0 and cost 0. Its km are the plate's stored 23456, its price is the
    // latest price 1.749, and its category is id 1.
    const MaintenanceTask task = db->newMaintenanceTaskForVehicle(QStringLiteral("AB123CD"));
    EXPECT_EQ(task._id, 0);
    EXPECT_EQ(task.cost, 0.0);
    EXPECT_GE(*task._date, before - 1);
    EXPECT_LE(*task._date, before + 60);
    EXPECT_EQ(task.kms, 23456);
    EXPECT_TRUE(task.notes.isEmpty());
    EXPECT_FLOAT_EQ(float(*task.costPerUnit), 1.749f);
    EXPECT_EQ(task.isFull, false);
    EXPECT_EQ(task.taskTypeId, 1);
    EXPECT_EQ(task.taskTypeName, QStringLiteral("Carburante"));
    EXPECT_EQ(task.taskTypeIcon, QStringLiteral("tasks_fuel.png"));
    EXPECT_EQ(task.vehiclePlate, QStringLiteral("AB123CD"));
}

// --- Vehicles ---

TEST_F(CostsStoreTest, VehiclesStoreNamesUnchangedAndCompareAsTheStatementsSay)
{
    const QString name = QStringLiteral("L'auto \"rossa\" di Nicolo'");
    ASSERT_TRUE(db->createMaintenanceVehicle(makeVehicle("AB123CD", name, 1)));
    ASSERT_TRUE(db->createMaintenanceVehicle(makeVehicle("CD456EF", "Moto", 1)));
    ASSERT_TRUE(db->createMaintenanceVehicle(makeVehicle("BC234DE", "Furgone'; --", -1)));

    // Vehicles come sorted by plate rather than by creation order, and the unset order reads as 0.
    const QList<MaintenanceVehicle> all = db->getMaintenanceVehicles();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].plate, QStringLiteral("AB123CD"));
    EXPECT_EQ(all[0].name, name);
    EXPECT_EQ(all[1].plate, QStringLiteral("BC234DE"));
    EXPECT_EQ(all[1].type, -1);
    EXPECT_EQ(all[1].order, 0);

    // The excluded plate is matched without case.
    const QList<MaintenanceVehicle> others = db->getMaintenanceVehiclesExcept(QStringLiteral("bc234de"));
    ASSERT_EQ(others.size(), 2);
    EXPECT_EQ(others[0].plate, QStringLiteral("AB123CD"));
    EXPECT_EQ(others[1].plate, QStringLiteral("CD456EF"));

    // The lookup ignores case, and an unknown plate gives a default vehicle.
    EXPECT_EQ(db->getMaintenanceVehicle(QStringLiteral("ab123cd")).name, name);
    EXPECT_EQ(db->getMaintenanceVehicle(QStringLiteral("ZZ000ZZ")), MaintenanceVehicle());

    // Update by exact plate.
    ASSERT_TRUE(db->updateMaintenanceVehicle(makeVehicle("AB123CD", "Nuovo nome dell'auto", 2)));
    const MaintenanceVehicle updated = db->getMaintenanceVehicle(QStringLiteral("AB123CD"));
    EXPECT_EQ(updated.name, QStringLiteral("Nuovo nome dell'auto"));
    EXPECT_EQ(updated.type, 2);

    struct ExistsCase {
        QString plate;
        int expected;
    };
    // This second row's plate differs from CD456EF only in case.
    ASSERT_TRUE(db->createMaintenanceVehicle(makeVehicle("cd456ef", "doppione", 0)));
    // The check trims the plate and ignores case. It returns 1 for one match, 0 for none and -1
    // when two rows match; with no database it returns -2, as tested below.
    const ExistsCase cases[] = {
        {QStringLiteral("  ab123cd \n"), 1},
        {QStringLiteral("AB123CD"), 1},
        {QStringLiteral("ZZ000ZZ"), 0},
        {QStringLiteral("CD456EF"), -1},
    };
    for (const ExistsCase &c : cases)
        EXPECT_EQ(db->checkMaintenanceVehicleExists(c.plate), c.expected) << qPrintable(c.plate);

    // When several rows match, the last one wins.
    EXPECT_EQ(db->getMaintenanceVehicle(QStringLiteral("Cd456Ef")).name, QStringLiteral("doppione"));
}

TEST_F(CostsStoreTest, DeletionRules)
{
    ASSERT_TRUE(db->createMaintenanceVehicle(makeVehicle("AB123CD", "Auto", 0)));
    ASSERT_TRUE(db->createMaintenanceVehicle(makeVehicle("CD456EF", "Moto", 1)));
    add(makeTask(QStringLiteral("ab123cd"), 1, localTime(2012, 3, 1), 40)); // lower-case variant
    add(makeTask(QStringLiteral("CD456EF"), 1, localTime(2012, 3, 1), 40));

    // CD456EF has a cost under its exact plate, so it cannot be deleted. AB123CD's cost is stored
    // under the lower-case plate, so that check compares exactly.
    EXPECT_FALSE(db->canDeleteMaintenanceVehicle(QStringLiteral("CD456EF")));
    EXPECT_TRUE(db->canDeleteMaintenanceVehicle(QStringLiteral("AB123CD")));
    EXPECT_TRUE(db->canDeleteMaintenanceVehicle(QStringLiteral("ZZ000ZZ")));

    // Exact match: a lower-case plate deletes nothing.
    EXPECT_TRUE(db->deleteMaintenanceVehicle(QStringLiteral("ab123cd")));
    EXPECT_EQ(db->checkMaintenanceVehicleExists(QStringLiteral("AB123CD")), 1);
    EXPECT_TRUE(db->deleteMaintenanceVehicle(QStringLiteral("AB123CD")));
    EXPECT_EQ(db->checkMaintenanceVehicleExists(QStringLiteral("AB123CD")), 0);
    // The costs stored under the variant stay.
    EXPECT_EQ(db->getMaintenanceTasksForVehicle(QStringLiteral("ab123cd")).size(), 1);

    // A cost entry can always be deleted by its id.
    const QList<MaintenanceTask> moto = db->getMaintenanceTasksForVehicle(QStringLiteral("CD456EF"));
    ASSERT_EQ(moto.size(), 1);
    // Deleting the last cost by id makes its vehicle deletable again.
    EXPECT_TRUE(db->deleteMaintenanceTask(*moto[0]._id));
    EXPECT_TRUE(db->getMaintenanceTasksForVehicle(QStringLiteral("CD456EF")).isEmpty());
    EXPECT_TRUE(db->canDeleteMaintenanceVehicle(QStringLiteral("CD456EF")));
}

TEST_F(CostsStoreTest, VehiclePhotoFile)
{
    // The photo is <plate>.png in "Private Documents" under the data folder.
    const QString path = MaintenanceVehicle::photoPath(QStringLiteral("AB123CD"));
    EXPECT_EQ(path, dir.path() + QStringLiteral("/Private Documents/AB123CD.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("png");
    file.close();
    EXPECT_TRUE(MaintenanceVehicle::removePhoto(QStringLiteral("AB123CD")));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(MaintenanceVehicle::removePhoto(QStringLiteral("AB123CD"))); // nothing left to remove

    // A plate typed with a path in it names no file outside the folder.
    QFile outside(dir.filePath(QStringLiteral("keep.png")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    // A plate containing / or \, or an empty plate, gives an empty path.
    for (const QString &plate : {QStringLiteral("../keep"), QStringLiteral("a/b"), QStringLiteral("..\\keep"),
                                 QString()})
        EXPECT_TRUE(MaintenanceVehicle::photoPath(plate).isEmpty()) << qPrintable(plate);
    // The result is ignored; only the file outside the folder must survive.
    MaintenanceVehicle::removePhoto(QStringLiteral("../keep"));
    EXPECT_TRUE(outside.exists());
}

TEST(VehicleTypeTest, LabelsById)
{
    // Ids 0 to 2 have labels and others give an empty string. all() lists the three types indexed
    // like their ids.
    EXPECT_EQ(VehicleType::getVehicleTypeByID(0), QStringLiteral("Autoveicolo"));
    EXPECT_EQ(VehicleType::getVehicleTypeByID(1), QStringLiteral("Motoveicolo"));
    EXPECT_EQ(VehicleType::getVehicleTypeByID(2), QStringLiteral("Rimorchio"));
    EXPECT_TRUE(VehicleType::getVehicleTypeByID(-1).isEmpty());
    EXPECT_TRUE(VehicleType::getVehicleTypeByID(3).isEmpty());
    ASSERT_EQ(VehicleType::all().size(), 3);
    EXPECT_EQ(VehicleType::all()[2].label, QStringLiteral("Rimorchio"));
}

// --- Without a database ---

TEST(CostsStoreClosedTest, FailureValuesWhenNoDatabaseIsOpen)
{
    useItalianTime();
    // Creating a plain file means a folder cannot be created below it.
    QTemporaryDir temp;
    QFile blocker(temp.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The shared instance is dropped so the next instance() call opens with the override in place.
    DbManager::resetInstance();
    // A documents folder below a plain file: the database cannot be opened.
    FSUtils::setDocumentsDirectoryOverride(blocker.fileName() + QStringLiteral("/sub"));
    DbManager *db = DbManager::instance();
    ASSERT_FALSE(db->isOpen());
    // -2 marks "no database", as distinct from 0 (no match) and -1 (several matches).
    EXPECT_EQ(db->checkMaintenanceVehicleExists(QStringLiteral("AB123CD")), -2);
    EXPECT_FALSE(db->canDeleteMaintenanceVehicle(QStringLiteral("AB123CD")));
    EXPECT_FALSE(db->deleteMaintenanceVehicle(QStringLiteral("AB123CD")));
    EXPECT_FALSE(db->deleteMaintenanceTask(1));
    EXPECT_TRUE(db->getMaintenanceTaskTypes().isEmpty());
    EXPECT_FALSE(db->getDefaultTaskType().has_value());
    EXPECT_EQ(db->getLongestKilometer(QStringLiteral("AB123CD")), 0);
    // The 1.8 fallback also applies when nothing can be read.
    EXPECT_FLOAT_EQ(db->getDefaultFuelCost(), 1.8f);
    EXPECT_FALSE(db->setMaintenanceTask(makeTask("AB123CD", 1, 0, 1)));
    EXPECT_FALSE(db->createMaintenanceVehicle(makeVehicle("AB123CD", "x", 0)));
    EXPECT_TRUE(db->getMaintenanceVehicles().isEmpty());
    EXPECT_EQ(db->getMaintenanceTask(1), MaintenanceTask());
    EXPECT_TRUE(db->getMaintenanceCostsForVehicle(QStringLiteral("AB123CD")).isEmpty());
    // The instance and the override are cleared again, so later tests get a normal database.
    DbManager::resetInstance();
    FSUtils::setDocumentsDirectoryOverride(QString());
}

TEST_F(CostsStoreTest, EmptyCategoryTableGivesAnEmptyDefaultCategory)
{
    // This empties the category table.
    ASSERT_TRUE(db->execBatch(QStringLiteral("DELETE FROM MaintenanceTaskTypes")));
    // An empty table still gives a value, a default MaintenanceTaskType. A closed database gives
    // no value at all.
    const auto type = db->getDefaultTaskType();
    ASSERT_TRUE(type.has_value());
    EXPECT_EQ(*type, MaintenanceTaskType());
    // The monthly body then has no names to show.
    EXPECT_EQ(group(1, 2012, {1}).bodyStr().left(8), QStringLiteral(": 1.00€\n"));
}

} // namespace
