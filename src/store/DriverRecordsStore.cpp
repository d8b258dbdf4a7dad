// Profiles and their driver records: the Users, Vehicle, RevisionCenter, DriverLicenseHistory,
// DriverAdditionalData and UserInfo tables.

#include "store/DriverRecordsStore.h"

#include "core/Logging.h"
#include "store/CredentialStore.h"
#include "store/DbManager.h"
#include "store/PasswordVault.h"

#include <QDateTime>

#include <cmath>

namespace {

// Maps an SQL NULL in `column` to nothing and any other value to its text, so a stored empty text
// stays apart from a missing value.
OptionalText optionalText(const SqlStatement &query, int column)
{
    if (query.isNull(column))
        return std::nullopt;
    return query.text(column);
}

// The binding side of optionalText: nothing becomes a null QVariant, while a present text goes
// through as itself, the empty text included.
QVariant param(const OptionalText &text)
{
    return text ? QVariant(*text) : QVariant();
}

// Current time in seconds since 1970 with the milliseconds as the fraction. For example,
// 1700000000123 ms gives 1700000000.123. This is the value written to Users.LastUpdateDate.
double now()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// Formats with "%f", which gives six decimals and never an exponent, so the text can be written
// straight into a statement. For example, 75 becomes "75.000000".
QString number(double value)
{
    if (!std::isfinite(value)) {
        // Never "inf" or "nan" in a statement: the value counts as not given.
        qCWarning(lcStore, "A number that is not finite is stored as 0");
        value = 0;
    }
    return QString::asprintf("%f", value);
}

// Rows of an earlier build kept a reference to a keyring entry that held the password itself.
const QString kReferencePrefix = QString::fromLatin1(kPasswordReferencePrefix);

// A column starting with kReferencePrefix names a keyring entry. Callers take the entry's name
// with mid(kReferencePrefix.size()).
bool isReference(const QString &column)
{
    return column.startsWith(kReferencePrefix);
}

// Rewriting a clear password must not leave its old bytes in the file's free space.
void eraseFreedSpace(const DbManager &db)
{
    // secure_delete is a setting of the connection, so it stays on for every later write of this
    // connection as well. The batch's result is not looked at.
    db.execBatch(QStringLiteral("PRAGMA secure_delete = ON"));
}

// A stored password that is neither encrypted nor empty: an older release's clear text (or a
// keyring reference of an earlier build).
bool needsSecuring(const QString &column)
{
    // Empty means no password is kept, and PasswordVault::isEncrypted recognises the encrypted
    // form. Anything else needs securing, keyring references included.
    return !column.isEmpty() && !PasswordVault::isEncrypted(column);
}

// The Password column of the profile's row (the last matching one), or nothing.
std::optional<QString> passwordColumn(const DbManager &db, const QString &userName)
{
    // Username is bound, never spliced into the statement text.
    SqlStatement query = db.prepare(QStringLiteral("SELECT Password FROM Users WHERE Username=?"));
    query.bind(1, userName);
    // Each matching row overwrites the value, so with duplicate names the last row wins. With no
    // row the result is nothing.
    std::optional<QString> value;
    while (query.step())
        value = query.text(0);
    return value;
}

// The clear password of a column that still needs securing; nothing when it cannot be read.
std::optional<QString> unsecuredPassword(const QString &column)
{
    // Without the reference prefix, the column is the clear password itself and is returned
    // unchanged.
    if (!isReference(column))
        return column;
    QString password;
    // Reads the keyring entry named after the prefix. Any status other than Ok yields nothing, so
    // the caller leaves the row as it is.
    if (CredentialStore::current().readPassword(column.mid(kReferencePrefix.size()), &password)
        != CredentialStore::Status::Ok)
        return std::nullopt;
    return password;
}

// A password already kept in encrypted form, which tells the key in use; none when there is none.
std::optional<PasswordVault::Sample> storedPasswordSample(const DbManager &db)
{
    // LIKE with the prefix and '%' matches any column that begins with the encrypted prefix. One
    // such row is enough to tell the key, hence LIMIT 1.
    SqlStatement query = db.prepare(QStringLiteral("SELECT Username, Password FROM Users WHERE Password LIKE ? LIMIT 1"));
    // The pattern is bound like the other texts.
    query.bind(1, QLatin1String(PasswordVault::kPrefix) + QLatin1Char('%'));
    if (!query.step())
        return std::nullopt;
    // The sample holds the Password column first and the Username second, the reverse of the
    // SELECT order.
    return PasswordVault::Sample{query.text(1), query.text(0)};
}

// The text for the Password column: the encrypted password, or the empty text when no key
// could be had (the password is then not kept and the caller asks for it again).
QString keepPassword(const DbManager &db, const QString &userName, const QString &password)
{
    // No password, nothing to keep: no key is made and the keyring is not asked (a profile stored
    // without one, like the sample profile, asks for it at its first update).
    if (password.isEmpty())
        return QString();
    // The sample ties the new text to the key of the passwords already stored. With no encrypted
    // row, the sample is nothing.
    std::optional<QString> encrypted = PasswordVault::encrypt(password, userName, storedPasswordSample(db));
    if (!encrypted && PasswordVault::keyLost()) {
        // The key of the stored passwords is gone for good (the keyring answers without it and
        // there is no key file): they can never be read again. They are dropped, so that the
        // password just typed starts a new key and is kept.
        qCWarning(lcStore, "Stored passwords made with a lost key are dropped");
        eraseFreedSpace(db);
        // Empties every encrypted column. secure_delete is switched on first, so the old
        // ciphertexts do not linger in free pages.
        db.execLogged(QStringLiteral("UPDATE Users SET Password = '' WHERE Password LIKE ?"),
                      QStringLiteral("Failed to drop unreadable passwords: %s"),
                      {QString(QLatin1String(PasswordVault::kPrefix) + QLatin1Char('%'))});
        // A fresh sample is looked up. Once the update has emptied every encrypted column, none is
        // found, so the vault is not tied to the lost key.
        encrypted = PasswordVault::encrypt(password, userName, storedPasswordSample(db));
    }
    // Still no encrypted text: the empty text is returned, so the row keeps no password.
    if (!encrypted) {
        qCWarning(lcStore, "Password of user %s not kept: no key available", qPrintable(userName));
        return QString();
    }
    return *encrypted;
}

// Deletes every row of the profile with Users Id `id` (the six steps of the removal).
bool removeRows(const DbManager &db, int id)
{
    // Every DELETE runs even after an earlier one failed, and `ok` collects any failure through
    // &=. The child tables go first and the Users row last. An id that matches no row deletes
    // nothing, and the statements still succeed.
    bool ok = true;
    qCInfo(lcStore, "Start User Data Remove Procedure");
    ok &= db.execBatch(QStringLiteral("DELETE FROM Vehicle WHERE UserId=%1").arg(id));
    qCInfo(lcStore, "1/6 Removed Vehicles");
    ok &= db.execBatch(QStringLiteral("DELETE FROM RevisionCenter WHERE UserId=%1").arg(id));
    qCInfo(lcStore, "2/6 Removed Revision Centers");
    ok &= db.execBatch(QStringLiteral("DELETE FROM DriverLicenseHistory WHERE UserId=%1").arg(id));
    qCInfo(lcStore, "3/6 Removed Driver License History");
    ok &= db.execBatch(QStringLiteral("DELETE FROM DriverAdditionalData WHERE UserId=%1").arg(id));
    qCInfo(lcStore, "4/6 Removed Additional Data");
    // Only the UserInfo step logs its error text; the other steps report failure through `ok`
    // alone.
    ok &= db.execLogged(QStringLiteral("DELETE FROM UserInfo WHERE UserId=%1").arg(id),
                        QStringLiteral("Error Details: %s"));
    qCInfo(lcStore, "5/6 UserInfo removed");
    ok &= db.execBatch(QStringLiteral("DELETE FROM Users WHERE Id=%1").arg(id));
    qCInfo(lcStore, "6/6 User removed");
    return ok;
}

// The profile row itself: previous rows of the name removed, then the new row.
bool insertUserRow(DbManager &db, const QString &userName, const QString &passwordColumnText, int points)
{
    bool ok = true;
    // Removing the earlier rows of the name first is what replaces a profile instead of adding a
    // second one beside it.
    if (db.isUserStored(userName))
        ok &= removeRows(db, db.getUserIdForUser(userName));
    // The time and the points are written into the statement text. The name and the password
    // column are bound to the two '?'.
    ok &= db.execLogged(
        QStringLiteral("INSERT INTO Users(Username, Password, LastUpdateDate, DriverLicensePoints) VALUES(?, ?, %1, %2)")
            .arg(number(now()))
            .arg(points),
        QStringLiteral("Failed to store user: %s"), {userName, passwordColumnText});
    return ok;
}

} // namespace

// --- UserInfoPageData ---

const QStringList &UserInfoPageData::columnNames()
{
    // Built once on first use. The 25 names follow the column order of the UserInfo INSERT in
    // storeUserInfoPageData.
    static const QStringList names = {
        "Name", "Surname", "FiscalCode", "Gender", "BirthPlace", "BirthDistrict", "BirthCountry",
        "BirthDate", "ResidenceAddress", "ResidenceCity", "ResidenceDistrict", "ResidencePostalCode",
        "FiscalAddress", "FiscalCity", "FiscalDistrict", "FiscalPostalCode", "DriverLicenseCode",
        "PhoneNumber", "MobileNumber", "Email", "Work", "AcademicTitle", "AlertPointChanges",
        "AlertCarRevision", "AlertDriverLicense"};
    return names;
}

// Afterwards every field holds a value. storeUserInfoPageData relies on this when it dereferences
// each field.
void UserInfoPageData::convertNullToEmptyString()
{
    for (OptionalText &field : fields)
        if (!field)
            field = QStringLiteral("");
}

// --- Profile lookups ---

int DbManager::getUserIdForUser(const QString &userName) const
{
    // An empty name answers -1 without touching the database.
    if (userName.isEmpty())
        return -1;
    SqlStatement query = prepare(QStringLiteral("SELECT Id FROM Users WHERE Username=?"));
    query.bind(1, userName);
    int count = 0;
    int id = -1;
    // Counts every matching row. Only a count of exactly one returns its Id. Zero (a new user) or
    // duplicates give -1 and a log line.
    while (query.step()) {
        id = int(query.integer(0));
        ++count;
    }
    if (count == 1)
        return id;
    qCInfo(lcStore, "Strange, number of users with name %s is %d instead of 1 (error or new user)",
           qPrintable(userName), count);
    return -1;
}

bool DbManager::isUserStored(const QString &userName) const
{
    // True as soon as one row holds the name, so a duplicated name counts as stored here, while
    // getUserIdForUser answers -1 for it.
    SqlStatement query = prepare(QStringLiteral("SELECT * FROM Users WHERE Username=?"));
    query.bind(1, userName);
    return query.step();
}

QStringList DbManager::getUsersList() const
{
    QStringList users;
    // The database sorts the names, and each one is logged as it is read.
    SqlStatement query = prepare(QStringLiteral("SELECT Username FROM Users ORDER BY Username"));
    while (query.step()) {
        users << query.text(0);
        qCInfo(lcStore, "Found User: %s", qPrintable(users.last()));
    }
    return users;
}

std::optional<QString> DbManager::getPasswordForUser(const QString &userName) const
{
    // A missing row and an empty column both mean no password is kept, and nothing is returned.
    const std::optional<QString> column = passwordColumn(*this, userName);
    if (!column || column->isEmpty())
        return std::nullopt;
    if (needsSecuring(*column)) {
        // An older row: encrypt it now.
        const std::optional<QString> password = unsecuredPassword(*column);
        if (!password)
            return std::nullopt;
        // When no key can be had, keepPassword yields the empty text and the row is left as it
        // was. The clear password is still returned.
        const QString encrypted = keepPassword(*this, userName, *password);
        if (!encrypted.isEmpty()) {
            eraseFreedSpace(*this);
            execLogged(QStringLiteral("UPDATE Users SET Password = ? WHERE Username = ?"),
                       QStringLiteral("Failed to update password: %s"), {encrypted, userName});
            // The old keyring entry is dropped once the encrypted text has been written over the
            // reference.
            if (isReference(*column))
                CredentialStore::current().removePassword(column->mid(kReferencePrefix.size()));
        }
        return password;
    }
    // An encrypted column is decrypted with the profile's name. The outcome is whatever
    // PasswordVault::decrypt returns.
    return PasswordVault::decrypt(*column, userName);
}

int DbManager::getDriverLicensePointsForUser(const QString &userName) const
{
    SqlStatement query = prepare(QStringLiteral("SELECT DriverLicensePoints FROM Users WHERE Username=?"));
    query.bind(1, userName);
    // -1 when no row matches. With several rows, the last one's points are kept.
    int points = -1;
    while (query.step())
        points = int(query.integer(0));
    return points;
}

std::optional<double> DbManager::getLastUpdateDateForUser(const QString &userName) const
{
    SqlStatement query = prepare(QStringLiteral("SELECT LastUpdateDate FROM Users WHERE Username=?"));
    query.bind(1, userName);
    // Nothing when no row matches; otherwise the last row's value.
    std::optional<double> date;
    while (query.step())
        date = query.real(0);
    return date;
}

QString DbManager::getRealNameForUserWithUsername(const QString &userName) const
{
    SqlStatement query = prepare(QStringLiteral(
        "SELECT dad.DriverName FROM DriverAdditionalData dad INNER JOIN Users u ON u.Id = dad.UserId WHERE u.Username=?"));
    query.bind(1, userName);
    int rows = 0;
    // Falls back to the user name when the profile has no DriverAdditionalData row. With several
    // rows, the last name wins and a warning is logged.
    QString name = userName;
    while (query.step()) {
        name = query.text(0);
        ++rows;
    }
    if (rows > 1)
        qCWarning(lcStore, "More than one user found, something's wrong!");
    return name;
}

// --- Record reads ---

namespace {
// Column indexes 0 to 10 are Plate, Type, Destination, FuelType, EnvCompatibility, FuelPlant,
// PowerKw, PowerCv, RevExpiration, Antiparticolato and UserId. vehicleFromRow reads by these
// positions.
const char *const kVehicleSelect =
    "SELECT Vehicle.Plate,       Vehicle.Type,       Vehicle.Destination,       Vehicle.FuelType,       "
    "Vehicle.EnvCompatibility,       Vehicle.FuelPlant,       Vehicle.PowerKw,       Vehicle.PowerCv,       "
    "Vehicle.RevExpiration,       Vehicle.Antiparticolato,       Vehicle.UserId FROM Vehicle";

// Passes columns 1 to 6, then 8 and 9, and the plate last. PowerCv (7) and UserId (10) are not
// passed.
VehicleData vehicleFromRow(const SqlStatement &q)
{
    // The power text is what the database gives for the stored number (75 reads back as 75.0);
    // the horsepower is computed again from it.
    return VehicleData::fromTexts(optionalText(q, 1), optionalText(q, 2), optionalText(q, 3), optionalText(q, 4),
                                  optionalText(q, 5), optionalText(q, 6), optionalText(q, 8), optionalText(q, 9),
                                  optionalText(q, 0));
}
} // namespace

void DbManager::putVehiclesForUser(int userId, GeneralInfoPageData &data) const
{
    // The integer user id is spliced into the WHERE clause.
    SqlStatement query = prepare(QString::fromLatin1(kVehicleSelect) + QStringLiteral(" WHERE Vehicle.UserId=%1").arg(userId));
    while (query.step()) {
        const VehicleData v = vehicleFromRow(query);
        // Hands the fields to addVehicleWithType in its own order, with the plate last.
        data.addVehicleWithType(v.vehicleType, v.destination, v.fuelType, v.envCompatibility, v.fuelPlant,
                                v.powerKwString, v.revisionExpirationDate, v.apDevice, v.plateNumber);
    }
}

void DbManager::putRevisionCentersForUser(int userId, GeneralInfoPageData &data) const
{
    SqlStatement query = prepare(
        QStringLiteral("SELECT RevisionCenter.Name,       RevisionCenter.City,       RevisionCenter.Province,       "
                       "RevisionCenter.Address,       RevisionCenter.PhoneNumber,       RevisionCenter.Vehicles,       "
                       "RevisionCenter.UserId FROM RevisionCenter WHERE RevisionCenter.UserId=%1")
            .arg(userId));
    // The columns are passed in this order: Name (0), Province (2), City (1), Address, PhoneNumber
    // and Vehicles. The UserId column is read but not used.
    while (query.step())
        data.addAssistanceCenterWithName(optionalText(query, 0), optionalText(query, 2), optionalText(query, 1),
                                         optionalText(query, 3), optionalText(query, 4), optionalText(query, 5));
}

std::optional<GeneralInfoPageData> DbManager::getGeneralDataForUser(const QString &userName) const
{
    // Nothing unless exactly one profile holds the name. Vehicles, centres and points then come
    // from three separate queries.
    const int userId = getUserIdForUser(userName);
    if (userId == -1)
        return std::nullopt;
    GeneralInfoPageData data;
    putVehiclesForUser(userId, data);
    putRevisionCentersForUser(userId, data);
    data.driverLicensePoints = getDriverLicensePointsForUser(userName);
    return data;
}

std::optional<AdditionalDriverData> DbManager::getAdditionalDataForUserByUsername(const QString &userName) const
{
    SqlStatement query = prepare(
        QStringLiteral("SELECT dad.DriverName, dad.DriverLicenseNumber, dad.BirthDate, dad.LicenseExpirationDate "
                       "FROM DriverAdditionalData dad INNER JOIN Users u ON u.Id = dad.UserId WHERE u.Username = ?"));
    query.bind(1, userName);
    std::optional<AdditionalDriverData> result;
    int rows = 0;
    while (query.step()) {
        AdditionalDriverData d;
        d.driverName = optionalText(query, 0);
        d.driverLicenseNumber = optionalText(query, 1);
        d.birthDate = optionalText(query, 2);
        // A NULL licence expiration reads as "ND". A NULL in the other three columns reads as
        // nothing.
        d.licenseExpirationDate = query.isNull(3) ? QStringLiteral("ND") : query.text(3);
        result = d;
        ++rows;
    }
    // With several rows, the last one is the result and a warning is logged.
    if (rows > 1)
        qCWarning(lcStore, "More than one user found, something's wrong!");
    return result;
}

DriverLicenseHistoryPageData DbManager::getDriverLicenseHistoryForUser(const QString &userName) const
{
    DriverLicenseHistoryPageData data;
    // The additional data may be nothing. The events follow, one per DriverLicenseHistory row.
    data.additionalDriverData = getAdditionalDataForUserByUsername(userName);
    SqlStatement query = prepare(
        QStringLiteral("SELECT dlh.Date,       dlh.EventDescription,       dlh.Cause,       dlh.PointsDelta,       "
                       "dlh.UserId FROM DriverLicenseHistory dlh INNER JOIN Users u ON u.Id = dlh.UserId WHERE u.Username=?"));
    query.bind(1, userName);
    while (query.step())
        data.addEventWithDate(optionalText(query, 0), int(query.integer(3)), optionalText(query, 1),
                              optionalText(query, 2));
    return data;
}

QList<VehicleData> DbManager::getAllStoredVehicles() const
{
    QList<VehicleData> vehicles;
    // Every profile's vehicles together. The owner is not carried in the result.
    SqlStatement query = prepare(QString::fromLatin1(kVehicleSelect));
    while (query.step())
        vehicles.append(vehicleFromRow(query));
    return vehicles;
}

int DbManager::checkVehicleExists(const QString &plate) const
{
    // -2 when the connection is closed or the count cannot be prepared.
    if (!isOpen())
        return -2;
    SqlStatement query = prepare(QStringLiteral("SELECT COUNT(Id) FROM Vehicle WHERE plate = ? COLLATE NOCASE"));
    if (!query.isValid())
        return -2;
    // The trimmed plate is compared without regard to case. For example, " ab123cd " matches
    // "AB123CD". A count of two or more gives -1, and a failed step counts as 0.
    query.bind(1, plate.trimmed());
    const qint64 count = query.step() ? query.integer(0) : 0;
    if (count == 0)
        return 0;
    return count == 1 ? 1 : -1;
}

// --- Writes ---

bool DbManager::storeUserWithName(const QString &userName, const QString &password, int points)
{
    // The password is encrypted, or emptied when no key can be had, before the profile row is
    // written.
    return insertUserRow(*this, userName, keepPassword(*this, userName, password), points);
}

bool DbManager::storeUserVehicles(const GeneralInfoPageData &data)
{
    qCInfo(lcStore, "Storing user vehicles infos");
    // The owner is the last Users key issued, which is the profile inserted last. This step must
    // therefore follow insertUserRow.
    const int owner = getCurrentPrimaryKeyFromTable(QStringLiteral("Users"));
    bool ok = true;
    for (const VehicleData &v : data.vehicles()) {
        // The powers are spliced in through number(), so a value that is not finite goes in as 0.
        // The texts are bound.
        const QString sql =
            QStringLiteral("INSERT INTO Vehicle(Plate,Type,Destination,FuelType,EnvCompatibility,FuelPlant,PowerKw,"
                           "PowerCv,RevExpiration,Antiparticolato,UserId)VALUES(?, ?, ?, ?, ?, ?, %1, %2, ?,?, %3)")
                .arg(number(v.powerKwFloat), number(v.powerCvFloat))
                .arg(owner);
        qCInfo(lcStore, "Executing query: %s", qPrintable(sql));
        // Each vehicle has its own statement. A failure is recorded in `ok`, and the loop carries
        // on with the next vehicle.
        ok &= execLogged(sql, QStringLiteral("Failed to store vehicle: %s"),
                         {param(v.plateNumber), param(v.vehicleType), param(v.destination), param(v.fuelType),
                          param(v.envCompatibility), param(v.fuelPlant), param(v.revisionExpirationDate),
                          param(v.apDevice)});
    }
    return ok;
}

bool DbManager::storeUserRevisionCenters(const GeneralInfoPageData &data)
{
    qCInfo(lcStore, "Storing user revision centers infos");
    // Same owner rule as the vehicles: the last Users key issued.
    const int owner = getCurrentPrimaryKeyFromTable(QStringLiteral("Users"));
    bool ok = true;
    for (const AssistanceCenterData &c : data.assistanceCenters()) {
        const QString sql = QStringLiteral("INSERT INTO RevisionCenter (Name,City,Province,Address,PhoneNumber,Vehicles,"
                                           "UserId)VALUES(?, ?, ?, ?, ?, ?, %1)")
                                .arg(owner);
        qCInfo(lcStore, "Executing query %s", qPrintable(sql));
        ok &= execLogged(sql, QStringLiteral("Failed to store revision center: %s"),
                         {param(c.name), param(c.city), param(c.province), param(c.address), param(c.phoneNumber),
                          param(c.types)});
    }
    return ok;
}

bool DbManager::storeDriverLicenseHistoryData(const DriverLicenseHistoryPageData &data)
{
    // The owner is the last Users key issued. The points delta and the owner are spliced into the
    // text; date, description and cause are bound.
    const int owner = getCurrentPrimaryKeyFromTable(QStringLiteral("Users"));
    bool ok = true;
    for (const DriverLicenseHistoryEntry &e : data.events()) {
        ok &= execLogged(QStringLiteral("INSERT INTO DriverLicenseHistory (Date, EventDescription, Cause, PointsDelta, "
                                        "UserId)VALUES(?, ?, ?, %1, %2)")
                             .arg(e.pointsDelta)
                             .arg(owner),
                         QStringLiteral("Failed to store history event: %s"),
                         {param(e.date), param(e.eventDescription), param(e.cause)});
    }
    qCInfo(lcStore, "Stored data for Driver License History");
    return ok;
}

bool DbManager::storeAdditionalDriverInfoData(const DriverLicenseHistoryPageData &data)
{
    const int owner = getCurrentPrimaryKeyFromTable(QStringLiteral("Users"));
    // Without additional data a row is still inserted, holding a default-constructed record's
    // values.
    const AdditionalDriverData d = data.additionalDriverData.value_or(AdditionalDriverData{});
    const bool ok = execLogged(QStringLiteral("INSERT INTO DriverAdditionalData (UserId, DriverName, DriverLicenseNumber, "
                                              "BirthDate, LicenseExpirationDate) VALUES(%1, ?, ?, ?, ?)")
                                   .arg(owner),
                               QStringLiteral("Failed to store additional driver data: %s"),
                               {param(d.driverName), param(d.driverLicenseNumber), param(d.birthDate),
                                param(d.licenseExpirationDate)});
    qCInfo(lcStore, "Stored data for Additional Driver Info");
    return ok;
}

bool DbManager::storeUserInfoPageData(const std::optional<UserInfoPageData> &data, const QString &userName)
{
    QVariantList params;
    // A copy is converted, so the caller's record keeps its absent fields.
    if (data) {
        UserInfoPageData record = *data;
        record.convertNullToEmptyString();
        for (const OptionalText &field : record.fields)
            params << *field;
    } else {
        // The file format keeps the row of an absent record with the text "(null)" in every column.
        for (int i = 0; i < UserInfoPageData::kFieldCount; ++i)
            params << QStringLiteral("(null)");
    }
    // One '?' per field, joined with commas after the UserId. With three fields and user 7, the
    // list would read "(7,?,?,?)".
    QStringList marks;
    for (int i = 0; i < UserInfoPageData::kFieldCount; ++i)
        marks << QStringLiteral("?");
    const bool ok = execLogged(
        QStringLiteral("INSERT INTO UserInfo (UserId, Name, Surname, FiscalCode, Gender, BirthPlace, BirthDistrict, "
                       "BirthCountry, BirthDate,ResidenceAddress, ResidenceCity, ResidenceDistrict, ResidencePostalCode, "
                       "FiscalAddress, FiscalCity, FiscalDistrict,FiscalPostalCode, DriverLicenseCode, PhoneNumber, "
                       "MobileNumber, Email, Work,AcademicTitle, AlertPointChanges, AlertCarRevision, "
                       "AlertDriverLicense)VALUES(%1,%2)")
            .arg(getUserIdForUser(userName))
            .arg(marks.join(',')),
        QStringLiteral("Failed to store user info: %s"), params);
    qCInfo(lcStore, "Stored data for User Info");
    return ok;
}

bool DbManager::updateLastUpdateDate(const QString &userName, const QString &password)
{
    // The Id is spliced into both UPDATE statements.
    const int userId = getUserIdForUser(userName);
    bool ok = execBatch(
        QStringLiteral("UPDATE Users SET LastUpdateDate = %1 WHERE Id = %2;").arg(number(now())).arg(userId));
    if (!ok)
        qCWarning(lcStore, "Failed executing SQL statement.");
    // The password the login just accepted is kept, also when the data did not change (it may
    // have been typed again after the stored one became unreadable).
    if (ok && !password.isEmpty() && getPasswordForUser(userName) != password) {
        const QString column = keepPassword(*this, userName, password);
        if (!column.isEmpty()) {
            eraseFreedSpace(*this);
            // `ok` becomes the result of the password write.
            ok = execLogged(QStringLiteral("UPDATE Users SET Password = ? WHERE Id = %1").arg(userId),
                            QStringLiteral("Failed to update password: %s"), {column});
        }
    }
    qCInfo(lcStore, "Updated LastUpdateDate for User %s", qPrintable(userName));
    return ok;
}

bool DbManager::storeData(const DriverDataSet &data, const QString &userName, const QString &password)
{
    // Missing parts are only logged. Defaults stand in for them below.
    if (!data.generalInfoData)
        qCWarning(lcStore, "generalData is nil");
    if (!data.driverLicenseHistoryData)
        qCWarning(lcStore, "licenseHistoryPageData is nil");
    if (!data.userInfoData)
        qCInfo(lcStore, "userInfoPageData is nil");

    // The keyring may need the event loop: ask it before the transaction starts.
    const QString passwordColumnText = keepPassword(*this, userName, password);
    // Without general data, the profile is stored with default points and no vehicles or revision
    // centres.
    const GeneralInfoPageData general = data.generalInfoData.value_or(GeneralInfoPageData{});
    const DriverLicenseHistoryPageData history = data.driverLicenseHistoryData.value_or(DriverLicenseHistoryPageData{});

    // The steps run one after another, and a failure skips the rest through &&. Returning false
    // rolls back the whole transaction, including the removal of the old rows, so the previous
    // data stay.
    return inTransaction("Storing driver data", [&] {
        bool ok = insertUserRow(*this, userName, passwordColumnText, general.driverLicensePoints);
        ok = ok && storeUserVehicles(general);
        ok = ok && storeUserRevisionCenters(general);
        ok = ok && storeDriverLicenseHistoryData(history);
        ok = ok && storeAdditionalDriverInfoData(history);
        ok = ok && storeUserInfoPageData(data.userInfoData, userName);
        return ok;
    });
}

bool DbManager::removeAllDataForUser(const QString &userName)
{
    // The Id and the password column are read before the transaction, because the rows are gone
    // afterwards.
    const int id = getUserIdForUser(userName);
    const std::optional<QString> column = passwordColumn(*this, userName);
    const bool removed = inTransaction("Removing user data", [&] { return removeRows(*this, id); });
    // The keyring entry of an old reference is removed only after the deletion committed.
    if (removed && id != -1 && column && isReference(*column))
        CredentialStore::current().removePassword(column->mid(kReferencePrefix.size()));
    // The deadlines are rebuilt even when the removal failed. The result needs both steps to
    // succeed.
    const bool rebuilt = updateExpirations();
    return removed && rebuilt;
}

int DbManager::secureStoredPasswords()
{
    struct Row {
        int id;
        QString userName;
        QString column;
    };
    // A closed connection reports 0 rows still to secure.
    if (!isOpen())
        return 0;
    QList<Row> unsecured;
    {
        SqlStatement query = prepare(QStringLiteral("SELECT Id, Username, Password FROM Users"));
        while (query.step())
            if (!query.isNull(2) && needsSecuring(query.text(2)))
                unsecured.append({int(query.integer(0)), query.text(1), query.text(2)});
    }
    if (unsecured.isEmpty())
        return 0;
    eraseFreedSpace(*this);
    int remaining = 0;
    for (const Row &row : std::as_const(unsecured)) {
        const std::optional<QString> password = unsecuredPassword(row.column);
        // A fresh sample is looked up for each row. Once one row is encrypted, the later rows are
        // tied to its key.
        const std::optional<QString> encrypted =
            password ? PasswordVault::encrypt(*password, row.userName, storedPasswordSample(*this)) : std::nullopt;
        // The UPDATE runs only when encryption succeeded. A row that fails either step keeps its
        // column and its keyring entry, and counts as remaining.
        if (!encrypted
            || !execLogged(QStringLiteral("UPDATE Users SET Password = ? WHERE Id = %1").arg(row.id),
                           QStringLiteral("Failed to update password: %s"), {*encrypted})) {
            ++remaining;
            continue;
        }
        // The reference's keyring entry is dropped only after the row was rewritten.
        if (isReference(row.column))
            CredentialStore::current().removePassword(row.column.mid(kReferencePrefix.size()));
    }
    if (remaining > 0)
        qCWarning(lcStore, "%d stored password(s) not yet encrypted: no key available", remaining);
    // The count of rows that keep their old, unencrypted column.
    return remaining;
}
