/*
 * Implements the deadline actions on top of DbManager: completing or reopening a deadline, saving
 * a user deadline after validating it, and counting urgent ones. setFinished writes the new state
 * first. Only when an automatic tax deadline actually changes state does it call updateExpirations
 * and then look the deadline up again, because its row may be gone afterwards.
 */
#include "deadlines/DeadlineActions.h"

#include "store/DbManager.h"

namespace DeadlineActions {

namespace {
// isTaxDeadline matches this prefix case-insensitively at the start of an automatic deadline's
// description.
const QString kTaxDescription = QStringLiteral("Scadenza bollo per il veicolo targato");

// The row that holds `before` after a rebuild: same description, plate and date.
int findSameDeadline(const DbManager &db, const Expiration &before, bool finished)
{
    // Searches the list for the new state, since the deadline has just been set to it.
    // Description, plate and date must all match; otherwise the function returns -1.
    const QList<Expiration> list = finished ? db.getFinishedExpirations() : db.getUnfinishedExpirations();
    for (const Expiration &e : list) {
        if (e.description() == before.description() && e.plate() == before.plate() && e.when() == before.when())
            return e.identifier();
    }
    return -1;
}
} // namespace

bool isTaxDeadline(const Expiration &expiration)
{
    return !expiration.setByUser() && expiration.description().startsWith(kTaxDescription, Qt::CaseInsensitive);
}

int setFinished(DbManager &db, int identifier, bool finished)
{
    // The deadline is read before the write, so its old completion state and its content are still
    // known afterwards.
    const std::optional<Expiration> before = db.getExpirationWithId(identifier);
    if (!before)
        return -1;
    if (!db.updateExpirationWithId(identifier, finished))
        return -1;
    // Non-tax deadlines, and tax deadlines already in the requested state, keep their id with no
    // further store call.
    if (!isTaxDeadline(*before) || before->isCompleted() == finished)
        return identifier;
    // A completed tax deadline brings its estimated next payment; reopened, the estimate goes and
    // the deadline itself is derived again (as a new row) from the stored tax record.
    db.updateExpirations();
    // If the row survived updateExpirations, its id is unchanged.
    if (db.expirationExistsWithId(identifier))
        return identifier;
    return findSameDeadline(db, *before, finished);
}

SaveResult saveUserDeadline(DbManager &db, int identifier, const QDate &day, const QString &description,
                            int *savedIdentifier)
{
    // A description of only whitespace counts as empty. It is checked before the date, so it takes
    // precedence when both are wrong.
    if (description.trimmed().isEmpty())
        return SaveResult::EmptyDescription;
    if (!day.isValid())
        return SaveResult::InvalidDate;
    const QDateTime when = Expiration::userDeadlineDate(day);
    const QString action = Expiration::userDeadlineAction(day);
    // A negative identifier means a new deadline. Its id is read afterwards as the table's current
    // primary key.
    if (identifier < 0) {
        if (!db.addUserSetExpirationWithDate(when, description, action))
            return SaveResult::WriteFailed;
        if (savedIdentifier)
            *savedIdentifier = db.getCurrentPrimaryKeyFromTable(QStringLiteral("Expirations"));
        return SaveResult::Saved;
    }
    const std::optional<Expiration> stored = db.getExpirationWithId(identifier);
    // Both a readable row and its existence are required; otherwise NotFound is returned and
    // nothing is written.
    if (!stored || !db.expirationExistsWithId(identifier))
        return SaveResult::NotFound;
    if (!stored->setByUser())
        return SaveResult::NotEditable;
    // Date, description and action are replaced, while the plate and completed state are copied
    // from the stored row.
    const Expiration edited(when, description, action, stored->setByUser(), stored->plate(), stored->isCompleted(),
                            identifier);
    if (!db.updateExpirationWithId(identifier, edited))
        return SaveResult::WriteFailed;
    if (savedIdentifier)
        *savedIdentifier = identifier;
    return SaveResult::Saved;
}

QString saveResultText(SaveResult result)
{
    switch (result) {
    case SaveResult::Saved:
        return QString();
    case SaveResult::EmptyDescription:
        return QStringLiteral("Inserire una descrizione");
    case SaveResult::NotFound:
        return QStringLiteral("La scadenza non esiste più.");
    case SaveResult::NotEditable:
        return QStringLiteral("Non puoi modificare questa scadenza");
    case SaveResult::InvalidDate:
        return QStringLiteral("Data non valida");
    case SaveResult::WriteFailed:
        // WriteFailed falls through to the generic message after the switch.
        break;
    }
    return QStringLiteral("Impossibile salvare la scadenza");
}

int urgentCount(const QList<Expiration> &pending)
{
    int count = 0;
    for (const Expiration &e : pending) {
        // Only Urgent and Expired count; any other status is ignored.
        if (e.status() == Expiration::Urgent || e.status() == Expiration::Expired)
            ++count;
    }
    return count;
}

int urgentCount(const DbManager &db)
{
    return urgentCount(db.getUnfinishedExpirations());
}

} // namespace DeadlineActions
