/*
 * Runs one POST of the agency's calculation form through an HttpExchange and reports the outcome
 * to a delegate. getData() builds the request from the plate, the category and the image-check
 * characters. The exchange's answered, failed and slow-answer signals come back into answered(),
 * failed() and userFeedback(), which pass the outcome on to the delegate. While a request runs,
 * m_self holds a shared_ptr to the object, taken only when a shared_ptr owns it as create() makes
 * it; requestEnded() and cancelRequest() release it one event-loop turn later.
 */
#include "tax/HttpBolloInfoGetterByPlate.h"

#include "core/Logging.h"
#include "core/NetworkAccess.h"

#include <QCoreApplication>

namespace {

// Indexed by the Category values 0 to 2; categoryToString and stringToCategory map both ways
// through this table.
const char *const kCategoryCodes[] = {"01-autoveicolo", "02-motoveicolo", "03-rimorchio"};

const char *const kUserAgent =
    "User-Agent=Mozilla/5.0 (Macintosh; Intel Mac OS X 10.7; rv:10.0) Gecko/20100101 Firefox/10.0";

QString taxUrl(const char *key, const char *path)
{
    // The address comes from configuration section "tax" under `key`, joined with `path`.
    return HttpExchange::configuredAddress(QStringLiteral("tax"), QString::fromLatin1(key), QString::fromLatin1(path));
}

} // namespace

HttpBolloInfoGetterByPlate::HttpBolloInfoGetterByPlate(QObject *parent)
    : QObject(parent)
    , m_connection(lcTax)
{
    connect(&m_connection, &HttpExchange::answered, this, &HttpBolloInfoGetterByPlate::answered);
    connect(&m_connection, &HttpExchange::failed, this, &HttpBolloInfoGetterByPlate::failed);
    connect(&m_connection, &HttpExchange::slowToAnswer, this, &HttpBolloInfoGetterByPlate::userFeedback);
}

HttpBolloInfoGetterByPlate::~HttpBolloInfoGetterByPlate() = default;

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

HttpExchange::Request HttpBolloInfoGetterByPlate::formRequest(const QString &url)
{
    HttpExchange::Request request;
    request.url = HttpExchange::escapedUrl(url);
    qCInfo(lcTax, "Contact URL for BolloData: %s", request.url.toEncoded().constData());
    request.method = "POST";
    request.transferTimeout = NetworkTimeouts::current().requestTimeout;
    // Every form request is a POST with a form-urlencoded body and these fixed headers, whichever
    // address it targets.
    request.headers = {{"Accept", "application/xml"}};
    request.contentType = "application/x-www-form-urlencoded";
    request.userAgent = kUserAgent;
    return request;
}

QNetworkRequest HttpBolloInfoGetterByPlate::buildRequestWithUrl(const QString &url)
{
    return HttpExchange::networkRequest(formRequest(url));
}

QByteArray HttpBolloInfoGetterByPlate::buildBody(const QString &categoryCode, const QString &plate,
                                                 const QString &captcha)
{
    // The trailing CR LF is appended after encoding, so it is not part of any field value.
    return HttpExchange::formBody({{QStringLiteral("categoria"), categoryCode},
                                   {QStringLiteral("targa"), plate},
                                   {QStringLiteral("lang"), QStringLiteral("it")},
                                   {QStringLiteral("inCaptchaChars"), captcha},
                                   {QStringLiteral("tiposervizio"), QStringLiteral("PropostaPagamentoSemplice")},
                                   {QStringLiteral("procedi"), QStringLiteral("Calcola importo")}})
           + "\r\n";
}

void HttpBolloInfoGetterByPlate::getData()
{
    // Without a plate, or while a request is already in flight, the call returns with no delegate
    // call and no signal.
    if (m_plate.isEmpty() || m_connection.isRunning())
        return;

    HttpExchange::Request request = formRequest(submitUrl());
    qCInfo(lcTax, "License Plate = %s", qPrintable(m_plate));
    // An unknown category (3, or any value outside 0 to 2) sends an empty category code.
    request.body = buildBody(categoryToString(m_category).value_or(QString()), m_plate, m_captcha);
    // The form as sent, but the characters of the image check (the user's answer) left out.
    qCInfo(lcTax, "postString = %s",
           buildBody(categoryToString(m_category).value_or(QString()), m_plate, QString())
               .replace("inCaptchaChars=", "inCaptchaChars=***")
               .constData());
    request.deadline = QDeadlineTimer(NetworkTimeouts::current().requestLimit);
    request.slowNotice = NetworkTimeouts::current().slowNotice;

    // When the exchange refuses to send, the delegate hears of it at once and m_self stays unset,
    // so nothing is kept alive.
    if (!m_connection.send(request)) {
        if (m_delegate)
            m_delegate->httpBolloGetterConnectionError(this, m_plate);
        return;
    }
    // weak_from_this() is empty unless a shared_ptr owns the object, so an object built directly
    // keeps no reference to itself.
    m_self = weak_from_this().lock();
    emit runningChanged(true);
}

void HttpBolloInfoGetterByPlate::answered(const HttpExchange::Answer &answer)
{
    // An HTTP answer (also an error page) is a page.
    requestEnded();
    // The running signal has already gone out as false before the delegate gets the page.
    onRequestSuccess(answer.body);
}

void HttpBolloInfoGetterByPlate::failed(const HttpExchange::Failure &failure)
{
    requestEnded();
    // A time-out has been logged as "Forcing network timeout".
    if (failure.kind != HttpExchange::Failure::TimedOut)
        qCWarning(lcTax, "Connection failed! Error - %s", qPrintable(failure.description));
    onRequestError();
}

void HttpBolloInfoGetterByPlate::userFeedback()
{
    if (m_delegate)
        m_delegate->userFeedbackTimeout();
}

void HttpBolloInfoGetterByPlate::requestEnded()
{
    emit runningChanged(false);
    releaseSelf();
}

// Moving out of m_self leaves it null, so a second call does nothing; the lambda's copy keeps the
// object alive until the queued call has run.
void HttpBolloInfoGetterByPlate::releaseSelf()
{
    // Let go on the next turn of the event loop: the caller is still running inside this object.
    if (std::shared_ptr<HttpBolloInfoGetterByPlate> self = std::move(m_self))
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self] {}, Qt::QueuedConnection);
}

void HttpBolloInfoGetterByPlate::cancelRequest()
{
    // runningChanged(false) is emitted only when a request was actually running, yet any held self
    // reference is released either way.
    if (m_connection.isRunning()) {
        m_connection.cancel();
        emit runningChanged(false);
    }
    releaseSelf();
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
