#include "ui/common/UrlOpener.h"

#include "core/Logging.h"

#include <QDesktopServices>

namespace {
std::function<void(const QUrl &)> &handler()
{
    static std::function<void(const QUrl &)> h;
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
    if (handler()) {
        handler()(url);
        return true;
    }
    return QDesktopServices::openUrl(url);
}

void UrlOpener::setHandler(std::function<void(const QUrl &)> h)
{
    handler() = std::move(h);
}
