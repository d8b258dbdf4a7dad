/*
 * Keeps the web view's cookie store and the app's network cookie jar in step once attach has
 * linked a store. Cookies the web pages set are copied into the jar as they appear, and the jar's
 * cookies for a URL are pushed into the store on demand, before a page loads.
 */
#include "ui/tax/WebCookieBridge.h"

#include "core/NetworkAccess.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QWebEngineCookieStore>

namespace {

QNetworkCookieJar *appJar()
{
    return NetworkAccess::manager().cookieJar();
}

// The jar's cookies all have a domain and a path; a cookie of the web view may come without.
QNetworkCookie normalised(QNetworkCookie cookie, const QUrl &origin)
{
    if (cookie.domain().isEmpty())
        cookie.setDomain(origin.host());
    if (cookie.path().isEmpty())
        cookie.setPath(QStringLiteral("/"));
    return cookie;
}

} // namespace

WebCookieBridge::WebCookieBridge(QObject *parent)
    : QObject(parent)
{
}

void WebCookieBridge::attach(QWebEngineCookieStore *store)
{
    // Attaching the same store again does nothing, so its signals are never connected twice.
    if (m_store == store)
        return;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (!store)
        return;
    connect(store, &QWebEngineCookieStore::cookieAdded, this, [](const QNetworkCookie &cookie) {
        // Cookies the web view reports without a domain are skipped, whereas in the other
        // direction normalised fills in the host.
        if (cookie.domain().isEmpty())
            return;
        QNetworkCookie copy = cookie;
        if (copy.path().isEmpty())
            copy.setPath(QStringLiteral("/"));
        appJar()->insertCookie(copy);
    });
    connect(store, &QWebEngineCookieStore::cookieRemoved, this,
            [](const QNetworkCookie &cookie) { appJar()->deleteCookie(cookie); });
    // Loading all cookies makes the store report the ones it already holds through cookieAdded, so
    // the jar receives them as well.
    store->loadAllCookies();
}

void WebCookieBridge::pushCookiesFor(const QUrl &url)
{
    if (!m_store)
        return;
    const QList<QNetworkCookie> cookies = appJar()->cookiesForUrl(url);
    // Each cookie is completed against the target URL: one without a path gets "/", and one
    // without a domain gets the URL's host.
    for (const QNetworkCookie &cookie : cookies)
        m_store->setCookie(normalised(cookie, url), url);
}
