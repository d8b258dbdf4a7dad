#pragma once

#include "records/Expiration.h"

#include <QList>
#include <QString>
#include <QStringList>

// Reminders while the app is closed: one desktop notification (org.freedesktop.Notifications on
// the session bus) for each pending deadline that has become urgent or overdue since the last
// run, never twice for the same deadline and date. What was already announced is kept in a small
// file of the data folder.
namespace DeadlineNotifier {

// "Promemoria scadenze.json" in the data folder.
QString defaultStatePath();

// The key of a deadline's announcement: what it is and the day it falls on.
QString noticeKey(const Expiration &expiration);

// The pending deadlines of `pending` that are urgent or overdue and not among `announced`.
QList<Expiration> dueForNotice(const QList<Expiration> &pending, const QStringList &announced);

// The notification's texts.
QString noticeTitle(const Expiration &expiration);
QString noticeBody(const Expiration &expiration);

struct Result {
    QList<Expiration> sent;
    int failed = 0;          // notifications the server did not take (tried again next run)
    bool serviceAvailable = true;
    QString error;           // Italian, when something could not be done
};

// Reads the store's pending deadlines, sends what is due and remembers it in `statePath`. Keys of
// deadlines that are no longer pending are forgotten, so the file stays small.
Result run(const QString &statePath = defaultStatePath());

} // namespace DeadlineNotifier
