/*
 * Fetches the agency's image check with one or two requests through a single HttpExchange. load()
 * asks for the form page and, once it answers, for the image, while loadImage() asks for the image
 * alone. m_step records which answer is awaited, so answered() knows whether to chain the second
 * request or to hand the body over through captchaReady. Every failure ends in fail(), which
 * resets the step and emits one Italian message: a send refused at once, a transport error or an
 * empty image.
 */
#include "tax/BolloCaptchaLoader.h"

#include "core/Logging.h"
#include "core/NetworkAccess.h"
#include "tax/HttpBolloInfoGetterByPlate.h"

namespace {
const char *const kConnectionMessage = "Impossibile contattare il servizio dell'Agenzia delle Entrate.";
}

BolloCaptchaLoader::BolloCaptchaLoader(QObject *parent)
    : QObject(parent)
    , m_exchange(lcTax)
{
    connect(&m_exchange, &HttpExchange::answered, this, &BolloCaptchaLoader::answered);
    connect(&m_exchange, &HttpExchange::failed, this, &BolloCaptchaLoader::requestFailed);
}

BolloCaptchaLoader::~BolloCaptchaLoader() = default;

void BolloCaptchaLoader::load()
{
    cancel();
    // Set once per load and copied into each request by start(), so the image request only gets
    // what the form page left of the limit.
    m_deadline = QDeadlineTimer(NetworkTimeouts::current().requestLimit);
    start(Step::FormPage, HttpBolloInfoGetterByPlate::formPageUrl());
}

void BolloCaptchaLoader::loadImage()
{
    cancel();
    m_deadline = QDeadlineTimer(NetworkTimeouts::current().requestLimit);
    start(Step::Captcha, HttpBolloInfoGetterByPlate::captchaUrl());
}

void BolloCaptchaLoader::cancel()
{
    m_exchange.cancel();
    m_step = Step::Idle;
}

void BolloCaptchaLoader::start(Step step, const QString &url)
{
    m_step = step;
    HttpExchange::Request request;
    request.url = QUrl(url);
    request.transferTimeout = NetworkTimeouts::current().requestTimeout;
    request.deadline = m_deadline;
    request.answerRule = HttpExchange::AnswerRule::OnlyStatus200;
    if (!m_exchange.send(request))
        fail(QString::fromUtf8(kConnectionMessage));
}

void BolloCaptchaLoader::answered(const HttpExchange::Answer &answer)
{
    // The form page's body is discarded.
    if (m_step == Step::FormPage) {
        start(Step::Captcha, HttpBolloInfoGetterByPlate::captchaUrl());
        return;
    }
    m_step = Step::Idle;
    if (answer.body.isEmpty()) {
        fail(QStringLiteral("Immagine di verifica non ricevuta."));
        return;
    }
    emit captchaReady(answer.body, QString::fromUtf8(answer.contentType));
}

void BolloCaptchaLoader::requestFailed(const HttpExchange::Failure &failure)
{
    // A time-out has been logged as "Forcing network timeout".
    if (failure.kind != HttpExchange::Failure::TimedOut) {
        qCWarning(lcTax, "Loading %s failed: %s", m_step == Step::FormPage ? "the form page" : "the captcha image",
                  qPrintable(failure.description));
    }
    fail(QString::fromUtf8(kConnectionMessage));
}

void BolloCaptchaLoader::fail(const QString &message)
{
    cancel();
    emit failed(message);
}
