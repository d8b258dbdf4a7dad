// The indexed and set-based paths of the store against the per-row statements they replace, on a
// generated data set with the awkward cases of real files: plates in two letter cases, a NULL
// plate, dates shared by several costs, completed tax deadlines shifted, matched twice or out
// of reach. Each older path runs on the same rows without the indexes (dropped inside a
// transaction that is rolled back), so that both read exactly what the older build read.

#include "TestSupport.h"

#include "core/LocalTime.h"
#include "costs/CostsCsv.h"
#include "records/BolloByPlatePageData.h"
#include "records/CostFormat.h"
#include "records/CostsGroup.h"
#include "records/DriverRecords.h"
#include "records/MaintenanceTask.h"
#include "store/DbManager.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <random>

namespace {

// The prefix that, followed by a plate, forms the description of each automatic tax deadline the
// data set inserts; the user's own deadline further down uses the same words in another letter
// case.
const QString kBollo = QStringLiteral("Scadenza bollo per il veicolo targato ");

// The indexes that withoutIndexes drops and that IndexCreation expects to find again after
// reopening; a name listed here that the schema lacks makes DROP INDEX fail, and an index the
// store creates but this list omits makes that test's name comparison fail.
const QStringList kIndexes = {
    QStringLiteral("CostsByPlate"),       QStringLiteral("CostsByPlateNoCaseAndDate"),
    QStringLiteral("CostsByDate"),        QStringLiteral("ExpirationsByPlate"),
    QStringLiteral("ExpirationsByState"), QStringLiteral("TaxRecordsByPlate"),
};

QString number(double value)
{
    // Seventeen significant digits print any double so that it reads back exactly, so two values
    // compare equal as text only when they are the same number; 0.1, for instance, prints as
    // 0.10000000000000001.
    return QString::number(value, 'g', 17);
}

template <typename T>
QString optionalText(const std::optional<T> &value)
{
    // An absent value prints as "-", which keeps it distinct from a stored zero in the
    // comparisons.
    if (!value)
        return QStringLiteral("-");
    // Doubles take the full-precision path, while integers and bools go through QString::number,
    // so a true flag prints as 1.
    if constexpr (std::is_same_v<T, double>)
        return number(*value);
    else
        return QString::number(*value);
}

QString describe(const MaintenanceTask &t)
{
    // Joins every field of a task with '|' so that a failing list comparison shows the differing
    // row as plain text; a field added to MaintenanceTask goes unchecked until it is listed here.
    return QStringList{optionalText(t._id), t.vehiclePlate, t.taskTypeName, optionalText(t.taskTypeId),
                       t.taskTypeIcon, optionalText(t.kms), optionalText(t._date), optionalText(t.cost),
                       optionalText(t.costPerUnit), optionalText(t.isFull), t.notes}
        .join(u'|');
}

QStringList describe(const QList<MaintenanceTask> &tasks)
{
    QStringList lines;
    for (const MaintenanceTask &t : tasks)
        lines << describe(t);
    return lines;
}

QStringList describe(const QList<MaintenanceTaskType> &types)
{
    QStringList lines;
    for (const MaintenanceTaskType &t : types) {
        lines << QStringList{optionalText(t._id), t.name, t.iconFilename, optionalText(t.isSystemType),
                             optionalText(t.total)}
                     .join(u'|');
    }
    return lines;
}

QStringList describe(const QList<CostsGroup> &groups)
{
    QStringList lines;
    for (const CostsGroup &g : groups) {
        lines << QStringList{QString::number(g.month), QString::number(g.year), number(g.totalCat1),
                             number(g.totalCat2), number(g.totalCat3), number(g.totalCat4), number(g.totalCat5),
                             number(g.totalCat6), number(g.totalCat7), g.categoryNames.join(u',')}
                     .join(u'|');
    }
    return lines;
}

// A wall-clock time in the process zone, which SetUpTestSuite sets to Europe/Rome; the 10:30
// default keeps the day away from midnight, so the date does not shift when it is converted.
QDateTime localDay(int y, int m, int d, int h = 10, int min = 30)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

class IndexedPaths : public ::testing::Test
{
protected:
    // Builds one database shared by every test of the suite: the zone is set first, because seeded
    // dates are derived from local times, then the data directory is created and both data sets
    // are filled in a single transaction.
    static void SetUpTestSuite()
    {
        qputenv("TZ", "Europe/Rome");
        // tzset makes the C library's local-time functions pick up the TZ value just set, so they
        // and the seeded dates agree on the zone.
        tzset();
        dir = new TestDataDir;
        DbManager *db = DbManager::instance();
        ASSERT_TRUE(db->isOpen());
        // Unsynchronised writes only speed up the large fill; they change nothing that the tests
        // read back.
        ASSERT_TRUE(db->execBatch(QStringLiteral("PRAGMA synchronous = OFF")));
        // The && short-circuits, so when the tax fill fails the costs are not filled and the
        // lambda reports false.
        ASSERT_TRUE(db->inTransaction("test data", [db] { return fillTaxAndDeadlines(db) && fillCosts(db); }));
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }

    // The instance is taken again for each test rather than kept from the suite setup.
    void SetUp() override { db = DbManager::instance(); }

    // Runs `work` on the data as an older build left it (no index), then undoes everything.
    template <typename Work>
    void withoutIndexes(Work work)
    {
        // In SQLite, DROP INDEX is transactional, so the rollback at the end brings every index
        // back and the next test sees the schema unchanged.
        ASSERT_TRUE(db->execBatch(QStringLiteral("BEGIN")));
        for (const QString &index : kIndexes)
            ASSERT_TRUE(db->execBatch(QStringLiteral("DROP INDEX %1").arg(index)));
        // The work runs with no index on these tables, so the planner can only read them the way
        // an older file without the indexes was read.
        work();
        ASSERT_TRUE(db->execBatch(QStringLiteral("ROLLBACK")));
    }

    // Runs `work` on the data as it is, then undoes its writes.
    template <typename Work>
    void rolledBack(Work work)
    {
        // Lets the newer paths write, then discards their writes, so later tests still read the
        // seeded rows.
        ASSERT_TRUE(db->execBatch(QStringLiteral("BEGIN")));
        work();
        ASSERT_TRUE(db->execBatch(QStringLiteral("ROLLBACK")));
    }

    QStringList expirationRows() const
    {
        // Dumps every column of every deadline in Id order, reading the date as a real so that it
        // compares exactly.
        SqlStatement q = db->prepare(QStringLiteral(
            "SELECT Id, Date, Description, Action, SetByUser, PlateNumberIfBolloOrRevision, IsFinished FROM "
            "Expirations ORDER BY Id"));
        QStringList rows;
        while (q.step()) {
            rows << QStringList{q.text(0), number(q.real(1)), q.text(2), q.text(3), q.text(4), q.text(5), q.text(6)}
                        .join(u'|');
        }
        // The AUTOINCREMENT counter is added as a last line, so two runs match only when they
        // consumed the same ids, including ids of rows they later deleted; "no sequence" stands
        // for a missing counter row.
        SqlStatement seq = db->prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'Expirations'"));
        rows << (seq.step() ? seq.text(0) : QStringLiteral("no sequence"));
        return rows;
    }

    // The rebuild as it was: one record query and one scan of the deadlines per plate.
    bool perPlateRebuild()
    {
        // Deadlines within 35 days of one another count as the same one: a completion 3 days early
        // (shape 2) matches with a nonzero difference, while one 40 days late (shape 3) does not
        // match at all.
        constexpr int kDaysEpsilon = 35;
        bool ok = true;
        // The completed deadlines are read before anything is removed; only the unfinished
        // automatic ones are deleted, so the completed ones stay available for matching below.
        const QList<Expiration> finished = db->getAllExpirationsNotSetByTheUserAndFinished();
        // Each call is placed before `&& ok`, so it runs even after an earlier failure, while any
        // single false still makes the result false.
        ok = db->removeAllExpirationsNotSetByTheUserAndUnfinished() && ok;
        for (const QString &plate : db->getAllStoredPlatesInBolloData()) {
            const std::optional<BolloByPlatePageData> record = db->getBolloInfoByPlate(plate);
            // Plates that yield no record, or a record that yields no deadline, add nothing.
            if (!record)
                continue;
            const std::optional<Expiration> current = db->prepareExpirationForBolloByPlate(*record);
            if (!current)
                continue;
            bool matched = false;
            // Only the first completed deadline that matches is used, because of the break, so a
            // plate gets at most one rewrite and at most one estimate.
            for (const Expiration &old : finished) {
                int diff = 0;
                if (!DbManager::isExpirationEqual(*current, old, kDaysEpsilon, &diff))
                    continue;
                matched = true;
                // A match that is some days off moves the completed deadline onto the current
                // date.
                if (diff != 0)
                    ok = db->updateExpirationWithId(old.identifier(), *current) && ok;
                const int months = DbManager::validityMonthsForBollo(record->mesiValidita);
                // The next-payment estimate is added only when no deadline like it exists yet;
                // this is what should keep a second rebuild from adding it twice.
                if (db->getBolloExpirationLike(*current, months, kDaysEpsilon) < 1) {
                    const QDateTime next = DbManager::getNextEstimateBolloPaymentDate(current->when(), months);
                    // The estimate is unfinished and not set by the user, and its action names the
                    // date it is due, formatted dd/MM/yyyy in local time.
                    const Expiration estimate(
                        next, current->description(),
                        QStringLiteral("Pagare il Bollo entro il ")
                            + next.toLocalTime().date().toString(QStringLiteral("dd/MM/yyyy")),
                        false, current->plate(), false, 0);
                    ok = db->storeBolloExpiration(estimate) && ok;
                }
                break;
            }
            // A tax deadline that matches nothing completed is stored as it is.
            if (!matched)
                ok = db->storeBolloExpiration(*current) && ok;
        }
        // Revision and licence deadlines are stored only when no completed deadline matches them;
        // unlike tax deadlines they are neither rewritten nor followed by an estimate.
        const auto matchesFinished = [&finished](const Expiration &candidate) {
            return std::any_of(finished.begin(), finished.end(), [&candidate](const Expiration &old) {
                int diff = 0;
                return DbManager::isExpirationEqual(candidate, old, kDaysEpsilon, &diff);
            });
        };
        for (const VehicleData &vehicle : db->getAllStoredVehicles()) {
            const std::optional<Expiration> current = db->prepareExpirationForRevision(vehicle);
            if (current && !matchesFinished(*current))
                ok = db->storeRevisionExpiration(*current) && ok;
        }
        for (const QString &user : db->getUsersList()) {
            const std::optional<Expiration> current = db->prepareExpirationForLicense(user);
            if (current && !matchesFinished(*current))
                ok = db->storeLicenseExpiration(*current) && ok;
        }
        return ok;
    }

    // The CSV export as it was: the list, reversed, and one read per entry.
    QString perRowExport(const QString &plate)
    {
        // The list is read once and then walked in reverse order, and each entry is read again by
        // its id, so the export costs one query per row.
        QList<MaintenanceTask> tasks = db->getMaintenanceTasksForVehicle(plate);
        std::reverse(tasks.begin(), tasks.end());
        QString text = CostsCsv::header() + QLatin1Char('\n');
        for (const MaintenanceTask &listed : std::as_const(tasks)) {
            // An entry without an id is read as id 0.
            const MaintenanceTask task = db->getMaintenanceTask(listed._id.value_or(0));
            // Dates are stored as seconds in a double; multiplying by 1000 and rounding with
            // llround gives the nearest millisecond, so 1.0005 s becomes 1001 ms.
            const QDateTime when =
                QDateTime::fromMSecsSinceEpoch(qint64(std::llround(task._date.value_or(0) * 1000.0))).toLocalTime();
            QStringList line;
            // Re-expressing the instant at a fixed offset equal to its local one makes the ISO
            // text carry that offset.
            for (QString field :
                 {when.toOffsetFromUtc(when.offsetFromUtc()).toString(Qt::ISODate), task.taskTypeName,
                  QString::number(task.kms.value_or(0)), CostFormat::fixed(task.cost.value_or(0), 2),
                  task.costPerUnit.value_or(-1) < 0 ? QString() : CostFormat::fixed(*task.costPerUnit, 3),
                  task.isFull.value_or(false) ? QStringLiteral("1") : QStringLiteral("0"), task.notes}) {
                // Standard CSV quoting: the note "Q8" via Roma becomes """Q8"" via Roma", and a
                // note with a line break is quoted so that it stays one field spread over two
                // lines.
                if (field.contains(u',') || field.contains(u'"') || field.contains(u'\n') || field.contains(u'\r'))
                    field = u'"' + field.replace(QLatin1String("\""), QLatin1String("\"\"")) + u'"';
                line << field;
            }
            // Every line, the header included, ends in a bare \n.
            text += line.join(u',') + u'\n';
        }
        return text;
    }

    static TestDataDir *dir;
    DbManager *db = nullptr;

private:
    static bool fillTaxAndDeadlines(DbManager *db)
    {
        // A fixed seed makes the data set the same on every run; reordering or adding draws
        // changes every plate that follows.
        std::mt19937 random(20261213);
        // A mix of full dates, a month-only form, "ND" and an impossible day; plates whose text
        // bolloDateToNSDate cannot turn into a date keep their record but get no deadlines.
        const QStringList expiryTexts = {QStringLiteral("31/01/2025"), QStringLiteral("28/02/2026"),
                                         QStringLiteral("05/2025"),    QStringLiteral("ND"),
                                         QStringLiteral("31/04/2025"), QStringLiteral("30/06/2026")};
        // "12" is listed twice, so it is drawn about twice as often as the others.
        const QStringList validities = {QStringLiteral("12"), QStringLiteral("12"), QStringLiteral("1"),
                                        QStringLiteral("ND"), QStringLiteral("6")};
        QStringList plates;
        // 160 zero-padded plates, AA000BB to AA159BB, followed by a lower-case twin of AA007BB, a
        // pair differing only in case, and a lower-case plate whose upper-case form is not in the
        // list.
        for (int i = 0; i < 160; ++i)
            plates << QStringLiteral("AA%1BB").arg(i, 3, 10, QLatin1Char('0'));
        plates << QStringLiteral("aa007bb") << QStringLiteral("CC100DD") << QStringLiteral("cc100dd")
               << QStringLiteral("aa999bb");
        bool ok = true;
        // Collects failures without stopping, so one bad insert does not hide the rest of the data
        // set.
        const auto exec = [db, &ok](const QString &sql, const QVariantList &params = {}) {
            ok = db->execBatch(sql, params) && ok;
        };
        for (int i = 0; i < plates.size(); ++i) {
            const QString plate = plates.at(i);
            const QString expiry = expiryTexts.at(int(random() % expiryTexts.size()));
            const QString validity = validities.at(int(random() % validities.size()));
            exec(QStringLiteral("INSERT INTO InfoBolloByPlate(VehicleType, PlateNumber, Region, Expiration, "
                                "ValidForMonths, ToPay, Total, ScadenzaNext, LastUpdateDate) VALUES('01-autoveicolo', "
                                "?, 'Lazio', ?, ?, '120,50', '120,50', 'ND', 1310000000)"),
                 {plate, expiry, validity});
            const std::optional<QDateTime> due = DbManager::bolloDateToNSDate(expiry);
            // Without a due date no deadline of any shape is added for this plate.
            if (!due)
                continue;
            const QString description = kBollo + plate;
            // Completed: on the day, a few days off (rewritten), beyond the tolerance, or twice.
            const int shapes = int(random() % 6);
            // Completed deadlines store the plate upper-cased while the description keeps it as
            // listed, so aa007bb gets a completed deadline for AA007BB.
            const auto completed = [&](const QDateTime &when) {
                exec(QStringLiteral("INSERT INTO Expirations(Date, Description, Action, SetByUser, "
                                    "PlateNumberIfBolloOrRevision, IsFinished) VALUES(?, ?, 'Pagare', 0, ?, 1)"),
                     {double(when.toSecsSinceEpoch()), description, plate.toUpper()});
            };
            if (shapes == 0)
                continue;
            if (shapes == 1)
                completed(*due);
            if (shapes == 2)
                completed(due->addDays(-3));
            // Forty days is past the 35-day tolerance, so this completion does not match the
            // current deadline.
            if (shapes == 3)
                completed(due->addDays(40));
            if (shapes == 4) {
                completed(due->addDays(2));
                completed(due->addMonths(12)); // the next one already paid
            }
            if (shapes == 5) {
                completed(*due);
                // The second completion lands roughly a month after the first, inside the
                // tolerance, so both completions could match the same current deadline.
                completed(due->addMonths(1).addDays(-1));
            }
            // A pending automatic deadline that the rebuild replaces.
            exec(QStringLiteral("INSERT INTO Expirations(Date, Description, Action, SetByUser, "
                                "PlateNumberIfBolloOrRevision, IsFinished) VALUES(?, ?, 'Pagare', 0, ?, 0)"),
                 {double(due->addMonths(12).toSecsSinceEpoch()), description, plate});
        }
        // A record without plate, and a user's own deadline worded like a tax one (lower case).
        exec(QStringLiteral("INSERT INTO InfoBolloByPlate(VehicleType, Expiration, ValidForMonths) "
                            "VALUES('01-autoveicolo', '31/01/2025', '12')"));
        // A deadline the user set, worded like a tax one but in another case; the rebuilds must
        // leave it as it is.
        exec(QStringLiteral("INSERT INTO Expirations(Date, Description, Action, SetByUser, "
                            "PlateNumberIfBolloOrRevision, IsFinished) VALUES(?, ?, 'Mio', 1, 'AA001BB', 0)"),
             {double(localDay(2026, 1, 31).toSecsSinceEpoch()), QStringLiteral("scadenza BOLLO per il veicolo targato AA001BB")});
        // Profiles with licence and inspection deadlines, one of each completed.
        exec(QStringLiteral("INSERT INTO Users(Username, Password, LastUpdateDate, DriverLicensePoints) "
                            "VALUES('mario', '', 1310000000, 20), ('anna', '', 1310000000, 18)"));
        // Users 1 and 2 are the two profiles inserted just above, assuming the table starts empty.
        exec(QStringLiteral("INSERT INTO DriverAdditionalData(UserId, DriverName, DriverLicenseNumber, BirthDate, "
                            "LicenseExpirationDate) VALUES(1, 'MARIO ROSSI', 'U1234', '01/01/1970', '12/05/2027'), "
                            "(2, 'ANNA BIANCHI', 'U99', '01/01/1980', '01/09/2026')"));
        // Revision months are written out in words; ZZ000ZZ belongs to the second profile.
        exec(QStringLiteral("INSERT INTO Vehicle(Plate, RevExpiration, UserId) VALUES('AA001BB', 'Marzo 2026', 1), "
                            "('AA002BB', 'Luglio 2025', 1), ('ZZ000ZZ', 'Dicembre 2027', 2)"));
        // The completed revision deadline for AA002BB, which a revision deadline prepared for that
        // vehicle can match so that it is not stored again.
        exec(QStringLiteral("INSERT INTO Expirations(Date, Description, Action, SetByUser, "
                            "PlateNumberIfBolloOrRevision, IsFinished) VALUES(?, ?, 'Effettuare', 0, 'AA002BB', 1)"),
             {double(localDay(2025, 7, 31).toSecsSinceEpoch()),
              QStringLiteral("Scadenza revisione per il veicolo targato AA002BB")});
        return ok;
    }

    static bool fillCosts(DbManager *db)
    {
        std::mt19937 random(42);
        // Notes with a comma, quotes, a line break, non-ASCII letters and an empty one exercise
        // the CSV quoting and UTF-8 handling.
        const QStringList notes = {QString(), QStringLiteral("self, parziale"), QStringLiteral("\"Q8\" via Roma"),
                                   QStringLiteral("due\nrighe"), QStringLiteral("àèìòù €")};
        const auto add = [&](const QString &plate, int category, qint64 km, double date, double cost, double price,
                             bool full, const QString &note) {
            SqlStatement insert = db->prepare(QStringLiteral(
                "INSERT INTO VehicleMaintenanceTasks(PlateNumber, MaintenanceTaskTypeId, Kms, Date, Cost, Notes, "
                "CostPerUnit, IsFull) VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
            // Bind positions are 1-based and follow the column order of the INSERT.
            insert.bind(1, plate).bind(2, category).bind(3, km).bind(4, date).bind(5, cost).bind(6, note);
            insert.bind(7, price).bind(8, full ? 1 : 0);
            return insert.exec();
        };
        bool ok = true;
        const struct {
            QString plate;
            int count;
        } plates[] = {{QStringLiteral("AB123CD"), 2500}, {QStringLiteral("ab123cd"), 150}, {QStringLiteral("ZZ999ZZ"), 400}};
        for (const auto &p : plates) {
            // The mileage starts again for each plate and grows by 0 to 299 per cost, so it never
            // falls in insertion order within a plate.
            qint64 km = 1000;
            for (int i = 0; i < p.count; ++i) {
                // About four costs a day: many share their date (noon of the day, as the tool adds them).
                const QDate day = QDate(2023, 1, 1).addDays(int(random() % 700));
                // Two draws in three land at noon, so equal timestamps are common as well as equal
                // days.
                const bool atNoon = random() % 3 != 0;
                const QDateTime when(day, atNoon ? QTime(12, 0) : QTime(int(random() % 24), int(random() % 60)),
                                     Qt::LocalTime);
                const int category = 1 + int(random() % 7);
                km += qint64(random() % 300);
                const double cost = double(random() % 20000) / 100.0;
                // Only category 1 gets a unit price, between 1.5 and 1.999; every other category
                // stores -1.
                const double price = category == 1 ? 1.5 + double(random() % 500) / 1000.0 : -1;
                ok = add(p.plate, category, km, double(when.toSecsSinceEpoch()), cost, price, random() % 2 == 0,
                         notes.at(int(random() % notes.size())))
                    && ok;
            }
        }
        // Several costs at the latest instant of all, with different prices.
        const double latest = double(localDay(2025, 1, 10, 12, 0).toSecsSinceEpoch());
        // The random days end on 30 November 2024, so these three costs are the latest of all;
        // they share one instant, and the test expects the first one stored, 1.7.
        for (const double price : {1.7, 1.9, 1.8})
            ok = add(QStringLiteral("ZZ999ZZ"), 1, 99999, latest, 50, price, true, QString()) && ok;
        // The summer-time changes of 2024: the repeated hour of October and the missing one of March.
        for (const qint64 utc : {1711846800LL, 1711850400LL, 1729990800LL, 1729994400LL, 1729998000LL})
            ok = add(QStringLiteral("AB123CD"), 2, 5, double(utc), 10, -1, false, QString()) && ok;
        return ok;
    }
};

// The suite's data directory, set in SetUpTestSuite and deleted in TearDownTestSuite.
TestDataDir *IndexedPaths::dir = nullptr;

TEST_F(IndexedPaths, RebuildMatchesThePerPlateRebuild)
{
    QStringList before;
    QStringList perPlate;
    // The state before the rebuild and after the per-plate rebuild, both on the unindexed tables
    // and both discarded by the rollback.
    withoutIndexes([&] {
        before = expirationRows();
        EXPECT_TRUE(perPlateRebuild());
        perPlate = expirationRows();
    });
    QStringList rebuilt;
    rolledBack([&] {
        // The store's own rebuild runs on the indexed tables, starting from the same seeded rows.
        EXPECT_TRUE(db->updateExpirations());
        rebuilt = expirationRows();
    });
    // Without a change the comparison below would pass even if neither rebuild did anything.
    EXPECT_NE(before, perPlate); // the data set makes the rebuild change things
    ASSERT_EQ(rebuilt.size(), perPlate.size());
    // Compared row by row so that a failure names the first row that differs.
    for (qsizetype i = 0; i < rebuilt.size(); ++i)
        EXPECT_EQ(rebuilt.at(i), perPlate.at(i)) << "row " << i;

    // A second rebuild on top of the first gives the same again (estimates found, not doubled).
    QStringList twicePerPlate;
    withoutIndexes([&] {
        EXPECT_TRUE(perPlateRebuild());
        EXPECT_TRUE(perPlateRebuild());
        twicePerPlate = expirationRows();
    });
    // Both sides start from the seeded rows again, because each earlier run was rolled back.
    rolledBack([&] {
        EXPECT_TRUE(db->updateExpirations());
        EXPECT_TRUE(db->updateExpirations());
        EXPECT_EQ(expirationRows(), twicePerPlate);
    });
}

TEST_F(IndexedPaths, CostReadsMatchTheUnindexedReads)
{
    // A lower-case plate, a lower-case plate padded with spaces, and one that is not stored: both
    // paths must agree on all of them, however plates are normalised.
    const QStringList plates = {QStringLiteral("AB123CD"), QStringLiteral("ab123cd"), QStringLiteral(" zz999zz "),
                                QStringLiteral("NONE")};
    const auto readAll = [&] {
        QStringList lines;
        for (const QString &plate : plates) {
            lines << QStringLiteral("== %1").arg(plate);
            lines << describe(db->getMaintenanceTasksForVehicle(plate));
            lines << describe(db->getFuelMaintenanceTasksForVehicle(plate));
            lines << describe(db->getMaintenanceTasksTotalForVehicle(plate));
            lines << describe(db->getMaintenanceCostsForVehicle(plate));
            lines << QString::number(db->getLongestKilometer(plate));
            // The bool prints as 1 or 0.
            lines << QString::number(db->canDeleteMaintenanceVehicle(plate));
        }
        lines << number(db->getDefaultFuelCost());
        return lines;
    };
    QStringList unindexed;
    withoutIndexes([&] { unindexed = readAll(); });
    // The same reads on the indexed tables after the rollback has restored them.
    const QStringList indexed = readAll();
    ASSERT_EQ(indexed.size(), unindexed.size());
    for (qsizetype i = 0; i < indexed.size(); ++i)
        ASSERT_EQ(indexed.at(i), unindexed.at(i)) << "line " << i;
    // The latest price among costs of the same instant is the first one stored.
    EXPECT_FLOAT_EQ(db->getDefaultFuelCost(), 1.7f);
}

TEST_F(IndexedPaths, ExportMatchesThePerRowExport)
{
    for (const QString &plate : {QStringLiteral("ab123cd"), QStringLiteral("ZZ999ZZ"), QStringLiteral("NONE")}) {
        QString perRow;
        withoutIndexes([&] { perRow = perRowExport(plate); });
        int count = -1;
        const QString text = CostsCsv::exportText(plate, &count);
        EXPECT_EQ(text, perRow) << qPrintable(plate);
        // One newline per entry plus the header's, except that each "due\nrighe" note adds one
        // more: a header, one plain row and one such row give 4 - 1 - 1 = 2.
        EXPECT_EQ(count, text.count(u'\n') - 1 - text.count(QLatin1String("due\nrighe")));

        // The same file is overwritten for each plate.
        const QString path = dir->filePath(QStringLiteral("export.csv"));
        int written = -1;
        QString error;
        ASSERT_TRUE(CostsCsv::exportToFile(plate, path, &error, &written)) << qPrintable(error);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(file.readAll()), perRow);
        EXPECT_EQ(written, count);
    }
}

TEST_F(IndexedPaths, ImportStoresWhatTheStatementPerEntryStored)
{
    // A vehicle's export, plus numbers that round in single precision and at the last decimal.
    int exported = 0;
    QString text = CostsCsv::exportText(QStringLiteral("ab123cd"), &exported);
    // Extra lines: a date without zone or T, a bare date, a lower-case category, a numeric
    // category, yes/no words for the fill flag, 16777217.5 (above 2^24, so a float cannot hold
    // it), 0.0005 and 3.4e38 near the float limit.
    text += QStringLiteral("2024-03-31 03:30:00,Carburante,7,12.345,1.6789,1,\n"
                           "2024-10-27,altro,0,\"0,005\",,0,\"a, b\"\n"
                           "2024-10-27T02:30:00+01:00,2,123456789,16777217.5,0.0005,si,\n"
                           "2001-01-01T00:00:00Z,Multe,1,3.4e38,,no,\n");
    const QString path = dir->filePath(QStringLiteral("import.csv"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    // typeof reports SQLite's storage class, so a value stored as text instead of a number shows
    // up even when it prints the same.
    const auto storedRows = [this] {
        SqlStatement q = db->prepare(QStringLiteral(
            "SELECT Id, PlateNumber, MaintenanceTaskTypeId, typeof(Kms), Kms, typeof(Date), Date, typeof(Cost), Cost, "
            "Notes, typeof(CostPerUnit), CostPerUnit, typeof(IsFull), IsFull FROM VehicleMaintenanceTasks "
            "WHERE PlateNumber = 'IMPORTED' ORDER BY Id"));
        QStringList rows;
        while (q.step()) {
            rows << QStringList{q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), q.text(5), number(q.real(6)),
                                q.text(7), number(q.real(8)), q.text(9), q.text(10), number(q.real(11)),
                                q.text(12), q.text(13)}
                        .join(u'|');
        }
        return rows;
    };
    QStringList perEntry;
    rolledBack([&] {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QList<MaintenanceTask> tasks;
        QString error;
        // The category list lets the parser turn names such as Carburante into type ids.
        ASSERT_TRUE(CostsCsv::parse(&file, db->getMaintenanceTaskTypes(), &tasks, &error)) << qPrintable(error);
        for (MaintenanceTask &task : tasks) {
            task.vehiclePlate = QStringLiteral("IMPORTED");
            // One statement per entry: the path the import is compared against.
            ASSERT_TRUE(db->setMaintenanceTask(task));
        }
        perEntry = storedRows();
    });
    // The import runs its own transaction; its rows are removed afterwards.
    QString error;
    // The import commits its rows, so it runs outside rolledBack and must store as many as the
    // per-entry path did.
    EXPECT_EQ(CostsCsv::importFromFile(QStringLiteral("IMPORTED"), path, &error), perEntry.size())
        << qPrintable(error);
    const QStringList imported = storedRows();
    // Removes the imported rows and the vehicle entry by hand, since no rollback undoes them.
    ASSERT_TRUE(db->execBatch(QStringLiteral("DELETE FROM VehicleMaintenanceTasks WHERE PlateNumber = 'IMPORTED'; "
                                             "DELETE FROM MaintenanceVehicles WHERE Plate = 'IMPORTED'")));
    // The exported entries plus the four lines added above.
    EXPECT_EQ(perEntry.size(), exported + 4);
    ASSERT_EQ(imported.size(), perEntry.size());
    for (qsizetype i = 0; i < imported.size(); ++i)
        EXPECT_EQ(imported.at(i), perEntry.at(i)) << "row " << i;
}

TEST_F(IndexedPaths, ListJsonMatchesOneDocument)
{
    // The command streams its array; the text is the one QJsonDocument writes for the whole list.
    for (const QString &plate : {QStringLiteral("ZZ999ZZ"), QStringLiteral("NONE")}) {
        QJsonArray array;
        // The expected array, built from the list read with the same fields, defaults and rounded
        // local dates the command is expected to print.
        for (const MaintenanceTask &t : db->getMaintenanceTasksForVehicle(plate)) {
            const QDateTime when =
                QDateTime::fromMSecsSinceEpoch(qint64(std::llround(t._date.value_or(0) * 1000.0))).toLocalTime();
            array.append(QJsonObject{{"id", t._id.value_or(0)},
                                     {"category", t.taskTypeName},
                                     {"icon", t.taskTypeIcon},
                                     {"km", t.kms.value_or(0)},
                                     {"date", when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))},
                                     {"cost", t.cost.value_or(0)},
                                     {"costPerUnit", t.costPerUnit.value_or(0)},
                                     {"isFull", t.isFull.value_or(false)}});
        }
        // The command opens the same data directory the suite filled.
        const CliResult r = runCli({QStringLiteral("--data-dir"), dir->path(), QStringLiteral("costs"),
                                    QStringLiteral("list"), plate, QStringLiteral("--json")});
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        // Byte-for-byte against QJsonDocument's indented text; for NONE that is an empty array.
        EXPECT_EQ(r.out, QJsonDocument(array).toJson(QJsonDocument::Indented)) << qPrintable(plate);
    }
}

TEST_F(IndexedPaths, CachedZoneGivesTheLocalTimesOfTheCLibrary)
{
    // Around every change of summer time from 1970 to 2040, and at noon of random days.
    QList<qint64> instants;
    // Qt's own zone data supplies the transitions to test around.
    const QTimeZone rome("Europe/Rome");
    for (const QTimeZone::OffsetData &change :
         rome.transitions(QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC),
                          QDateTime(QDate(2040, 12, 31), QTime(0, 0), Qt::UTC))) {
        const qint64 at = change.atUtc.toMSecsSinceEpoch();
        // For each step from -2 to 2 this adds a point every half hour and one a millisecond
        // before each whole second: step -2 gives at - 3600000 and at - 2001.
        for (qint64 step = -2; step <= 2; ++step)
            instants << at + step * 1800 * 1000 << at + step * 1000 - 1;
    }
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i)
        instants << qint64(random() % 2200000000u) * 1000 + qint64(random() % 1000);
    for (const qint64 msecs : std::as_const(instants)) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecs).toLocalTime();
        const QDateTime cached = LocalTime::fromMSecs(msecs);
        // Compares the instant with its offset, then the wall clock to the millisecond; the first
        // mismatch stops the test and prints the instant.
        ASSERT_EQ(cached.toString(Qt::ISODate), local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate))
            << msecs;
        ASSERT_EQ(cached.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")),
                  local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")))
            << msecs;
    }
}

// The plans of the per-plate and per-date reads: each finds its rows through an index.
QStringList g_plans;
// Keeps only the messages of the plan category, so the test sees just the query plans its reads
// log.
void collectPlans(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (QLatin1String(context.category) == QLatin1String("motorina.store.plan"))
        g_plans << message;
}

TEST_F(IndexedPaths, HotReadsSearchAnIndex)
{
    const struct {
        const char *what;
        std::function<void(DbManager *)> read;
    } reads[] = {
        {"list", [](DbManager *d) { d->getMaintenanceTasksForVehicle(QStringLiteral("AB123CD")); }},
        {"fuel", [](DbManager *d) { d->getFuelMaintenanceTasksForVehicle(QStringLiteral("AB123CD")); }},
        {"totals", [](DbManager *d) { d->getMaintenanceTasksTotalForVehicle(QStringLiteral("AB123CD")); }},
        {"monthly", [](DbManager *d) { d->getMaintenanceCostsForVehicle(QStringLiteral("AB123CD")); }},
        {"export", [](DbManager *d) { d->forEachMaintenanceTaskForExport(QStringLiteral("AB123CD"), [](auto &) {}); }},
        {"last price", [](DbManager *d) { d->getDefaultFuelCost(); }},
        {"longest km", [](DbManager *d) { d->getLongestKilometer(QStringLiteral("AB123CD")); }},
        {"tax record", [](DbManager *d) { d->getBolloInfoByPlate(QStringLiteral("AA001BB")); }},
        {"tax paid", [](DbManager *d) {
             BolloByPlatePageData data;
             data.plate = QStringLiteral("AA001BB");
             data.scadenza = QStringLiteral("31/01/2025");
             d->isBolloPaidForData(data, 35);
         }},
        {"pending", [](DbManager *d) { d->getUnfinishedExpirations(); }},
        {"completed", [](DbManager *d) { d->getFinishedExpirations(); }},
    };
    // Turns on the debug output of the plan category that the reads below are expected to log.
    QLoggingCategory::setFilterRules(QStringLiteral("motorina.store.plan.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(collectPlans);
    for (const auto &read : reads) {
        g_plans.clear();
        read.read(db);
        // A read that logs no plan would otherwise pass the scan check below without checking
        // anything.
        ASSERT_FALSE(g_plans.isEmpty()) << read.what;
        // No full pass over a large table: a search, or a walk of an index in order that stops
        // early (the latest price is the first entry of the date index read backwards).
        static const QRegularExpression fullScan(
            QStringLiteral("^\\s*SCAN (vmt|VehicleMaintenanceTasks|Expirations|InfoBolloByPlate)\\s*$"),
            QRegularExpression::MultilineOption);
        for (const QString &plan : std::as_const(g_plans))
            EXPECT_FALSE(plan.contains(fullScan)) << read.what << ": " << qPrintable(plan);
    }
    // Restores the previous handler and filter rules, so later tests log as before.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
}

// A plain test with its own data directory: it drops the indexes from a fresh file, reopens the
// store, and checks that they are back.
TEST(IndexCreation, AnOlderFileGetsTheIndexesAndKeepsItsRows)
{
    TestDataDir dataDir;
    {
        DbManager *db = DbManager::instance();
        // One row written before the drop, to show that reopening keeps existing rows.
        ASSERT_TRUE(db->execBatch(QStringLiteral("INSERT INTO VehicleMaintenanceTasks(PlateNumber, "
                                                 "MaintenanceTaskTypeId, Kms, Date, Cost) VALUES('AB123CD', 1, 5, 1, 2)")));
        for (const QString &index : kIndexes)
            ASSERT_TRUE(db->execBatch(QStringLiteral("DROP INDEX %1").arg(index)));
    }
    DbManager::resetInstance();
    DbManager *db = DbManager::instance();
    ASSERT_TRUE(db->isOpen());
    // Automatic indexes have NULL sql, so only explicitly created indexes are listed.
    SqlStatement q = db->prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                                                "ORDER BY name"));
    QStringList names;
    while (q.step())
        names << q.text(0);
    QStringList expected = kIndexes;
    expected.sort();
    EXPECT_EQ(names, expected);
    // The lower-case lookup finds the upper-case row, so the match on plates ignores case after
    // the indexes are created again.
    EXPECT_EQ(db->getMaintenanceTasksForVehicle(QStringLiteral("ab123cd")).size(), 1);
}

} // namespace
