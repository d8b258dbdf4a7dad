#pragma once

#include "records/Expiration.h"
#include "store/SqlStatement.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

struct sqlite3;

// Records (records/).
struct CostsGroup;
struct MaintenanceTask;
struct MaintenanceTaskType;
struct MaintenanceVehicle;
struct BolloByPlatePageData;
// Driver records (records/DriverRecords.h, store/DriverRecordsStore.h).
struct VehicleData;
struct AdditionalDriverData;
class GeneralInfoPageData;
class DriverLicenseHistoryPageData;
struct UserInfoPageData;
struct DriverDataSet;

// Owner of the app's one database connection ("Guidabook.sqlite3" in the documents folder).
// The first instance() opens the file, creates the missing tables and runs the due upgrade steps.
// The class gathers the store operations of every subsystem, one section per table group below,
// each defined in its own file of this folder.
class DbManager
{
public:
    static DbManager *instance();

    // Closes and forgets the instance so that the next instance() opens the database of the
    // current documents folder again. For tests and tools that switch data folders.
    static void resetInstance();
    // How long a write waits for another connection's write (5 s unless changed), for the
    // connections opened from now on.
    static void setBusyTimeout(int milliseconds);

    DbManager(const DbManager &) = delete;
    DbManager &operator=(const DbManager &) = delete;

    sqlite3 *db() const { return m_db; }
    bool isOpen() const { return m_db != nullptr; }
    QString databasePath() const { return m_path; }
    // Opened read-only: the file comes from a newer release and is never written.
    bool isReadOnly() const { return m_readOnly; }
    // Why the file is not fully usable, in Italian (damaged, busy, newer release); empty when it
    // is. The file itself is then left as it was.
    QString openError() const { return m_openError; }

    // --- Statement execution (used by every store section) ---

    // Prepares one read (see SqlStatement for the logging of preparation failures). With the
    // logging category "motorina.store.plan" at debug level, each statement's query plan is
    // logged as it is prepared (the benchmark shows them).
    SqlStatement prepare(const QString &sql) const;

    // Executes a batch of statements separated by ';', stopping at the first failing one.
    // `params` are bound in order to the '?' parameters of the batch's statements. On failure
    // the database's error text goes to *error (when given) and false is returned.
    bool execBatch(const QString &sql, const QVariantList &params = {}, QString *error = nullptr) const;

    // Executes a batch and, on failure, logs `failureMessage` with the error text in place of "%s".
    bool execLogged(const QString &sql, const QString &failureMessage, const QVariantList &params = {}) const;

    // Runs `work` inside one transaction (BEGIN IMMEDIATE ... COMMIT); rolls back when it returns
    // false or the commit fails. Returns whether everything was written.
    bool inTransaction(const char *what, const std::function<bool()> &work) const;

    // The last auto-increment key issued for `table`, 0 when none was ever issued.
    int getCurrentPrimaryKeyFromTable(const QString &table) const;

    // --- Schema ---
    QString versionNumber() const; // "" when the Version table has no row
    // Creates what is missing and runs the due upgrade steps, each in its own transaction; false
    // when the file could not be checked (the connection is then closed, openError() says why).
    bool checkVersions();
    void updateDatabaseTo11();
    void updateDatabaseTo20();
    void updateDatabaseTo21();
    void updateDatabaseTo23();
    void updateDatabaseTo43();

    // === Driver records (DriverRecordsStore.cpp) ===
    // Profiles (Users) and their driver records. Text values are bound, never written into the
    // statements. The Password column holds the password encrypted by PasswordVault (empty when
    // none is kept); getPasswordForUser returns the clear password.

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
    // False when a write failed.
    bool removeAllDataForUser(const QString &userName);
    // Encrypts the passwords that an older release kept in clear text (run when the database is
    // opened). Returns how many are still not encrypted (no key could be had).
    int secureStoredPasswords();


    // === Deadlines (ExpirationStore.cpp, ExpirationRebuild.cpp) ===

    // Table Expirations and the first-use flag of Version. Reads log preparation failures and
    // then yield what they have; writes answer whether their statement ran.
    QList<Expiration> getUnfinishedExpirations() const;  // pending, date ascending
    QList<Expiration> getFinishedExpirations() const;    // completed, latest first
    std::optional<Expiration> getExpirationWithId(int identifier) const;
    bool expirationExistsWithId(int identifier) const;   // exactly one row
    QList<Expiration> getAllExpirationsNotSetByTheUserAndFinished() const; // date ascending

    // A user deadline; posts "expirationsDataChangedNotification".
    bool addUserSetExpirationWithDate(const QDateTime &date, const QString &description, const QString &action);
    // Rewrites description, action and date; plate, flags and Id stay. Posts no
    // "expirationsDataChangedNotification" (the deadline list reloads on its own), only
    // kExpirationEditedNotification with the Id under "expirationId" once the row is written.
    bool updateExpirationWithId(int identifier, const Expiration &newData);
    // Marks completed (true) or pending (false). Posts kExpirationEditedNotification like above.
    bool updateExpirationWithId(int identifier, bool newFinishedState);
    // Deletes the row with that Id (offered for user deadlines only); posts the notification.
    bool deleteUserSetExpirationWithId(int identifier);
    bool storeLicenseExpiration(const Expiration &expiration);
    bool storeRevisionExpiration(const Expiration &expiration);
    bool storeBolloExpiration(const Expiration &expiration);
    bool removeAllExpirationsNotSetByTheUserAndUnfinished();

    // The automatic deadline of a profile's licence, a vehicle's inspection or a plate's tax
    // payment; none when the source has no date that converts.
    std::optional<Expiration> prepareExpirationForLicense(const QString &userName) const;
    std::optional<Expiration> prepareExpirationForRevision(const VehicleData &vehicle) const;
    std::optional<Expiration> prepareExpirationForBolloByPlate(const BolloByPlatePageData &data) const;
    // Date texts to deadline dates (10:30:00 local time): "dd/mm/yyyy"; "Marzo 2013" (last day
    // of the month); "dd/mm/yyyy" or "mm/yyyy" (last day of the month). None when the text does
    // not convert or names a day that does not exist.
    static std::optional<QDateTime> licenseExpirationDateToNSDate(const QString &text);
    static std::optional<QDateTime> revisionExpirationDateToNSDate(const QString &text);
    static std::optional<QDateTime> bolloDateToNSDate(const QString &text);

    // Whether a rebuilt deadline is the old one: same description and a date less than
    // `daysEpsilon` days away (exactly the same instant when `daysEpsilon` is 0). For a match
    // with a tolerance, *outputedDiff receives the rounded day difference new minus old.
    static bool isExpirationEqual(const Expiration &newExpiration, const Expiration &oldExpiration,
                                  int daysEpsilon, int *outputedDiff);
    // Id of a tax deadline of the plate, completed or not, lying less than `daysEpsilon` days
    // from the deadline's date plus `validityMonths`; -1 when there is none.
    int getBolloExpirationLike(const Expiration &expiration, int validityMonths, int daysEpsilon) const;
    // `date` plus `months` (Gregorian, clamped to the month's last day).
    static QDateTime getNextEstimateBolloPaymentDate(const QDateTime &date, int months);
    // The validity months of a tax record as an integer, 12 when below 1 ("ND", 0).
    static int validityMonthsForBollo(const QString &mesiValidita);
    // Whether a completed tax deadline of the record's plate lies less than `daysEpsilon` days
    // from its `scadenza`; false when `scadenza` is not a full day/month/year date.
    bool isBolloPaidForData(const BolloByPlatePageData &data, int daysEpsilon) const;

    // Rebuilds the automatic deadlines from the stored driver and tax data; completed ones and
    // the user's own deadlines survive. Posts "expirationsDataChangedNotification" at the end.
    // False when a write failed (the previous deadlines are then kept).
    bool updateExpirations();
    void sendExpirationsChangedNotification() const;
    // Posted after a deadline was edited or completed / reopened in place (for the calendar
    // feed, which has to follow every change of the pending deadlines).
    static constexpr const char *kExpirationEditedNotification = "expirationEditedNotification";
    bool isFirstTimeInNewRodidari() const;
    bool checkHasEnteredRodidariFlag();

    // === Vehicle tax (TaxStore.cpp) ===
    // One tax record per plate in InfoBolloByPlate. Storing replaces the plate's row in one
    // transaction (on failure the previous record stays); removing a row rebuilds the automatic
    // deadlines. Both answer whether their writes were done.
    bool storeBolloInfosByPlate(const BolloByPlatePageData &data);
    bool removeBolloDataForPlate(const QString &plate);
    bool isBolloDataPresentForPlate(const QString &plate) const;
    QStringList getAllStoredPlatesInBolloData() const;
    // These two upper-case the plate first; a record only when exactly one row holds the plate.
    std::optional<BolloByPlatePageData> getBolloInfoByPlate(const QString &plate) const;
    // Every row in insertion order, as getBolloInfoByPlate reads one; *plateIsNull (when given)
    // gets, row by row, whether the stored plate is NULL.
    QList<BolloByPlatePageData> getAllBolloInfos(QList<bool> *plateIsNull = nullptr) const;
    std::optional<QString> getVehicleCategorByPlate(const QString &plate) const;
    // Seconds since 1970 of the row's last write, when exactly one row holds the plate.
    std::optional<double> getLastUpdateDateForBolloInfoForPlate(const QString &plate) const;

    // === Cost log (CostsStore.cpp) ===
    // Plates of costs and vehicles are texts compared as each statement says (most reads
    // without regard to case, the deletion checks and per-plate totals exactly); "trimmed"
    // plates lose white space and line breaks at both ends first. Failures are logged as
    // "Error: failed to prepare statement with message '%s'.".

    // Writes; true on success. Costs and prices are narrowed to single precision and rounded
    // by the statement's format (cost two decimals, price per litre three).
    bool setMaintenanceTask(const MaintenanceTask &task) const; // update when _id > 0, else insert
    // Inserts every entry (ids ignored) with the values setMaintenanceTask would store, through
    // one prepared statement; stops at the first failure (the caller's transaction undoes it).
    bool insertMaintenanceTasks(const QList<MaintenanceTask> &tasks) const;
    bool createMaintenanceVehicle(const MaintenanceVehicle &vehicle) const;
    bool updateMaintenanceVehicle(const MaintenanceVehicle &vehicle) const;
    bool deleteMaintenanceTask(int taskId) const;
    bool deleteMaintenanceVehicle(const QString &plate) const; // exact plate; costs stay

    // Reads.
    QList<MaintenanceVehicle> getMaintenanceVehicles() const;
    QList<MaintenanceVehicle> getMaintenanceVehiclesExcept(const QString &plate) const;
    MaintenanceVehicle getMaintenanceVehicle(const QString &plate) const; // all fields absent when missing
    int checkMaintenanceVehicleExists(const QString &plate) const; // 1, 0, -1 several, -2 no database
    bool canDeleteMaintenanceVehicle(const QString &plate) const; // no cost carries exactly this plate
    QList<MaintenanceTaskType> getMaintenanceTaskTypes() const;
    std::optional<MaintenanceTaskType> getDefaultTaskType() const; // nothing without a database
    QList<MaintenanceTaskType> getMaintenanceTasksTotalForVehicle(const QString &plate) const;
    QList<MaintenanceTask> getMaintenanceTasksForVehicle(const QString &plate) const; // newest first
    // The same rows handed one at a time, without holding the list.
    void forEachMaintenanceTaskForVehicle(const QString &plate,
                                          const std::function<void(const MaintenanceTask &)> &row) const;
    // The rows of the CSV export, oldest first (the reverse of the list's order) with their notes,
    // in one pass of one statement.
    void forEachMaintenanceTaskForExport(const QString &plate,
                                         const std::function<void(const MaintenanceTask &)> &row) const;
    MaintenanceTask getMaintenanceTask(int taskId) const; // all fields absent when missing
    // A new entry for `plate` with the editor's defaults: no id, cost 0, now, the highest
    // odometer reading of the plate, the last price per litre, not full, the first category.
    MaintenanceTask newMaintenanceTaskForVehicle(const QString &plate) const;
    QList<MaintenanceTask> getFuelMaintenanceTasksForVehicle(const QString &plate) const; // newest first
    qint64 getLongestKilometer(const QString &plate) const;
    float getDefaultFuelCost() const;
    // Months from the earliest with costs (at most 12 back) to the latest, gaps filled with empty months.
    QList<CostsGroup> getMaintenanceCostsForVehicle(const QString &plate) const;

private:
    DbManager();
    ~DbManager();
    void init();
    void openDataBase();
    bool connect(bool readOnly);
    bool passesQuickCheck() const;
    void refuseDamagedFile();
    std::optional<QString> readVersion() const; // nothing when the read fails
    bool versionRowExists() const;
    bool giveUpOpening(const QString &error);
    bool openNewerVersionReadOnly(const QString &version);
    void createDefaultDbIfNotPresent();
    // The indexes of the per-plate and per-date reads, made when missing.
    void createIndexes();
    // The rewrite of updateExpirationWithId(int, const Expiration &) without its notification
    // (the rebuild posts its own at the end).
    bool writeExpirationData(int identifier, const Expiration &newData);

    sqlite3 *m_db = nullptr;
    QString m_path;
    bool m_readOnly = false;
    QString m_openError;
};
