#pragma once

#include "web/HttpExchange.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>

// Prepares a lookup without a web view: loads the agency's form page (which starts the
// session's cookies) and then the image check through the same cookie jar, and hands the image
// to the caller. The lookup itself then goes through HttpBolloInfoGetterByPlate with the
// characters the user read from the image.
class BolloCaptchaLoader : public QObject
{
    Q_OBJECT
public:
    explicit BolloCaptchaLoader(QObject *parent = nullptr);
    ~BolloCaptchaLoader() override;

    // Starts loading; a running load is started over.
    void load();
    // Loads only the image check, in the session a web view's form page started (its cookies
    // are in the shared jar); a running load is started over.
    void loadImage();
    void cancel();
    bool isRunning() const { return m_exchange.isRunning(); }

signals:
    // The image bytes and their content type as the server sent it (e.g. "image/png").
    void captchaReady(const QByteArray &image, const QString &contentType);
    // An Italian message for the user.
    void failed(const QString &message);

private:
    enum class Step { Idle, FormPage, Captcha };
    void start(Step step, const QString &url);
    void answered(const HttpExchange::Answer &answer);
    void requestFailed(const HttpExchange::Failure &failure);
    void fail(const QString &message);

    Step m_step = Step::Idle;
    // Both requests share one limit.
    QDeadlineTimer m_deadline;
    HttpExchange m_exchange;
};
