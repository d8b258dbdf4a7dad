// Opening databases written by every earlier release, and the statement helpers of the store.

#include "TestSupport.h"

#include "store/DbManager.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Collects the store's warnings while it lives.
class LogCapture
{
public:
    // The handler is a captureless lambda so it converts to a plain function pointer, and that is
    // why the collected lines live in a static list. Constructing a second capture clears the same
    // list, so only the newest capture's lines stay meaningful. Messages of every type are kept,
    // with their text only.
    LogCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            s_lines.append(text);
        });
    }
    // Puts back whichever handler was active before; the collected lines stay readable until the
    // next capture clears them.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    // QStringList::filter matches the text anywhere in a line, case-sensitively, so a prefix found
    // mid-line also counts.
    QStringList matching(const QString &prefix) const { return s_lines.filter(prefix); }
    const QStringList &lines() const { return s_lines; }

private:
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

// Raw access to a database file, independent of DbManager.
class RawDb
{
public:
    // Opens the file with the plain SQLite API and ignores the result code. sqlite3_open also
    // creates a missing file, so a bad path only shows up as failing statements later.
    explicit RawDb(const QString &path) { sqlite3_open(path.toUtf8().constData(), &m_db); }
    ~RawDb() { sqlite3_close(m_db); }
    void exec(const QString &sql)
    {
        char *error = nullptr;
        // sqlite3_exec runs every semicolon-separated statement in turn and stops at the first
        // error. A failure is a non-fatal test failure, so the fixture carries on with its next
        // statement.
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            ADD_FAILURE() << "fixture statement failed: " << error << " in " << qPrintable(sql);
            sqlite3_free(error);
        }
    }

private:
    sqlite3 *m_db = nullptr;
};

QStringList columnsOf(const QString &table)
{
    QStringList columns;
    SqlStatement info = DbManager::instance()->prepare(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (info.step())
        columns << info.text(1);
    return columns;
}

// Reads only the first result column of each row, as text. A NULL becomes an invalid QVariant so
// it stays distinct from an empty string. Expectations are therefore strings, e.g. COUNT(*)
// compares as "1".
QVariantList columnValues(const QString &sql)
{
    QVariantList values;
    SqlStatement query = DbManager::instance()->prepare(sql);
    while (query.step())
        values << (query.isNull(0) ? QVariant() : QVariant(query.text(0)));
    return values;
}

// The columns that the upgrade steps add, by the step that adds them.
struct AddedColumn {
    const char *table;
    const char *column;
    // No entry uses step 3: that step adds no column. The V40 and V41 cases start at it.
    int step; // 0: to 3.0, 1: to 3.5, 2: to 4.0, 4: to 4.3
};
// writeOlderDatabase drops each entry whose step is due. The test then expects an entry to be
// present either because its step was never due, or because its step ran.
const AddedColumn kAddedColumns[] = {
    {"InfoBolloByPlate", "CarryingWeight", 0},
    {"Expirations", "IsFinished", 1},
    {"Version", "HasEnteredRodidari", 1},
    {"Version", "NumberOfAppUses", 1},
    {"Version", "MultiplierNumberOfAppUses", 1},
    {"InfoBolloByPlate", "ScadenzaNext", 2},
    {"VehicleMaintenanceTasks", "CostPerUnit", 4},
    {"VehicleMaintenanceTasks", "IsFull", 4},
};

// Makes the file at `path` look as an older release left it: a current database with the
// columns of the later steps dropped, the categories removed when the first step is still due,
// and a few rows in the tables that the upgrades touch.
void writeOlderDatabase(const QString &dataDir, int firstDueStep, const char *versionText, bool versionTable)
{
    // The first reset and instance() build a current database in the data folder. The second reset
    // lets RawDb alter that file, and the next instance() opens it as an old release would be
    // opened.
    DbManager::resetInstance();
    DbManager::instance(); // a current, empty database
    DbManager::resetInstance();
    // This name must match the path the store opens, which NewFileIsCreatedComplete checks as
    // dataDir + "/Guidabook.sqlite3".
    RawDb raw(dataDir + QStringLiteral("/Guidabook.sqlite3"));
    // Older releases made no index (and a column with one cannot be dropped).
    for (const char *index : {"CostsByPlate", "CostsByPlateNoCaseAndDate", "CostsByDate", "ExpirationsByPlate",
                              "ExpirationsByState", "TaxRecordsByPlate"})
        raw.exec(QStringLiteral("DROP INDEX %1").arg(QLatin1String(index)));
    // E.g. firstDueStep 2 drops ScadenzaNext and both step-4 columns, but keeps CarryingWeight and
    // the step-1 columns.
    for (const AddedColumn &added : kAddedColumns) {
        if (added.step >= firstDueStep)
            raw.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(added.table, added.column));
    }
    // Empties Version so that at most the one row inserted below remains. A null versionText
    // leaves the table empty.
    raw.exec(QStringLiteral("DELETE FROM Version"));
    if (firstDueStep == 0) {
        // The AUTOINCREMENT counter is reset too, so that the categories seeded again by step 0
        // get ids 1 to 7, as checked later.
        raw.exec(QStringLiteral("DELETE FROM MaintenanceTaskTypes; DELETE FROM sqlite_sequence WHERE name = 'MaintenanceTaskTypes'"));
        // Only a file due for step 0 can lack the Version table altogether.
        if (!versionTable)
            raw.exec(QStringLiteral("DROP TABLE Version"));
    }
    // The text is formatted in unescaped, so versionText must not contain a quote.
    if (versionText)
        raw.exec(QStringLiteral("INSERT INTO Version (VersionNumber) VALUES ('%1')").arg(QLatin1String(versionText)));
    // Each row has LastUpdateDate 1700000000, so the test can see whether step 0 replaced it. The
    // rows also give the later steps existing rows to fill with defaults.
    raw.exec(QStringLiteral("INSERT INTO Users (Username, Password, DriverLicensePoints, LastUpdateDate) VALUES ('mario', '', 20, 1700000000)"));
    raw.exec(QStringLiteral("INSERT INTO InfoBolloByPlate (PlateNumber, LastUpdateDate) VALUES ('AB123CD', 1700000000)"));
    raw.exec(QStringLiteral("INSERT INTO VehicleMaintenanceTasks (PlateNumber, MaintenanceTaskTypeId, Kms, Date, Cost, Notes) VALUES ('AB123CD', 1, 1000, 1700000000, 50, '')"));
    raw.exec(QStringLiteral("INSERT INTO Expirations (Date, Description, Action, SetByUser, PlateNumberIfBolloOrRevision) VALUES (1700000000, 'x', 'y', 1, '')"));
}

// firstDueStep shapes the file and firstStepRun is what the stored text should trigger. These two
// differ for V40/V41 (4 vs 3) and for UnknownText (4 vs 5).
struct UpgradeCase {
    const char *name;
    bool versionTable;
    const char *storedVersion; // nullptr: no Version row
    int firstDueStep;          // the step the file was left before (5: a current file)
    const char *finalVersion;
    int firstStepRun;          // the first step the upgrade runs (5: none)
};

class UpgradeChain : public ::testing::TestWithParam<UpgradeCase>
{
};

TEST_P(UpgradeChain, BringsOlderFilesToTheCurrentSchema)
{
    const UpgradeCase &c = GetParam();
    TestDataDir dir;
    writeOlderDatabase(dir.path(), c.firstDueStep, c.storedVersion, c.versionTable);

    // The capture starts after the fixture is written, so it holds only what the opening store
    // logs.
    LogCapture log;
    DbManager *db = DbManager::instance();
    ASSERT_TRUE(db->isOpen());
    EXPECT_EQ(db->versionNumber(), QString::fromLatin1(c.finalVersion));
    // After the open there is exactly one Version row, whether the file had zero rows or one.
    EXPECT_EQ(columnValues("SELECT COUNT(*) FROM Version"), QVariantList{"1"});
    EXPECT_TRUE(log.matching("Update to v").isEmpty()) << qPrintable(log.lines().join('\n'));

    // Every column the steps that ran add is there; the steps that did not run add nothing.
    for (const AddedColumn &added : kAddedColumns) {
        // E.g. V40 (due 4, run 3): steps 0–2 are present because they are below 4, and step 4 is
        // present because 4 ≥ 3. For UnknownText (due 4, run 5), step 4 is absent because 4 < 4
        // and 4 ≥ 5 are both false.
        const bool expected = added.step < c.firstDueStep || added.step >= c.firstStepRun;
        EXPECT_EQ(columnsOf(added.table).contains(added.column), expected) << added.table << "." << added.column;
    }

    // The first step marks every profile and tax record as stale and seeds the categories.
    const QString staleness = c.firstStepRun == 0 ? "1310000000.0" : "1700000000.0";
    EXPECT_EQ(columnValues("SELECT LastUpdateDate FROM Users"), QVariantList{staleness});
    EXPECT_EQ(columnValues("SELECT LastUpdateDate FROM InfoBolloByPlate"), QVariantList{staleness});
    // Every case expects the same seven categories. They are reseeded by step 0, or else kept from
    // the current database the fixture started from.
    EXPECT_EQ(columnValues("SELECT Id || ':' || Name || ':' || ImageFilename || ':' || IsSystemTask FROM MaintenanceTaskTypes"),
              (QVariantList{"1:Carburante:tasks_fuel.png:1", "2:Lavaggio Macchina:tasks_washing.png:1",
                            "3:Meccanica/Carrozzeria:tasks_mechanic.png:1", "4:Multe:tasks_fine.png:1",
                            "5:Parcheggio:tasks_parking.png:1", "6:Tasse/Assicurazione:tasks_tax.png:1",
                            "7:Altro:tasks_other.png:1"}));

    // Rows that existed before a step get the step's default values.
    if (c.firstStepRun <= 1) {
        EXPECT_EQ(columnValues("SELECT IsFinished FROM Expirations"), QVariantList{"0"});
        EXPECT_EQ(columnValues("SELECT HasEnteredRodidari || NumberOfAppUses || MultiplierNumberOfAppUses FROM Version"),
                  QVariantList{"000"});
    }
    if (c.firstStepRun <= 2) {
        EXPECT_EQ(columnValues("SELECT ScadenzaNext FROM InfoBolloByPlate"), QVariantList{"ND"});
    }
    if (c.firstStepRun <= 4) {
        EXPECT_EQ(columnValues("SELECT CostPerUnit || '/' || IsFull FROM VehicleMaintenanceTasks"), QVariantList{"-1.0/0"});
    }
}

// The lambda names each test after UpgradeCase::name, which therefore must stay a valid, unique
// identifier. UnknownText differs from V42 only by a trailing space.
INSTANTIATE_TEST_SUITE_P(
    Releases, UpgradeChain,
    ::testing::Values(UpgradeCase{"NoVersionTable", false, nullptr, 0, "4.3", 0},
                      UpgradeCase{"EmptyVersionWithProfiles", true, nullptr, 0, "4.3", 0},
                      UpgradeCase{"V30", true, "3.0", 1, "4.3", 1},
                      UpgradeCase{"V35", true, "3.5", 2, "4.3", 2},
                      UpgradeCase{"V40", true, "4.0", 4, "4.3", 3},
                      UpgradeCase{"V41", true, "4.1", 4, "4.3", 3},
                      UpgradeCase{"V42", true, "4.2", 4, "4.3", 4},
                      UpgradeCase{"V43", true, "4.3", 5, "4.3", 5},
                      // Compared exactly: an unknown text runs nothing, even on an old shape.
                      UpgradeCase{"UnknownText", true, "4.2 ", 4, "4.2 ", 5},
                      UpgradeCase{"FutureText", true, "5.0", 5, "5.0", 5}),
    [](const auto &info) { return std::string(info.param.name); });

// Tables are listed in rowid order, which is their order in sqlite_master. sqlite_sequence is
// excluded because SQLite makes it for AUTOINCREMENT tables.
TEST(Store, NewFileIsCreatedComplete)
{
    TestDataDir dir;
    DbManager *db = DbManager::instance();
    ASSERT_TRUE(db->isOpen());
    EXPECT_EQ(db->databasePath(), dir.path() + "/Guidabook.sqlite3");
    EXPECT_TRUE(QFile::exists(db->databasePath()));
    EXPECT_EQ(db->versionNumber(), "4.3");
    EXPECT_EQ(columnValues("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' ORDER BY rowid"),
              (QVariantList{"Vehicle", "RevisionCenter", "DriverLicenseHistory", "Users", "DriverAdditionalData",
                            "Expirations", "InfoBolloByPlate", "UserInfo", "VehicleMaintenanceTasks",
                            "MaintenanceTaskTypes", "MaintenanceVehicles", "Version"}));
    EXPECT_EQ(columnValues("SELECT HasEnteredRodidari FROM Version"), QVariantList{"0"});
    EXPECT_EQ(columnValues("SELECT COUNT(*) FROM MaintenanceTaskTypes"), QVariantList{"7"});

    // Opening it again changes nothing.
    DbManager::resetInstance();
    LogCapture log;
    EXPECT_EQ(DbManager::instance()->versionNumber(), "4.3");
    EXPECT_EQ(columnValues("SELECT COUNT(*) FROM MaintenanceTaskTypes"), QVariantList{"7"});
    EXPECT_TRUE(log.matching("Update to v").isEmpty());
}

TEST(Store, DeletedVersionRowRunsEveryStepAgain)
{
    TestDataDir dir;
    // With no Version row, the next open runs every step against a schema that already has all the
    // columns.
    DbManager::instance()->execBatch("DELETE FROM Version");
    DbManager::resetInstance();

    LogCapture log;
    DbManager *db = DbManager::instance();
    EXPECT_EQ(db->versionNumber(), "4.3");
    EXPECT_EQ(columnValues("SELECT COUNT(*) FROM Version"), QVariantList{"1"});
    // The columns exist already: those batches fail, are logged and skip their updates.
    EXPECT_EQ(log.matching("Update to v3.0: Failed to alter InfoBolloByPlate Table. Error details: duplicate column name: CarryingWeight").size(), 1);
    EXPECT_EQ(log.matching("Update to v3.5: Failed to alter Expirations Table. Error details: duplicate column name: IsFinished").size(), 1);
    EXPECT_EQ(log.matching("Update to v3.5: Failed to alter Version Table. Error details: duplicate column name: HasEnteredRodidari").size(), 1);
    EXPECT_EQ(log.matching("Update to v4.0: Failed to alter Version Table. Error details: duplicate column name: ScadenzaNext").size(), 1);
    // The two step-4.3 lines correspond to CostPerUnit and IsFull. Together with the four lines
    // above, this gives the six failures counted next.
    EXPECT_EQ(log.matching("Update to v4.3: Failed to alter Version Table. Error details: duplicate column name:").size(), 2);
    EXPECT_EQ(log.matching("Update to v").size(), 6);
    // The row inserted by this open keeps NULL, where a new file holds 0.
    EXPECT_EQ(columnValues("SELECT HasEnteredRodidari FROM Version"), QVariantList{QVariant()});
    // The seven categories were inserted again after the first seven, so 'Carburante' appears with
    // ids 1 and 8, and the key lookup reports 14.
    EXPECT_EQ(columnValues("SELECT MIN(Id) || '-' || MAX(Id) FROM MaintenanceTaskTypes WHERE Name = 'Carburante'"),
              QVariantList{"1-8"});
    EXPECT_EQ(columnValues("SELECT COUNT(*) FROM MaintenanceTaskTypes"), QVariantList{"14"});
    EXPECT_EQ(db->getCurrentPrimaryKeyFromTable("MaintenanceTaskTypes"), 14);
}

TEST(Store, PrimaryKeyLookup)
{
    TestDataDir dir;
    DbManager *db = DbManager::instance();
    // An empty table gives 0, and the seeded categories give 7, the highest id handed out so far.
    EXPECT_EQ(db->getCurrentPrimaryKeyFromTable("Users"), 0);
    EXPECT_EQ(db->getCurrentPrimaryKeyFromTable("MaintenanceTaskTypes"), 7);
    // The two values fill the placeholders in order across both statements, one each.
    ASSERT_TRUE(db->execBatch("INSERT INTO Users (Username) VALUES (?); INSERT INTO Users (Username) VALUES (?)", {"a", "b"}));
    EXPECT_EQ(db->getCurrentPrimaryKeyFromTable("Users"), 2);
    // The name is a value, never part of the statement.
    EXPECT_EQ(db->getCurrentPrimaryKeyFromTable("x' OR name = 'Users"), 0);
}

TEST(Store, TextValuesRoundTripExactly)
{
    TestDataDir dir;
    DbManager *db = DbManager::instance();
    // These cover quotes, statement-like text, non-ASCII text, format specifiers and the empty
    // string. Each is bound as a value and must come back unchanged.
    const QStringList texts{"l'auto \"nuova\"", "'); DROP TABLE Users; --", "Forlì; 55,5 €", "%s %@ %d", ""};
    for (const QString &text : texts)
        ASSERT_TRUE(db->execBatch("INSERT INTO Expirations (Description, Action) VALUES (?, 'x')", {text}));
    QStringList stored;
    for (const QVariant &v : columnValues("SELECT Description FROM Expirations ORDER BY Id"))
        stored << v.toString();
    EXPECT_EQ(stored, texts);
    // Users still has its five columns, so none of the stored texts ran as SQL.
    EXPECT_EQ(columnsOf("Users").size(), 5);
}

TEST(Store, FailuresAreLoggedAndWorkGoesOn)
{
    TestDataDir dir;
    DbManager *db = DbManager::instance();
    LogCapture log;
    // The SQLite error message replaces %s in the given format. The first failure stops the batch
    // and the call returns false.
    EXPECT_FALSE(db->execLogged("UPDATE NoSuchTable SET x = 1; INSERT INTO Users (Username) VALUES ('never')",
                                "Failed to touch. Error details: %s"));
    EXPECT_EQ(log.matching("Failed to touch. Error details: no such table: NoSuchTable").size(), 1);
    EXPECT_EQ(columnValues("SELECT COUNT(*) FROM Users"), QVariantList{"0"}); // the batch stopped

    // A failed prepare is logged, and the statement it returns steps to false rather than
    // throwing.
    SqlStatement bad = db->prepare("SELECT * FROM NoSuchTable");
    EXPECT_FALSE(bad.step());
    EXPECT_EQ(log.matching("Error: failed to prepare statement with message 'no such table: NoSuchTable'.").size(), 1);
}

TEST(Store, UnopenableFileLeavesAnEmptyStore)
{
    TestDataDir dir;
    // A folder where the database file should be: the open fails.
    ASSERT_TRUE(QDir(dir.path()).mkpath("Guidabook.sqlite3"));
    LogCapture log;
    DbManager *db = DbManager::instance();
    EXPECT_FALSE(db->isOpen());
    EXPECT_EQ(log.matching("Error: failed to open database.").size(), 1);
    EXPECT_TRUE(log.matching("Update to v").isEmpty());
    // With no open database the store still answers: an empty version, a key of 0, and false from
    // execBatch.
    EXPECT_EQ(db->versionNumber(), QString());
    EXPECT_EQ(db->getCurrentPrimaryKeyFromTable("Users"), 0);
    EXPECT_FALSE(db->execBatch("INSERT INTO Users (Username) VALUES ('x')"));
}

} // namespace
