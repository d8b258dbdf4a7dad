#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Whether network requests are running: the navigation bar shows a spinner while one is. Every
// request sent through NetworkAccess counts by itself; work that waits on something else (a
// page in a web view) holds a NetworkActivity::Request meanwhile. In QML the singleton
// NetworkActivity.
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
    ~NetworkActivity() override;

    bool running() const { return count() > 0; }
    int count() const { return m_count + m_network; }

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
    explicit NetworkActivity(QObject *parent);
    void add(int delta);

    int m_count = 0;   // held Requests
    int m_network = 0; // NetworkAccess requests
};
