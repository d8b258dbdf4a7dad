// Opening the data file safely: two processes at once, a first start killed part-way, damaged
// and truncated files, a file of a newer release, a file held by another process.

#include "TestSupport.h"

#include "core/FSUtils.h"
#include "store/DbManager.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// One value read straight from the file, without DbManager.
QString rawValue(const QString &path, const char *sql)
{
    // Reads the first column of the first row as text through a separate read-only connection, so
    // the check never goes through DbManager's own handle. It returns "<error>" when the open or
    // prepare fails or no row comes back, which keeps an unreadable table apart from a count of
    // zero.
    sqlite3 *db = nullptr;
    QString value = QStringLiteral("<error>");
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        // sqlite3_finalize and sqlite3_close accept a null handle, and sqlite3_open_v2 can hand
        // back a handle even when it fails, so both calls run on every path.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return value;
}

void rawExec(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    // Opens read-write with SQLite's default flags, and any SQL error text is added to the failure
    // message.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char *error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// A child process that opens the store of `folder` (after `delay`), then exits: 0 when it
// opened, 1 when it did not.
pid_t openInChild(const QString &folder)
{
    // The child points the documents folder at `folder`, drops whatever DbManager instance it
    // inherited and builds a fresh one. It then leaves through _exit, so no static destructors or
    // test-framework teardown copied from the parent run. The parent gets the pid to pass to
    // waitpid.
    const pid_t child = ::fork();
    if (child == 0) {
        FSUtils::setDocumentsDirectoryOverride(folder);
        DbManager::resetInstance();
        const bool open = DbManager::instance()->isOpen();
        ::_exit(open ? 0 : 1);
    }
    return child;
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file yields an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each field holds rawValue's text, so "<error>" shows where a table could not be read.
struct FileShape {
    QString categories, versionRows, version;
};

FileShape shapeOf(const QString &path)
{
    return {rawValue(path, "SELECT COUNT(*) FROM MaintenanceTaskTypes"), rawValue(path, "SELECT COUNT(*) FROM Version"),
            rawValue(path, "SELECT VersionNumber FROM Version")};
}

TEST(OpenAndUpgradeSafety, ProcessesOpeningANewFolderAtOnceCreateItOnce)
{
    // Six children race to create the same empty folder's file, four rounds over. Every child must
    // report an open store, and the file must hold exactly one Version row and the expected
    // MaintenanceTaskTypes count, which a second run of the creation steps would break.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        TestDataDir dir;
        // Drops the parent's instance before forking so no open connection is copied into the
        // children.
        DbManager::resetInstance();
        pid_t children[6];
        for (pid_t &child : children)
            child = openInChild(dir.path());
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const FileShape shape = shapeOf(dir.filePath("Guidabook.sqlite3"));
        EXPECT_EQ(shape.categories, "7");
        EXPECT_EQ(shape.versionRows, "1");
        EXPECT_EQ(shape.version, "4.3");
    }
}

// Starts beside a process that writes in short bursts never run the upgrade chain again.
TEST(OpenAndUpgradeSafety, StartsBesideAWriterLeaveACurrentFileAlone)
{
    TestDataDir dir;
    const QString path = dir.filePath("Guidabook.sqlite3");
    {
        // Creates the current file with a user whose LastUpdateDate is compared at the end.
        // resetInstance closes the store before the other processes start.
        DbManager *db = DbManager::instance();
        ASSERT_TRUE(db->execBatch("INSERT INTO Users (Username, Password, DriverLicensePoints, LastUpdateDate) "
                                  "VALUES ('mario', '', 20, 1700000000)"));
        DbManager::resetInstance();
    }
    const pid_t writer = ::fork();
    if (writer == 0) {
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        // The writer holds a write transaction about 3 ms out of every 4, for 1.5 seconds. Its
        // 5-second busy timeout makes its own BEGIN wait, rather than fail, while a starting
        // process holds the lock.
        sqlite3_busy_timeout(db, 5000);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        while (std::chrono::steady_clock::now() < end) {
            sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO Expirations (Description) VALUES ('x');", nullptr, nullptr, nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        sqlite3_close(db);
        ::_exit(0);
    }
    std::vector<pid_t> starts;
    // Twenty starts spaced 20 ms apart all fall inside the writer's 1.5-second window, so each one
    // meets a held or just-released lock.
    for (int i = 0; i < 20; ++i) {
        starts.push_back(openInChild(dir.path()));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (pid_t child : starts) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    const FileShape shape = shapeOf(path);
    EXPECT_EQ(shape.categories, "7");
    EXPECT_EQ(shape.versionRows, "1");
    // SQLite returns a REAL as text ending in ".0". The check is that the stored date is still the
    // one written before the starts.
    EXPECT_EQ(rawValue(path, "SELECT LastUpdateDate FROM Users"), "1700000000.0");
}

TEST(OpenAndUpgradeSafety, FirstStartKilledPartWayLeavesNoDuplicates)
{
    // The delays, in microseconds, spread the SIGKILL across different points of a first start.
    // SIGKILL cannot be caught, so the child gets no chance to finish or clean up.
    for (int delayUs : {0, 300, 700, 1200, 2000, 3000, 4500, 6000, 9000, 15000}) {
        SCOPED_TRACE(delayUs);
        TestDataDir dir;
        DbManager::resetInstance();
        const pid_t child = openInChild(dir.path());
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        // The next open, in this process, must succeed on whatever the killed start left. It must
        // end with one Version row and the current version, not with doubled seed rows.
        FSUtils::setDocumentsDirectoryOverride(dir.path());
        DbManager::resetInstance();
        ASSERT_TRUE(DbManager::instance()->isOpen());
        // Closes the store before the raw reads so they see only the committed file.
        DbManager::resetInstance();
        const FileShape shape = shapeOf(dir.filePath("Guidabook.sqlite3"));
        EXPECT_EQ(shape.categories, "7");
        EXPECT_EQ(shape.versionRows, "1");
        EXPECT_EQ(shape.version, "4.3");
        FSUtils::setDocumentsDirectoryOverride(QString());
    }
}

TEST(OpenAndUpgradeSafety, DamagedFilesAreKeptAndNeverWritten)
{
    // A current file to damage.
    QByteArray good;
    {
        TestDataDir dir;
        // Builds a valid current file to corrupt. It must be larger than two 4096-byte pages so
        // that the truncation cases below differ from one another.
        DbManager::instance()->execBatch("INSERT INTO Users (Username) VALUES ('mario')");
        DbManager::resetInstance();
        good = bytesOf(dir.filePath("Guidabook.sqlite3"));
        ASSERT_GT(good.size(), 8192);
    }
    // XOR with a nonzero byte changes every seventh byte from offset 4096 on, while the first 4096
    // bytes stay as written.
    QByteArray pageGarbage = good;
    for (qsizetype i = 4096; i < pageGarbage.size(); i += 7)
        pageGarbage[i] = char(0xA5 ^ pageGarbage.at(i));
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"text file", QByteArray("questo non è un database\n").repeated(100)},
        {"truncated to its header page", good.left(4096)},
        {"truncated half-way", good.left(good.size() / 2)},
        {"pages overwritten", pageGarbage},
    };
    // For each damaged file the open must fail, and the message must name the path and carry the
    // damaged-file wording. Writes must be refused, and after closing the bytes must equal what
    // was written, so nothing was repaired, recreated or written over.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestDataDir dir;
        const QString path = dir.filePath("Guidabook.sqlite3");
        {
            // The QFile goes out of scope at the closing brace, which flushes and closes the bytes
            // before DbManager opens the path.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        DbManager *db = DbManager::instance();
        EXPECT_FALSE(db->isOpen());
        EXPECT_TRUE(db->openError().contains(path)) << db->openError().toStdString();
        EXPECT_TRUE(db->openError().contains(QStringLiteral("danneggiato")));
        EXPECT_FALSE(db->execBatch("INSERT INTO Users (Username) VALUES ('x')"));
        DbManager::resetInstance();
        EXPECT_EQ(bytesOf(path), c.bytes) << "the file is kept as it was";
    }
}

TEST(OpenAndUpgradeSafety, FileOfANewerReleaseIsOnlyRead)
{
    TestDataDir dir;
    const QString path = dir.filePath("Guidabook.sqlite3");
    DbManager::instance()->execBatch("INSERT INTO Users (Username, DriverLicensePoints) VALUES ('mario', 20)");
    DbManager::resetInstance();
    // Outside DbManager, marks the file with a later version and renames a column that the current
    // code writes to.
    rawExec(path, "UPDATE Version SET VersionNumber = '5.1'; ALTER TABLE Users RENAME COLUMN Username TO Login;");
    // This snapshot is compared after closing: opening the file, reading it and refusing writes
    // must leave every byte unchanged.
    const QByteArray before = bytesOf(path);

    DbManager *db = DbManager::instance();
    ASSERT_TRUE(db->isOpen());
    EXPECT_TRUE(db->isReadOnly());
    EXPECT_TRUE(db->openError().contains(QStringLiteral("più recente"))) << db->openError().toStdString();
    EXPECT_EQ(db->versionNumber(), "5.1");
    EXPECT_FALSE(db->execBatch("INSERT INTO Expirations (Description) VALUES ('x')"));
    EXPECT_FALSE(db->storeUserWithName("anna", "", 10));
    DbManager::resetInstance();
    EXPECT_EQ(bytesOf(path), before);
}

TEST(OpenAndUpgradeSafety, FileHeldByAnotherProcessIsLeftAlone)
{
    TestDataDir dir;
    const QString path = dir.filePath("Guidabook.sqlite3");
    // Creating and closing the store, then emptying Version, leaves a file on which the next open
    // would have an upgrade step to run.
    DbManager::instance();
    DbManager::resetInstance();
    rawExec(path, "DELETE FROM Version"); // a step would be due

    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
    // The exclusive transaction on a second connection keeps DbManager from reading or writing the
    // file. The 100 ms busy timeout makes the open give up quickly.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    DbManager::setBusyTimeout(100);
    DbManager *db = DbManager::instance();
    EXPECT_FALSE(db->isOpen());
    EXPECT_TRUE(db->openError().contains(path)) << db->openError().toStdString();
    DbManager::resetInstance();
    // Restores the 5000 ms timeout the other tests use, then ends the other connection's
    // transaction before the raw reads.
    DbManager::setBusyTimeout(5000);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Version is still empty and the MaintenanceTaskTypes count is unchanged, so the failed open
    // ran no step.
    EXPECT_EQ(shapeOf(path).versionRows, "0") << "nothing was run";
    EXPECT_EQ(shapeOf(path).categories, "7");
}

} // namespace
