/*
 * Tests DbManager's storage of downloaded driver records and the handling of profile passwords.
 * Each test holds a TestDataDir and installs an in-memory credential store as current, and
 * DbManager::instance() then opens the database there. Records built by overview, statement and
 * download go in through storeData and come back through DbManager's getters, or through raw SQL
 * via countRows and passwordColumn. databaseBytes reads the file, usually after resetInstance has
 * closed it. The password tests check that the column only ever holds PasswordVault ciphertext
 * bound to its profile and key, that the key lives in the keyring or in an owner-only file, and
 * that older clear or reference values are converted.
 */
#include "core/FSUtils.h"
#include "core/NotificationCenter.h"
#include "store/CredentialStore.h"
#include "store/DbManager.h"
#include "store/DriverRecordsStore.h"
#include "store/PasswordVault.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

GeneralInfoPageData overview(int points, const QString &plate, const QString &power = QStringLiteral("75"))
{
    // One vehicle with its power as text, and one assistance center whose name contains double
    // quotes.
    GeneralInfoPageData g;
    g.driverLicensePoints = points;
    g.addVehicleWithType(QStringLiteral("Autovettura"), QStringLiteral("Uso Proprio"), QStringLiteral("Benzina"),
                         QStringLiteral("Euro 5"), QStringLiteral("Benzina"), power, QStringLiteral("31/10/2027"),
                         QStringLiteral("Non Presente"), plate);
    g.addAssistanceCenterWithName(QStringLiteral("Officina \"Da Mario\""), QStringLiteral("Fc"),
                                  QStringLiteral("Forlì"), QStringLiteral("Via Emilia 1"),
                                  QStringLiteral("0543 123456"), QStringLiteral("Autoveicoli"));
    return g;
}

DriverLicenseHistoryPageData statement(const QString &name, const OptionalText &expiry = QStringLiteral("12/03/2030"))
{
    // Two events: a point loss whose date text carries an extra note, and a gain with an empty
    // cause. The expiry is optional so a test can store a record without one.
    DriverLicenseHistoryPageData h;
    AdditionalDriverData d;
    d.driverName = name;
    d.birthDate = QStringLiteral("01/02/1980");
    d.driverLicenseNumber = QStringLiteral("U1A2B3C4D5");
    d.licenseExpirationDate = expiry;
    h.additionalDriverData = d;
    h.addEventWithDate(QStringLiteral("02/05/2011 (aggiornati il: 10/05/2011)"), -5, QStringLiteral("Decurtazione"),
                       QStringLiteral("Art. 142 ' eccesso di velocità"));
    h.addEventWithDate(QStringLiteral("01/01/2012"), 2, QStringLiteral("Recupero"), QStringLiteral(""));
    return h;
}

DriverDataSet download(int points, const QString &plate, const QString &name)
{
    // userInfoData is left unset, so the personal-data row is written for an absent record.
    DriverDataSet set;
    set.generalInfoData = overview(points, plate);
    set.driverLicenseHistoryData = statement(name);
    return set;
}

int countRows(const QString &sql)
{
    SqlStatement q = DbManager::instance()->prepare(sql);
    // -100 marks a missing row, which no count can equal.
    return q.step() ? int(q.integer(0)) : -100;
}

QString passwordColumn(const QString &user)
{
    SqlStatement q = DbManager::instance()->prepare(QStringLiteral("SELECT Password FROM Users WHERE Username = ?"));
    q.bind(1, user);
    // "<no row>" tells a missing row apart from an empty column.
    return q.step() ? q.text(0) : QStringLiteral("<no row>");
}

QByteArray databaseBytes()
{
    QFile file(DbManager::instance()->databasePath());
    // EXPECT rather than ASSERT, because an ASSERT cannot stop a function that returns a value.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

class DriverRecordsStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pointer is taken before ownership moves into CredentialStore, so tests can inspect
        // the store while it is current.
        auto store = std::make_unique<MemoryCredentialStore>(true);
        credentials = store.get();
        CredentialStore::setCurrent(std::move(store));
        db = DbManager::instance();
        ASSERT_TRUE(db->isOpen());
    }
    // Clearing the current store ends this test's keyring.
    void TearDown() override { CredentialStore::setCurrent(nullptr); }

    TestDataDir dir;
    DbManager *db = nullptr;
    MemoryCredentialStore *credentials = nullptr;
};

TEST_F(DriverRecordsStoreTest, StoredDownloadReadsBackEqualAndComplete)
{
    ASSERT_TRUE(db->storeData(download(18, QStringLiteral("AB123CD"), QStringLiteral("Mario Rossi")),
                              QStringLiteral("mario"), QStringLiteral("pw")));

    EXPECT_TRUE(db->isUserStored(QStringLiteral("mario")));
    // Usernames are matched with case.
    EXPECT_FALSE(db->isUserStored(QStringLiteral("Mario")));
    EXPECT_EQ(db->getDriverLicensePointsForUser(QStringLiteral("mario")), 18);
    EXPECT_EQ(db->getRealNameForUserWithUsername(QStringLiteral("mario")), QStringLiteral("Mario Rossi"));

    const auto general = db->getGeneralDataForUser(QStringLiteral("mario"));
    ASSERT_TRUE(general);
    ASSERT_EQ(general->vehicles().size(), 1);
    const VehicleData &v = general->vehicles().first();
    // The power comes back in the database's number form and the horsepower is computed again.
    EXPECT_EQ(v.powerKwString, QStringLiteral("75.0"));
    EXPECT_FLOAT_EQ(v.powerKwFloat, 75.0f);
    // The horsepower is recomputed on read as the kW value times 1.359.
    EXPECT_FLOAT_EQ(v.powerCvFloat, float(75.0 * 1.359));
    EXPECT_EQ(v.plateNumber, QStringLiteral("AB123CD"));
    EXPECT_EQ(v.revisionExpirationDate, QStringLiteral("31/10/2027"));
    ASSERT_EQ(general->assistanceCenters().size(), 1);
    // A double quote in a value is stored exactly.
    EXPECT_TRUE(general->assistanceCenters().first().isEqual(overview(0, "X").assistanceCenters().first()));
    // Only the power text differs from the page's record.
    EXPECT_FALSE(overview(18, QStringLiteral("AB123CD")).isEqual(*general));
    EXPECT_TRUE(overview(18, QStringLiteral("AB123CD"), QStringLiteral("75.0")).isEqual(*general));

    const DriverLicenseHistoryPageData history = db->getDriverLicenseHistoryForUser(QStringLiteral("mario"));
    // Equality covers both events and the holder data.
    EXPECT_TRUE(statement(QStringLiteral("Mario Rossi")).isEqual(history));
    ASSERT_EQ(history.events().size(), 2);
    EXPECT_EQ(history.events().at(0).pointsDelta, -5);
    EXPECT_EQ(history.events().at(1).cause, QStringLiteral(""));

    // The personal-data row of an absent record holds "(null)" in each column.
    EXPECT_EQ(countRows(QStringLiteral("SELECT COUNT(*) FROM UserInfo WHERE Name = '(null)' AND AlertDriverLicense = '(null)'")), 1);

    const QList<VehicleData> all = db->getAllStoredVehicles();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.first().powerKwString, QStringLiteral("75.0"));
}

TEST_F(DriverRecordsStoreTest, StoringAgainReplacesTheProfile)
{
    ASSERT_TRUE(db->storeData(download(18, QStringLiteral("AB123CD"), QStringLiteral("Mario Rossi")),
                              QStringLiteral("mario"), QStringLiteral("pw")));
    // A stored profile always gets a positive id.
    const int firstId = db->getUserIdForUser(QStringLiteral("mario"));
    ASSERT_GT(firstId, 0);

    ASSERT_TRUE(db->storeData(download(12, QStringLiteral("ZZ999ZZ"), QStringLiteral("Mario Rossi")),
                              QStringLiteral("mario"), QStringLiteral("pw2")));
    const int secondId = db->getUserIdForUser(QStringLiteral("mario"));
    // Storing again replaces the row rather than updating it, so the id grows, and every dependent
    // table keeps only the new profile's rows.
    EXPECT_GT(secondId, firstId);
    EXPECT_EQ(countRows(QStringLiteral("SELECT COUNT(*) FROM Users")), 1);
    for (const char *table : {"Vehicle", "RevisionCenter", "DriverAdditionalData", "UserInfo"})
        EXPECT_EQ(countRows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), 1) << table;
    EXPECT_EQ(countRows(QStringLiteral("SELECT COUNT(*) FROM DriverLicenseHistory")), 2);
    EXPECT_EQ(countRows(QStringLiteral("SELECT COUNT(*) FROM Vehicle WHERE UserId = %1").arg(secondId)), 1);
    EXPECT_EQ(db->getDriverLicensePointsForUser(QStringLiteral("mario")), 12);
    EXPECT_EQ(db->getGeneralDataForUser(QStringLiteral("mario"))->vehicles().first().plateNumber,
              QStringLiteral("ZZ999ZZ"));
    EXPECT_EQ(db->getPasswordForUser(QStringLiteral("mario")), QStringLiteral("pw2"));
    // The keyring holds one entry, the vault key, and no password.
    EXPECT_EQ(credentials->entryCount(), 1) << "the keyring holds the key alone";
}

TEST_F(DriverRecordsStoreTest, RemovingOneOfTwoProfilesLeavesTheOther)
{
    ASSERT_TRUE(db->storeData(download(18, QStringLiteral("AB123CD"), QStringLiteral("Mario Rossi")),
                              QStringLiteral("mario"), QStringLiteral("pw-m")));
    ASSERT_TRUE(db->storeData(download(20, QStringLiteral("CD456EF"), QStringLiteral("Anna Bianchi")),
                              QStringLiteral("anna"), QStringLiteral("pw-a")));
    EXPECT_EQ(db->getUsersList(), QStringList({"anna", "mario"}));
    const int annaId = db->getUserIdForUser(QStringLiteral("anna"));

    int rebuilds = 0;
    QObject context;
    NotificationCenter::defaultCenter().addObserver(&context, QStringLiteral("expirationsDataChangedNotification"),
                                                    [&](const Notification &) { ++rebuilds; });
    // Removing the profile posts the expirations notification exactly once.
    db->removeAllDataForUser(QStringLiteral("mario"));

    EXPECT_EQ(rebuilds, 1) << "removing a profile rebuilds the deadlines";
    EXPECT_EQ(db->getUsersList(), QStringList({"anna"}));
    EXPECT_FALSE(db->getPasswordForUser(QStringLiteral("mario")));
    EXPECT_EQ(db->getPasswordForUser(QStringLiteral("anna")), QStringLiteral("pw-a"));
    for (const char *table : {"Vehicle", "RevisionCenter", "DriverAdditionalData", "UserInfo"}) {
        EXPECT_EQ(countRows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), 1) << table;
        // The row left in each table belongs to the remaining profile.
        EXPECT_EQ(countRows(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE UserId = %2").arg(table).arg(annaId)), 1) << table;
    }
    EXPECT_EQ(countRows(QStringLiteral("SELECT COUNT(*) FROM DriverLicenseHistory WHERE UserId = %1").arg(annaId)), 2);
    EXPECT_EQ(db->getAdditionalDataForUserByUsername(QStringLiteral("anna"))->driverName, QStringLiteral("Anna Bianchi"));
}

TEST_F(DriverRecordsStoreTest, LookupsOfMissingOrAmbiguousProfiles)
{
    // -1 stands for both an empty name and an unknown name.
    EXPECT_EQ(db->getUserIdForUser(QString()), -1);
    EXPECT_EQ(db->getUserIdForUser(QStringLiteral("nessuno")), -1);
    EXPECT_FALSE(db->getGeneralDataForUser(QStringLiteral("nessuno")));
    const DriverLicenseHistoryPageData empty = db->getDriverLicenseHistoryForUser(QStringLiteral("nessuno"));
    EXPECT_TRUE(empty.events().isEmpty());
    // An unknown profile gives empty history with no holder data, not a failure.
    EXPECT_FALSE(empty.additionalDriverData);
    EXPECT_FALSE(db->getLastUpdateDateForUser(QStringLiteral("nessuno")));
    EXPECT_EQ(db->getDriverLicensePointsForUser(QStringLiteral("nessuno")), -1);
    EXPECT_FALSE(db->getPasswordForUser(QStringLiteral("nessuno")));

    // A profile without holder data: the real name is the user name.
    ASSERT_TRUE(db->storeUserWithName(QStringLiteral("solo"), QStringLiteral("pw"), 7));
    EXPECT_EQ(db->getRealNameForUserWithUsername(QStringLiteral("solo")), QStringLiteral("solo"));
    EXPECT_FALSE(db->getAdditionalDataForUserByUsername(QStringLiteral("solo")));
    const auto last = db->getLastUpdateDateForUser(QStringLiteral("solo"));
    ASSERT_TRUE(last);
    // LastUpdateDate is set to the current time, within 5 seconds.
    EXPECT_NEAR(*last, QDateTime::currentSecsSinceEpoch(), 5.0);

    // Two rows with one name (never created by the store) make the name ambiguous.
    ASSERT_TRUE(db->execBatch(QStringLiteral("INSERT INTO Users(Username, Password, LastUpdateDate, DriverLicensePoints) "
                                             "VALUES('doppio', '', 0, 1); INSERT INTO Users(Username, Password, "
                                             "LastUpdateDate, DriverLicensePoints) VALUES('doppio', '', 0, 2)")));
    // Two rows with one name give -1 and no data, yet the points lookup reads the last row and
    // returns 2.
    EXPECT_EQ(db->getUserIdForUser(QStringLiteral("doppio")), -1);
    EXPECT_FALSE(db->getGeneralDataForUser(QStringLiteral("doppio")));
    EXPECT_EQ(db->getDriverLicensePointsForUser(QStringLiteral("doppio")), 2) << "the last row counts";
}

TEST_F(DriverRecordsStoreTest, AbsentExpiryReadsBackAsND)
{
    DriverDataSet set = download(10, QStringLiteral("AB123CD"), QStringLiteral("Mario Rossi"));
    set.driverLicenseHistoryData = statement(QStringLiteral("Mario Rossi"), std::nullopt);
    ASSERT_TRUE(db->storeData(set, QStringLiteral("mario"), QStringLiteral("pw")));
    const auto d = db->getAdditionalDataForUserByUsername(QStringLiteral("mario"));
    ASSERT_TRUE(d);
    // An absent expiry is stored and read back as "ND".
    EXPECT_EQ(d->licenseExpirationDate, QStringLiteral("ND"));
    EXPECT_EQ(d->driverLicenseNumber, QStringLiteral("U1A2B3C4D5"));
}

TEST_F(DriverRecordsStoreTest, PersonalDataFieldsGoToTheirColumns)
{
    DriverDataSet set = download(10, QStringLiteral("AB123CD"), QStringLiteral("Mario Rossi"));
    UserInfoPageData info;
    // Index 0 lands in Name, 2 in FiscalCode and 24 in AlertDriverLicense. Surname is never set.
    info.fields[0] = QStringLiteral("Mario");
    info.fields[2] = QStringLiteral("RSSMRA80A01D704X");
    info.fields[24] = QStringLiteral("sì");
    set.userInfoData = info;
    ASSERT_TRUE(db->storeData(set, QStringLiteral("mario"), QStringLiteral("pw")));
    SqlStatement q = db->prepare(QStringLiteral("SELECT Name, Surname, FiscalCode, AlertDriverLicense, UserId FROM UserInfo"));
    ASSERT_TRUE(q.step());
    EXPECT_EQ(q.text(0), QStringLiteral("Mario"));
    EXPECT_FALSE(q.isNull(1));
    EXPECT_EQ(q.text(1), QString()) << "absent fields become empty texts";
    EXPECT_EQ(q.text(2), QStringLiteral("RSSMRA80A01D704X"));
    EXPECT_EQ(q.text(3), QStringLiteral("sì"));
    EXPECT_EQ(q.integer(4), db->getUserIdForUser(QStringLiteral("mario")));
    // Exactly one personal-data row exists.
    EXPECT_FALSE(q.step());
}

TEST_F(DriverRecordsStoreTest, CheckVehicleExistsIgnoresBlanksAndCase)
{
    ASSERT_TRUE(db->storeData(download(18, QStringLiteral("AB123CD"), QStringLiteral("A")), QStringLiteral("a"),
                              QStringLiteral("pw")));
    ASSERT_TRUE(db->storeData(download(18, QStringLiteral("DUP111X"), QStringLiteral("B")), QStringLiteral("b"),
                              QStringLiteral("pw")));
    ASSERT_TRUE(db->storeData(download(18, QStringLiteral("dup111x"), QStringLiteral("C")), QStringLiteral("c"),
                              QStringLiteral("pw")));
    const struct {
        const char *plate;
        int expected;
    } cases[] = {
        {"  ab123cd \n", 1}, {"AB123CD", 1}, {"AB123C", 0}, {"ZZ999ZZ", 0}, {"Dup111X", -1}, {"x' OR '1'='1", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(db->checkVehicleExists(QString::fromUtf8(c.plate)), c.expected) << c.plate;
}

TEST(DriverRecordsStoreNoDatabase, CheckVehicleExistsWithoutDatabase)
{
    TestDataDir dir;
    CredentialStore::setCurrent(std::make_unique<MemoryCredentialStore>(true));
    // A documents "folder" that is a file: the database cannot be opened.
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A documents directory that is a file, with a fresh instance, leaves the database closed.
    FSUtils::setDocumentsDirectoryOverride(blocker.fileName());
    DbManager::resetInstance();
    ASSERT_FALSE(DbManager::instance()->isOpen());
    // With no database, the check returns -2, the user list is empty and storeData fails.
    EXPECT_EQ(DbManager::instance()->checkVehicleExists(QStringLiteral("AB123CD")), -2);
    EXPECT_TRUE(DbManager::instance()->getUsersList().isEmpty());
    EXPECT_FALSE(DbManager::instance()->storeData(download(1, "AB123CD", "A"), QStringLiteral("a"), QStringLiteral("pw")));
    CredentialStore::setCurrent(nullptr);
}

TEST_F(DriverRecordsStoreTest, FailedStoreKeepsThePreviousRecords)
{
    ASSERT_TRUE(db->storeData(download(18, QStringLiteral("AB123CD"), QStringLiteral("Mario Rossi")),
                              QStringLiteral("mario"), QStringLiteral("pw")));
    const int id = db->getUserIdForUser(QStringLiteral("mario"));
    const auto before = db->getGeneralDataForUser(QStringLiteral("mario"));
    const DriverLicenseHistoryPageData historyBefore = db->getDriverLicenseHistoryForUser(QStringLiteral("mario"));

    // The history rows of the new download cannot be written.
    ASSERT_TRUE(db->execBatch(QStringLiteral("CREATE TRIGGER failHistory BEFORE INSERT ON DriverLicenseHistory "
                                             "BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
    EXPECT_FALSE(db->storeData(download(3, QStringLiteral("ZZ999ZZ"), QStringLiteral("Altro Nome")),
                               QStringLiteral("mario"), QStringLiteral("pw")));

    // The replacement is all or nothing: the id, points, vehicle and history of the earlier store
    // are all still there.
    EXPECT_EQ(db->getUserIdForUser(QStringLiteral("mario")), id);
    EXPECT_EQ(db->getDriverLicensePointsForUser(QStringLiteral("mario")), 18);
    const auto after = db->getGeneralDataForUser(QStringLiteral("mario"));
    ASSERT_TRUE(after);
    EXPECT_TRUE(before->isEqual(*after));
    EXPECT_TRUE(historyBefore.isEqual(db->getDriverLicenseHistoryForUser(QStringLiteral("mario"))));
    EXPECT_EQ(countRows(QStringLiteral("SELECT COUNT(*) FROM Vehicle")), 1);

    // The store works again once the cause is gone.
    ASSERT_TRUE(db->execBatch(QStringLiteral("DROP TRIGGER failHistory")));
    EXPECT_TRUE(db->storeData(download(3, QStringLiteral("ZZ999ZZ"), QStringLiteral("Altro Nome")),
                              QStringLiteral("mario"), QStringLiteral("pw")));
    EXPECT_EQ(db->getDriverLicensePointsForUser(QStringLiteral("mario")), 3);
}

TEST_F(DriverRecordsStoreTest, PasswordNeverInTheDatabaseFile)
{
    const QString secret = QStringLiteral("Sgr3t0&=+Unico!");
    ASSERT_TRUE(db->storeData(download(18, QStringLiteral("AB123CD"), QStringLiteral("Mario Rossi")),
                              QStringLiteral("mario"), secret));
    // updateLastUpdateDate also receives the password, and the column still holds ciphertext
    // afterwards.
    db->updateLastUpdateDate(QStringLiteral("mario"), secret);
    const QString column = passwordColumn(QStringLiteral("mario"));
    EXPECT_TRUE(column.startsWith(QLatin1String(PasswordVault::kPrefix))) << column.toStdString();
    EXPECT_EQ(db->getPasswordForUser(QStringLiteral("mario")), secret);
    // The key is in the keyring, so there is no key file.
    EXPECT_FALSE(QFile::exists(PasswordVault::keyFilePath()));

    // forgetKey drops the cached key, so the read on the new instance has to fetch it from the
    // keyring again.
    DbManager::resetInstance(); // flush and close the file
    PasswordVault::forgetKey();
    const QByteArray bytes = databaseBytes();
    ASSERT_FALSE(bytes.isEmpty());
    // The file holds the plate in clear but not the password.
    EXPECT_FALSE(bytes.contains(secret.toUtf8()));
    EXPECT_TRUE(bytes.contains("AB123CD"));
    EXPECT_EQ(DbManager::instance()->getPasswordForUser(QStringLiteral("mario")), secret);
}

TEST_F(DriverRecordsStoreTest, EncryptedPasswordIsBoundToItsProfileAndKey)
{
    ASSERT_TRUE(db->storeData(download(18, QStringLiteral("AB123CD"), QStringLiteral("Mario Rossi")),
                              QStringLiteral("mario"), QStringLiteral("segreto-m")));
    ASSERT_TRUE(db->storeData(download(20, QStringLiteral("CD456EF"), QStringLiteral("Anna Bianchi")),
                              QStringLiteral("anna"), QStringLiteral("segreto-a")));
    const QString mario = passwordColumn(QStringLiteral("mario"));
    // Two encryptions of one password differ (a new nonce each time).
    EXPECT_NE(PasswordVault::encrypt(QStringLiteral("x"), QStringLiteral("u")),
              PasswordVault::encrypt(QStringLiteral("x"), QStringLiteral("u")));

    // A value copied onto another profile's row, or altered, is not accepted.
    ASSERT_TRUE(db->execBatch(QStringLiteral("UPDATE Users SET Password = ? WHERE Username = 'anna'"), {mario}));
    EXPECT_FALSE(db->getPasswordForUser(QStringLiteral("anna")));
    QString altered = mario;
    // One character of the nonce (every bit of a full base64 group counts).
    const qsizetype at = qsizetype(qstrlen(PasswordVault::kPrefix)) + 4;
    // Switching between 'A' and 'B' always changes the character, whatever it was.
    altered[at] = altered.at(at) == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    ASSERT_TRUE(db->execBatch(QStringLiteral("UPDATE Users SET Password = ? WHERE Username = 'mario'"), {altered}));
    EXPECT_FALSE(db->getPasswordForUser(QStringLiteral("mario")));
    // Writing the original value back makes it readable again.
    ASSERT_TRUE(db->execBatch(QStringLiteral("UPDATE Users SET Password = ? WHERE Username = 'mario'"), {mario}));
    EXPECT_EQ(db->getPasswordForUser(QStringLiteral("mario")), QStringLiteral("segreto-m"));

    // Another key (a keyring that lost its entry): the password is no longer readable.
    CredentialStore::setCurrent(std::make_unique<MemoryCredentialStore>(true));
    EXPECT_FALSE(db->getPasswordForUser(QStringLiteral("mario")));
}

TEST_F(DriverRecordsStoreTest, WithoutKeyringTheKeyLivesInAnOwnerOnlyFile)
{
    // The false flag makes this store act as a keyring that cannot be used, so the key has to go
    // to a file.
    CredentialStore::setCurrent(std::make_unique<MemoryCredentialStore>(false));
    ASSERT_TRUE(db->storeData(download(18, QStringLiteral("AB123CD"), QStringLiteral("Mario Rossi")),
                              QStringLiteral("mario"), QStringLiteral("Sgr3t0Unico")));
    EXPECT_TRUE(passwordColumn(QStringLiteral("mario")).startsWith(QLatin1String(PasswordVault::kPrefix)));
    EXPECT_EQ(db->getPasswordForUser(QStringLiteral("mario")), QStringLiteral("Sgr3t0Unico"));

    QFile keyFile(PasswordVault::keyFilePath());
    ASSERT_TRUE(keyFile.exists());
    // ReadUser and WriteUser are masked out; what is left must be exactly the owner's read and
    // write bits.
    EXPECT_EQ(keyFile.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // Another process (a new key lookup) reads it back through the same file, and keeps using
    // it once a keyring answers.
    DbManager::resetInstance();
    CredentialStore::setCurrent(std::make_unique<MemoryCredentialStore>(true));
    EXPECT_EQ(DbManager::instance()->getPasswordForUser(QStringLiteral("mario")), QStringLiteral("Sgr3t0Unico"));
    DbManager::resetInstance();
    // The file still holds no clear password.
    EXPECT_FALSE(databaseBytes().contains("Sgr3t0Unico"));

    // A key file that others could read is made owner-only again.
    ASSERT_TRUE(keyFile.setPermissions(keyFile.permissions() | QFileDevice::ReadOther | QFileDevice::ReadGroup));
    CredentialStore::setCurrent(std::make_unique<MemoryCredentialStore>(false));
    // Reading a password through the key file tightens the file's permissions again.
    EXPECT_EQ(DbManager::instance()->getPasswordForUser(QStringLiteral("mario")), QStringLiteral("Sgr3t0Unico"));
    EXPECT_EQ(keyFile.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST_F(DriverRecordsStoreTest, WithoutAnyKeyNoPasswordIsKept)
{
    // Neither a keyring nor a usable key file (a folder stands where the file would be).
    CredentialStore::setCurrent(std::make_unique<MemoryCredentialStore>(false));
    // A folder at the key path makes a key file impossible.
    ASSERT_TRUE(QDir().mkpath(PasswordVault::keyFilePath()));
    // The profile is still stored, but with an empty password column and no readable password.
    ASSERT_TRUE(db->storeData(download(18, QStringLiteral("AB123CD"), QStringLiteral("Mario Rossi")),
                              QStringLiteral("mario"), QStringLiteral("Sgr3t0Unico")));
    EXPECT_TRUE(db->isUserStored(QStringLiteral("mario")));
    EXPECT_EQ(passwordColumn(QStringLiteral("mario")), QString());
    EXPECT_FALSE(db->getPasswordForUser(QStringLiteral("mario")));
    DbManager::resetInstance();
    EXPECT_FALSE(databaseBytes().contains("Sgr3t0Unico"));
}

TEST_F(DriverRecordsStoreTest, WithoutAPasswordNothingIsKeptAndNoKeyIsMade)
{
    // Stored by storeData and by storeUserWithName: the column stays empty, the keyring holds
    // nothing and no key file appears; a later profile with a password starts the key as usual.
    ASSERT_TRUE(db->storeData(download(18, QStringLiteral("AB123CD"), QStringLiteral("Mario Rossi")),
                              QStringLiteral("mario"), QString()));
    ASSERT_TRUE(db->storeUserWithName(QStringLiteral("anna"), QString(), 20));
    for (const char *user : {"mario", "anna"}) {
        EXPECT_EQ(passwordColumn(QString::fromLatin1(user)), QString()) << user;
        EXPECT_FALSE(db->getPasswordForUser(QString::fromLatin1(user))) << user;
    }
    // No keyring entry is created without a password.
    EXPECT_EQ(credentials->entryCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(PasswordVault::keyFilePath()));

    // The first password creates the key; the profiles stored earlier still have no password.
    ASSERT_TRUE(db->storeData(download(18, QStringLiteral("CD456EF"), QStringLiteral("Luca Neri")),
                              QStringLiteral("luca"), QStringLiteral("pw")));
    EXPECT_EQ(db->getPasswordForUser(QStringLiteral("luca")), QStringLiteral("pw"));
    EXPECT_FALSE(db->getPasswordForUser(QStringLiteral("mario")));
}

TEST_F(DriverRecordsStoreTest, ClearPasswordsOfAnOlderFileAreEncrypted)
{
    const QString insert = QStringLiteral("INSERT INTO Users(Username, Password, LastUpdateDate, DriverLicensePoints) "
                                          "VALUES(?, ?, 0, 5)");
    // A clear password written directly, as an older file would hold it.
    ASSERT_TRUE(db->execBatch(insert, {QStringLiteral("vecchio"), QStringLiteral("Chiaro1")}));
    // Reading one encrypts it at once.
    EXPECT_EQ(db->getPasswordForUser(QStringLiteral("vecchio")), QStringLiteral("Chiaro1"));
    EXPECT_TRUE(passwordColumn(QStringLiteral("vecchio")).startsWith(QLatin1String(PasswordVault::kPrefix)));
    EXPECT_EQ(db->getPasswordForUser(QStringLiteral("vecchio")), QStringLiteral("Chiaro1"));

    // Opening the file encrypts every other one; an earlier build's keyring reference too.
    ASSERT_TRUE(db->execBatch(insert, {QStringLiteral("antico"), QStringLiteral("Chiaro2")}));
    ASSERT_EQ(credentials->writePassword(QStringLiteral("ref#1"), QStringLiteral("Chiaro3")),
              CredentialStore::Status::Ok);
    // A keyring reference: the prefix followed by the entry name, whose entry holds the password.
    ASSERT_TRUE(db->execBatch(insert, {QStringLiteral("riferito"), QString::fromLatin1(kPasswordReferencePrefix) + "ref#1"}));
    // Reopening converts every remaining clear or reference value.
    DbManager::resetInstance();
    db = DbManager::instance();
    for (const char *user : {"vecchio", "antico", "riferito"})
        EXPECT_TRUE(passwordColumn(QString::fromLatin1(user)).startsWith(QLatin1String(PasswordVault::kPrefix))) << user;
    EXPECT_EQ(db->getPasswordForUser(QStringLiteral("antico")), QStringLiteral("Chiaro2"));
    EXPECT_EQ(db->getPasswordForUser(QStringLiteral("riferito")), QStringLiteral("Chiaro3"));
    QString left;
    // After conversion the reference's keyring entry is removed.
    EXPECT_EQ(credentials->readPassword(QStringLiteral("ref#1"), &left), CredentialStore::Status::NotFound);
    // 0 means no value is left unconverted.
    EXPECT_EQ(db->secureStoredPasswords(), 0);

    DbManager::resetInstance();
    const QByteArray bytes = databaseBytes();
    for (const char *clear : {"Chiaro1", "Chiaro2", "Chiaro3"})
        EXPECT_FALSE(bytes.contains(clear)) << clear;
}

TEST_F(DriverRecordsStoreTest, ClearPasswordStaysWhileNoKeyCanBeHad)
{
    ASSERT_TRUE(db->execBatch(QStringLiteral("INSERT INTO Users(Username, Password, LastUpdateDate, "
                                             "DriverLicensePoints) VALUES('antico', 'Chiaro2', 0, 5)")));
    CredentialStore::setCurrent(std::make_unique<MemoryCredentialStore>(false));
    ASSERT_TRUE(QDir().mkpath(PasswordVault::keyFilePath()));
    // With no key available, conversion reports one value left and keeps it as it was.
    EXPECT_EQ(db->secureStoredPasswords(), 1);
    EXPECT_EQ(passwordColumn(QStringLiteral("antico")), QStringLiteral("Chiaro2")) << "nothing is lost";
    EXPECT_EQ(db->getPasswordForUser(QStringLiteral("antico")), QStringLiteral("Chiaro2"));

    ASSERT_TRUE(QDir(PasswordVault::keyFilePath()).removeRecursively());
    // Once the folder is gone a key file can be made, the value is converted, and it still reads
    // back unchanged.
    EXPECT_EQ(db->secureStoredPasswords(), 0);
    EXPECT_EQ(db->getPasswordForUser(QStringLiteral("antico")), QStringLiteral("Chiaro2"));
}

} // namespace
