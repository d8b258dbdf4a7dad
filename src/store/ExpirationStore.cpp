// The deadline operations of the store: table Expirations and the first-use flag of Version.

#include "store/DbManager.h"

#include "core/Logging.h"
#include "core/NotificationCenter.h"

namespace {

// The seven columns that readExpirations expects, in the order its indices assume: Date 0,
// Description 1, Action 2, SetByUser 3, plate 4, Id 5, IsFinished 6. The text ends with a space
// after the table name, so a WHERE clause can be appended directly.
const QString kSelectColumns = QStringLiteral(
    "SELECT Date,       Description,       Action,       SetByUser,       PlateNumberIfBolloOrRevision, Id, IsFinished "
    "FROM Expirations ");

// Seconds since 1970 written as the statements' "%f" (six decimals).
QString secondsText(const QDateTime &when)
{
    // Milliseconds divided by 1000 give seconds with a fraction, so a moment 1500 ms after 1970
    // becomes "1.500000". The result is pasted into the SQL text, not bound.
    return QString::asprintf("%f", double(when.toMSecsSinceEpoch()) / 1000.0);
}

QDateTime fromSeconds(double seconds)
{
    // This is the inverse of secondsText: seconds are scaled back to milliseconds and rounded, so
    // a stored 1.5004 reads as 1500 ms, in local time.
    return QDateTime::fromMSecsSinceEpoch(qRound64(seconds * 1000.0), Qt::LocalTime);
}

// Rows of the standard column list: Date, Description, Action, SetByUser, plate, Id, IsFinished.
QList<Expiration> readExpirations(SqlStatement &query)
{
    QList<Expiration> list;
    // Builds one Expiration per row until step() reports no more, so a statement that failed to
    // prepare yields an empty list. Column 6 (IsFinished) is passed before column 5 (Id).
    while (query.step()) {
        list.append(Expiration(fromSeconds(query.real(0)), query.text(1), query.text(2), query.integer(3) != 0,
                               query.text(4), query.integer(6) != 0, int(query.integer(5))));
    }
    return list;
}

} // namespace

QList<Expiration> DbManager::getUnfinishedExpirations() const
{
    SqlStatement query = prepare(kSelectColumns + QStringLiteral("WHERE IsFinished = 0 ORDER BY Date ASC"));
    return readExpirations(query);
}

QList<Expiration> DbManager::getFinishedExpirations() const
{
    // Completed deadlines come newest first, the reverse of the unfinished list's order.
    SqlStatement query = prepare(kSelectColumns + QStringLiteral("WHERE IsFinished = 1 ORDER BY Date DESC"));
    return readExpirations(query);
}

std::optional<Expiration> DbManager::getExpirationWithId(int identifier) const
{
    SqlStatement query = prepare(kSelectColumns + QStringLiteral("WHERE Id=%1").arg(identifier));
    const QList<Expiration> rows = readExpirations(query);
    if (rows.isEmpty())
        return std::nullopt;
    // When several rows share the Id, the last one read is returned; no row gives nothing.
    return rows.last();
}

bool DbManager::expirationExistsWithId(int identifier) const
{
    SqlStatement query = prepare(QStringLiteral("SELECT * FROM Expirations WHERE Id=%1").arg(identifier));
    int rows = 0;
    while (query.step())
        ++rows;
    // True only for exactly one matching row, so both zero and duplicate rows give false.
    return rows == 1;
}

QList<Expiration> DbManager::getAllExpirationsNotSetByTheUserAndFinished() const
{
    SqlStatement query = prepare(QStringLiteral(
        "SELECT Date,       Description,       Action,       PlateNumberIfBolloOrRevision, Id, IsFinished "
        "FROM Expirations WHERE SetByUser = 0 AND IsFinished = 1 ORDER BY Date ASC"));
    QList<Expiration> list;
    while (query.step()) {
        // This query leaves out SetByUser, so the indices shift: plate is 3, Id 4, IsFinished 5.
        // SetByUser is passed as false because the WHERE clause admits only rows where it is 0.
        list.append(Expiration(fromSeconds(query.real(0)), query.text(1), query.text(2), false, query.text(3),
                               query.integer(5) != 0, int(query.integer(4))));
    }
    return list;
}

bool DbManager::addUserSetExpirationWithDate(const QDateTime &date, const QString &description,
                                             const QString &action)
{
    // The date goes into the SQL text through secondsText, while description and action are bound
    // as parameters. SetByUser is 1, the plate is empty and IsFinished is 0.
    const bool ok = execLogged(
        QStringLiteral("INSERT INTO Expirations (Date, Description, Action, SetByUser, PlateNumberIfBolloOrRevision, "
                       "IsFinished)VALUES(%1, ?, ?, 1, \"\", 0)")
            .arg(secondsText(date)),
        QStringLiteral("Failed to add the user deadline: %s"), {description, action});
    sendExpirationsChangedNotification();
    return ok;
}

bool DbManager::updateExpirationWithId(int identifier, const Expiration &newData)
{
    const bool ok = writeExpirationData(identifier, newData);
    // Only a successful write posts the edited notification, which carries the deadline's Id under
    // "expirationId".
    if (ok)
        NotificationCenter::defaultCenter().post(QString::fromLatin1(kExpirationEditedNotification), nullptr,
                                                 {{QStringLiteral("expirationId"), identifier}});
    return ok;
}

bool DbManager::writeExpirationData(int identifier, const Expiration &newData)
{
    // Only Description, Action and Date change; SetByUser, plate and IsFinished keep their stored
    // values. No notification is sent here: the public update posts one after calling this.
    return execLogged(QStringLiteral("UPDATE Expirations SET  Description = ?,  Action = ?,  Date = %1 WHERE Id = %2")
                          .arg(secondsText(newData.when()))
                          .arg(identifier),
                      QStringLiteral("Failed to update deadline %1: %s").arg(identifier),
                      {newData.description(), newData.action()});
}

bool DbManager::updateExpirationWithId(int identifier, bool newFinishedState)
{
    // The boolean is written as 1 or 0, the two values the finished and unfinished queries filter
    // on.
    const bool ok = execLogged(QStringLiteral("UPDATE Expirations SET IsFinished = %1 WHERE Id = %2")
                                   .arg(newFinishedState ? 1 : 0)
                                   .arg(identifier),
                               QStringLiteral("Failed to change the completed state of deadline %1: %s").arg(identifier));
    if (ok)
        NotificationCenter::defaultCenter().post(QString::fromLatin1(kExpirationEditedNotification), nullptr,
                                                 {{QStringLiteral("expirationId"), identifier}});
    return ok;
}

bool DbManager::deleteUserSetExpirationWithId(int identifier)
{
    // The statement matches on Id alone, so an automatic deadline with that Id is removed as well.
    const bool ok = execLogged(QStringLiteral("DELETE FROM Expirations WHERE Id=%1").arg(identifier),
                               QStringLiteral("Failed to delete deadline %1: %s").arg(identifier));
    sendExpirationsChangedNotification();
    return ok;
}

bool DbManager::storeLicenseExpiration(const Expiration &expiration)
{
    // Stores an automatic licence deadline with SetByUser 0, an empty plate and IsFinished 0. No
    // notification is posted.
    return execLogged(
        QStringLiteral("INSERT INTO Expirations (Date, Description, Action, SetByUser, PlateNumberIfBolloOrRevision, "
                       "IsFinished) VALUES(%1, ?, ?, 0, \"\", %2)")
            .arg(secondsText(expiration.when()))
            .arg(0),
        QStringLiteral("Failed to store the licence deadline: %s"), {expiration.description(), expiration.action()});
}

bool DbManager::storeRevisionExpiration(const Expiration &expiration)
{
    // Same insert as the licence one, except that the plate is bound as a third parameter.
    return execLogged(
        QStringLiteral("INSERT INTO Expirations (Date, Description, Action, SetByUser, PlateNumberIfBolloOrRevision, "
                       "IsFinished) VALUES(%1, ?, ?, 0, ?, %2)")
            .arg(secondsText(expiration.when()))
            .arg(0),
        QStringLiteral("Failed to store the inspection deadline: %s"),
        {expiration.description(), expiration.action(), expiration.plate()});
}

bool DbManager::storeBolloExpiration(const Expiration &expiration)
{
    // Same statement as the inspection insert, with its own log message.
    return execLogged(
        QStringLiteral("INSERT INTO Expirations (Date, Description, Action, SetByUser, PlateNumberIfBolloOrRevision, "
                       "IsFinished)VALUES(%1, ?, ?, 0, ?, %2)")
            .arg(secondsText(expiration.when()))
            .arg(0),
        QStringLiteral("Failed to store the tax deadline: %s"),
        {expiration.description(), expiration.action(), expiration.plate()});
}

bool DbManager::removeAllExpirationsNotSetByTheUserAndUnfinished()
{
    // Leaves user-set deadlines and finished automatic ones in place, and posts no notification.
    return execLogged(QStringLiteral("DELETE FROM Expirations WHERE SetByUser = 0 AND IsFinished = 0"),
                      QStringLiteral("Failed to remove the automatic deadlines: %s"));
}

void DbManager::sendExpirationsChangedNotification() const
{
    // The store is not an object of the notification centre; observers match on the name.
    NotificationCenter::defaultCenter().post(QStringLiteral("expirationsDataChangedNotification"));
}

bool DbManager::isFirstTimeInNewRodidari() const
{
    SqlStatement query = prepare(QStringLiteral("SELECT HasEnteredRodidari FROM Version LIMIT 1"));
    // With no Version row the answer is false; otherwise it is true while the flag is 0.
    if (!query.step())
        return false;
    return query.integer(0) == 0;
}

bool DbManager::checkHasEnteredRodidariFlag()
{
    // Without a WHERE clause every Version row gets the flag, so after a successful run
    // isFirstTimeInNewRodidari returns false.
    return execLogged(QStringLiteral("UPDATE Version SET HasEnteredRodidari = 1;"),
                      QStringLiteral("Update to v3.1: Failed to alter Version Table. Error details: %s"));
}
