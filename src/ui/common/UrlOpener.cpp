#include "ui/common/UrlOpener.h"

#include "core/Logging.h"

#include <QDesktopServices>

namespace {
std::function<bool(const QUrl &)> &handler()
{
    static std::function<bool(const QUrl &)> h;
    return h;
}
} // namespace

bool UrlOpener::open(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qCWarning(lcUi, "Not opening address: %s", qPrintable(url.toDisplayString()));
        return false;
    }
    const bool opened = handler() ? handler()(url) : QDesktopServices::openUrl(url);
    if (!opened)
        qCWarning(lcUi, "No browser opened the address: %s", qPrintable(url.toDisplayString()));
    return opened;
}

void UrlOpener::setHandler(std::function<void(const QUrl &)> h, bool opens)
{
    if (!h) {
        handler() = {};
        return;
    }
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
