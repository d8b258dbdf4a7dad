/*
 * Keeps observers in a list in the order they were added, each with an increasing id, a name, a
 * guarded context, an optional sender filter and a handler. The first observer of a context also
 * connects that context's destroyed signal, kept in m_contextWatch, so its observers are dropped
 * when it dies. removeObserver(context, name) disconnects it once none of that context's observers
 * remain. post() first collects the ids that match, then looks each one up again before calling
 * it: observers removed during delivery are skipped, and observers added during delivery wait for
 * the next post.
 */
#include "core/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter *center = new NotificationCenter;
    return *center;
}

int NotificationCenter::addObserver(QObject *context, const QString &name, Handler handler, QObject *sender)
{
    Q_ASSERT(context);
    // Ids start at 1 and are never reused, so a stale id removes nothing.
    const int id = m_nextId++;
    m_observers.append({id, name, context, sender, sender != nullptr, std::move(handler)});
    if (!m_contextWatch.contains(context)) {
        m_contextWatch.insert(context, connect(context, &QObject::destroyed, this,
                                               [this, context] { forgetContext(context); }));
    }
    return id;
}

void NotificationCenter::removeObserver(int id)
{
    for (auto it = m_observers.begin(); it != m_observers.end(); ++it) {
        if (it->id == id) {
            m_observers.erase(it);
            return;
        }
    }
}

void NotificationCenter::removeObserver(QObject *context, const QString &name)
{
    m_observers.removeIf([&](const Observer &o) {
        return o.context == context && (name.isEmpty() || o.name == name);
    });
    const bool stillObserving = std::any_of(m_observers.cbegin(), m_observers.cend(),
                                            [&](const Observer &o) { return o.context == context; });
    if (!stillObserving)
        disconnect(m_contextWatch.take(context));
}

void NotificationCenter::forgetContext(QObject *context)
{
    // The QPointer is already null here, so match on the raw address kept in the watch table.
    m_contextWatch.remove(context);
    // Drops every observer whose context is null, not only those of this context.
    m_observers.removeIf([](const Observer &o) { return o.context.isNull(); });
}

void NotificationCenter::post(const QString &name, QObject *sender, const QVariantMap &userInfo)
{
    const Notification note{name, sender, userInfo};
    // Deliver to the observers registered at posting time, skipping those removed meanwhile.
    QList<int> ids;
    for (const Observer &o : std::as_const(m_observers)) {
        if (o.name == name && (!o.filtersSender || o.sender == sender))
            ids.append(o.id);
    }
    for (int id : std::as_const(ids)) {
        Handler handler;
        // The handler is copied out, so it stays alive even if the call removes its own observer
        // and shifts the list.
        for (const Observer &o : std::as_const(m_observers)) {
            if (o.id == id && !o.context.isNull()) {
                handler = o.handler;
                break;
            }
        }
        if (handler)
            handler(note);
    }
}

int NotificationCenter::observerCount(const QString &name) const
{
    return int(std::count_if(m_observers.cbegin(), m_observers.cend(),
                             [&](const Observer &o) { return o.name == name && !o.context.isNull(); }));
}
