#pragma once

#include "store/SqlStatement.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

struct sqlite3;
struct BolloByPlatePageData;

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
