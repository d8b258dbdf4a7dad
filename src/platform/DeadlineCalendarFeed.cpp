/*
 * Keeps a calendar file in step with the store's pending deadlines. start subscribes to the two
 * deadline notifications and writes at once; each notification rewrites the whole file, and stop
 * unsubscribes. Every rewrite sets lastError, emits rewritten with its outcome and logs a failure.
 * Without a path or an open store the previous file is left untouched.
 */
#include "platform/DeadlineCalendarFeed.h"

#include "core/FSUtils.h"
#include "core/NotificationCenter.h"
#include "deadlines/CalendarExport.h"
#include "platform/PlatformLogging.h"
#include "store/DbManager.h"

#include <QDir>
#include <QFileInfo>

DeadlineCalendarFeed::DeadlineCalendarFeed(QObject *parent)
    : DeadlineCalendarFeed(defaultPath(), parent)
{
}

DeadlineCalendarFeed::DeadlineCalendarFeed(const QString &path, QObject *parent)
    : QObject(parent)
    , m_path(path)
{
}

QString DeadlineCalendarFeed::defaultPath()
{
    const QString folder = FSUtils::applicationDocumentsDirectory();
    // With no documents folder the path is empty, and rewrite reports that as an error rather than
    // writing somewhere unintended.
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QString::fromLatin1(kFileName));
}

void DeadlineCalendarFeed::start()
{
    // Prevents a second set of observers, which would rewrite the file twice per change.
    if (m_started)
        return;
    m_started = true;
    NotificationCenter &center = NotificationCenter::defaultCenter();
    const auto follow = [this](const Notification &) { rewrite(); };
    center.addObserver(this, QStringLiteral("expirationsDataChangedNotification"), follow);
    center.addObserver(this, QString::fromLatin1(DbManager::kExpirationEditedNotification), follow);
    rewrite();
}

void DeadlineCalendarFeed::stop()
{
    if (!m_started)
        return;
    m_started = false;
    // Removes every observer this object registered at the center.
    NotificationCenter::defaultCenter().removeObserver(this);
}

bool DeadlineCalendarFeed::rewrite()
{
    bool ok = false;
    DbManager *db = DbManager::instance();
    if (m_path.isEmpty()) {
        m_lastError = QStringLiteral("Nessuna cartella dei dati per il calendario delle scadenze.");
    } else if (!db->isOpen()) {
        // An empty calendar would remove every event from the subscribed calendars.
        m_lastError = QStringLiteral("Archivio non disponibile: il calendario delle scadenze non è stato aggiornato.");
    } else {
        // The mkpath result is not checked; if the folder cannot be made, writeFile fails and its
        // error is reported.
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        QString error;
        // The full pending list is written each time, not only the change, so the file always
        // matches the store.
        ok = CalendarExport::writeFile(m_path, db->getUnfinishedExpirations(), &error);
        m_lastError = ok ? QString()
                         : QStringLiteral("Impossibile scrivere il calendario delle scadenze %1: %2").arg(m_path, error);
    }
    if (!ok)
        qCWarning(lcPlatform, "%s", qPrintable(m_lastError));
    emit rewritten(ok);
    return ok;
}
