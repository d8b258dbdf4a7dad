/*
 * Every hand-off to the desktop goes through handler(), a static function that setHandler() fills
 * for tests; while it is empty, QDesktopServices opens the address. open() admits only valid http
 * and https addresses. mapSearchUrl() adds the search text to the configured map address. telUrl()
 * filters a number one character at a time, and call() passes the result to hand().
 */
#include "ui/common/UrlOpener.h"

#include "core/AppConfig.h"
#include "core/Logging.h"

#include <QDesktopServices>
#include <QUrlQuery>

namespace {
std::function<bool(const QUrl &)> &handler()
{
    // A function-local static, built on first use and shared by every call in the process.
    static std::function<bool(const QUrl &)> h;
    return h;
}
} // namespace

namespace {
bool hand(const QUrl &url)
{
    const bool opened = handler() ? handler()(url) : QDesktopServices::openUrl(url);
    // Only the scheme is logged, so the number itself stays out of the log.
    if (!opened)
        qCWarning(lcUi, "Nothing opened the address: %s", qPrintable(url.scheme() + QStringLiteral(":...")));
    return opened;
}
} // namespace

bool UrlOpener::open(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // The scheme is compared in lower case, so "HTTPS:" passes; tel:, file: and every other scheme
    // are refused here.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qCWarning(lcUi, "Not opening address: %s", qPrintable(url.toDisplayString()));
        return false;
    }
    const bool opened = handler() ? handler()(url) : QDesktopServices::openUrl(url);
    if (!opened)
        qCWarning(lcUi, "No browser opened the address: %s", qPrintable(url.toDisplayString()));
    return opened;
}

QUrl UrlOpener::mapSearchUrl(const QString &address)
{
    const QString text = address.simplified();
    if (text.isEmpty())
        return {};
    QUrl url = AppConfig::instance().url(QStringLiteral("links"), QStringLiteral("map_search_url"));
    QUrlQuery query(url);
    // Any "q" already in the configured address is dropped, so the search text is the only one.
    query.removeAllQueryItems(QStringLiteral("q"));
    QString encoded = query.query(QUrl::FullyEncoded);
    // For example, a configured query "hl=it" with the text "Via Roma 1" ends as
    // "hl=it&q=Via%20Roma%201".
    if (!encoded.isEmpty())
        encoded += u'&';
    // Every byte but the unreserved ones escaped: "&", "+", "#" and "=" stay part of the text.
    encoded += QStringLiteral("q=") + QString::fromLatin1(QUrl::toPercentEncoding(text));
    url.setQuery(encoded, QUrl::StrictMode);
    return url;
}

bool UrlOpener::openMapSearch(const QString &address)
{
    const QUrl url = mapSearchUrl(address);
    return !url.isEmpty() && open(url);
}

QString UrlOpener::mapFailureTitle()
{
    return QStringLiteral("Impossibile aprire la mappa");
}

QString UrlOpener::mapFailureMessage(const QString &address)
{
    return QStringLiteral("Nessun programma ha potuto mostrare sulla mappa l'indirizzo:\n%1").arg(address.simplified());
}

QUrl UrlOpener::telUrl(const QString &number)
{
    QString dialable;
    bool digits = false;
    for (const QChar c : number.trimmed()) {
        // Only ASCII digits are kept, because isDigit() alone also accepts digits of other
        // scripts.
        if (c.isDigit() && c.unicode() < 128) {
            dialable += c;
            digits = true;
        } else if (c == u'+' && dialable.isEmpty()) {
            dialable += c;
        } else if (c == u'*' || c == u'#') {
            dialable += c;
        } else if (c == u' ' || c == u'.' || c == u'-' || c == u'/' || c == u'(' || c == u')' || c == QChar(0xa0)) {
            continue;
        } else {
            return {};
        }
    }
    // Text such as "+" or "*#" keeps no digit, so no link is made.
    if (!digits)
        return {};
    // '#' would start a fragment: percent-encoded, as RFC 3966 asks.
    return QUrl(QStringLiteral("tel:") + QString(dialable).replace(u'#', QStringLiteral("%23")), QUrl::StrictMode);
}

bool UrlOpener::call(const QString &number)
{
    const QUrl url = telUrl(number);
    // The StrictMode parse may still fail, so validity is checked as well as emptiness.
    if (url.isEmpty() || !url.isValid()) {
        qCWarning(lcUi, "Not a telephone number, not called");
        return false;
    }
    return hand(url);
}

QString UrlOpener::callFailureTitle()
{
    return QStringLiteral("Impossibile chiamare");
}

QString UrlOpener::callFailureMessage(const QString &number)
{
    // The same test that call() makes: an empty link means the text itself was refused, otherwise
    // nothing on the desktop took the call.
    if (telUrl(number).isEmpty())
        return QStringLiteral("\"%1\" non è un numero di telefono.").arg(number.simplified());
    return QStringLiteral("Nessun programma ha potuto chiamare il numero %1.").arg(number.simplified());
}

void UrlOpener::setHandler(std::function<void(const QUrl &)> h, bool opens)
{
    if (!h) {
        handler() = {};
        return;
    }
    // The stored handler returns the fixed `opens` answer, because the handler given returns
    // nothing.
    handler() = [h = std::move(h), opens](const QUrl &url) {
        h(url);
        return opens;
    };
}

QString UrlOpener::failureTitle()
{
    return QStringLiteral("Impossibile aprire il collegamento");
}

QString UrlOpener::failureMessage(const QUrl &url)
{
    return QStringLiteral("Nessun browser ha potuto aprire l'indirizzo:\n%1").arg(url.toDisplayString());
}
