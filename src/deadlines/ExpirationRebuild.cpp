/*
 * Removes every automatic deadline that is still pending, keeping user and completed ones, then
 * posts the change notification.
 */
#include "store/DbManager.h"

#include "app/Logging.h"
#include "app/NotificationCenter.h"

void DbManager::updateExpirations()
{
    execLogged(QStringLiteral("DELETE FROM Expirations WHERE SetByUser = 0 AND IsFinished = 0"),
               QStringLiteral("Failed to remove the automatic deadlines: %s"));
    NotificationCenter::defaultCenter().post(QStringLiteral("expirationsDataChangedNotification"));
}
