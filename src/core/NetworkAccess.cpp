/*
 * Builds one process-wide QNetworkAccessManager on first use, with a session cookie jar and any
 * configured extra CA certificates added to the default TLS configuration, and wraps each reply
 * from get() and post(). The wrapper counts each reply until it finishes or is deleted, and
 * reports every change to a single observer. It also checks each redirect: the manager uses the
 * user-verified redirect policy, so a redirect goes ahead only when the wrapper emits
 * redirectAllowed, and otherwise the reply is aborted.
 */
#include "core/NetworkAccess.h"

#include "core/AppConfig.h"
#include "core/Logging.h"

#include <QFile>
#include <memory>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QSslCertificate>
#include <QSslConfiguration>

// A function-local static, so every caller shares the same values, created on the first call.
NetworkTimeouts &NetworkTimeouts::current()
{
    static NetworkTimeouts timeouts;
    return timeouts;
}

namespace {

void installExtraCa()
{
    const QString caFile = AppConfig::instance().value("tls", "extra_ca_file");
    if (caFile.isEmpty())
        return;
    const QList<QSslCertificate> extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
    if (extra.isEmpty()) {
        qCWarning(lcApp, "No certificate found in %s", qPrintable(caFile));
        return;
    }
    // This changes the process-wide default configuration, which is why manager() runs this before
    // it creates the manager.
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificates(extra);
    QSslConfiguration::setDefaultConfiguration(config);
}

class SessionCookieJar : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    void clear() { setAllCookies({}); }
};

SessionCookieJar *g_jar = nullptr;

int g_running = 0;
std::function<void(int)> &runningObserver()
{
    static std::function<void(int)> observer;
    return observer;
}
void addRunning(int delta)
{
    g_running += delta;
    if (runningObserver())
        runningObserver()(g_running);
}

} // namespace

QNetworkAccessManager &NetworkAccess::manager()
{
    // Runs once. The manager is never deleted and, as the jar's parent, owns the jar.
    static QNetworkAccessManager *nam = [] {
        installExtraCa();
        auto *m = new QNetworkAccessManager;
        g_jar = new SessionCookieJar(m);
        m->setCookieJar(g_jar);
        m->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
        return m;
    }();
    return *nam;
}

void NetworkAccess::clearCookies()
{
    // Builds the manager if needed; otherwise g_jar would still be null here.
    manager();
    g_jar->clear();
}

int NetworkAccess::runningRequests()
{
    return g_running;
}

void NetworkAccess::setRunningRequestsObserver(std::function<void(int)> observer)
{
    runningObserver() = std::move(observer);
}

QNetworkReply *NetworkAccess::guard(QNetworkReply *reply, const QUrl &origin, bool hasBody)
{
    // Running until it finishes (an abort finishes it too) or is deleted, whichever comes first.
    addRunning(1);
    // Both connections share one flag, so a reply that finishes and is then deleted is subtracted
    // only once.
    auto counted = std::make_shared<bool>(true);
    const auto done = [counted] {
        if (*counted) {
            *counted = false;
            addRunning(-1);
        }
    };
    QObject::connect(reply, &QNetworkReply::finished, done);
    QObject::connect(reply, &QObject::destroyed, done);
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, origin, hasBody](const QUrl &target) {
        const QUrl next = origin.resolved(target);
        const bool sameOrigin = next.scheme() == origin.scheme() && next.host() == origin.host()
                                && next.port(-1) == origin.port(-1);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // 307 and 308 resend the body; the other redirects turn a POST into a GET.
        const bool keepsBody = hasBody && (status == 307 || status == 308);
        const bool downgrade = origin.scheme() == "https" && next.scheme() != "https";
        // Example: a POST redirected to another host by 302 goes ahead, but by 307 it is refused.
        // Any hop from https to another scheme is refused, with or without a body.
        if ((keepsBody && !sameOrigin) || downgrade) {
            qCWarning(lcApp, "Redirect refused: %s", qPrintable(next.toDisplayString(QUrl::RemoveQuery)));
            reply->abort();
            return;
        }
        emit reply->redirectAllowed();
    });
    return reply;
}

QNetworkReply *NetworkAccess::get(const QNetworkRequest &request)
{
    return guard(manager().get(request), request.url(), false);
}

QNetworkReply *NetworkAccess::post(const QNetworkRequest &request, const QByteArray &body)
{
    return guard(manager().post(request, body), request.url(), true);
}
