#include "tax/HttpBolloInfoGetterByPlate.h"

#include "core/AppConfig.h"
#include "core/Logging.h"
#include "core/NetworkAccess.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QUrl>

namespace {

const char *const kCategoryCodes[] = {"01-autoveicolo", "02-motoveicolo", "03-rimorchio"};

const char *const kUserAgent =
    "User-Agent=Mozilla/5.0 (Macintosh; Intel Mac OS X 10.7; rv:10.0) Gecko/20100101 Firefox/10.0";

// application/x-www-form-urlencoded value: unreserved characters kept, blanks as '+', the rest
// percent-encoded (so '&', '=' and '+' inside a value stay inside it).
QByteArray formEncode(const QString &value)
{
    QByteArray encoded = QUrl::toPercentEncoding(value, " ");
    encoded.replace(' ', '+');
    return encoded;
}

QString taxUrl(const char *key, const char *path)
{
    QString base = AppConfig::instance().value(QStringLiteral("tax"), QString::fromLatin1(key));
    while (base.endsWith('/'))
        base.chop(1);
    return base + QString::fromLatin1(path);
}

} // namespace

HttpBolloInfoGetterByPlate::HttpBolloInfoGetterByPlate(QObject *parent)
    : QObject(parent)
{
    m_timeoutTimer.setSingleShot(true);
    m_timeoutTimer2.setSingleShot(true);
    connect(&m_timeoutTimer, &QTimer::timeout, this, &HttpBolloInfoGetterByPlate::requestTimeout);
    connect(&m_timeoutTimer2, &QTimer::timeout, this, &HttpBolloInfoGetterByPlate::userFeedback);
}

HttpBolloInfoGetterByPlate::~HttpBolloInfoGetterByPlate()
{
    m_timeoutTimer.stop();
    m_timeoutTimer2.stop();
    if (m_connection) {
        m_connection->disconnect(this);
        m_connection->abort();
        m_connection->deleteLater();
    }
}

std::shared_ptr<HttpBolloInfoGetterByPlate> HttpBolloInfoGetterByPlate::create()
{
    return std::make_shared<HttpBolloInfoGetterByPlate>();
}

QString HttpBolloInfoGetterByPlate::submitUrl()
{
    return taxUrl("submit_base_url", "/servizi/bollo/calcolo/propostapagamentosemplice.htm");
}

QString HttpBolloInfoGetterByPlate::formPageUrl()
{
    return taxUrl("form_base_url", "/servizi/bollo/calcolo/RichiestaPagamentoSemplice.htm");
}

QString HttpBolloInfoGetterByPlate::captchaUrl()
{
    return taxUrl("form_base_url", "/servizi/bollo/calcolo/captcha.php?type=i");
}

std::optional<QString> HttpBolloInfoGetterByPlate::categoryToString(int category)
{
    if (category < 0 || category > 2)
        return std::nullopt;
    return QString::fromLatin1(kCategoryCodes[category]);
}

int HttpBolloInfoGetterByPlate::stringToCategory(const QString &code)
{
    for (int i = 0; i < 3; ++i) {
        if (code.compare(QLatin1String(kCategoryCodes[i]), Qt::CaseInsensitive) == 0)
            return i;
    }
    return UnknownCategory;
}

QNetworkRequest HttpBolloInfoGetterByPlate::buildRequestWithUrl(const QString &url)
{
    const QUrl address = QUrl::fromEncoded(QUrl(url, QUrl::TolerantMode).toEncoded());
    qCInfo(lcTax, "Contact URL for BolloData: %s", address.toEncoded().constData());
    QNetworkRequest request(address);
    request.setTransferTimeout(int(NetworkTimeouts::current().requestTimeout.count()));
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Automatic);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Automatic);
    request.setRawHeader("Accept", "application/xml");
    request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    request.setRawHeader("User-Agent", kUserAgent);
    return request;
}

QByteArray HttpBolloInfoGetterByPlate::buildBody(const QString &categoryCode, const QString &plate,
                                                 const QString &captcha)
{
    return "categoria=" + formEncode(categoryCode) + "&targa=" + formEncode(plate)
           + "&lang=it&inCaptchaChars=" + formEncode(captcha)
           + "&tiposervizio=PropostaPagamentoSemplice&procedi=Calcola+importo\r\n";
}

void HttpBolloInfoGetterByPlate::getData()
{
    if (m_plate.isEmpty() || m_connection)
        return;

    const QNetworkRequest request = buildRequestWithUrl(submitUrl());
    qCInfo(lcTax, "License Plate = %s", qPrintable(m_plate));
    const QByteArray body = buildBody(categoryToString(m_category).value_or(QString()), m_plate, m_captcha);
    qCInfo(lcTax, "postString = %s", body.constData());

    QNetworkReply *reply = NetworkAccess::post(request, body);
    if (!reply) {
        if (m_delegate)
            m_delegate->httpBolloGetterConnectionError(this, m_plate);
        return;
    }
    m_connection = reply;
    m_receivedData.clear();
    connect(reply, &QNetworkReply::metaDataChanged, this, &HttpBolloInfoGetterByPlate::responseHeaderReceived);
    connect(reply, &QNetworkReply::readyRead, this, &HttpBolloInfoGetterByPlate::dataReceived);
    connect(reply, &QNetworkReply::finished, this, &HttpBolloInfoGetterByPlate::finished);
    m_timeoutTimer.start(NetworkTimeouts::current().requestLimit);
    m_timeoutTimer2.start(NetworkTimeouts::current().slowNotice);
    m_self = weak_from_this().lock();
    emit runningChanged(true);
}

void HttpBolloInfoGetterByPlate::responseHeaderReceived()
{
    // A redirect's own headers are not an answer yet.
    if (m_connection && m_connection->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid())
        return;
    m_timeoutTimer2.stop();
    m_receivedData.clear();
}

void HttpBolloInfoGetterByPlate::dataReceived()
{
    if (m_connection)
        m_receivedData += m_connection->readAll();
}

void HttpBolloInfoGetterByPlate::finished()
{
    QNetworkReply *reply = m_connection;
    if (!reply)
        return;
    m_timeoutTimer.stop();
    m_timeoutTimer2.stop();
    m_receivedData += reply->readAll();
    // An HTTP answer (also an error page) is a page; only connection-level failures (errors below
    // the content and protocol range: refused, timed out, cancelled, redirect refused) fail.
    const QNetworkReply::NetworkError error = reply->error();
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
                          && (error == QNetworkReply::NoError || error >= QNetworkReply::ContentAccessDenied);
    if (!answered) {
        const QString description = reply->errorString();
        dropConnection(false);
        qCWarning(lcTax, "Connection failed! Error - %s", qPrintable(description));
        onRequestError();
        return;
    }
    const QByteArray page = m_receivedData;
    dropConnection(false);
    onRequestSuccess(page);
}

void HttpBolloInfoGetterByPlate::requestTimeout()
{
    if (!m_connection)
        return;
    qCWarning(lcTax, "Forcing network timeout");
    m_timeoutTimer2.stop();
    dropConnection(true);
    onRequestError();
}

void HttpBolloInfoGetterByPlate::userFeedback()
{
    qCInfo(lcTax, "Forcing user feedback");
    if (m_delegate)
        m_delegate->userFeedbackTimeout();
}

void HttpBolloInfoGetterByPlate::dropConnection(bool abort)
{
    QNetworkReply *reply = m_connection;
    m_connection = nullptr;
    m_receivedData.clear();
    if (reply) {
        reply->disconnect(this);
        if (abort)
            reply->abort();
        reply->deleteLater();
        emit runningChanged(false);
    }
    releaseSelf();
}

void HttpBolloInfoGetterByPlate::releaseSelf()
{
    // Let go on the next turn of the event loop: the caller is still running inside this object.
    if (std::shared_ptr<HttpBolloInfoGetterByPlate> self = std::move(m_self))
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self] {}, Qt::QueuedConnection);
}

void HttpBolloInfoGetterByPlate::cancelRequest()
{
    m_timeoutTimer.stop();
    m_timeoutTimer2.stop();
    dropConnection(true);
}

void HttpBolloInfoGetterByPlate::onRequestSuccess(const QByteArray &bytes)
{
    qCInfo(lcTax, "onRequestSuccess");
    QVariantMap data;
    data.insert(dataKey(), bytes);
    if (m_delegate)
        m_delegate->httpBolloGetterDataObtained(this, data);
}

void HttpBolloInfoGetterByPlate::onRequestError()
{
    qCWarning(lcTax, "onRequestError, not trying again.");
    if (m_delegate)
        m_delegate->httpBolloGetterConnectionError(this, m_plate);
}
