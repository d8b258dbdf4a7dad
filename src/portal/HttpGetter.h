#pragma once

#include "web/HttpExchange.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>

class HttpGetter;

// Keys of the dictionaries passed with the portal session's results and notifications.
namespace PortalKeys {
inline const QString userNameDataKey = QStringLiteral("userNameDataKey");
inline const QString passwordDataKey = QStringLiteral("passwordDataKey");
inline const QString generalInfoDataKey = QStringLiteral("generalInfoDataKey");
inline const QString driverLicenseHistoryDataKey = QStringLiteral("driverLicenseHistoryDataKey");
} // namespace PortalKeys

// Progress notifications of a portal session; their names are the texts the screens show.
namespace PortalProgress {
inline const QString connected = QStringLiteral("1/6 - Connessione stabilita...");
inline const QString loggedIn = QStringLiteral("2/6 - Login effettuato...");
inline const QString generalInfo = QStringLiteral("3/6 - Recupero informazioni generali...");
} // namespace PortalProgress

enum class HttpGetterErrorType {
    connectionError = 0, // a request could not be started, failed in transport or ran out of time
    loginError = 1,      // the login answer is not a logged-in page
    dataError = 2,       // the overview page has no points-statement link
};

// Receiver of a portal session's results. Every call comes on the main thread, from inside the
// getter; the receiver may call retry() or cancelRequest() on the getter from any of them.
class HttpGetterDelegate
{
public:
    virtual ~HttpGetterDelegate() = default;
    // The login answer has not started within the slow-portal wait of the attempt's start.
    virtual void userFeedbackTimeout() = 0;
    // The login was accepted; the overview page is requested right after this call.
    virtual void httpGetterLoginSuccess(HttpGetter *getter, const QString &userName, const QString &password) = 0;
    // Both pages arrived: `data` holds their bytes under generalInfoDataKey and
    // driverLicenseHistoryDataKey.
    virtual void httpGetterDataObtained(HttpGetter *getter, const QVariantMap &data, const QString &userName,
                                        const QString &password) = 0;
    virtual void httpGetterFatalError(HttpGetter *getter, HttpGetterErrorType type, const QString &userName,
                                      const QString &password) = 0;
};

// One logged-in download of a profile's two portal pages: login form, overview page, points
// statement. Created per update (HttpGetter::create()), given a delegate and the credentials,
// started with getData(). While an attempt runs the getter keeps itself alive, so the creator
// may keep the returned pointer only to be able to cancel.
class HttpGetter : public QObject, public std::enable_shared_from_this<HttpGetter>
{
    Q_OBJECT
public:
    enum Request { NoRequest = 0, LoginRequest = 1, OverviewRequest = 2, StatementRequest = 3 };

    static std::shared_ptr<HttpGetter> create();
    ~HttpGetter() override;

    void setDelegate(HttpGetterDelegate *delegate) { m_delegate = delegate; }
    HttpGetterDelegate *delegate() const { return m_delegate; }
    void setUserName(const QString &userName) { m_userName = userName; }
    void setPassword(const QString &password) { m_password = password; }
    QString userName() const { return m_userName; }
    QString password() const { return m_password; }

    // Starts (or starts again) the chain from the login.
    void getData();
    // The same as getData(); used when the downloaded pages could not be read.
    void retry();
    // True after the third start of the chain.
    bool isExpired() const { return m_expirationCount > 2; }
    int expirationCount() const { return m_expirationCount; }
    int currentRequest() const { return m_currentRequest; }

    // Abandons the attempt: nothing is posted and no delegate operation is called afterwards,
    // not even for an answer that has already arrived.
    void cancelRequest();

    // The login request for an address: POST headers, request time-out, user agent.
    static QNetworkRequest buildRequestWithUrl(const QString &url);
    // Starts a page download (GET, address used as given) as request `requestType`.
    void getHtmlPage(const QString &url, int requestType);
    // True when the page shows a logged-in portal ("Benvenuto" as the whole text of a div/span).
    static bool validateLoginPage(const QByteArray &page);

    // The portal addresses, built from the [portal] configuration.
    static QString loginAddress();
    static QString overviewAddress();
    // The login form body: password field, user-name field, CR LF; values form-encoded.
    static QByteArray loginBody(const QString &userName, const QString &password);
    // Whether the session follows a redirect from `from` to `to` with HTTP status `status`:
    // every redirect to a web address is followed as proposed (the portal's login forwards
    // through plain-HTTP addresses), except that a request body (`carriesBody`, kept by 307 and
    // 308) is never sent to another scheme, host or port.
    static bool acceptsRedirect(const QUrl &from, const QUrl &to, int status, bool carriesBody);

private:
    HttpGetter();

    // The login request for an address, logged as "Contact URL for UserData".
    static HttpExchange::Request loginRequest(const QString &url);
    void doLogin();
    void startRequest(HttpExchange::Request request);
    void onResponse();
    void onPage(const QByteArray &body);
    void onFailure(const HttpExchange::Failure &failure);
    void onLoginSuccess();
    void onDataObtained();
    void userFeedback();

    void reportFatalError(HttpGetterErrorType type);
    void postProgress(const QString &name);
    QVariantMap credentials() const;
    void keepAlive();
    void releaseSelf();

    HttpGetterDelegate *m_delegate = nullptr;
    QString m_userName;
    QString m_password;
    int m_currentRequest = NoRequest;
    QByteArray m_generalInfoData;
    QByteArray m_driverLicenseHistoryData;
    int m_expirationCount = 0;
    // The request in flight, its 90-second limit and the attempt's 7-second slow-portal notice.
    HttpExchange m_connection;
    bool m_connectionCancel = false;
    std::shared_ptr<HttpGetter> m_self; // held while an attempt runs
};
