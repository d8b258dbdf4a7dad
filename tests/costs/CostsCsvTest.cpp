// CSV export and import of a vehicle's cost entries.

#include "costs/CostsCsv.h"
#include "records/MaintenanceVehicle.h"
#include "store/DbManager.h"

#include "CostsTestHelpers.h"
#include "TestSupport.h"

#include "costs/FuelAnalysisHelper.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace {

// The stored entries of a plate, oldest first, without ids.
QList<MaintenanceTask> storedEntries(const QString &plate)
{
    // getMaintenanceTasksForVehicle returns entries without notes and category id, so each listed
    // entry is read again by its id to get every field. getMaintenanceTask leaves the plate empty,
    // so entries stored under two plates can still compare equal.
    DbManager *db = DbManager::instance();
    QList<MaintenanceTask> entries;
    for (const MaintenanceTask &listed : db->getMaintenanceTasksForVehicle(plate)) {
        MaintenanceTask t = db->getMaintenanceTask(*listed._id);
        // Clearing the id is what lets an imported copy equal its original, since the two rows
        // always get different ids.
        t._id.reset();
        // The list comes newest first, so prepending each entry reverses it.
        entries.prepend(t);
    }
    return entries;
}

// Writes the bytes exactly as given, with no text conversion. It returns the path so a call can
// pass it straight to importFromFile. If the open fails, the test is marked failed but the path is
// still returned. The QFile closes when it goes out of scope, so the bytes are on disk before the
// import reads them.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

TEST(CostsCsvTest, ExportThenImportGivesTheSameEntries)
{
    TestDataDir dir;
    DbManager *db = DbManager::instance();
    const QString plate = QStringLiteral("AB123CD");
    // The tasks cover a time with seconds, a missing price (-1), and notes holding a comma,
    // quotes, doubled quotes, a line break and a leading '='.
    const QList<MaintenanceTask> tasks = {
        makeTask(plate, 1, localTime(2012, 3, 1, 8, 30, 15), 40, 10000, 1.6, true, QString()),
        makeTask(plate, 1, localTime(2012, 3, 5, 19, 0), 16.5, 10250, 1.659, false, QStringLiteral("parziale, self")),
        makeTask(plate, 3, localTime(2012, 3, 7, 10, 0), 1234.56, 10300, -1, false,
                 QStringLiteral("Tagliando \"completo\"\nd'inverno, con \"\"doppie\"\"")),
        makeTask(plate, 7, localTime(2012, 10, 28, 2, 30), 0.12, 10400, 1.8, false, QStringLiteral("=1+2")),
        // The hour that repeats when summer time ends, in its second pass.
        makeTask(plate, 5, localTime(2012, 10, 28, 2, 30) + 3600, 1, 10401, 1.8, false, QString()),
    };
    for (const MaintenanceTask &t : tasks)
        ASSERT_TRUE(db->setMaintenanceTask(t));
    // This entry belongs to another plate and is dated between the first two, so the export must
    // take only the chosen plate.
    ASSERT_TRUE(db->setMaintenanceTask(makeTask("ZZ999ZZ", 1, localTime(2012, 3, 2, 8, 0), 9, 1, 1.5, true, "other")));

    const QString file = dir.filePath(QStringLiteral("costi.csv"));
    QString error;
    int count = 0;
    // count receives the number of exported rows, and error receives the message if the export
    // fails.
    ASSERT_TRUE(CostsCsv::exportToFile(plate, file, &error, &count)) << qPrintable(error);
    EXPECT_EQ(count, 5);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    // Only the header and the first two rows are checked exactly. Cost has two decimals and price
    // three, the full flag is 1 or 0, and an empty note leaves a trailing comma. A note holding a
    // comma is quoted, and March in Rome is +01:00.
    EXPECT_TRUE(text.startsWith(QStringLiteral("data,categoria,km,costo,prezzo_litro,pieno,note\n"
                                               "2012-03-01T08:30:15+01:00,Carburante,10000,40.00,1.600,1,\n"
                                               "2012-03-05T19:00:00+01:00,Carburante,10250,16.50,1.659,0,\"parziale, self\"\n")))
        << qPrintable(text);

    // The plate is a new one, so the comparison below holds only if every field survives the round
    // trip, including both passes of the repeated hour.
    EXPECT_EQ(CostsCsv::importFromFile(QStringLiteral("CD456EF"), file, &error), 5) << qPrintable(error);
    const QList<MaintenanceTask> original = storedEntries(plate);
    const QList<MaintenanceTask> imported = storedEntries(QStringLiteral("CD456EF"));
    ASSERT_EQ(imported.size(), 5);
    EXPECT_EQ(imported, original);
    // This compares with the input rather than with the stored copy, so a change made to the note
    // on its way into the store would also show.
    EXPECT_EQ(imported[2].notes, tasks[2].notes);

    // The import created the cost-log vehicle as the first cost of a plate does.
    const MaintenanceVehicle vehicle = db->getMaintenanceVehicle(QStringLiteral("CD456EF"));
    // A vehicle created by the import takes the plate as its name and type -1.
    EXPECT_EQ(vehicle.plate, QStringLiteral("CD456EF"));
    EXPECT_EQ(vehicle.name, QStringLiteral("CD456EF"));
    EXPECT_EQ(vehicle.type, -1);
}

TEST(CostsCsvTest, ImportAcceptsCategoryIdsShortDatesAndCommas)
{
    TestDataDir dir;
    DbManager *db = DbManager::instance();
    const QString file = writeFile(dir.filePath(QStringLiteral("in.csv")),
                                   "\xEF\xBB\xBF" "DATA,Categoria,km,costo,prezzo_litro,pieno,note\r\n"
                                   "2012-04-01,5,100,\"2,50\",,no,\r\n"
                                   "\r\n"
                                   "2012-04-02 07:05:00,parcheggio,101,3.5,1.2,sì,Centro\r\n"
                                   "2012-04-03T07:05:00Z,Altro,102,1,1,0,\r\n");
    QString error;
    // The count is 3, not 4, because the blank line is neither imported nor counted.
    ASSERT_EQ(CostsCsv::importFromFile(QStringLiteral("AB123CD"), file, &error), 3) << qPrintable(error);
    const QList<MaintenanceTask> entries = storedEntries(QStringLiteral("AB123CD"));
    ASSERT_EQ(entries.size(), 3);
    // Category 5 given as an id resolves to its stored name.
    EXPECT_EQ(entries[0].taskTypeName, QStringLiteral("Parcheggio"));
    // The quoted "2,50" is read as 2.5.
    EXPECT_DOUBLE_EQ(*entries[0].cost, 2.5);
    // An empty price field is stored as -1, the value used for "no price".
    EXPECT_DOUBLE_EQ(*entries[0].costPerUnit, -1);
    // A date with no time is placed at noon local time.
    EXPECT_DOUBLE_EQ(*entries[0]._date, localTime(2012, 4, 1, 12, 0));
    EXPECT_EQ(entries[1].isFull, true);
    EXPECT_EQ(entries[1].notes, QStringLiteral("Centro"));
    EXPECT_DOUBLE_EQ(*entries[1]._date, localTime(2012, 4, 2, 7, 5));
    EXPECT_DOUBLE_EQ(*entries[2]._date, localTime(2012, 4, 3, 9, 5)); // 07:05 UTC is 09:05 in Rome
    // Importing into a plate with no vehicle creates exactly one vehicle row.
    EXPECT_EQ(db->checkMaintenanceVehicleExists(QStringLiteral("AB123CD")), 1);
}

TEST(CostsCsvTest, AWrongLineImportsNothing)
{
    TestDataDir dir;
    const QByteArray header = "data,categoria,km,costo,prezzo_litro,pieno,note\n";
    const QByteArray good = "2012-04-01 10:00:00,Carburante,100,40.00,1.600,1,\n";
    const struct {
        const char *name;
        QByteArray text;
        const char *message;
    } cases[] = {
        {"no header", good, "Riga 1: intestazione attesa"},
        {"empty file", "", "Riga 1: intestazione attesa"},
        {"bad date", header + good + "01/04/2012,Carburante,100,40,1.6,1,\n", "Riga 3: data non valida"},
        {"unknown category", header + good + "2012-04-01,Benzina,100,40,1.6,1,\n", "Riga 3: categoria sconosciuta"},
        {"unknown category id", header + "2012-04-01,9,100,40,1.6,1,\n", "Riga 2: categoria sconosciuta"},
        {"negative km", header + "2012-04-01,1,-5,40,1.6,1,\n", "Riga 2: km non validi"},
        {"bad cost", header + "2012-04-01,1,5,quaranta,1.6,1,\n", "Riga 2: costo non valido"},
        {"bad price", header + "2012-04-01,1,5,40,x,1,\n", "Riga 2: prezzo al litro non valido"},
        {"bad full flag", header + "2012-04-01,1,5,40,1.6,forse,\n", "Riga 2: serbatoio pieno non valido"},
        {"too few fields", header + "2012-04-01,1,5,40\n", "Riga 2: attesi 7 campi, trovati 4"},
        {"unterminated quote", header + good + "2012-04-01,1,5,40,1.6,1,\"aperta\n", "Riga 3: virgolette non chiuse"},
        {"a quoted line break keeps the line count",
         header + "2012-04-01,1,5,40,1.6,1,\"a\nb\"\n2012-04-01,1,5,40,1.6,x,\n", "Riga 4: serbatoio pieno"},
        {"fuel without a price", header + good + "2012-04-02,Carburante,150,16,,0,\n", "Riga 3: prezzo al litro mancante"},
        {"fuel with a price of 0", header + "2012-04-02,1,150,16,0,0,\n", "Riga 2: prezzo al litro mancante"},
        {"fuel with a negative price", header + "2012-04-02,1,150,16,-1.6,0,\n", "Riga 2: prezzo al litro mancante"},
        {"cost beyond single precision", header + good + "2012-04-02,Altro,150,1e39,,0,\n", "Riga 3: costo non valido"},
        {"price beyond single precision", header + "2012-04-02,1,150,16,1e39,0,\n", "Riga 2: prezzo al litro non valido"},
    };
    // In every case the import returns -1 and leaves neither an entry nor the vehicle, even when
    // good rows come before the bad one.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The same file name is reused for every case. Opening with WriteOnly truncates it, so no
        // earlier case's text remains.
        const QString file = writeFile(dir.filePath(QStringLiteral("bad.csv")), c.text);
        QString error;
        EXPECT_EQ(CostsCsv::importFromFile(QStringLiteral("AB123CD"), file, &error), -1);
        // Only the start is compared, so the wording after the line number and reason may vary.
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.message))) << qPrintable(error);
        EXPECT_TRUE(DbManager::instance()->getMaintenanceTasksForVehicle(QStringLiteral("AB123CD")).isEmpty());
        EXPECT_EQ(DbManager::instance()->checkMaintenanceVehicleExists(QStringLiteral("AB123CD")), 0);
    }

    QString error;
    // A file that cannot be read gives -1, and a path in a missing folder makes the export return
    // false; each has its own message prefix.
    EXPECT_EQ(CostsCsv::importFromFile(QStringLiteral("AB123CD"), dir.filePath(QStringLiteral("missing.csv")), &error), -1);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Impossibile leggere il file"))) << qPrintable(error);
    EXPECT_FALSE(CostsCsv::exportToFile(QStringLiteral("AB123CD"), dir.filePath(QStringLiteral("no/such/dir/x.csv")), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Impossibile scrivere il file"))) << qPrintable(error);
}

// Two full refills of 40 € at 1.600 €/L around a partial one of 16 €, 500 km apart: 35 L over
// 500 km. The partial refill's price is what makes the figure right.
TEST(CostsCsvTest, FuelFigureOfAnImportedLog)
{
    TestDataDir dir;
    // %PRICE% is replaced below to build one file without the partial refill's price and one with
    // it.
    const QByteArray rows = "data,categoria,km,costo,prezzo_litro,pieno,note\n"
                            "2012-04-01,Carburante,10000,40,1.600,1,\n"
                            "2012-04-10,Carburante,10200,16,%PRICE%,0,\n"
                            "2012-04-20,Carburante,10500,40,1.600,1,\n";
    QString error;
    QByteArray withoutPrice = rows;
    withoutPrice.replace("%PRICE%", "");
    EXPECT_EQ(CostsCsv::importFromFile("AB123CD", writeFile(dir.filePath("a.csv"), withoutPrice), &error), -1);
    EXPECT_TRUE(error.startsWith("Riga 3: prezzo al litro mancante")) << qPrintable(error);
    QByteArray withPrice = rows;
    withPrice.replace("%PRICE%", "1.600");
    ASSERT_EQ(CostsCsv::importFromFile("AB123CD", writeFile(dir.filePath("b.csv"), withPrice), &error), 3) << qPrintable(error);
    // Only the fuel entries of the plate feed the summary.
    const FuelConsumptionSummary summary =
        FuelAnalysisHelper::consumptionSummary(DbManager::instance()->getFuelMaintenanceTasksForVehicle("AB123CD"));
    ASSERT_TRUE(summary.hasData());
    // The litres are 40/1.6 = 25 for each full refill and 16/1.6 = 10 for the partial one.
    // Counting what went in after the first full refill gives 10 + 25 = 35 L. The distance is
    // 10500 - 10000 = 500 km, so 35 / 500 × 100 = 7.0.
    EXPECT_EQ(summary.litresPer100KmLabel, "7.0 L/100km");
}

// A cost without a recorded price per litre exports an empty field and reads back as none.
TEST(CostsCsvTest, MissingPriceIsAnEmptyField)
{
    TestDataDir dir;
    DbManager *db = DbManager::instance();
    // A price of -1 means no price was recorded. Category 5 is exported by its name, Parcheggio.
    ASSERT_TRUE(db->setMaintenanceTask(makeTask("AB123CD", 5, localTime(2012, 4, 1, 12, 0), 2.5, 100, -1, false, QString())));
    // exportText returns the CSV text directly instead of writing a file.
    const QString text = CostsCsv::exportText("AB123CD");
    EXPECT_TRUE(text.endsWith(",Parcheggio,100,2.50,,0,\n")) << qPrintable(text);
    // The -1 must not appear as a number formatted with three decimals.
    EXPECT_FALSE(text.contains("-1.000"));
    QList<MaintenanceTask> entries;
    QString error;
    // parse resolves category names against the list passed in and fills entries, reporting
    // problems through error.
    ASSERT_TRUE(CostsCsv::parse(text, db->getMaintenanceTaskTypes(), &entries, &error)) << qPrintable(error);
    ASSERT_EQ(entries.size(), 1);
    // Only the sign is checked: an empty field reads back as a negative price.
    EXPECT_LT(*entries[0].costPerUnit, 0);
}

// A write that fails half-way leaves nothing of the file; a file held for a moment by another
// process is still imported whole; ten thousand rows go in one transaction.
TEST(CostsCsvTest, ImportIsAllOrNothing)
{
    TestDataDir dir;
    DbManager *db = DbManager::instance();
    // Each row's km equals its index, 0 to 9999, so the trigger below can single out the 5,000th
    // row by Kms = 4999. The category is Altro, which needs no price.
    QByteArray text = "data,categoria,km,costo,prezzo_litro,pieno,note\n";
    for (int i = 0; i < 10000; ++i)
        text += QByteArray("2012-04-01,Altro,") + QByteArray::number(i) + ",1.50,,0,riga " + QByteArray::number(i) + "\n";
    const QString file = writeFile(dir.filePath("big.csv"), text);
    QString error;

    // The 5,000th insert fails.
    ASSERT_TRUE(db->execBatch("CREATE TRIGGER failLate BEFORE INSERT ON VehicleMaintenanceTasks WHEN NEW.Kms = 4999 "
                              "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    // The import fails, and neither the earlier rows nor the vehicle remain. The rows and the
    // vehicle's creation are therefore undone together.
    EXPECT_EQ(CostsCsv::importFromFile("AB123CD", file, &error), -1);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(db->getMaintenanceTasksForVehicle("AB123CD").isEmpty());
    EXPECT_EQ(db->checkMaintenanceVehicleExists("AB123CD"), 0);
    // The trigger is dropped so that the next import can succeed.
    ASSERT_TRUE(db->execBatch("DROP TRIGGER failLate"));

    // Another connection holds a write for a moment.
    sqlite3 *other = nullptr;
    // This opens a second raw connection to the same database file, outside DbManager.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(db->databasePath()).constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once. The DELETE with WHERE 0 changes nothing, so an
    // import started now meets a locked database.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; DELETE FROM Expirations WHERE 0", nullptr, nullptr, nullptr), SQLITE_OK);
    // After 300 ms the thread commits and releases the lock. The import must wait for that moment
    // rather than fail on the lock.
    std::thread holder([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    const int added = CostsCsv::importFromFile("AB123CD", file, &error);
    // The thread is joined before the connection is closed, so the commit has finished by then.
    holder.join();
    sqlite3_close(other);
    // All 10,000 rows go in once the lock is released.
    EXPECT_EQ(added, 10000) << qPrintable(error);
    EXPECT_EQ(db->getMaintenanceTasksForVehicle("AB123CD").size(), 10000);
}

} // namespace
