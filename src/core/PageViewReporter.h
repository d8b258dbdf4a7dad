#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

// Usage reporting: one page view per screen shown. Page views are batched and dispatched to the
// log every dispatch period; nothing leaves the device.
class PageViewReporter : public QObject
{
    Q_OBJECT
public:
    static PageViewReporter *instance();

    void start(const QString &account, int dispatchSeconds);
    void stop();
    bool isRunning() const { return m_running; }

    Q_INVOKABLE void pageView(const QString &name);

    QStringList pending() const { return m_pending; }
    void dispatch();

private:
    PageViewReporter() = default;

    QString m_account;
    QStringList m_pending;
    QTimer m_timer;
    bool m_running = false;
};
