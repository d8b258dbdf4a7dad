#pragma once

#include "store/SqlStatement.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

struct sqlite3;
struct BolloByPlatePageData;
// Driver records (portal/DriverRecords.h, store/DriverRecordsStore.h).
struct VehicleData;
struct AdditionalDriverData;
class GeneralInfoPageData;
class DriverLicenseHistoryPageData;
struct UserInfoPageData;
struct DriverDataSet;

// Owner of the app's one database connection ("Guidabook.sqlite3" in the documents folder).
// The first instance() opens the file, creates the missing tables and runs the due upgrade steps.
// The class gathers the store operations of every subsystem: each subsystem declares its
// operations in its own section below and defines them in its own folder.
class DbManager
{
public:
    static DbManager *instance();

    // Closes and forgets the instance so that the next instance() opens the database of the
    // current documents folder again. For tests and tools that switch data folders.
    static void resetInstance();

    DbManager(const DbManager &) = delete;
    DbManager &operator=(const DbManager &) = delete;

    sqlite3 *db() const { return m_db; }
    bool isOpen() const { return m_db != nullptr; }
    QString databasePath() const { return m_path; }

    // --- Statement execution (used by every store section) ---

    // Prepares one read (see SqlStatement for the logging of preparation failures).
    SqlStatement prepare(const QString &sql) const { return SqlStatement(m_db, sql); }

    // Executes a batch of statements separated by ';', stopping at the first failing one.
    // `params` are bound in order to the '?' parameters of the batch's statements. On failure
    // the database's error text goes to *error (when given) and false is returned.
    bool execBatch(const QString &sql, const QVariantList &params = {}, QString *error = nullptr) const;

    // Executes a batch and, on failure, logs `failureMessage` with the error text in place of "%s".
    bool execLogged(const QString &sql, const QString &failureMessage, const QVariantList &params = {}) const;

    // The last auto-increment key issued for `table`, 0 when none was ever issued.
    int getCurrentPrimaryKeyFromTable(const QString &table) const;

    // --- Schema ---
    QString versionNumber() const; // "" when the Version table has no row
    void checkVersions();
    void updateDatabaseTo11();
    void updateDatabaseTo20();
    void updateDatabaseTo21();
    void updateDatabaseTo23();
    void updateDatabaseTo43();

    // === Driver records (store/) ===
    // Profiles (Users) and their driver records. Text values are bound, never written into the
    // statements. The Password column holds only a reference to the password's entry in the
    // CredentialStore (empty when none is kept); getPasswordForUser returns the clear password.

    // Profile lookups.
    int getUserIdForUser(const QString &userName) const; // -1 unless exactly one row matches
    bool isUserStored(const QString &userName) const;
    QStringList getUsersList() const; // ascending
    std::optional<QString> getPasswordForUser(const QString &userName) const;
    int getDriverLicensePointsForUser(const QString &userName) const; // -1 when none
    std::optional<double> getLastUpdateDateForUser(const QString &userName) const;
    QString getRealNameForUserWithUsername(const QString &userName) const;

    // Record reads, rows in insertion order.
    void putVehiclesForUser(int userId, GeneralInfoPageData &data) const;
    void putRevisionCentersForUser(int userId, GeneralInfoPageData &data) const;
    std::optional<GeneralInfoPageData> getGeneralDataForUser(const QString &userName) const;
    std::optional<AdditionalDriverData> getAdditionalDataForUserByUsername(const QString &userName) const;
    DriverLicenseHistoryPageData getDriverLicenseHistoryForUser(const QString &userName) const;
    QList<VehicleData> getAllStoredVehicles() const;
    int checkVehicleExists(const QString &plate) const; // 1 one, 0 none, -1 several, -2 no database

    // Writes. The store* steps attach their rows to the profile inserted last.
    bool storeUserWithName(const QString &userName, const QString &password, int points);
    bool storeUserVehicles(const GeneralInfoPageData &data);
    bool storeUserRevisionCenters(const GeneralInfoPageData &data);
    bool storeDriverLicenseHistoryData(const DriverLicenseHistoryPageData &data);
    bool storeAdditionalDriverInfoData(const DriverLicenseHistoryPageData &data);
    bool storeUserInfoPageData(const std::optional<UserInfoPageData> &data, const QString &userName);
    bool updateLastUpdateDate(const QString &userName, const QString &password);
    // Replaces the profile's rows with the download in one transaction; on failure the previous
    // rows stay as they were and false is returned.
    bool storeData(const DriverDataSet &data, const QString &userName, const QString &password);
    // Removes the profile, its records and its kept password, then rebuilds the deadlines.
    void removeAllDataForUser(const QString &userName);
    // Moves passwords that an older release kept in clear text into the CredentialStore.
    // Returns how many are still in clear text (none kept where no keyring answers).
    int secureStoredPasswords();


    // === Deadlines (deadlines/) ===

    // Rebuilds the automatic deadlines from the stored driver and tax data; completed ones and
    // the user's own deadlines survive. Posts "expirationsDataChangedNotification" at the end.
    void updateExpirations();

    // === Vehicle tax (tax/) ===
    // One tax record per plate in InfoBolloByPlate. Storing replaces the plate's row; removing
    // a row rebuilds the automatic deadlines.
    void storeBolloInfosByPlate(const BolloByPlatePageData &data);
    void removeBolloDataForPlate(const QString &plate);
    bool isBolloDataPresentForPlate(const QString &plate) const;
    QStringList getAllStoredPlatesInBolloData() const;
    // These two upper-case the plate first; a record only when exactly one row holds the plate.
    std::optional<BolloByPlatePageData> getBolloInfoByPlate(const QString &plate) const;
    std::optional<QString> getVehicleCategorByPlate(const QString &plate) const;
    // Seconds since 1970 of the row's last write, when exactly one row holds the plate.
    std::optional<double> getLastUpdateDateForBolloInfoForPlate(const QString &plate) const;

    // === Cost log (costs/) ===

private:
    DbManager();
    ~DbManager();
    void init();
    void openDataBase();
    void createDefaultDbIfNotPresent();

    sqlite3 *m_db = nullptr;
    QString m_path;
};
