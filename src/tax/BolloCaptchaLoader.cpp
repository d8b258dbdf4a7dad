#include "tax/BolloCaptchaLoader.h"

#include "core/Logging.h"
#include "core/NetworkAccess.h"
#include "tax/HttpBolloInfoGetterByPlate.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
const char *const kConnectionMessage = "Impossibile contattare il servizio dell'Agenzia delle Entrate.";
}

BolloCaptchaLoader::BolloCaptchaLoader(QObject *parent)
    : QObject(parent)
{
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, &BolloCaptchaLoader::limitReached);
}

BolloCaptchaLoader::~BolloCaptchaLoader()
{
    m_limit.stop();
    drop(true);
}

void BolloCaptchaLoader::load()
{
    drop(true);
    m_limit.start(NetworkTimeouts::current().requestLimit);
    start(Step::FormPage, HttpBolloInfoGetterByPlate::formPageUrl());
}

void BolloCaptchaLoader::cancel()
{
    m_limit.stop();
    drop(true);
}

void BolloCaptchaLoader::start(Step step, const QString &url)
{
    m_step = step;
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(int(NetworkTimeouts::current().requestTimeout.count()));
    m_reply = NetworkAccess::get(request);
    connect(m_reply, &QNetworkReply::finished, this, &BolloCaptchaLoader::replyFinished);
}

void BolloCaptchaLoader::replyFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        qCWarning(lcTax, "Loading %s failed: %s", m_step == Step::FormPage ? "the form page" : "the captcha image",
                  qPrintable(reply->errorString()));
        fail(QString::fromUtf8(kConnectionMessage));
        return;
    }
    if (m_step == Step::FormPage) {
        drop(false);
        start(Step::Captcha, HttpBolloInfoGetterByPlate::captchaUrl());
        return;
    }
    const QByteArray image = reply->readAll();
    const QString contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    m_limit.stop();
    drop(false);
    if (image.isEmpty()) {
        fail(QStringLiteral("Immagine di verifica non ricevuta."));
        return;
    }
    emit captchaReady(image, contentType);
}

void BolloCaptchaLoader::limitReached()
{
    if (!m_reply)
        return;
    qCWarning(lcTax, "Forcing network timeout");
    fail(QString::fromUtf8(kConnectionMessage));
}

void BolloCaptchaLoader::fail(const QString &message)
{
    m_limit.stop();
    drop(true);
    emit failed(message);
}

void BolloCaptchaLoader::drop(bool abort)
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    m_step = Step::Idle;
    if (!reply)
        return;
    reply->disconnect(this);
    if (abort && reply->isRunning())
        reply->abort();
    reply->deleteLater();
}
