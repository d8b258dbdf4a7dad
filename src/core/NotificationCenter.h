#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

// A named notification: who posted it and what it carries.
struct Notification {
    QString name;
    QObject *sender = nullptr;
    QVariantMap userInfo;
};

// Process-wide notification centre. Notifications are delivered synchronously, on the posting
// (main) thread, to every observer of the name in the order the observers were added. An
// observer belongs to a context object and disappears together with it; observers may be added
// or removed while a notification is being delivered.
class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const Notification &)>;

    static NotificationCenter &defaultCenter();

    // Observes `name` for as long as `context` lives. With a `sender`, only that sender's posts
    // are delivered. Returns an identifier for removeObserver(int).
    int addObserver(QObject *context, const QString &name, Handler handler, QObject *sender = nullptr);
    void removeObserver(int id);
    // Removes every observer of `context`, or only those of `name` when one is given.
    void removeObserver(QObject *context, const QString &name = QString());

    void post(const QString &name, QObject *sender = nullptr, const QVariantMap &userInfo = {});

    int observerCount(const QString &name) const;

private:
    struct Observer {
        int id;
        QString name;
        QPointer<QObject> context;
        QPointer<QObject> sender;
        bool filtersSender;
        Handler handler;
    };

    void forgetContext(QObject *context);

    QList<Observer> m_observers;
    QHash<QObject *, QMetaObject::Connection> m_contextWatch;
    int m_nextId = 1;
};
