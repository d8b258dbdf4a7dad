// The password key never replaced while passwords depend on it, re-typed passwords kept, the
// database shared with another process, owner-only files, the tax store in one transaction.

#include "core/FSUtils.h"
#include "records/BolloByPlatePageData.h"
#include "records/MaintenanceTask.h"
#include "store/CredentialStore.h"
#include "store/DbManager.h"
#include "store/DriverRecordsStore.h"
#include "store/PasswordVault.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Builds a download that holds only the licence points and an empty history page.
DriverDataSet download(int points)
{
    DriverDataSet set;
    GeneralInfoPageData general;
    general.driverLicensePoints = points;
    set.generalInfoData = general;
    set.driverLicenseHistoryData = DriverLicenseHistoryPageData();
    return set;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // Returns a marker rather than an empty array when the file cannot be read, so a removed key
    // file never matches the "empty" case's expected content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

mode_t modeOf(const QString &path)
{
    struct stat info {};
    // Keeps only the permission bits. A failed stat returns 07777, which matches none of the modes
    // the tests expect.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 0777) : 07777;
}

// A keyring that can be told to stop answering (a locked keyring, no session bus for a moment).
class FlakyKeyring : public CredentialStore
{
public:
    // A test clears this flag to make every call fail as Unavailable. The entries stay in
    // `entries`, so setting the flag again returns what was written earlier.
    bool answering = true;
    MemoryCredentialStore entries{true};
    QString backendName() const override { return QStringLiteral("flaky"); }
    bool isAvailable() override { return answering; }
    Status writePassword(const QString &a, const QString &p) override
    {
        return answering ? entries.writePassword(a, p) : Status::Unavailable;
    }
    Status readPassword(const QString &a, QString *p) override
    {
        return answering ? entries.readPassword(a, p) : Status::Unavailable;
    }
    Status removePassword(const QString &a) override { return answering ? entries.removePassword(a) : Status::Unavailable; }
};

class StoreSafetyTest : public ::testing::Test
{
protected:
    // Closes the store, clears the credential backend and drops the cached key, so the next test
    // starts as a new process would. TearDown runs before `dir` is destroyed, so the store is
    // closed before its folder goes.
    void TearDown() override
    {
        DbManager::resetInstance();
        CredentialStore::setCurrent(nullptr);
        PasswordVault::forgetKey();
    }
    DbManager *db() { return DbManager::instance(); }
    // An ASSERT inside this helper ends only the helper, not the calling test.
    void storeProfile(const QString &user, const QString &password)
    {
        ASSERT_TRUE(db()->storeData(download(18), user, password));
    }

    TestDataDir dir;
};

TEST_F(StoreSafetyTest, KeyringThatStopsAnsweringNeverGetsANewKey)
{
    // The raw pointer is kept so the test can flip `answering` after ownership moves into
    // CredentialStore.
    auto keyring = std::make_unique<FlakyKeyring>();
    FlakyKeyring *flaky = keyring.get();
    CredentialStore::setCurrent(std::move(keyring));
    storeProfile(QStringLiteral("mario"), QStringLiteral("segreto"));
    ASSERT_EQ(db()->getPasswordForUser(QStringLiteral("mario")), QStringLiteral("segreto"));

    // A new process while the keyring does not answer: no key file appears, the operation that
    // needs the key fails with a clear message, and nothing stored changes.
    DbManager::resetInstance();
    // Dropping the instance and the cached key makes the next calls behave like a fresh process
    // that must fetch the key again.
    PasswordVault::forgetKey();
    flaky->answering = false;
    EXPECT_FALSE(db()->getPasswordForUser(QStringLiteral("mario")));
    EXPECT_FALSE(PasswordVault::encrypt(QStringLiteral("altro"), QStringLiteral("anna"),
                                        PasswordVault::Sample{QStringLiteral("aes256gcm:AAAA"), QStringLiteral("x")}));
    // The failure must be explained in terms of the keyring, and no key file may be made in the
    // keyring's place.
    EXPECT_TRUE(PasswordVault::lastError().contains(QStringLiteral("portachiavi"))) << PasswordVault::lastError().toStdString();
    EXPECT_FALSE(QFile::exists(PasswordVault::keyFilePath()));

    // Storing another profile meanwhile keeps no password rather than one under a new key.
    storeProfile(QStringLiteral("anna"), QStringLiteral("altro"));
    EXPECT_FALSE(QFile::exists(PasswordVault::keyFilePath()));

    // Once it answers again, the stored password reads as before.
    flaky->answering = true;
    // Once the keyring answers again, the original key is still there and the first password
    // decrypts unchanged.
    EXPECT_EQ(db()->getPasswordForUser(QStringLiteral("mario")), QStringLiteral("segreto"));
}

TEST_F(StoreSafetyTest, BrokenKeyFileIsKeptAndReported)
{
    // With this backend the key is kept in a file, which the assert below confirms.
    CredentialStore::setCurrent(std::make_unique<MemoryCredentialStore>(false));
    storeProfile(QStringLiteral("mario"), QStringLiteral("segreto"));
    const QString keyPath = PasswordVault::keyFilePath();
    ASSERT_TRUE(QFile::exists(keyPath));

    struct Case {
        const char *name;
        QByteArray content;
    };
    // Three contents that cannot serve as a key: text that is not base64, valid base64 of 16
    // bytes, and nothing at all.
    const Case cases[] = {
        {"not base64", "%%% not a key %%%\n"},
        {"a key of the wrong size", QByteArray(16, 'k').toBase64() + '\n'},
        {"empty", QByteArray()},
    };
    // Each case simulates a restart. Reading the stored password and making a new one must both
    // fail, and the error must name the key file. The file must still hold exactly the broken
    // content, not a replacement.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile file(keyPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.content);
        }
        DbManager::resetInstance();
        PasswordVault::forgetKey();
        EXPECT_FALSE(db()->getPasswordForUser(QStringLiteral("mario")));
        EXPECT_FALSE(PasswordVault::encrypt(QStringLiteral("x"), QStringLiteral("anna")));
        EXPECT_TRUE(PasswordVault::lastError().contains(keyPath)) << PasswordVault::lastError().toStdString();
        EXPECT_EQ(fileBytes(keyPath), c.content) << "the key file is left as it was";
    }
}

TEST_F(StoreSafetyTest, RetypedPasswordIsKeptAfterTheKeyIsLost)
{
    CredentialStore::setCurrent(std::make_unique<MemoryCredentialStore>(false));
    storeProfile(QStringLiteral("mario"), QStringLiteral("vecchia"));
    storeProfile(QStringLiteral("anna"), QStringLiteral("sua"));
    // The key file is removed: the stored passwords can never be read again.
    ASSERT_TRUE(QFile::remove(PasswordVault::keyFilePath()));
    DbManager::resetInstance();
    PasswordVault::forgetKey();
    EXPECT_FALSE(db()->getPasswordForUser(QStringLiteral("mario")));

    // The user types it again and the login succeeds with unchanged data: it is kept, and a
    // later run reads it without asking.
    EXPECT_TRUE(db()->updateLastUpdateDate(QStringLiteral("mario"), QStringLiteral("nuova")));
    EXPECT_EQ(db()->getPasswordForUser(QStringLiteral("mario")), QStringLiteral("nuova"));
    DbManager::resetInstance();
    PasswordVault::forgetKey();
    EXPECT_EQ(db()->getPasswordForUser(QStringLiteral("mario")), QStringLiteral("nuova"));
    // anna's password was made with the lost key, so it must come back empty rather than wrongly
    // decrypted.
    EXPECT_FALSE(db()->getPasswordForUser(QStringLiteral("anna"))) << "asked again, never a wrong one";

    // Typing the same password again changes nothing.
    const QString before = [&] {
        SqlStatement q = db()->prepare(QStringLiteral("SELECT Password FROM Users WHERE Username='mario'"));
        return q.step() ? q.text(0) : QString();
    }();
    EXPECT_TRUE(db()->updateLastUpdateDate(QStringLiteral("mario"), QStringLiteral("nuova")));
    SqlStatement q = db()->prepare(QStringLiteral("SELECT Password FROM Users WHERE Username='mario'"));
    ASSERT_TRUE(q.step());
    // The raw column reads exactly as before, so retyping an unchanged password leads to no new
    // write of it.
    EXPECT_EQ(q.text(0), before);
}

// Two processes making the key file at the same moment end with one key that both use.
TEST_F(StoreSafetyTest, TwoProcessesCreatingTheKeyFileShareOneKey)
{
    CredentialStore::setCurrent(std::make_unique<MemoryCredentialStore>(false));
    const QString keyPath = PasswordVault::keyFilePath();
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // Each round starts with no key file and no cached key, so both children have to create
        // the key.
        QFile::remove(keyPath);
        PasswordVault::forgetKey();
        // `go` releases both children at once, and `results` carries one line from each child back
        // to the parent.
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        int results[2];
        ASSERT_EQ(::pipe(results), 0);
        pid_t children[2];
        for (pid_t &child : children) {
            child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                char start;
                ::close(go[1]);
                if (::read(go[0], &start, 1) != 1)
                    ::_exit(2);
                const auto column = PasswordVault::encrypt(QStringLiteral("pw"), QStringLiteral("u"));
                const QByteArray line = (column ? column->toLatin1() : QByteArray("-")) + '\n';
                if (::write(results[1], line.constData(), size_t(line.size())) != line.size())
                    ::_exit(3);
                ::_exit(0);
            }
        }
        ::close(go[0]);
        ::close(results[1]);
        // One byte per child. The parent closed `results[1]` first, so the read loop below sees
        // end-of-file once both children have exited.
        ASSERT_EQ(::write(go[1], "gg", 2), 2);
        ::close(go[1]);
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        QByteArray output;
        char buffer[512];
        ssize_t n;
        // Each line is short, so no child blocks on a full pipe while the parent is still in
        // waitpid.
        while ((n = ::read(results[0], buffer, sizeof buffer)) > 0)
            output.append(buffer, n);
        ::close(results[0]);
        const QList<QByteArray> columns = output.trimmed().split('\n');
        ASSERT_EQ(columns.size(), 2);
        // Forgetting the cached key makes the parent load the key from the file. Both columns
        // decrypting therefore shows that both children used the key the file ended with.
        PasswordVault::forgetKey();
        for (const QByteArray &column : columns)
            EXPECT_EQ(PasswordVault::decrypt(QString::fromLatin1(column), QStringLiteral("u")), QStringLiteral("pw"))
                << "made with the key that the file now holds";
        EXPECT_EQ(modeOf(keyPath), mode_t(0600));
        // Any leftover temporary key file would match this pattern, hidden files included.
        EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.key.*")}, QDir::Files | QDir::Hidden).isEmpty())
            << "no temporary file left";
    }
}

TEST_F(StoreSafetyTest, DataFolderAndDatabaseAreOwnerOnly)
{
    CredentialStore::setCurrent(std::make_unique<MemoryCredentialStore>(true));
    // Points at a folder two levels below the test folder that does not exist yet.
    const QString folder = dir.filePath(QStringLiteral("nuova/cartella"));
    FSUtils::setDocumentsDirectoryOverride(folder);
    DbManager::resetInstance();
    storeProfile(QStringLiteral("mario"), QStringLiteral("pw"));
    // Creating the folder and the database must give owner-only modes: 0700 for the folder and
    // 0600 for the file.
    EXPECT_EQ(modeOf(folder), mode_t(0700));
    EXPECT_EQ(modeOf(db()->databasePath()), mode_t(0600));

    // A file an older build left readable by everyone is tightened when opened.
    const QString path = db()->databasePath();
    DbManager::resetInstance();
    // A world-readable file must be narrowed to 0600 on the next open, with its data still there.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    EXPECT_TRUE(db()->isOpen());
    EXPECT_EQ(modeOf(path), mode_t(0600));
    EXPECT_TRUE(db()->isUserStored(QStringLiteral("mario")));
    DbManager::resetInstance();
    FSUtils::setDocumentsDirectoryOverride(QString());
}

// Every record carries the same plate, so a later store concerns the same record as an earlier
// one; only the amount differs.
BolloByPlatePageData taxRecord(const QString &toPay)
{
    BolloByPlatePageData data;
    data.plate = QStringLiteral("AB123CD");
    data.vehicleType = QStringLiteral("Autoveicolo");
    data.scadenza = QStringLiteral("31/01/2027");
    data.mesiValidita = QStringLiteral("12");
    data.tassaDovuta = toPay;
    return data;
}

// Another connection (another process) holds a write for a moment: the store waits for it.
TEST_F(StoreSafetyTest, WriteWaitsForAnotherConnectionsWrite)
{
    CredentialStore::setCurrent(std::make_unique<MemoryCredentialStore>(true));
    ASSERT_TRUE(db()->storeBolloInfosByPlate(taxRecord(QStringLiteral("100,00"))));

    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(db()->databasePath()).constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE plus an update leaves the other connection holding the write lock until the
    // thread commits 400 ms later.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE Version SET VersionNumber = VersionNumber", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    std::atomic<bool> released{false};
    std::thread holder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        released = true;
    });
    // Blocks on the lock held by `other`, and succeeds only if the store's busy timeout is longer
    // than 400 ms.
    const bool stored = db()->storeBolloInfosByPlate(taxRecord(QStringLiteral("120,00")));
    // Read as soon as the store returns. True shows the write completed after the other
    // connection's commit, instead of failing or getting in ahead of it.
    const bool afterRelease = released;
    holder.join();
    sqlite3_close(other);
    EXPECT_TRUE(stored);
    EXPECT_TRUE(afterRelease) << "the write went through once the other one ended";
    EXPECT_EQ(db()->getBolloInfoByPlate(QStringLiteral("AB123CD"))->tassaDovuta, QStringLiteral("120,00"));
}

TEST_F(StoreSafetyTest, FailedTaxStoreKeepsThePreviousRecordAndSaysSo)
{
    CredentialStore::setCurrent(std::make_unique<MemoryCredentialStore>(true));
    ASSERT_TRUE(db()->storeBolloInfosByPlate(taxRecord(QStringLiteral("100,00"))));
    // The trigger aborts every insert into InfoBolloByPlate, which stands in for a write error.
    ASSERT_TRUE(db()->execBatch(QStringLiteral("CREATE TRIGGER failTax BEFORE INSERT ON InfoBolloByPlate "
                                               "BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
    EXPECT_FALSE(db()->storeBolloInfosByPlate(taxRecord(QStringLiteral("120,00"))));
    const auto kept = db()->getBolloInfoByPlate(QStringLiteral("AB123CD"));
    ASSERT_TRUE(kept.has_value());
    // The old amount is still there, so whatever the failed store did before its insert was undone
    // along with it.
    EXPECT_EQ(kept->tassaDovuta, QStringLiteral("100,00"));
}

// A write that fails (a file locked by another process, a full disk) is reported as a failure by
// the removals and the rebuild, and the data stay as they were.
TEST_F(StoreSafetyTest, FailedRemovalsAndRebuildSaySo)
{
    CredentialStore::setCurrent(std::make_unique<MemoryCredentialStore>(true));
    // A 50 ms timeout makes the locked cases fail quickly, and resetInstance reopens the store so
    // the new timeout applies.
    DbManager::setBusyTimeout(50);
    DbManager::resetInstance();
    ASSERT_TRUE(db()->storeBolloInfosByPlate(taxRecord(QStringLiteral("100,00"))));
    storeProfile(QStringLiteral("mario"), QStringLiteral("pw"));
    // Tax data, a profile and a rebuilt expirations list exist before any failure, and all three
    // are checked after each failure.
    ASSERT_TRUE(db()->updateExpirations());

    enum class Cause { Locked, WriteRefused };
    enum class Operation { RemoveTax, Rebuild, RemoveProfile };
    // Every operation is tried under both causes. The trace value is cause times ten plus
    // operation; for example, 12 is a refused write during the profile removal.
    for (Cause cause : {Cause::Locked, Cause::WriteRefused}) {
        for (Operation op : {Operation::RemoveTax, Operation::Rebuild, Operation::RemoveProfile}) {
            SCOPED_TRACE(int(cause) * 10 + int(op));
            sqlite3 *other = nullptr;
            // The locked cause uses another connection's exclusive transaction. The refused-write
            // cause adds triggers, on the store's own connection, that abort every delete from the
            // three tables.
            if (cause == Cause::Locked) {
                ASSERT_EQ(sqlite3_open(QFile::encodeName(db()->databasePath()).constData(), &other), SQLITE_OK);
                ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
            } else {
                ASSERT_TRUE(db()->execBatch(QStringLiteral(
                    "CREATE TRIGGER noDelete1 BEFORE DELETE ON InfoBolloByPlate BEGIN SELECT RAISE(ABORT, 'disk full'); END;"
                    "CREATE TRIGGER noDelete2 BEFORE DELETE ON Expirations BEGIN SELECT RAISE(ABORT, 'disk full'); END;"
                    "CREATE TRIGGER noDelete3 BEFORE DELETE ON Users BEGIN SELECT RAISE(ABORT, 'disk full'); END;")));
            }
            bool done = true;
            switch (op) {
            case Operation::RemoveTax: done = db()->removeBolloDataForPlate(QStringLiteral("AB123CD")); break;
            case Operation::Rebuild: done = db()->updateExpirations(); break;
            case Operation::RemoveProfile: done = db()->removeAllDataForUser(QStringLiteral("mario")); break;
            }
            // Each operation must report failure, not a partial success.
            EXPECT_FALSE(done);
            // `other` is set only in the locked case, so it also decides which cause to undo.
            if (other) {
                sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
                sqlite3_close(other);
            } else {
                ASSERT_TRUE(db()->execBatch(QStringLiteral("DROP TRIGGER noDelete1; DROP TRIGGER noDelete2; DROP TRIGGER noDelete3")));
            }
            // After each failure the tax record, the user and the unfinished expirations must all
            // still be present.
            EXPECT_TRUE(db()->isBolloDataPresentForPlate(QStringLiteral("AB123CD")));
            EXPECT_TRUE(db()->isUserStored(QStringLiteral("mario")));
            EXPECT_FALSE(db()->getUnfinishedExpirations().isEmpty());
        }
    }
    // Restores the timeout the other tests rely on.
    DbManager::setBusyTimeout(5000);
}

// Numbers from a page or a file that single precision cannot hold never reach a statement.
TEST_F(StoreSafetyTest, NumbersThatAreNotFiniteNeverReachAStatement)
{
    CredentialStore::setCurrent(std::make_unique<MemoryCredentialStore>(true));
    struct Case {
        const char *power;
        float expectedKw;
    };
    // The power strings are parsed into single-precision kilowatts. 1e39 lies past float's largest
    // value and gives 0, while 1e38 fits. 3e38 fits as kilowatts but its horsepower does not, so
    // it gives 0, and text such as "ND" gives 0.
    const Case cases[] = {{"75", 75.0f}, {"1e39", 0.0f}, {"-1e39 kW", 0.0f}, {"1e38", 1e38f}, {"3e38 (its horsepower is not finite)", 0.0f}, {"ND", 0.0f}};
    int points = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.power);
        // Each case stores a different points count, so every store brings changed data.
        DriverDataSet set = download(points++);
        set.generalInfoData->addVehicleWithType(QStringLiteral("Autovettura"), QStringLiteral("Uso Proprio"),
                                                QStringLiteral("Benzina"), QStringLiteral("Euro 5"), QStringLiteral("Benzina"),
                                                QString::fromLatin1(c.power), QStringLiteral("31/10/2027"),
                                                QStringLiteral("Non Presente"), QStringLiteral("AB123CD"));
        EXPECT_FLOAT_EQ(set.generalInfoData->vehicles().at(0).powerKwFloat, c.expectedKw);
        ASSERT_TRUE(db()->storeData(set, QStringLiteral("mario"), QStringLiteral("pw")));
        const auto general = db()->getGeneralDataForUser(QStringLiteral("mario"));
        ASSERT_TRUE(general && general->vehicles().size() == 1);
        // Whatever the kilowatt value, the horsepower read back from the store must be a finite
        // number.
        EXPECT_TRUE(std::isfinite(general->vehicles().at(0).powerCvFloat));
    }

    MaintenanceTask task;
    task.vehiclePlate = QStringLiteral("AB123CD");
    task.taskTypeId = 1;
    task._date = 1.7e9;
    task.cost = 1e39; // finite as a double, infinite in single precision
    // A cost that overflows single precision and a NaN cost per unit must both be refused. Only
    // the fully finite task is stored.
    EXPECT_FALSE(db()->setMaintenanceTask(task));
    task.cost = 40.0;
    task.costPerUnit = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(db()->setMaintenanceTask(task));
    task.costPerUnit = 1.6;
    EXPECT_TRUE(db()->setMaintenanceTask(task));
    // A count of one shows the two refused tasks wrote nothing.
    EXPECT_EQ(db()->getMaintenanceTasksForVehicle(QStringLiteral("AB123CD")).size(), 1);
}

} // namespace
