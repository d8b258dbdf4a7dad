/*
 * Runs one portal session as a chain over a single HttpExchange: a login POST, then a GET of the
 * overview page, then a GET of the points statement linked from it. m_currentRequest tells onPage
 * which step an answer belongs to, and each step starts the next. At the end, the two pages' bytes
 * go to the delegate. While a request runs, the getter keeps itself alive through m_self. The
 * cancel flag is read again after every progress post and delegate call, so a cancellation made
 * during them stops the chain.
 */
#include "portal/HttpGetter.h"

#include "core/AppConfig.h"
#include "core/Logging.h"
#include "core/NetworkAccess.h"
#include "core/NotificationCenter.h"
#include "portal/GeneralInfoPage.h"
#include "web/HtmlPage.h"

#include <QTimer>
#include <QUrl>

namespace {

QString hostSetting(const char *key)
{
    // Reads a key from the [portal] configuration section.
    return AppConfig::instance().value(QStringLiteral("portal"), QString::fromLatin1(key));
}

QString portalAddress(const QString &pathAndQuery)
{
    // Joins the configured base_url with the given path and query.
    return HttpExchange::configuredAddress(QStringLiteral("portal"), QStringLiteral("base_url"), pathAndQuery);
}

} // namespace

std::shared_ptr<HttpGetter> HttpGetter::create()
{
    return std::shared_ptr<HttpGetter>(new HttpGetter);
}

HttpGetter::HttpGetter()
    : m_connection(lcPortal)
{
    connect(&m_connection, &HttpExchange::answerStarted, this, &HttpGetter::onResponse);
    connect(&m_connection, &HttpExchange::slowToAnswer, this, &HttpGetter::userFeedback);
    connect(&m_connection, &HttpExchange::answered, this,
            [this](const HttpExchange::Answer &answer) { onPage(answer.body); });
    connect(&m_connection, &HttpExchange::failed, this, &HttpGetter::onFailure);
}

HttpGetter::~HttpGetter() = default;

// --- Addresses and requests ---

QString HttpGetter::loginAddress()
{
    // The login target, with its host and port, is appended as a path after the base address; the
    // same is done for the overview address.
    return portalAddress(QStringLiteral("/http://") + hostSetting("access_manager_host")
                         + QStringLiteral(":8080/amserver/UI/Login") + QStringLiteral("?goto=") + QStringLiteral("http://")
                         + hostSetting("home_host") + QStringLiteral(":8080/portal/gotohome.jsp")
                         + QStringLiteral("&amp;scope=null"));
}

QString HttpGetter::overviewAddress()
{
    return portalAddress(QStringLiteral("/http://") + hostSetting("citizen_host")
                         + QStringLiteral(":7777/cittadino/private/Scheda.page") + QStringLiteral("?invalidateSession=true"));
}

QByteArray HttpGetter::loginBody(const QString &userName, const QString &password)
{
    // Form-encoded like the portal's own login form, so that "&", "=", "+" or blanks in a
    // password reach the portal unchanged.
    return HttpExchange::formBody({{QStringLiteral("IDToken2"), password}, {QStringLiteral("IDToken1"), userName}},
                                  HttpExchange::Blank::Percent)
           + QByteArray("\r\n");
}

HttpExchange::Request HttpGetter::loginRequest(const QString &url)
{
    HttpExchange::Request request;
    request.url = HttpExchange::escapedUrl(url);
    qCInfo(lcPortal, "Contact URL for UserData: %s", request.url.toEncoded().constData());
    request.method = "POST";
    request.transferTimeout = NetworkTimeouts::current().requestTimeout;
    request.headers = {{"Accept", "application/xml"}};
    request.contentType = "application/x-www-form-urlencoded";
    request.userAgent = HttpExchange::applicationUserAgent();
    request.followsToPlainHttp = true;
    return request;
}

QNetworkRequest HttpGetter::buildRequestWithUrl(const QString &url)
{
    return HttpExchange::networkRequest(loginRequest(url));
}

bool HttpGetter::acceptsRedirect(const QUrl &from, const QUrl &to, int status, bool carriesBody)
{
    return HttpExchange::acceptsRedirect(from, to, status, carriesBody, true);
}

bool HttpGetter::validateLoginPage(const QByteArray &page)
{
    qCInfo(lcPortal, "Validating Login Page...");
    const QList<HtmlElement> spans = HtmlDocument(page).eval(QStringLiteral("//div/span"));
    for (const HtmlElement &span : spans) {
        // The whole span text must equal the word exactly; a span with more text around it does
        // not count.
        if (span.text == QStringLiteral("Benvenuto"))
            return true;
    }
    return false;
}

// --- The chain ---

void HttpGetter::getData()
{
    m_connection.cancel(); // at most one request in flight
    m_connectionCancel = false;
    // Every start is counted: the third call brings the count to 3, and isExpired() then reports
    // true.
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
    HttpExchange::Request request = loginRequest(loginAddress());
    request.body = loginBody(m_userName, m_password);
    // The slow-portal notice covers the attempt until the login answer starts.
    request.slowNotice = NetworkTimeouts::current().slowNotice;
    startRequest(std::move(request));
}

void HttpGetter::getHtmlPage(const QString &url, int requestType)
{
    m_currentRequest = requestType;
    HttpExchange::Request request;
    request.url = QUrl(url, QUrl::StrictMode);
    request.transferTimeout = NetworkTimeouts::current().requestTimeout;
    request.followsToPlainHttp = true;
    startRequest(std::move(request));
}

void HttpGetter::startRequest(HttpExchange::Request request)
{
    // Each request gets its own overall deadline, measured from this send.
    request.deadline = QDeadlineTimer(NetworkTimeouts::current().requestLimit);
    // Only web addresses: a page must not be able to send the session to a local file.
    if (!m_connection.send(request)) {
        reportFatalError(HttpGetterErrorType::connectionError);
        return;
    }
    // The getter holds itself only once a send has started; a failed send reports the error
    // without taking that hold.
    keepAlive();
}

void HttpGetter::onResponse()
{
    if (m_connectionCancel)
        return;
    // "Connected" is posted when the login answer starts, and again when its body arrives.
    if (m_currentRequest == LoginRequest)
        postProgress(PortalProgress::connected);
}

void HttpGetter::onPage(const QByteArray &body)
{
    if (m_connectionCancel)
        return;
    const int request = m_currentRequest;
    // Cleared before handling, so a request started below sets its own number and a repeated
    // answer repeats no step.
    m_currentRequest = NoRequest;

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
        // The overview bytes are kept until the statement page arrives, so both can be handed over
        // together.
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
    // The hold is dropped only when no new request is running; a chain that moved on to its next
    // page stays alive.
    if (!m_connection.isRunning())
        releaseSelf();
}

void HttpGetter::onFailure(const HttpExchange::Failure &failure)
{
    if (failure.kind != HttpExchange::Failure::TimedOut) {
        // The query part of the address is left out of the log.
        qCWarning(lcPortal, "Connection failed! Error - %s %s", qPrintable(failure.description),
                  qPrintable(failure.url.toDisplayString(QUrl::RemoveQuery)));
        m_currentRequest = NoRequest;
    }
    // A time-out ("Forcing network timeout") leaves the request's number in place.
    reportFatalError(HttpGetterErrorType::connectionError);
}

void HttpGetter::onLoginSuccess()
{
    if (m_delegate)
        m_delegate->httpGetterLoginSuccess(this, m_userName, m_password);
    if (m_connectionCancel || m_connection.isRunning())
        return; // cancelled, or started again by the delegate
    getHtmlPage(overviewAddress(), OverviewRequest);
}

void HttpGetter::onDataObtained()
{
    // std::exchange hands the bytes over and empties the members, so a retry does not start with
    // the previous pages.
    const QVariantMap data{
        {PortalKeys::generalInfoDataKey, std::exchange(m_generalInfoData, QByteArray())},
        {PortalKeys::driverLicenseHistoryDataKey, std::exchange(m_driverLicenseHistoryData, QByteArray())},
    };
    if (m_delegate)
        m_delegate->httpGetterDataObtained(this, data, m_userName, m_password);
}

// --- Slow portal, cancellation and outcome ---

void HttpGetter::userFeedback()
{
    if (m_connectionCancel)
        return;
    if (m_delegate)
        m_delegate->userFeedbackTimeout();
}

void HttpGetter::cancelRequest()
{
    m_connectionCancel = true;
    m_connection.cancel();
    // If no other owner holds the getter, it is destroyed only after the current event-loop turn.
    releaseSelf();
}

void HttpGetter::reportFatalError(HttpGetterErrorType type)
{
    // The connection is cancelled before the delegate is called, so a retry() from the delegate
    // starts from a clean connection. Afterwards the hold is kept only if that retry started a
    // request.
    m_connection.cancel();
    if (m_delegate)
        m_delegate->httpGetterFatalError(this, type, m_userName, m_password);
    if (!m_connection.isRunning())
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
    // This works because the constructor is private and create() always returns a shared_ptr, so
    // weak_from_this() can be locked.
    if (!m_self)
        m_self = weak_from_this().lock();
}

void HttpGetter::releaseSelf()
{
    if (!m_self)
        return;
    // Released from the event loop, never from inside one of the getter's own calls.
    std::shared_ptr<HttpGetter> self = std::move(m_self);
    // The lambda's copy holds the last reference until the timer fires, after the current call
    // stack has unwound.
    QTimer::singleShot(0, [self] {});
}
