#pragma once

#include "tax/BolloCaptchaLoader.h"
#include "tax/HttpBolloInfoGetterByPlate.h"

#include <QObject>
#include <QString>

#include <memory>

// What became of an answer page handed to the driver-data manager's result handling.
struct BolloLookupResult {
    // The manager's outcome: "bolloInfoChanged", "bolloInfoNotChanged", "bolloByPlateDataError",
    // or "connectionErrorNotification" when the agency could not be reached; empty when none came.
    QString notification;
    // The stored record's plate (as the page writes it); the lookup's plate when nothing was stored.
    QString plate;
    // The page held a record, but the database did not take it (the previous record stays).
    bool saveFailed = false;

    bool isStored() const;
    bool changed() const { return notification == QLatin1String("bolloInfoChanged"); }
};

// One tax lookup with its image check, without a web view: loads the agency's form page and its
// image check, posts the calculation form with the characters the user typed, recognises the
// agency's own messages on the answer page and hands any other page to the driver-data manager,
// whose result handling stores it and posts the outcome. An answer that cannot be read asks for
// a new image check, three attempts in all.
class BolloLookupSession : public QObject, public HttpBolloByPlateGetterDelegate
{
    Q_OBJECT
public:
    static constexpr int maxAttempts = 3;

    BolloLookupSession(const QString &plate, int category, QObject *parent = nullptr);
    ~BolloLookupSession() override;

    QString plate() const { return m_plate; }
    int category() const { return m_category; }
    // Attempt in progress, 1 to 3.
    int attempt() const { return maxAttempts + 1 - m_attemptsLeft; }
    // The note under the input from the second attempt on, else empty.
    QString note() const;

    // Loads the form page and the first image check.
    void start();
    // Posts the form with the characters read from the current image.
    void submitCaptcha(const QString &characters);
    // Stops whatever runs; nothing is reported afterwards.
    void cancel();

    // The client's outcome (HttpBolloByPlateGetterDelegate).
    void httpBolloGetterDataObtained(HttpBolloInfoGetterByPlate *getter, const QVariantMap &data) override;
    void httpBolloGetterConnectionError(HttpBolloInfoGetterByPlate *getter, const QString &plate) override;
    void userFeedbackTimeout() override;

    // The outcome so far: after succeeded() the stored record's plate; after failed() what the
    // manager reported, if anything.
    BolloLookupResult result() const { return m_lookupResult; }

    // The agency's message on an answer page, as {title, message}; empty when there is none.
    static QStringList answerPageMessage(const QByteArray &page);
    // The text of an answer page in its declared character set (UTF-8 when it declares none or
    // one unknown here; bytes that are not UTF-8 after all are read as Latin-1).
    static QString answerPageText(const QByteArray &page);
    // Hands an answer page obtained elsewhere (a page saved from the browser, in its own
    // character set) to the manager's result handling, which stores the record and posts the
    // outcome before this returns.
    static BolloLookupResult importAnswerPage(const QString &plate, int category, const QByteArray &page);

signals:
    // A new image check to show; `attempt` is 1 for the first one.
    void captchaReady(const QByteArray &image, const QString &contentType, int attempt);
    // Right after the image of a second or third attempt: the note and the alert text.
    void retryNotice(const QString &note, const QString &message);
    // The record was stored: changed (true) or equal to the stored one (false).
    void succeeded(bool changed);
    // The lookup ended without a record.
    void failed(const QString &title, const QString &message);
    // No answer yet after the slow-answer wait.
    void serverSlow();

private:
    void loadCaptcha();
    void finishWithFailure(const QString &title, const QString &message);

    QString m_plate;
    int m_category;
    int m_attemptsLeft = maxAttempts;
    bool m_showRetryNotice = false;
    BolloLookupResult m_lookupResult;
    BolloCaptchaLoader m_loader;
    std::shared_ptr<HttpBolloInfoGetterByPlate> m_client;
};
