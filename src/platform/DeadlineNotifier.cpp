/*
 * Sends one desktop notification for each urgent or expired pending deadline that has not been
 * announced yet, and records what was announced in a JSON file of keys. run reads the store and
 * that file, picks the due deadlines with dueForNotice, drops keys of deadlines no longer pending,
 * and sends through org.freedesktop.Notifications on the session bus. It then writes the key list
 * back only if it changed and republishes the launcher count. Because each key joins the event UID
 * with the day, a deadline moved to another day is announced again.
 */
#include "platform/DeadlineNotifier.h"

#include "core/FSUtils.h"
#include "deadlines/CalendarExport.h"
#include "deadlines/DeadlineActions.h"
#include "platform/DeadlineBadge.h"
#include "store/DbManager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSet>

namespace DeadlineNotifier {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");

// A missing or unreadable file, or content that is not a JSON array, gives an empty list, so every
// urgent deadline counts as not yet announced.
QStringList readAnnounced(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList keys;
    for (const QJsonValue &v : QJsonDocument::fromJson(file.readAll()).array())
        keys << v.toString();
    return keys;
}

bool writeAnnounced(const QString &path, const QStringList &keys)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(QJsonArray::fromStringList(keys)).toJson(QJsonDocument::Indented));
    return file.commit();
}

// Sends one notification; true when the server took it.
bool notify(QDBusConnection &bus, const Expiration &e)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/Notifications"),
                                                       kService, QStringLiteral("Notify"));
    // Urgency follows the freedesktop levels: critical (2) for expired, normal (1) otherwise.
    const QVariantMap hints{
        {QStringLiteral("urgency"), QVariant::fromValue(uchar(e.status() == Expiration::Expired ? 2 : 1))},
        {QStringLiteral("desktop-entry"), QStringLiteral("it.motorina.Motorina")},
    };
    // Notify arguments in order: app name, replaces-id 0 for a new notice, icon, summary, body, no
    // actions, hints, and an expiry of -1, which leaves the timeout to the server.
    call << QStringLiteral("Motorina") << uint(0) << QStringLiteral("it.motorina.Motorina") << noticeTitle(e)
         << noticeBody(e) << QStringList() << hints << int(-1);
    // Blocks for up to 5000 ms; an error reply or a timeout counts as not taken.
    const QDBusReply<uint> reply = bus.call(call, QDBus::Block, 5000);
    return reply.isValid();
}
} // namespace

QString defaultStatePath()
{
    return QDir(FSUtils::applicationDocumentsDirectory()).filePath(QStringLiteral("Promemoria scadenze.json"));
}

QString noticeKey(const Expiration &expiration)
{
    // Key shape: the event UID, '@', then the ISO day of the deadline.
    return CalendarExport::eventUid(expiration) + QLatin1Char('@') + expiration.when().date().toString(Qt::ISODate);
}

QList<Expiration> dueForNotice(const QList<Expiration> &pending, const QStringList &announced)
{
    const QSet<QString> seen(announced.begin(), announced.end());
    QList<Expiration> due;
    for (const Expiration &e : pending) {
        // Only Urgent and Expired deadlines are ever announced; every other status is skipped.
        const bool urgent = e.status() == Expiration::Urgent || e.status() == Expiration::Expired;
        if (urgent && !seen.contains(noticeKey(e)))
            due.append(e);
    }
    return due;
}

QString noticeTitle(const Expiration &expiration)
{
    return expiration.status() == Expiration::Expired ? QStringLiteral("Scadenza superata")
                                                      : QStringLiteral("Scadenza vicina");
}

QString noticeBody(const Expiration &expiration)
{
    const QString day = expiration.when().toString(QStringLiteral("dd/MM/yyyy"));
    QString body = expiration.description() + QStringLiteral(" (") + day + QLatin1Char(')');
    if (!expiration.action().isEmpty())
        body += QLatin1Char('\n') + expiration.action();
    // Escaped because notification servers may read markup in the body.
    return body.toHtmlEscaped(); // the body may carry markup
}

Result run(const QString &statePath)
{
    Result result;
    DbManager *db = DbManager::instance();
    if (!db->isOpen()) {
        result.error = QStringLiteral("Impossibile aprire il database: %1").arg(db->databasePath());
        return result;
    }
    const QList<Expiration> pending = db->getUnfinishedExpirations();
    QStringList announced = readAnnounced(statePath);
    const QList<Expiration> due = dueForNotice(pending, announced);

    // Only the keys of deadlines still pending are kept.
    QSet<QString> current;
    // A completed deadline's key drops out here, so if it is reopened it will be announced again.
    for (const Expiration &e : pending)
        current.insert(noticeKey(e));
    QStringList kept;
    for (const QString &key : std::as_const(announced))
        if (current.contains(key))
            kept << key;

    // The bus is needed only when something is due; with nothing to send, the pruned keys are
    // still saved.
    if (!due.isEmpty()) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // Without the service, run returns early: nothing is marked as announced, the pruned keys
        // are not saved and the launcher is not updated.
        if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService).value()) {
            result.serviceAvailable = false;
            result.error = QStringLiteral("Nessun servizio di notifica disponibile sul desktop");
            return result;
        }
        for (const Expiration &e : due) {
            // Only notices the server accepted get a key; failed ones are tried again on the next
            // run.
            if (notify(bus, e)) {
                result.sent.append(e);
                kept << noticeKey(e);
            } else {
                ++result.failed;
            }
        }
    }
    // The file is not rewritten when nothing changed. If the write fails, the notices already sent
    // stay in result.sent but may be sent again on the next run.
    if (kept != announced && !writeAnnounced(statePath, kept))
        result.error = QStringLiteral("Impossibile salvare lo stato dei promemoria: %1").arg(statePath);
    // The launcher's count follows too, for a dock that shows it while the app is closed.
    DeadlineBadge::publishLauncherCount(QString::fromLatin1(DeadlineBadge::kDesktopEntry),
                                        DeadlineActions::urgentCount(pending));
    return result;
}

} // namespace DeadlineNotifier
