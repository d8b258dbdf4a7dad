/*
 * Keeps one process-wide count of urgent deadlines. It tells the tab about changes through
 * countChanged and tells the launcher through a D-Bus signal. The launcher is told only after
 * start, which subscribes to both deadline notifications so that each one triggers update; an
 * update before start refreshes only the count and the signal.
 */
#include "platform/DeadlineBadge.h"

#include "core/NotificationCenter.h"
#include "deadlines/DeadlineActions.h"
#include "store/DbManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>

DeadlineBadge *DeadlineBadge::instance()
{
    // Created on first use and never deleted, so it lives as long as the process.
    static DeadlineBadge *badge = new DeadlineBadge;
    return badge;
}

void DeadlineBadge::start()
{
    // The observers are registered only once, so calling start again just recounts.
    if (!m_started) {
        m_started = true;
        NotificationCenter &center = NotificationCenter::defaultCenter();
        center.addObserver(this, QStringLiteral("expirationsDataChangedNotification"), [this](const Notification &) { update(); });
        center.addObserver(this, QString::fromLatin1(DbManager::kExpirationEditedNotification),
                           [this](const Notification &) { update(); });
    }
    update();
}

void DeadlineBadge::update()
{
    DbManager *db = DbManager::instance();
    // A closed store counts as zero; the previous number is not kept.
    const int count = db->isOpen() ? DeadlineActions::urgentCount(*db) : 0;
    if (m_started && count != m_launcherCount) {
        m_launcherUpdated = publishLauncherCount(QString::fromLatin1(kDesktopEntry), count);
        // After a failed send the remembered count is -1, which no real count equals, so the next
        // update tries again.
        m_launcherCount = m_launcherUpdated ? count : -1;
    }
    if (count != m_count) {
        m_count = count;
        emit countChanged(count);
    }
}

bool DeadlineBadge::publishLauncherCount(const QString &desktopEntry, int count)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kObjectPath),
                                                     QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    const QVariantMap properties{
        {QStringLiteral("count"), QVariant::fromValue(qint64(count))},
        {QStringLiteral("count-visible"), count > 0},
    };
    signal << QStringLiteral("application://") + desktopEntry << properties;
    return bus.send(signal);
}
