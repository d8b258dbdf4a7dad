// The rebuild of the automatic deadlines from stored tax records, vehicles and profiles. The
// source rows are written straight into their tables, as the driver and tax stores leave them.

#include "TestSupport.h"

#include "core/NotificationCenter.h"
#include "store/DbManager.h"
#include "records/BolloByPlatePageData.h"

#include <QObject>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Description prefixes of derived tax and inspection deadlines. `pending()` and the stored
// completed rows use them to pick out one kind of deadline for a plate.
const QString kBollo = QStringLiteral("Scadenza bollo per il veicolo targato ");
const QString kRevision = QStringLiteral("Scadenza revisione per il veicolo targato ");

// Local-time date, at 10:30 unless told otherwise, the time of day that the deadlines checked in
// this file carry.
QDateTime local(int y, int m, int d, int h = 10, int min = 30)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

// All tests in the suite share one database through the static `dir`. SetUp empties the tables and
// counts `expirationsDataChangedNotification` in `notifications`.
class DeadlineRebuild : public ::testing::Test
{
protected:
    // One database for the suite (creating one costs a second of disk syncs); every test starts
    // from empty tables.
    static void SetUpTestSuite() { dir = new TestDataDir; }
    // Runs once after the last test and removes the shared data folder.
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }

    void SetUp() override
    {
        db = DbManager::instance();
        ASSERT_TRUE(db->isOpen());
        // Empties every source table and Expirations in one transaction, with disk syncs off. It
        // also drops the `refuse` trigger, which an earlier test may have left behind if it
        // stopped before removing it.
        ASSERT_TRUE(db->execBatch(QStringLiteral(
            "PRAGMA synchronous = OFF; DROP TRIGGER IF EXISTS refuse; BEGIN; DELETE FROM Expirations; "
            "DELETE FROM InfoBolloByPlate; DELETE FROM Users; DELETE FROM Vehicle; DELETE FROM DriverAdditionalData; "
            "COMMIT")));
        // The observer is tied to `context`, a member of this fixture object, and counts each
        // change notification posted while the test runs.
        NotificationCenter::defaultCenter().addObserver(&context, QStringLiteral("expirationsDataChangedNotification"),
                                                        [this](const Notification &) { ++notifications; });
    }

    // The tax record of a plate, replacing an older one.
    void storeTax(const QString &plate, const QString &scadenza, const QString &validity = QStringLiteral("12"))
    {
        ASSERT_TRUE(db->execBatch(QStringLiteral("DELETE FROM InfoBolloByPlate WHERE PlateNumber = ?"), {plate}));
        // ScadenzaNext gets the same text as Expiration. The money fields and LastUpdateDate are
        // fixed values.
        ASSERT_TRUE(db->execBatch(
            QStringLiteral("INSERT INTO InfoBolloByPlate(VehicleType, PlateNumber, Region, Expiration, ValidForMonths, "
                           "ToPay, Interests, Sanction, Total, ScadenzaNext, LastUpdateDate) "
                           "VALUES('01-autoveicolo', ?, 'Lazio', ?, ?, '120,50', '0', '0', '120,50', ?, 1310000000)"),
            {plate, scadenza, validity, scadenza}));
    }

    // Inserts a user, and inserts licence data only when `expiry` is given, so
    // `storeProfile("luca")` yields no licence deadline. Returns the new Users key.
    int storeProfile(const QString &user, const QString &licence = {}, const QString &name = {},
                     const QString &expiry = {})
    {
        EXPECT_TRUE(db->execBatch(QStringLiteral("INSERT INTO Users(Username, Password, LastUpdateDate, DriverLicensePoints) "
                                                 "VALUES(?, 'x', 1310000000, 20)"),
                                  {user}));
        const int id = db->getCurrentPrimaryKeyFromTable(QStringLiteral("Users"));
        if (!expiry.isEmpty()) {
            EXPECT_TRUE(db->execBatch(
                QStringLiteral("INSERT INTO DriverAdditionalData (UserId, DriverName, DriverLicenseNumber, BirthDate, "
                               "LicenseExpirationDate) VALUES(?, ?, ?, '01/01/1970', ?)"),
                {id, name, licence, expiry}));
        }
        return id;
    }

    // The vehicle's inspection expiry is free text such as "Marzo 2013", which the rebuild reads
    // as a month and year.
    void storeVehicle(int userId, const QString &plate, const QString &inspection)
    {
        ASSERT_TRUE(db->execBatch(
            QStringLiteral("INSERT INTO Vehicle(Plate,Type,Destination,FuelType,EnvCompatibility,FuelPlant,PowerKw,PowerCv,"
                           "RevExpiration,Antiparticolato,UserId) VALUES(?, 'Autovettura', 'Privato', 'Benzina', "
                           "'Euro 4', 'ND', 55.0, 74.745, ?, 'No', ?)"),
            {plate, inspection, userId}));
    }

    // A completed automatic deadline written directly (as if derived and completed earlier).
    int storeCompleted(const QDateTime &when, const QString &description, const QString &plate,
                       const QString &action = QStringLiteral("vecchia azione"))
    {
        // The Date column takes seconds since the epoch, stored as a double. SetByUser is 0 and
        // IsFinished is 1, so the row counts as a finished automatic deadline.
        EXPECT_TRUE(db->execBatch(
            QStringLiteral("INSERT INTO Expirations (Date, Description, Action, SetByUser, PlateNumberIfBolloOrRevision, "
                           "IsFinished) VALUES(?, ?, ?, 0, ?, 1)"),
            {double(when.toSecsSinceEpoch()), description, action, plate}));
        return db->getCurrentPrimaryKeyFromTable(QStringLiteral("Expirations"));
    }

    // Pending rows of one kind and plate, in the order getUnfinishedExpirations returns them,
    // which the test at 607 shows to be by ascending date.
    QList<Expiration> pending(const QString &descriptionPrefix, const QString &plate) const
    {
        QList<Expiration> out;
        for (const Expiration &e : db->getUnfinishedExpirations()) {
            if (e.description().startsWith(descriptionPrefix) && e.plate() == plate)
                out << e;
        }
        return out;
    }

    // Completed rows for a plate, of any kind.
    QList<Expiration> completed(const QString &plate) const
    {
        QList<Expiration> out;
        for (const Expiration &e : db->getFinishedExpirations()) {
            if (e.plate() == plate)
                out << e;
        }
        return out;
    }

    static TestDataDir *dir;
    DbManager *db = nullptr;
    QObject context;
    // Reset to 0 for each test, because gtest builds a new fixture object per test.
    int notifications = 0;
};

TestDataDir *DeadlineRebuild::dir = nullptr;

} // namespace

// With no source data the rebuild writes nothing, yet it still posts one change notification.
TEST_F(DeadlineRebuild, EmptyInstallationInsertsNothingAndStillNotifies)
{
    db->updateExpirations();
    EXPECT_TRUE(db->getUnfinishedExpirations().isEmpty());
    EXPECT_TRUE(db->getFinishedExpirations().isEmpty());
    EXPECT_EQ(notifications, 1);
}

// The deletes and inserts land in one commit, and the screens hear of it only afterwards.
TEST_F(DeadlineRebuild, OneCommitThenTheNotification)
{
    storeTax("AB123CD", "31/01/2013");
    storeTax("EF456GH", "02/2013");
    const int mario = storeProfile("mario", "U1", "MARIO ROSSI", "5/7/2020");
    storeVehicle(mario, "AB123CD", "Marzo 2013");
    // The first rebuild fills the table, so the measured second rebuild has rows to delete and
    // rows to insert.
    db->updateExpirations();

    int commits = 0;
    // Counts the commits made on the raw SQLite handle during the second rebuild.
    sqlite3_commit_hook(
        db->db(), [](void *count) { ++*static_cast<int *>(count); return 0; }, &commits);
    QObject observer;
    QList<bool> closedWhenNotified;
    NotificationCenter::defaultCenter().addObserver(&observer, QStringLiteral("expirationsDataChangedNotification"),
                                                    [&](const Notification &) {
                                                        // A non-zero autocommit value means no transaction
                                                        // is open at the moment the notification arrives.
                                                        closedWhenNotified << (sqlite3_get_autocommit(db->db()) != 0);
                                                    });
    db->updateExpirations();
    // The hook is removed before `commits` goes out of scope, because the hook holds its address.
    sqlite3_commit_hook(db->db(), nullptr, nullptr);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(closedWhenNotified, QList<bool>{true});
    // Four rows: two tax deadlines, one inspection and one licence.
    EXPECT_EQ(db->getUnfinishedExpirations().size(), 4);
}

TEST_F(DeadlineRebuild, DerivesEveryKindWithItsTexts)
{
    storeTax("AB123CD", "31/01/2013");
    storeTax("EF456GH", "02/2013");
    // "ND" is not a date, so this plate gives no deadline.
    storeTax("ND000ND", "ND");
    const int mario = storeProfile("mario", "U1A2B3", "MARIO ROSSI", "5/7/2020");
    storeVehicle(mario, "AB123CD", "marzo 2013");
    storeVehicle(mario, "XY000XY", "Mar 2013"); // abbreviated: no deadline
    storeProfile("anna", "U9", "ANNA BIANCHI", "07/2020"); // month/year: no licence deadline
    storeProfile("luca"); // no licence data
    ASSERT_TRUE(db->addUserSetExpirationWithDate(local(2013, 6, 1), "Tagliando", "Scadenza: x"));
    // Reset so that only the rebuild's notification is counted.
    notifications = 0;

    db->updateExpirations();
    EXPECT_EQ(notifications, 1);

    const QList<Expiration> all = db->getUnfinishedExpirations();
    // Five rows: two tax deadlines (the ND one is absent), one inspection, the user deadline and
    // Mario's licence. Anna's "07/2020" and Luca's missing data give no licence deadline.
    ASSERT_EQ(all.size(), 5);
    // Date ascending: tax 31/01, tax 28/02, inspection 31/03, user 01/06, licence 05/07/2020.
    EXPECT_EQ(all[0].when(), local(2013, 1, 31));
    EXPECT_EQ(all[0].description(), "Scadenza bollo per il veicolo targato AB123CD");
    EXPECT_EQ(all[0].action(), "Pagare il Bollo entro il 31/01/2013");
    EXPECT_EQ(all[0].plate(), "AB123CD");
    EXPECT_FALSE(all[0].setByUser());
    // A month/year tax date is placed on the last day of that month, so 02/2013 gives 28 February.
    EXPECT_EQ(all[1].when(), local(2013, 2, 28));
    EXPECT_EQ(all[1].action(), "Pagare il Bollo entro il 02/2013");
    EXPECT_EQ(all[2].when(), local(2013, 3, 31));
    EXPECT_EQ(all[2].description(), "Scadenza revisione per il veicolo targato AB123CD");
    EXPECT_EQ(all[2].action(), "Effettuare la revisione entro marzo 2013");
    EXPECT_EQ(all[2].plate(), "AB123CD");
    EXPECT_EQ(all[3].description(), "Tagliando");
    EXPECT_TRUE(all[3].setByUser());
    EXPECT_EQ(all[4].when(), local(2020, 7, 5));
    EXPECT_EQ(all[4].description(), "Scadenza patente numero U1A2B3 intestata a MARIO ROSSI");
    EXPECT_EQ(all[4].action(), "Rinnovo patente entro: 5/7/2020");
    // A licence deadline carries no plate.
    EXPECT_EQ(all[4].plate(), QString());

    // A second rebuild derives the same list again, nothing doubled; the user deadline stays.
    db->updateExpirations();
    const QList<Expiration> again = db->getUnfinishedExpirations();
    ASSERT_EQ(again.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(again[i].description(), all[i].description());
        EXPECT_EQ(again[i].when(), all[i].when());
    }
    // The derived rows are compared by text and date only. The user deadline also keeps its
    // identifier across rebuilds.
    EXPECT_EQ(again[3].identifier(), all[3].identifier());
}

TEST_F(DeadlineRebuild, CompletedTaxDeadlineBringsOneEstimate)
{
    storeTax("AB123CD", "31/01/2013", "12");
    db->updateExpirations();
    const QList<Expiration> tax = pending(kBollo, "AB123CD");
    ASSERT_EQ(tax.size(), 1);
    const int completedId = tax[0].identifier();
    ASSERT_TRUE(db->updateExpirationWithId(completedId, true));

    // Three rebuilds must each leave one estimate, 31/01/2013 plus 12 months, and the completed
    // row unchanged.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        db->updateExpirations();
        const QList<Expiration> open = pending(kBollo, "AB123CD");
        ASSERT_EQ(open.size(), 1) << "one estimate, not one per rebuild";
        EXPECT_EQ(open[0].when(), local(2014, 1, 31));
        EXPECT_EQ(open[0].action(), "Pagare il Bollo entro il 31/01/2014");
        EXPECT_EQ(open[0].description(), "Scadenza bollo per il veicolo targato AB123CD");
        const QList<Expiration> done = completed("AB123CD");
        ASSERT_EQ(done.size(), 1);
        EXPECT_EQ(done[0].identifier(), completedId);
        EXPECT_EQ(done[0].when(), local(2013, 1, 31));
    }
    // The completed row sits on the due date, so the paid check with a 35-day tolerance holds.
    EXPECT_TRUE(db->isBolloPaidForData(*db->getBolloInfoByPlate("AB123CD"), 35));

    // A new download with a date two days later moves the completed row, which stays completed;
    // the estimate follows it.
    storeTax("AB123CD", "02/02/2013", "12");
    db->updateExpirations();
    const QList<Expiration> done = completed("AB123CD");
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0].identifier(), completedId);
    EXPECT_EQ(done[0].when(), local(2013, 2, 2));
    EXPECT_EQ(done[0].action(), "Pagare il Bollo entro il 02/02/2013");
    const QList<Expiration> open = pending(kBollo, "AB123CD");
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0].when(), local(2014, 2, 2));
    EXPECT_EQ(open[0].action(), "Pagare il Bollo entro il 02/02/2014");

    // Completing the estimate too: the window search finds it, no second estimate is made.
    ASSERT_TRUE(db->updateExpirationWithId(open[0].identifier(), true));
    db->updateExpirations();
    EXPECT_TRUE(pending(kBollo, "AB123CD").isEmpty());
    EXPECT_EQ(completed("AB123CD").size(), 2);
}

TEST_F(DeadlineRebuild, EstimateUsesTheValidityMonthsOrTwelve)
{
    // A validity of "ND" or "0" falls back to 12 months. "6" moves 31/01/2013 to 31/07/2013.
    const struct { const char *validity; QDateTime estimate; } cases[] = {
        {"12", local(2014, 1, 31)},
        {"ND", local(2014, 1, 31)},
        {"0", local(2014, 1, 31)},
        {"6", local(2013, 7, 31)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.validity);
        // Each case starts from an empty Expirations table, while storeTax replaces the tax
        // record.
        ASSERT_TRUE(db->execBatch(QStringLiteral("DELETE FROM Expirations")));
        storeTax("AB123CD", "31/01/2013", QString::fromUtf8(c.validity));
        storeCompleted(local(2013, 1, 31), kBollo + "AB123CD", "AB123CD");
        db->updateExpirations();
        const QList<Expiration> open = pending(kBollo, "AB123CD");
        ASSERT_EQ(open.size(), 1);
        EXPECT_EQ(open[0].when(), c.estimate);
        EXPECT_EQ(open[0].action(), "Pagare il Bollo entro il " + c.estimate.toString("dd/MM/yyyy"));
    }
}

TEST_F(DeadlineRebuild, ToleranceOfThirtyFiveDays)
{
    // Tax: a completed row exactly 35 calendar days before the new date (across the switch to
    // summer time) does not match, one 34 days before does.
    storeTax("AB123CD", "31/03/2013");
    // 24 February to 31 March is 35 days, so the row does not match and the tax deadline itself is
    // pending.
    storeCompleted(local(2013, 2, 24), kBollo + "AB123CD", "AB123CD");
    db->updateExpirations();
    ASSERT_EQ(pending(kBollo, "AB123CD").size(), 1);
    EXPECT_EQ(pending(kBollo, "AB123CD")[0].when(), local(2013, 3, 31));

    ASSERT_TRUE(db->execBatch(QStringLiteral("DELETE FROM Expirations")));
    // 25 February is 34 days before, so the row matches: it moves to 31/03/2013 and only the
    // estimate, 31/03/2014, stays pending.
    const int near = storeCompleted(local(2013, 2, 25), kBollo + "AB123CD", "AB123CD");
    db->updateExpirations();
    const QList<Expiration> open = pending(kBollo, "AB123CD");
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0].when(), local(2014, 3, 31)) << "only the estimate is pending";
    EXPECT_EQ(db->getExpirationWithId(near)->when(), local(2013, 3, 31)) << "the completed row moved";
}

TEST_F(DeadlineRebuild, CompletedInspectionHidesNearbyDatesOnly)
{
    // A profile without licence data, so only the inspection deadline is derived.
    const int user = storeProfile("mario");
    storeVehicle(user, "AB123CD", "Marzo 2013");
    // The new expiry (31 March) is 20 days after the completed one: nothing pending and the
    // completed row keeps its date and text.
    const int old = storeCompleted(local(2013, 3, 11), kRevision + "AB123CD", "AB123CD",
                                   "Effettuare la revisione entro Marzo 2011");
    // Unlike a tax row, the completed inspection row 20 days before the new expiry hides the
    // deadline without being moved or rewritten.
    db->updateExpirations();
    EXPECT_TRUE(pending(kRevision, "AB123CD").isEmpty());
    const std::optional<Expiration> kept = db->getExpirationWithId(old);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->when(), local(2013, 3, 11));
    EXPECT_EQ(kept->action(), "Effettuare la revisione entro Marzo 2011");
    EXPECT_TRUE(kept->isCompleted());

    // 40 days after: a new pending deadline beside the completed one.
    ASSERT_TRUE(db->execBatch(QStringLiteral("UPDATE Expirations SET Date = ? WHERE Id = ?"),
                              {double(local(2013, 2, 19).toSecsSinceEpoch()), old}));
    db->updateExpirations();
    const QList<Expiration> open = pending(kRevision, "AB123CD");
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0].when(), local(2013, 3, 31));
    EXPECT_EQ(completed("AB123CD").size(), 1);
}

TEST_F(DeadlineRebuild, CompletedLicenceDeadlineSurvivesRebuilds)
{
    storeProfile("mario", "U1", "MARIO ROSSI", "5/7/2020");
    db->updateExpirations();
    ASSERT_EQ(db->getUnfinishedExpirations().size(), 1);
    const int id = db->getUnfinishedExpirations()[0].identifier();
    // Completed, the licence deadline is left as it is by the next two rebuilds.
    ASSERT_TRUE(db->updateExpirationWithId(id, true));
    db->updateExpirations();
    db->updateExpirations();
    EXPECT_TRUE(db->getUnfinishedExpirations().isEmpty());
    ASSERT_EQ(db->getFinishedExpirations().size(), 1);
    EXPECT_EQ(db->getFinishedExpirations()[0].identifier(), id);

    // Set back to pending, the next rebuild replaces it by a freshly derived one.
    ASSERT_TRUE(db->updateExpirationWithId(id, false));
    // The reopened row is removed like any pending derived row, and a new one takes its place with
    // another identifier.
    db->updateExpirations();
    ASSERT_EQ(db->getUnfinishedExpirations().size(), 1);
    EXPECT_NE(db->getUnfinishedExpirations()[0].identifier(), id);
    EXPECT_TRUE(db->getFinishedExpirations().isEmpty());
}

TEST_F(DeadlineRebuild, OnlyTheEarlierOfTwoMatchingCompletedRowsIsConsidered)
{
    storeTax("AB123CD", "31/01/2013");
    const int earlier = storeCompleted(local(2013, 1, 20), kBollo + "AB123CD", "AB123CD");
    const int later = storeCompleted(local(2013, 1, 25), kBollo + "AB123CD", "AB123CD");
    // Both completed rows fall in the window: 20 January is 11 days before, 25 January is 6 days
    // before. Only the earlier one is moved to 31/01. The later one keeps its date and text, and
    // one estimate, 31/01/2014, is pending.
    db->updateExpirations();
    EXPECT_EQ(db->getExpirationWithId(earlier)->when(), local(2013, 1, 31));
    EXPECT_EQ(db->getExpirationWithId(later)->when(), local(2013, 1, 25));
    EXPECT_EQ(db->getExpirationWithId(later)->action(), "vecchia azione");
    const QList<Expiration> open = pending(kBollo, "AB123CD");
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0].when(), local(2014, 1, 31));
}

TEST_F(DeadlineRebuild, TwoProfilesWithTheSameVehicleGiveTwoDeadlines)
{
    storeVehicle(storeProfile("mario"), "AB123CD", "Aprile 2013");
    storeVehicle(storeProfile("anna"), "AB123CD", "Aprile 2013");
    // Each profile's vehicle yields its own inspection deadline, so the same plate gives two
    // identical rows. "Aprile 2013" becomes 30 April.
    db->updateExpirations();
    const QList<Expiration> open = pending(kRevision, "AB123CD");
    ASSERT_EQ(open.size(), 2);
    EXPECT_EQ(open[0].when(), open[1].when());
    EXPECT_EQ(open[0].description(), open[1].description());
    EXPECT_EQ(open[0].when(), local(2013, 4, 30));
}

TEST_F(DeadlineRebuild, RemovingATaxRecordRemovesItsPendingDeadlinesOnly)
{
    storeTax("AB123CD", "31/01/2013");
    storeTax("EF456GH", "31/05/2013");
    storeCompleted(local(2013, 1, 31), kBollo + "AB123CD", "AB123CD");
    db->updateExpirations();
    ASSERT_EQ(pending(kBollo, "AB123CD").size(), 1); // the estimate
    ASSERT_EQ(pending(kBollo, "EF456GH").size(), 1);

    // With the tax records gone, both the plain deadline and the estimate disappear, while the
    // completed row stays.
    ASSERT_TRUE(db->execBatch(QStringLiteral("DELETE FROM InfoBolloByPlate")));
    db->updateExpirations();
    EXPECT_TRUE(pending(kBollo, "AB123CD").isEmpty());
    EXPECT_TRUE(pending(kBollo, "EF456GH").isEmpty());
    EXPECT_EQ(completed("AB123CD").size(), 1);
}

TEST_F(DeadlineRebuild, RemovingAProfileRemovesItsPendingDeadlinesOnly)
{
    const int mario = storeProfile("mario", "U1", "MARIO ROSSI", "5/7/2020");
    storeVehicle(mario, "AB123CD", "Marzo 2013");
    storeVehicle(mario, "XY000XY", "Aprile 2013");
    const int anna = storeProfile("anna", "U9", "ANNA BIANCHI", "1/2/2021");
    storeVehicle(anna, "EF456GH", "Maggio 2013");
    db->updateExpirations();
    // Five rows: Mario's licence and two inspections, and Anna's licence and inspection.
    ASSERT_EQ(db->getUnfinishedExpirations().size(), 5);
    const int completedId = pending(kRevision, "XY000XY").value(0).identifier();
    ASSERT_TRUE(db->updateExpirationWithId(completedId, true));
    notifications = 0;

    // Removing the user posts one change notification. Only Anna's pending rows remain, in date
    // order: May 2013, then 2021.
    db->removeAllDataForUser("mario");
    EXPECT_EQ(notifications, 1);
    QStringList left;
    for (const Expiration &e : db->getUnfinishedExpirations())
        left << e.description();
    EXPECT_EQ(left, (QStringList{"Scadenza revisione per il veicolo targato EF456GH",
                                 "Scadenza patente numero U9 intestata a ANNA BIANCHI"}));
    ASSERT_EQ(db->getFinishedExpirations().size(), 1);
    EXPECT_EQ(db->getFinishedExpirations()[0].identifier(), completedId) << "a completed deadline stays";
}

TEST_F(DeadlineRebuild, AFailedWriteKeepsThePreviousDeadlines)
{
    storeTax("AB123CD", "31/01/2013");
    db->updateExpirations();
    const QList<Expiration> before = db->getUnfinishedExpirations();
    ASSERT_EQ(before.size(), 1);

    // A plate whose deadline cannot be written makes the whole rebuild roll back.
    ASSERT_TRUE(db->execBatch(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON Expirations WHEN NEW.PlateNumberIfBolloOrRevision = 'BAD000' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    storeTax("BAD000", "28/02/2013");
    notifications = 0;
    // The rebuild still notifies after rolling back. The same row, with the same identifier, is
    // pending again, so the deletes were undone as well.
    db->updateExpirations();
    EXPECT_EQ(notifications, 1);
    const QList<Expiration> after = db->getUnfinishedExpirations();
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].identifier(), before[0].identifier());

    // The store is usable afterwards (no transaction left open).
    ASSERT_TRUE(db->execBatch(QStringLiteral("DROP TRIGGER refuse")));
    // With the trigger gone, both plates get a deadline.
    db->updateExpirations();
    EXPECT_EQ(db->getUnfinishedExpirations().size(), 2);
    // This write succeeds, which shows the failed rebuild left no transaction open.
    EXPECT_TRUE(db->addUserSetExpirationWithDate(local(2013, 6, 1), "Dopo", "Scadenza: y"));
}

TEST_F(DeadlineRebuild, RunsInsideACallersTransaction)
{
    storeTax("AB123CD", "31/01/2013");
    // The rebuild runs inside the caller's open transaction, and its rows are there once the
    // caller commits.
    ASSERT_TRUE(db->execBatch(QStringLiteral("BEGIN")));
    db->updateExpirations();
    ASSERT_TRUE(db->execBatch(QStringLiteral("COMMIT")));
    EXPECT_EQ(db->getUnfinishedExpirations().size(), 1);
}

TEST_F(DeadlineRebuild, PaidTestLooksForACompletedDeadlineNearTheDueDay)
{
    // The completed row is at 31/01/2013 10:30.
    storeCompleted(local(2013, 1, 31), kBollo + "AB123CD", "AB123CD");
    storeTax("PENDING1", "31/01/2013");
    db->updateExpirations(); // a pending deadline for the other plate

    // The due day is counted from midnight. For 28/12/2012, midnight plus 35 days is 1 February,
    // after 31 January 10:30, so it is inside. For 26/12/2012 it is 30 January, so it is outside.
    // A 31/04 date does not exist, and ZZ999ZZ has no row.
    const struct { const char *plate; const char *scadenza; bool paid; } cases[] = {
        {"AB123CD", "31/01/2013", true},
        {"AB123CD", "5/3/2013", true},    // midnight 5 March minus 35 days is before 31 January 10:30
        {"AB123CD", "08/03/2013", false}, // minus 35 days is 1 February: outside
        {"AB123CD", "28/12/2012", true},
        {"AB123CD", "26/12/2012", false},
        {"AB123CD", "01/2013", false},    // month/year is not a full date
        {"AB123CD", "ND", false},
        {"AB123CD", "31/04/2013", false},
        {"ZZ999ZZ", "31/01/2013", false},
        {"PENDING1", "31/01/2013", false}, // pending, not completed
    };
    for (const auto &c : cases) {
        BolloByPlatePageData data;
        data.plate = QString::fromUtf8(c.plate);
        data.scadenza = QString::fromUtf8(c.scadenza);
        EXPECT_EQ(db->isBolloPaidForData(data, 35), c.paid) << c.plate << " " << c.scadenza;
    }
}

TEST_F(DeadlineRebuild, ExistingTaxDeadlineInTheWindow)
{
    const Expiration current(local(2013, 1, 31), kBollo + "AB123CD", "x", false, "AB123CD", false, 0);
    // No rows at all gives -1. Matches are looked for around the current date plus the given
    // months (here 31/01/2014), within 35 days either way.
    EXPECT_EQ(db->getBolloExpirationLike(current, 12, 35), -1);
    // 7 March 2014 is 35 days after 31/01/2014, and 27 December 2013 is 35 days before, so neither
    // matches.
    storeCompleted(local(2014, 3, 7), kBollo + "AB123CD", "AB123CD");   // 35 days after 31/01/2014: outside
    storeCompleted(local(2013, 12, 27), kBollo + "AB123CD", "AB123CD"); // 35 days before: outside
    storeCompleted(local(2014, 1, 31), kRevision + "AB123CD", "AB123CD"); // not a tax deadline
    storeCompleted(local(2014, 1, 31), kBollo + "ZZ999ZZ", "ZZ999ZZ");   // other plate
    EXPECT_EQ(db->getBolloExpirationLike(current, 12, 35), -1);
    // 6 March is 34 days after. The mixed-case prefix still matches, and its Id is returned.
    const int inside = storeCompleted(local(2014, 3, 6), "scadenza BOLLO per il veicolo targato AB123CD", "AB123CD");
    EXPECT_EQ(db->getBolloExpirationLike(current, 12, 35), inside) << "prefix compared without regard to case";
    // One month after 31/01/2013 is far from the 2014 rows, so nothing matches.
    EXPECT_EQ(db->getBolloExpirationLike(current, 1, 35), -1);
}

TEST_F(DeadlineRebuild, EditsAndCompletionsPostTheEditedNotificationButTheRebuildDoesNot)
{
    QObject observer;
    QList<int> edited;
    // Records the `expirationId` carried by each edited notification.
    NotificationCenter::defaultCenter().addObserver(&observer, QString::fromLatin1(DbManager::kExpirationEditedNotification),
                                                    [&](const Notification &n) {
                                                        edited << n.userInfo.value(QStringLiteral("expirationId")).toInt();
                                                    });
    // The rebuild moves a completed tax row to the new date: no edited notification, one
    // changed notification at its end.
    storeTax("AB123CD", "31/03/2013");
    const int completed = storeCompleted(local(2013, 2, 25), kBollo + "AB123CD", "AB123CD");
    notifications = 0;
    // The rebuild moves the completed row from 25 February to 31 March (34 days, inside the
    // window) without posting an edited notification.
    ASSERT_TRUE(db->updateExpirations());
    ASSERT_EQ(db->getExpirationWithId(completed)->when(), local(2013, 3, 31));
    EXPECT_TRUE(edited.isEmpty());
    EXPECT_EQ(notifications, 1);

    // The screens' edits and completions: one edited notification each, with the row's Id, and
    // still no changed notification.
    notifications = 0;
    // Reopening, a full update and completing each post one edited notification with the row's Id,
    // and none of them posts a change notification.
    ASSERT_TRUE(db->updateExpirationWithId(completed, false));
    ASSERT_TRUE(db->updateExpirationWithId(completed, Expiration(local(2013, 4, 2), kBollo + "AB123CD", "nuova", false,
                                                                 "AB123CD", false, completed)));
    ASSERT_TRUE(db->updateExpirationWithId(completed, true));
    EXPECT_EQ(edited, (QList<int>{completed, completed, completed}));
    EXPECT_EQ(notifications, 0);
}
