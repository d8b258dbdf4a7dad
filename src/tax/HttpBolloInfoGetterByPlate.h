#pragma once

#include "web/HttpExchange.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class HttpBolloInfoGetterByPlate;

// Receiver of a tax lookup's outcome (the driver-data manager in the app).
class HttpBolloByPlateGetterDelegate
{
public:
    virtual ~HttpBolloByPlateGetterDelegate() = default;
    // The answer page is available as bytes under HttpBolloInfoGetterByPlate::dataKey().
    virtual void httpBolloGetterDataObtained(HttpBolloInfoGetterByPlate *getter, const QVariantMap &data) = 0;
    // The request failed or ran out of time.
    virtual void httpBolloGetterConnectionError(HttpBolloInfoGetterByPlate *getter, const QString &plate) = 0;
    // No answer yet after the slow-answer wait (7 seconds in the app).
    virtual void userFeedbackTimeout() = 0;
};

// One tax lookup on the revenue agency's calculation service: a single POST of the calculation
// form with the plate, the vehicle category and the characters of the image check. Used once.
// A client made with create() keeps itself alive while its request runs, so that its creator
// may hold it only to be able to cancel it.
class HttpBolloInfoGetterByPlate : public QObject, public std::enable_shared_from_this<HttpBolloInfoGetterByPlate>
{
    Q_OBJECT
public:
    // Vehicle categories, in the order the agency's form lists them.
    enum Category { Autoveicolo = 0, Motoveicolo = 1, Rimorchio = 2, UnknownCategory = 3 };

    explicit HttpBolloInfoGetterByPlate(QObject *parent = nullptr);
    static std::shared_ptr<HttpBolloInfoGetterByPlate> create();
    ~HttpBolloInfoGetterByPlate() override;

    static QString dataKey() { return QStringLiteral("bolloDataByPlateDataKey"); }

    HttpBolloByPlateGetterDelegate *delegate() const { return m_delegate; }
    void setDelegate(HttpBolloByPlateGetterDelegate *delegate) { m_delegate = delegate; }
    QString plate() const { return m_plate; }
    void setPlate(const QString &plate) { m_plate = plate; }
    int category() const { return m_category; }
    void setCategory(int category) { m_category = category; }
    QString captcha() const { return m_captcha; }
    void setCaptcha(const QString &captcha) { m_captcha = captcha; }

    // Starts the lookup. Does nothing without a plate.
    void getData();
    // Stops the request and both timers; no delegate call follows.
    void cancelRequest();
    bool isRunning() const { return m_connection.isRunning(); }

    // Hands `bytes` to the delegate as the answer page (synchronously).
    void onRequestSuccess(const QByteArray &bytes);
    // Reports the failure to the delegate; the client does not try again.
    void onRequestError();

    // "01-autoveicolo", "02-motoveicolo", "03-rimorchio" for 0 to 2; none for anything else.
    static std::optional<QString> categoryToString(int category);
    // The category of a code (compared without regard to case); 3 for any other text.
    static int stringToCategory(const QString &code);
    // The POST request of the calculation form for `url`, with its headers.
    static QNetworkRequest buildRequestWithUrl(const QString &url);
    // The form body for one lookup (values form-encoded), ending in CR LF.
    static QByteArray buildBody(const QString &categoryCode, const QString &plate, const QString &captcha);

    // Addresses on the agency's hosts (configuration section [tax]).
    static QString submitUrl();
    static QString formPageUrl();
    static QString captchaUrl();

signals:
    // The request started or ended (for an activity indicator).
    void runningChanged(bool running);

private:
    // The form post for an address, logged as "Contact URL for BolloData".
    static HttpExchange::Request formRequest(const QString &url);
    void answered(const HttpExchange::Answer &answer);
    void failed(const HttpExchange::Failure &failure);
    void userFeedback();
    void requestEnded();
    void releaseSelf();

    HttpBolloByPlateGetterDelegate *m_delegate = nullptr;
    QString m_plate;
    int m_category = Autoveicolo;
    QString m_captcha;
    // The request in flight with its whole-request limit and its slow-answer notice.
    HttpExchange m_connection;
    std::shared_ptr<HttpBolloInfoGetterByPlate> m_self; // set while a request runs
};
