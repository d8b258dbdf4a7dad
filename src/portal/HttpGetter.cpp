#include "portal/HttpGetter.h"

#include "core/AppConfig.h"
#include "core/Logging.h"
#include "core/NetworkAccess.h"
#include "core/NotificationCenter.h"
#include "portal/GeneralInfoPage.h"
#include "web/HtmlPage.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QUrl>

#ifndef MOTORINA_PORTAL_VERSION
#define MOTORINA_PORTAL_VERSION ""
#endif

namespace {

int ms(std::chrono::milliseconds wait)
{
    return int(wait.count());
}

// HTTP answers with an error status still carry a page; only transport failures count as such.
bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
           || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

QString hostSetting(const char *key)
{
    return AppConfig::instance().value(QStringLiteral("portal"), QString::fromLatin1(key));
}

QString baseAddress()
{
    QString base = hostSetting("base_url");
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QString userAgent()
{
    QString name = QCoreApplication::applicationName();
    // The display name is a property of the GUI application object, when there is one.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        const QString display = app->property("applicationDisplayName").toString();
        if (!display.isEmpty())
            name = display;
    }
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral(MOTORINA_PORTAL_VERSION);
    return QStringLiteral("%1 v%2").arg(name, version);
}

} // namespace

std::shared_ptr<HttpGetter> HttpGetter::create()
{
    return std::shared_ptr<HttpGetter>(new HttpGetter);
}

HttpGetter::HttpGetter()
{
    m_timeoutTimer.setSingleShot(true);
    m_timeoutTimer2.setSingleShot(true);
    connect(&m_timeoutTimer, &QTimer::timeout, this, &HttpGetter::requestTimeout);
    connect(&m_timeoutTimer2, &QTimer::timeout, this, &HttpGetter::userFeedback);
}

HttpGetter::~HttpGetter()
{
    m_timeoutTimer.stop();
    m_timeoutTimer2.stop();
    dropConnection();
}

// --- Addresses and requests ---

QString HttpGetter::loginAddress()
{
    return baseAddress() + QStringLiteral("/http://") + hostSetting("access_manager_host")
           + QStringLiteral(":8080/amserver/UI/Login") + QStringLiteral("?goto=") + QStringLiteral("http://")
           + hostSetting("home_host") + QStringLiteral(":8080/portal/gotohome.jsp") + QStringLiteral("&amp;scope=null");
}

QString HttpGetter::overviewAddress()
{
    return baseAddress() + QStringLiteral("/http://") + hostSetting("citizen_host")
           + QStringLiteral(":7777/cittadino/private/Scheda.page") + QStringLiteral("?invalidateSession=true");
}

QByteArray HttpGetter::loginBody(const QString &userName, const QString &password)
{
    // Form-encoded like the portal's own login form, so that "&", "=", "+" or blanks in a
    // password reach the portal unchanged.
    return QByteArray("IDToken2=") + QUrl::toPercentEncoding(password) + QByteArray("&IDToken1=")
           + QUrl::toPercentEncoding(userName) + QByteArray("\r\n");
}

QNetworkRequest HttpGetter::buildRequestWithUrl(const QString &url)
{
    // Tolerant parsing escapes what may not appear in an address and keeps everything else.
    const QUrl address(url, QUrl::TolerantMode);
    qCInfo(lcPortal, "Contact URL for UserData: %s", address.toEncoded().constData());
    QNetworkRequest request(address);
    request.setTransferTimeout(ms(NetworkTimeouts::current().requestTimeout));
    request.setRawHeader("Accept", "application/xml");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    return request;
}

bool HttpGetter::acceptsRedirect(const QUrl &from, const QUrl &to, int status, bool carriesBody)
{
    const QString scheme = to.scheme().toLower();
    if (!to.isValid() || to.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    if (!carriesBody || (status != 307 && status != 308))
        return true; // the other redirects go on with a GET and no body
    const auto port = [](const QUrl &url) {
        return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
    };
    return from.scheme().compare(to.scheme(), Qt::CaseInsensitive) == 0
           && from.host().compare(to.host(), Qt::CaseInsensitive) == 0 && port(from) == port(to);
}

void HttpGetter::guardRedirects(QNetworkReply *reply, bool hasBody)
{
    // The reply already shows the new address when it proposes a redirect, so the address of
    // each hop is kept here.
    struct Hop {
        QUrl url;
        bool carriesBody;
    };
    auto hop = std::make_shared<Hop>(Hop{reply->request().url(), hasBody});
    connect(reply, &QNetworkReply::redirected, reply, [reply, hop](const QUrl &target) {
        const QUrl to = hop->url.resolved(target);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!acceptsRedirect(hop->url, to, status, hop->carriesBody)) {
            qCWarning(lcPortal, "Redirect refused: %s", qPrintable(to.toDisplayString(QUrl::RemoveQuery)));
            reply->abort();
            return;
        }
        hop->url = to;
        if (status != 307 && status != 308)
            hop->carriesBody = false;
        emit reply->redirectAllowed();
    });
}

bool HttpGetter::validateLoginPage(const QByteArray &page)
{
    qCInfo(lcPortal, "Validating Login Page...");
    const QList<HtmlElement> spans = HtmlDocument(page).eval(QStringLiteral("//div/span"));
    for (const HtmlElement &span : spans) {
        if (span.text == QStringLiteral("Benvenuto"))
            return true;
    }
    return false;
}

// --- The chain ---

void HttpGetter::getData()
{
    dropConnection(); // at most one request in flight
    m_connectionCancel = false;
    m_timeoutTimer2.start(ms(NetworkTimeouts::current().slowNotice));
    ++m_expirationCount;
    doLogin();
}

void HttpGetter::retry()
{
    getData();
}

void HttpGetter::doLogin()
{
    m_currentRequest = LoginRequest;
    const QByteArray body = loginBody(m_userName, m_password);
    startRequest(buildRequestWithUrl(loginAddress()), &body);
}

void HttpGetter::getHtmlPage(const QString &url, int requestType)
{
    m_currentRequest = requestType;
    QNetworkRequest request{QUrl(url, QUrl::StrictMode)};
    request.setTransferTimeout(ms(NetworkTimeouts::current().requestTimeout));
    startRequest(request, nullptr);
}

void HttpGetter::startRequest(const QNetworkRequest &portalRequest, const QByteArray *body)
{
    dropConnection();
    QNetworkRequest request = portalRequest;
    // Every redirect goes through guardRedirects().
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    const QUrl url = request.url();
    const QString scheme = url.scheme().toLower();
    // Only web addresses: a page must not be able to send the session to a local file.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qCWarning(lcPortal, "Connection could not be created for %s", qPrintable(url.toDisplayString(QUrl::RemoveQuery)));
        reportFatalError(HttpGetterErrorType::connectionError);
        return;
    }
    keepAlive();
    QNetworkReply *reply = body ? NetworkAccess::manager().post(request, *body) : NetworkAccess::manager().get(request);
    guardRedirects(reply, body != nullptr);
    m_connection = reply;
    m_receivedData.clear();
    connect(reply, &QNetworkReply::metaDataChanged, this, &HttpGetter::onResponse);
    connect(reply, &QNetworkReply::readyRead, this, &HttpGetter::onData);
    connect(reply, &QNetworkReply::finished, this, &HttpGetter::onFinished);
    m_timeoutTimer.start(ms(NetworkTimeouts::current().requestLimit));
}

void HttpGetter::onResponse()
{
    QNetworkReply *reply = m_connection;
    if (!reply || sender() != reply || m_connectionCancel)
        return;
    // A redirect is not yet the answer; the answer comes from the address it leads to.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status < 400 && reply->hasRawHeader("Location"))
        return;
    m_timeoutTimer2.stop();
    m_receivedData.clear();
    if (m_currentRequest == LoginRequest)
        postProgress(PortalProgress::connected);
}

void HttpGetter::onData()
{
    QNetworkReply *reply = m_connection;
    if (!reply || sender() != reply || m_connectionCancel)
        return;
    m_receivedData += reply->readAll();
}

void HttpGetter::onFinished()
{
    QNetworkReply *reply = m_connection;
    if (!reply || sender() != reply)
        return;
    if (m_connectionCancel) {
        dropConnection();
        return;
    }
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (reply->error() != QNetworkReply::NoError && !(answered && isHttpStatusError(reply->error()))) {
        onFailure();
        return;
    }
    m_receivedData += reply->readAll();

    m_timeoutTimer.stop();
    m_timeoutTimer2.stop();
    dropConnection();

    const int request = m_currentRequest;
    m_currentRequest = NoRequest;
    const QByteArray body = std::exchange(m_receivedData, QByteArray());

    switch (request) {
    case LoginRequest:
        postProgress(PortalProgress::connected);
        if (m_connectionCancel)
            return;
        if (validateLoginPage(body))
            onLoginSuccess();
        else
            reportFatalError(HttpGetterErrorType::loginError);
        break;
    case OverviewRequest: {
        postProgress(PortalProgress::loggedIn);
        if (m_connectionCancel)
            return;
        m_generalInfoData = body;
        const std::optional<QString> link = GeneralInfoPage::getLinkForEstrattoConto(body);
        if (link)
            getHtmlPage(*link, StatementRequest);
        else
            reportFatalError(HttpGetterErrorType::dataError);
        break;
    }
    case StatementRequest:
        postProgress(PortalProgress::generalInfo);
        if (m_connectionCancel)
            return;
        m_driverLicenseHistoryData = body;
        onDataObtained();
        break;
    default:
        break;
    }
    if (!m_connection)
        releaseSelf();
}

void HttpGetter::onFailure()
{
    QNetworkReply *reply = m_connection;
    qCWarning(lcPortal, "Connection failed! Error - %s %s", qPrintable(reply->errorString()),
              qPrintable(reply->url().toDisplayString(QUrl::RemoveQuery)));
    m_timeoutTimer.stop();
    m_timeoutTimer2.stop();
    dropConnection();
    m_receivedData.clear();
    m_currentRequest = NoRequest;
    reportFatalError(HttpGetterErrorType::connectionError);
}

void HttpGetter::onLoginSuccess()
{
    if (m_delegate)
        m_delegate->httpGetterLoginSuccess(this, m_userName, m_password);
    if (m_connectionCancel || m_connection)
        return; // cancelled, or started again by the delegate
    getHtmlPage(overviewAddress(), OverviewRequest);
}

void HttpGetter::onDataObtained()
{
    const QVariantMap data{
        {PortalKeys::generalInfoDataKey, std::exchange(m_generalInfoData, QByteArray())},
        {PortalKeys::driverLicenseHistoryDataKey, std::exchange(m_driverLicenseHistoryData, QByteArray())},
    };
    if (m_delegate)
        m_delegate->httpGetterDataObtained(this, data, m_userName, m_password);
}

// --- Timers ---

void HttpGetter::userFeedback()
{
    if (m_connectionCancel)
        return;
    qCInfo(lcPortal, "Forcing user feedback");
    if (m_delegate)
        m_delegate->userFeedbackTimeout();
}

void HttpGetter::requestTimeout()
{
    if (m_connectionCancel || !m_connection)
        return;
    qCWarning(lcPortal, "Forcing network timeout");
    dropConnection();
    reportFatalError(HttpGetterErrorType::connectionError);
}

// --- Cancellation and outcome ---

void HttpGetter::cancelRequest()
{
    m_connectionCancel = true;
    m_timeoutTimer.stop();
    m_timeoutTimer2.stop();
    dropConnection();
    releaseSelf();
}

void HttpGetter::dropConnection()
{
    QNetworkReply *reply = m_connection;
    m_connection = nullptr;
    if (!reply)
        return;
    disconnect(reply, nullptr, this, nullptr);
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}

void HttpGetter::reportFatalError(HttpGetterErrorType type)
{
    m_timeoutTimer.stop();
    m_timeoutTimer2.stop();
    if (m_delegate)
        m_delegate->httpGetterFatalError(this, type, m_userName, m_password);
    if (!m_connection)
        releaseSelf();
}

void HttpGetter::postProgress(const QString &name)
{
    NotificationCenter::defaultCenter().post(name, this, credentials());
}

QVariantMap HttpGetter::credentials() const
{
    return QVariantMap{{PortalKeys::userNameDataKey, m_userName}, {PortalKeys::passwordDataKey, m_password}};
}

void HttpGetter::keepAlive()
{
    if (!m_self)
        m_self = weak_from_this().lock();
}

void HttpGetter::releaseSelf()
{
    if (!m_self)
        return;
    // Released from the event loop, never from inside one of the getter's own calls.
    std::shared_ptr<HttpGetter> self = std::move(m_self);
    QTimer::singleShot(0, [self] {});
}
