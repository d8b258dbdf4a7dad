#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

class QWebEngineCookieStore;

// Keeps a web view's cookies and the app's network cookie jar in step, both ways: what the
// web view's pages set reaches the app's requests (the image check loads in the session the
// form page started), and what the app's requests received is given to the web view before it
// loads a page.
class WebCookieBridge : public QObject
{
    Q_OBJECT
public:
    explicit WebCookieBridge(QObject *parent = nullptr);

    // Follows `store` (the web view profile's); a store given before is let go.
    void attach(QWebEngineCookieStore *store);
    bool isAttached() const { return !m_store.isNull(); }
    // Gives the web view the app's cookies for `url` (before the web view loads it).
    void pushCookiesFor(const QUrl &url);

private:
    QPointer<QWebEngineCookieStore> m_store;
};
