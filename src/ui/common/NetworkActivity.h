#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Whether network requests of the screens are running: the navigation bar shows a spinner while
// one is. A view model holds a NetworkActivity::Request for each request it started; the
// spinner runs while at least one is held. In QML the singleton NetworkActivity.
class NetworkActivity : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(int count READ count NOTIFY runningChanged)
public:
    static NetworkActivity *instance();
    static NetworkActivity *create(QQmlEngine *, QJSEngine *);

    bool running() const { return m_count > 0; }
    int count() const { return m_count; }

    // One running request: counts from its making until it is reset or destroyed.
    class Request
    {
    public:
        Request();
        ~Request();
        Request(Request &&other) noexcept;
        Request &operator=(Request &&other) noexcept;
        Request(const Request &) = delete;
        Request &operator=(const Request &) = delete;
        // The request ended (the destructor does it too).
        void reset();
        bool active() const { return m_active; }

    private:
        bool m_active = true;
    };

signals:
    void runningChanged();

private:
    explicit NetworkActivity(QObject *parent) : QObject(parent) {}
    void add(int delta);

    int m_count = 0;
};
