#pragma once

#include "records/Expiration.h"

#include <QDate>
#include <QList>
#include <QString>

class DbManager;

// What the deadline screens and the command-line tool do to a deadline, in one place: complete
// or reopen it, save a deadline of the user's own, count the urgent ones.
namespace DeadlineActions {

// Whether the deadline is an automatic tax deadline (its estimated next payment included).
bool isTaxDeadline(const Expiration &expiration);

// Marks the deadline completed or pending again. For a tax deadline the automatic deadlines are
// rebuilt at once, so that the estimated next payment appears (or goes) without waiting for the
// next rebuild; the rebuild may give the deadline a new row, whose Id is returned. Returns the
// deadline's Id after the change, or -1 when it does not exist or the write failed.
int setFinished(DbManager &db, int identifier, bool finished);

enum class SaveResult {
    Saved,
    EmptyDescription, // "Inserire una descrizione"
    NotFound,         // the deadline to edit no longer exists: nothing written
    NotEditable,      // an automatic deadline
    InvalidDate,
    WriteFailed,
};

// Saves a deadline of the user's own: a new one for identifier -1, else the edit of that one. The
// date is `day` at 10:30 local time and the action "Scadenza: " + the day in the full Italian
// date style. An edited deadline keeps its completed state. *savedIdentifier (when given) gets
// the row's Id.
SaveResult saveUserDeadline(DbManager &db, int identifier, const QDate &day, const QString &description,
                            int *savedIdentifier = nullptr);
// The Italian message of a failed save (empty for Saved).
QString saveResultText(SaveResult result);

// The number of pending deadlines that are urgent (less than 30 days ahead) or already overdue:
// the badge count.
int urgentCount(const QList<Expiration> &pending);
int urgentCount(const DbManager &db);

} // namespace DeadlineActions
