/*
 * Opens the single SQLite database file behind a lazily created process-wide DbManager, and brings
 * its schema up to the version this build writes. openDataBase() restricts the file to its owner,
 * rejects files without an SQLite header or failing a quick check, and then calls checkVersions().
 * checkVersions() runs one upgrade step per write transaction and loops until none applies, then
 * adds indexes and may compact the file. A file from a newer release is reopened read-only.
 * Failures leave m_db null and fill m_openError with a message for the user. execBatch() runs
 * multi-statement SQL text with positional parameters; execLogged() and inTransaction() build on
 * it.
 */
#include "store/DbManager.h"

#include "core/FSUtils.h"
#include "core/Logging.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The query plans of the prepared statements (debug level, off unless asked for).
Q_LOGGING_CATEGORY(lcStorePlan, "motorina.store.plan", QtInfoMsg)

// How long a write waits for another connection's write to end.
int g_busyTimeoutMs = 5000;

// Guards only the creation and deletion of g_instance, not its use.
QMutex g_instanceLock;
DbManager *g_instance = nullptr;

const char *const kCreationText =
    "CREATE TABLE IF NOT EXISTS Vehicle ('Id' INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,'Plate' TEXT,'Type' TEXT,'Destination' TEXT,'FuelType' TEXT,'EnvCompatibility' TEXT,'FuelPlant' TEXT,'PowerKw' DOUBLE,'PowerCv' DOUBLE,'RevExpiration' TEXT,'Antiparticolato' TEXT,'UserId' INTEGER);\n"
    "CREATE TABLE IF NOT EXISTS RevisionCenter ('Id' INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,'Name' TEXT,'City' TEXT,'Province' TEXT,'Address' TEXT,'PhoneNumber' TEXT,'Vehicles' TEXT,'UserId' INTEGER);\n"
    "CREATE TABLE IF NOT EXISTS DriverLicenseHistory ('Id' INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,'Date' TEXT,'EventDescription' TEXT,'Cause' TEXT,'PointsDelta' INTEGER,'UserId' INTEGER);\n"
    "CREATE TABLE IF NOT EXISTS Users ('Id' INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,'Username' TEXT,'Password' TEXT,'DriverLicensePoints' INTEGER,'LastUpdateDate' DOUBLE);\n"
    "CREATE TABLE IF NOT EXISTS DriverAdditionalData ('Id' INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,'UserId' INTEGER,'DriverName' TEXT,'DriverLicenseNumber' TEXT,'BirthDate' TEXT,'LicenseExpirationDate' TEXT);\n"
    "CREATE TABLE IF NOT EXISTS Expirations ('Id' INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,'Date' DOUBLE,'Description' TEXT,'Action' TEXT,'SetByUser' INTEGER,'PlateNumberIfBolloOrRevision' TEXT);\n"
    "CREATE TABLE IF NOT EXISTS InfoBolloByPlate ('Id' INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,'VehicleType' TEXT,'PlateNumber' TEXT,'Region' TEXT,'Cilindrata' TEXT,'PowerKw' TEXT,'EuroDirective' TEXT,'FuelType' TEXT,'EcoDiesel' TEXT,'PowerCvFiscali' TEXT,'CarryingCapacity' TEXT,'Weight' STRING,'AxisCount' TEXT,'Category' TEXT,'PlateDate' TEXT,'Use' TEXT,'Reduction' TEXT,'Expiration' TEXT,'ValidForMonths' TEXT,'ToPay' TEXT,'Interests' TEXT,'Sanction' TEXT,'Total' TEXT,'LastUpdateDate' DOUBLE);\n"
    "CREATE TABLE IF NOT EXISTS UserInfo ('Id' INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,'UserId' INTEGER,'Name' TEXT,'Surname' TEXT,'FiscalCode' TEXT,'Gender' TEXT,'BirthPlace' TEXT,'BirthDistrict' TEXT,'BirthCountry' TEXT,'BirthDate' TEXT,'ResidenceAddress' TEXT,'ResidenceCity' TEXT,'ResidenceDistrict' TEXT,'ResidencePostalCode' TEXT,'FiscalAddress' TEXT,'FiscalCity' TEXT,'FiscalDistrict' TEXT,'FiscalPostalCode' TEXT,'DriverLicenseCode' TEXT,'PhoneNumber' TEXT,'MobileNumber' TEXT,'Email' TEXT,'Work' TEXT,'AcademicTitle' TEXT,'AlertPointChanges' TEXT,'AlertCarRevision' TEXT,'AlertDriverLicense' TEXT);\n"
    "CREATE TABLE IF NOT EXISTS VehicleMaintenanceTasks ('Id' INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,'PlateNumber' TEXT NOT NULL,'MaintenanceTaskTypeId' INTEGER NOT NULL,'Kms' INTEGER,'Date' DOUBLE,'Cost' DOUBLE,'Notes' TEXT);\n"
    "CREATE TABLE IF NOT EXISTS MaintenanceTaskTypes ('Id' INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,'Name' TEXT,'ImageFilename' TEXT,'IsSystemTask' BOOL);\n"
    "CREATE TABLE IF NOT EXISTS MaintenanceVehicles ('Id' INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,'Plate' TEXT,'Name' TEXT,'VehicleType' INTEGER,'OrderNum' INTEGER);\n"
    "CREATE TABLE IF NOT EXISTS Version ('VersionNumber' TEXT);\n";

const char *const kSeedCategories =
    "INSERT INTO MaintenanceTaskTypes(\"Name\",\"ImageFilename\",\"IsSystemTask\") VALUES (\"Carburante\", \"tasks_fuel.png\", 1);"
    "INSERT INTO MaintenanceTaskTypes(\"Name\",\"ImageFilename\",\"IsSystemTask\") VALUES (\"Lavaggio Macchina\", \"tasks_washing.png\", 1);"
    "INSERT INTO MaintenanceTaskTypes(\"Name\",\"ImageFilename\",\"IsSystemTask\") VALUES (\"Meccanica/Carrozzeria\", \"tasks_mechanic.png\", 1);"
    "INSERT INTO MaintenanceTaskTypes(\"Name\",\"ImageFilename\",\"IsSystemTask\") VALUES (\"Multe\", \"tasks_fine.png\", 1);"
    "INSERT INTO MaintenanceTaskTypes(\"Name\",\"ImageFilename\",\"IsSystemTask\") VALUES (\"Parcheggio\", \"tasks_parking.png\", 1);"
    "INSERT INTO MaintenanceTaskTypes(\"Name\",\"ImageFilename\",\"IsSystemTask\") VALUES (\"Tasse/Assicurazione\", \"tasks_tax.png\", 1);"
    "INSERT INTO MaintenanceTaskTypes(\"Name\",\"ImageFilename\",\"IsSystemTask\") VALUES (\"Altro\", \"tasks_other.png\", 1);";

} // namespace

// The first caller creates and opens the database under the lock and is the only one that runs
// secureStoredPasswords(). Any later call returns the same object.
DbManager *DbManager::instance()
{
    DbManager *created = nullptr;
    {
        QMutexLocker locker(&g_instanceLock);
        if (!g_instance) {
            g_instance = new DbManager;
            g_instance->init();
            created = g_instance;
        }
    }
    // Passwords that an older release kept in clear text are encrypted on first open; outside
    // the lock, since the keyring may run the event loop.
    if (created)
        created->secureStoredPasswords();
    return g_instance;
}

// Deleting the manager closes its connection. The next instance() opens the file again and repeats
// the version check.
void DbManager::resetInstance()
{
    QMutexLocker locker(&g_instanceLock);
    delete g_instance;
    g_instance = nullptr;
}

// Only connections opened afterwards use the new value, because connect() reads it when it opens
// one.
void DbManager::setBusyTimeout(int milliseconds)
{
    g_busyTimeoutMs = milliseconds;
}

DbManager::DbManager() = default;

DbManager::~DbManager()
{
    // sqlite3_close_v2 defers the close until any statements still open are finalized.
    if (m_db)
        sqlite3_close_v2(m_db);
}

void DbManager::init()
{
    openDataBase();
}

namespace {

// Whether the bytes at the start of a non-empty file are those of an SQLite database.
bool hasSqliteHeader(const QString &path)
{
    // An existing file that cannot be opened for reading counts as not SQLite, so openDataBase()
    // refuses it.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() == 0)
        return true; // a new file
    // The header is the 15 visible characters plus their terminating NUL, which is why the length
    // 16 is passed explicitly.
    return file.read(16) == QByteArray("SQLite format 3", 16);
}

// The schema version this build writes, and whether a stored version text is a later one.
constexpr double kCurrentVersion = 4.3;

bool isNewerVersion(const QString &version)
{
    bool ok = false;
    const double number = version.toDouble(&ok);
    return ok && number > kCurrentVersion + 1e-9;
}

} // namespace

void DbManager::openDataBase()
{
    m_path = FSUtils::applicationDocumentsDirectory() + QStringLiteral("/Guidabook.sqlite3");
    qCInfo(lcStore, "Database file: %s", qPrintable(m_path));
    // Names, licence numbers and points history: the file (and so its journal, which SQLite
    // creates with the file's mode) is readable by its owner alone.
    const QByteArray nativePath = QFile::encodeName(m_path);
    // Creating the file here, before SQLite does, gives a new file mode 0600; the umask can only
    // narrow it further. An existing file keeps its mode here.
    const int fd = ::open(nativePath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        struct stat info {};
        // Only a file owned by the effective user is narrowed, since fchmod on anyone else's file
        // would fail.
        if (::fstat(fd, &info) == 0 && (info.st_mode & 0077) != 0 && info.st_uid == ::geteuid()) {
            qCInfo(lcStore, "Database file was readable by others: now owner only");
            ::fchmod(fd, 0600);
        }
        ::close(fd);
    }
    // A file that does not exist yet is passed on to connect(), which creates it. An empty file
    // counts as a valid header.
    if (QFileInfo(m_path).isFile() && !hasSqliteHeader(m_path)) {
        refuseDamagedFile();
        return;
    }
    if (!connect(false))
        return;
    // The connection is closed before refusing, so the damaged file is neither read nor written
    // again.
    if (!passesQuickCheck()) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        refuseDamagedFile();
        return;
    }
    checkVersions();
}

// Replaces m_db with a new connection. The caller must have closed any previous one.
bool DbManager::connect(bool readOnly)
{
    sqlite3 *db = nullptr;
    const int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // sqlite3_open_v2 can hand back a handle even when it fails, so that handle is closed too.
    if (sqlite3_open_v2(m_path.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK) {
        qCWarning(lcStore, "Error: failed to open database.");
        sqlite3_close_v2(db);
        return false;
    }
    m_db = db;
    m_readOnly = readOnly;
    // Another process (the app and a scheduled update) may hold a write for a moment: wait for
    // it instead of failing at once.
    sqlite3_busy_timeout(m_db, g_busyTimeoutMs);
    // The fixed statements write some text literals in double quotes.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 1, nullptr);
    // Allows double-quoted string literals, which the seed rows and the version updates use, in
    // both data statements and schema statements.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 1, nullptr);
    // A vehicle's rows read in date order lie all over the table: a page cache of 32 MiB (used
    // only as far as the reads need it) keeps each page read once instead of once per row.
    sqlite3_exec(m_db, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
    return true;
}

bool DbManager::passesQuickCheck() const
{
    sqlite3_stmt *stmt = nullptr;
    // Preparing can fail with BUSY or LOCKED when another connection holds the schema. Those codes
    // count as a pass, and any other error counts as damage.
    if (sqlite3_prepare_v2(m_db, "PRAGMA quick_check", -1, &stmt, nullptr) != SQLITE_OK) {
        const int code = sqlite3_errcode(m_db);
        sqlite3_finalize(stmt);
        // A file held by another process is not a damaged one.
        return code == SQLITE_BUSY || code == SQLITE_LOCKED;
    }
    const int rc = sqlite3_step(stmt);
    // quick_check returns a single row "ok" for a sound file; any other first row is taken as
    // damage.
    const bool ok = (rc == SQLITE_ROW
                     && QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))) == QLatin1String("ok"))
        || rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
    sqlite3_finalize(stmt);
    return ok;
}

void DbManager::refuseDamagedFile()
{
    qCWarning(lcStore, "Database file %s is damaged: it is kept as it is and not used", qPrintable(m_path));
    m_openError = QStringLiteral("Il file dei dati %1 è danneggiato: non viene usato né modificato. "
                                 "Conservarlo per un eventuale recupero, oppure spostarlo altrove per ripartire "
                                 "con dati nuovi.")
                      .arg(m_path);
}

// Must run after the upgrade steps, because the ExpirationsByState index needs the IsFinished
// column that updateDatabaseTo20() adds.
void DbManager::createIndexes()
{
    // "IF NOT EXISTS": a file that has them is left as it is, and an older release reads and
    // writes a file with them. Each index keeps the row order of the statements it serves: the
    // lists order by date with ties in insertion order (the Id column, descending in the index,
    // gives that order when read backwards), and the per-plate sums and groups read their rows
    // in insertion order as a scan of the table does.
    execLogged(QStringLiteral(
                   "CREATE INDEX IF NOT EXISTS CostsByPlate ON VehicleMaintenanceTasks(PlateNumber);"
                   "CREATE INDEX IF NOT EXISTS CostsByPlateNoCaseAndDate "
                   "ON VehicleMaintenanceTasks(PlateNumber COLLATE NOCASE, Date, Id DESC);"
                   "CREATE INDEX IF NOT EXISTS CostsByDate ON VehicleMaintenanceTasks(Date, Id DESC);"
                   "CREATE INDEX IF NOT EXISTS ExpirationsByPlate ON Expirations(PlateNumberIfBolloOrRevision);"
                   "CREATE INDEX IF NOT EXISTS ExpirationsByState ON Expirations(IsFinished);"
                   "CREATE INDEX IF NOT EXISTS TaxRecordsByPlate ON InfoBolloByPlate(PlateNumber);"),
               QStringLiteral("Could not create the indexes: %s"));
}

// When the plan category's debug level is enabled, runs EXPLAIN QUERY PLAN first and logs the
// detail column (index 3) of each row under the SQL text. Otherwise it only prepares the
// statement.
SqlStatement DbManager::prepare(const QString &sql) const
{
    if (lcStorePlan().isDebugEnabled() && m_db) {
        SqlStatement plan(m_db, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
        QStringList steps;
        while (plan.step())
            steps << plan.text(3);
        qCDebug(lcStorePlan).noquote() << QStringLiteral("%1\n    %2").arg(sql, steps.join(QStringLiteral("\n    ")));
    }
    return SqlStatement(m_db, sql);
}

void DbManager::createDefaultDbIfNotPresent()
{
    execBatch(QString::fromUtf8(kCreationText));
}

// Runs each statement of sql in turn, binding params in order across all of them. For example,
// "UPDATE a SET x=?; UPDATE b SET y=?, z=?" with [1, 2, 3] binds 1 to the first statement and 2
// and 3 to the second. Missing parameters get an empty QVariant, and extra ones are ignored. It
// stops at the first failing statement, and the earlier ones stay applied unless a transaction
// surrounds the call.
bool DbManager::execBatch(const QString &sql, const QVariantList &params, QString *error) const
{
    if (!m_db) {
        if (error)
            *error = QStringLiteral("no database");
        return false;
    }
    const QByteArray utf8 = sql.toUtf8();
    const char *cursor = utf8.constData();
    const char *end = cursor + utf8.size();
    qsizetype nextParam = 0;
    while (cursor < end) {
        sqlite3_stmt *stmt = nullptr;
        const char *tail = nullptr;
        // The length passed is the number of bytes left, so each call prepares only the statement
        // that starts at cursor.
        if (sqlite3_prepare_v2(m_db, cursor, int(end - cursor), &stmt, &tail) != SQLITE_OK) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_finalize(stmt);
            return false;
        }
        // tail points just past the prepared statement, which moves the loop on to the next one.
        cursor = tail;
        if (!stmt) // only white space or a comment was left
            continue;
        SqlStatement statement(m_db, stmt);
        const int count = statement.parameterCount();
        for (int i = 1; i <= count; ++i)
            statement.bindVariant(i, nextParam < params.size() ? params.at(nextParam++) : QVariant());
        if (!statement.exec()) {
            if (error)
                *error = statement.errorMessage();
            return false;
        }
    }
    return true;
}

bool DbManager::execLogged(const QString &sql, const QString &failureMessage, const QVariantList &params) const
{
    QString error;
    if (execBatch(sql, params, &error))
        return true;
    // The failure message is not a printf format: only the literal "%s" is replaced, by the error
    // text.
    QString line = failureMessage;
    line.replace(QStringLiteral("%s"), error);
    qCWarning(lcStore).noquote() << line;
    return false;
}

// sqlite_sequence holds the largest AUTOINCREMENT key a table has used. A table that never had a
// row inserted has no entry there, and then 0 is returned.
int DbManager::getCurrentPrimaryKeyFromTable(const QString &table) const
{
    SqlStatement query = prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?;"));
    query.bind(1, table);
    int key = 0;
    while (query.step())
        key = int(query.integer(0));
    return key;
}

QString DbManager::versionNumber() const
{
    SqlStatement query = prepare(QStringLiteral("SELECT VersionNumber FROM Version LIMIT 1"));
    return query.step() ? query.text(0) : QString();
}

// Uses raw statements so that failure can be told apart from absence. An SQL error gives nullopt.
// A missing Version table or an empty table gives an empty text, and a NULL VersionNumber also
// reads as empty.
std::optional<QString> DbManager::readVersion() const
{
    // The Version table first: a new file has none, which is no error.
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'Version'", -1,
                           &stmt, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return std::nullopt;
    }
    int rc = sqlite3_step(stmt);
    const bool hasTable = rc == SQLITE_ROW && sqlite3_column_int(stmt, 0) > 0;
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW)
        return std::nullopt;
    if (!hasTable)
        return QString();
    if (sqlite3_prepare_v2(m_db, "SELECT VersionNumber FROM Version LIMIT 1", -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return std::nullopt;
    }
    rc = sqlite3_step(stmt);
    std::optional<QString> version;
    if (rc == SQLITE_ROW)
        version = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    else if (rc == SQLITE_DONE)
        version = QString(); // no version row
    sqlite3_finalize(stmt);
    return version;
}

// Trace for a file at "3.0": step 1 writes "3.5" and commits; the next pass reads "3.5" and writes
// "4.0", then "4.0" goes to "4.2", then "4.2" goes to "4.3". The pass after that finds step 5,
// commits, and leaves the loop. A new file takes step 0 to "3.0" first and then follows the same
// chain.
bool DbManager::checkVersions()
{
    // Each step runs in a write transaction that reads the version again first: a second
    // process opening the file at the same moment waits, then finds the step done. A step is
    // applied once or not at all (a process killed half-way leaves the file as it was).
    bool vacuum = false;
    for (;;) {
        QString error;
        // BEGIN IMMEDIATE takes the write lock at once. A second process therefore waits here, up
        // to the busy timeout, before it reads the version.
        if (!execBatch(QStringLiteral("BEGIN IMMEDIATE"), {}, &error)) {
            qCWarning(lcStore, "The database cannot be locked for its check: %s", qPrintable(error));
            return giveUpOpening(error);
        }
        const std::optional<QString> version = readVersion();
        if (!version) {
            error = QString::fromUtf8(sqlite3_errmsg(m_db));
            execBatch(QStringLiteral("ROLLBACK"));
            qCWarning(lcStore, "The database version cannot be read: %s", qPrintable(error));
            return giveUpOpening(error);
        }
        // The rollback must come first, because openNewerVersionReadOnly() closes this connection.
        if (isNewerVersion(*version)) {
            execBatch(QStringLiteral("ROLLBACK"));
            return openNewerVersionReadOnly(*version);
        }
        // The tables of this release that the file lacks (all of them in a new file).
        createDefaultDbIfNotPresent();

        int step; // 0: To11, 1: To20, 2: To21, 3: To23, 4: To43, 5: none
        // A non-empty version not listed below, such as "4.3" itself, and a Version row whose text
        // is empty, both mean there is no step left.
        if (version->isEmpty() && !versionRowExists())
            step = 0;
        else if (*version == QLatin1String("3.0"))
            step = 1;
        else if (*version == QLatin1String("3.5"))
            step = 2;
        else if (*version == QLatin1String("4.0") || *version == QLatin1String("4.1"))
            step = 3;
        else if (*version == QLatin1String("4.2"))
            step = 4;
        else
            step = 5;

        switch (step) {
        // The upgrade functions only log a failed statement. The remaining statements and the
        // COMMIT still run.
        case 0: updateDatabaseTo11(); break;
        case 1: updateDatabaseTo20(); vacuum = true; break;
        case 2: updateDatabaseTo21(); break;
        case 3: updateDatabaseTo23(); break;
        case 4: updateDatabaseTo43(); break;
        default: break;
        }
        if (!execBatch(QStringLiteral("COMMIT"), {}, &error)) {
            execBatch(QStringLiteral("ROLLBACK"));
            qCWarning(lcStore, "The database check cannot be saved: %s", qPrintable(error));
            return giveUpOpening(error);
        }
        if (step == 5)
            break;
    }
    createIndexes();
    // VACUUM cannot run inside a transaction, so it waits until the loop has committed every step.
    if (vacuum)
        execLogged(QStringLiteral("VACUUM;"), QStringLiteral("Update to v3.5: Failed to VACCUM. Error details: %s"));
    return true;
}

bool DbManager::versionRowExists() const
{
    SqlStatement query = prepare(QStringLiteral("SELECT COUNT(*) FROM Version"));
    return query.step() && query.integer(0) > 0;
}

// Closes the connection and fills m_openError with the user's message; the caller returns the
// false result. Since each step runs in a transaction that was rolled back or never began, the
// file keeps its previous data.
bool DbManager::giveUpOpening(const QString &error)
{
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_openError = QStringLiteral("Il file dei dati %1 non è utilizzabile in questo momento (%2). "
                                 "Nessun dato è stato modificato: riprovare tra poco.")
                      .arg(m_path, error);
    return false;
}

// m_openError is set even when the read-only reopen succeeds, so the user is told that nothing
// will be saved. The return value is connect()'s result.
bool DbManager::openNewerVersionReadOnly(const QString &version)
{
    qCWarning(lcStore, "Database of a newer release (%s): opened read-only", qPrintable(version));
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_openError = QStringLiteral("I dati in %1 vengono da una versione più recente di Motorina (%2): "
                                 "sono aperti in sola lettura e non vengono modificati.")
                      .arg(m_path, version);
    return connect(true);
}

void DbManager::updateDatabaseTo11()
{
    // The new column is filled with an empty text so that existing rows do not hold NULL.
    execLogged(QStringLiteral("ALTER TABLE InfoBolloByPlate ADD CarryingWeight TEXT;UPDATE InfoBolloByPlate SET CarryingWeight = '';"),
               QStringLiteral("Update to v3.0: Failed to alter InfoBolloByPlate Table. Error details: %s"));
    execLogged(QStringLiteral("UPDATE Users SET LastUpdateDate = 1310000000; UPDATE InfoBolloByPlate SET LastUpdateDate = 1310000000"),
               QStringLiteral("Update to v3.0: Failed to alter LastUpdateDate of tables. Error details: %s"));
    execLogged(QString::fromUtf8(kSeedCategories),
               QStringLiteral("Update to v3.0: Failed to insert task types. Error details: %s"));
    // This is the first Version row; the later steps update that row in place.
    execLogged(QStringLiteral("INSERT INTO Version (\"VersionNumber\") VALUES (\"3.0\")"),
               QStringLiteral("Update to v3.0: Failed to alter version. Error details: %s"));
}

void DbManager::updateDatabaseTo20()
{
    execLogged(QStringLiteral("ALTER TABLE Expirations ADD IsFinished BOOL;UPDATE Expirations SET IsFinished = 0;"),
               QStringLiteral("Update to v3.5: Failed to alter Expirations Table. Error details: %s"));
    // Adds the extra Version columns and sets them to zero on the single row.
    execLogged(QStringLiteral("ALTER TABLE Version ADD HasEnteredRodidari BOOL; ALTER TABLE Version ADD NumberOfAppUses INT; "
                              "ALTER TABLE Version ADD MultiplierNumberOfAppUses INT; UPDATE Version SET HasEnteredRodidari = 0, "
                              "NumberOfAppUses = 0, MultiplierNumberOfAppUses = 0;"),
               QStringLiteral("Update to v3.5: Failed to alter Version Table. Error details: %s"));
    execLogged(QStringLiteral("UPDATE Version SET VersionNumber = \"3.5\""),
               QStringLiteral("Update to v3.5: Failed to alter version. Error details: %s"));
}

void DbManager::updateDatabaseTo21()
{
    execLogged(QStringLiteral("ALTER TABLE InfoBolloByPlate ADD ScadenzaNext TEXT; UPDATE InfoBolloByPlate SET ScadenzaNext = 'ND';"),
               QStringLiteral("Update to v4.0: Failed to alter Version Table. Error details: %s"));
    execLogged(QStringLiteral("UPDATE Version SET VersionNumber = \"4.0\""),
               QStringLiteral("Update to v4.0: Failed to alter version. Error details: %s"));
}

void DbManager::updateDatabaseTo23()
{
    execLogged(QStringLiteral("UPDATE Version SET VersionNumber = \"4.2\""),
               QStringLiteral("Update to v4.2: Failed to alter version. Error details: %s"));
}

void DbManager::updateDatabaseTo43()
{
    execLogged(QStringLiteral("ALTER TABLE VehicleMaintenanceTasks ADD CostPerUnit DOUBLE; UPDATE VehicleMaintenanceTasks SET CostPerUnit = -1;"),
               QStringLiteral("Update to v4.3: Failed to alter Version Table. Error details: %s"));
    execLogged(QStringLiteral("ALTER TABLE VehicleMaintenanceTasks ADD IsFull BOOL; UPDATE VehicleMaintenanceTasks SET IsFull = 0;"),
               QStringLiteral("Update to v4.3: Failed to alter Version Table. Error details: %s"));
    execLogged(QStringLiteral("UPDATE Version SET VersionNumber = \"4.3\""),
               QStringLiteral("Update to v4.3: Failed to alter version. Error details: %s"));
}

// Runs work inside a write transaction and keeps its changes only if work returns true and the
// COMMIT succeeds; otherwise it rolls back. A call made while a transaction is already open fails
// at BEGIN, so these calls do not nest.
bool DbManager::inTransaction(const char *what, const std::function<bool()> &work) const
{
    QString error;
    if (!execBatch(QStringLiteral("BEGIN IMMEDIATE"), {}, &error)) {
        qCWarning(lcStore, "%s: cannot start a transaction: %s", what, qPrintable(error));
        return false;
    }
    if (work() && execBatch(QStringLiteral("COMMIT"), {}, &error))
        return true;
    qCWarning(lcStore, "%s failed, previous data kept", what);
    execBatch(QStringLiteral("ROLLBACK"));
    return false;
}
