#pragma once

#include "tax/BolloCaptchaLoader.h"
#include "ui/common/NetworkActivity.h"
#include "ui/tax/WebCookieBridge.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class BolloLookupSession;
class CaptchaViewControllerDelegate;


// The image check of one tax lookup. Two routes:
//  - web form: the agency's form page runs in a web view that shares its cookies with the app's
//    network access; the image is downloaded in that session, the form is filled and submitted
//    inside the web view, and the answer page's HTML goes to the delegate, whose hand-over to the
//    driver-data manager brings the outcome notifications back here;
//  - direct: without a web view, a lookup session loads the form page and the image and posts
//    the form itself (used when the app runs without the web engine, or when [tax] lookup_route
//    is "direct").
// Either way: three attempts for unreadable answers, the agency's messages, and on success the
// delegate hears whether the record changed and the screen closes (with the screen below it when
// `willPopTwice` is set).
class CaptchaViewController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(CaptchaViewModel)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString plate READ plate WRITE setPlate NOTIFY plateChanged)
    Q_PROPERTY(int vehicleType READ vehicleType WRITE setVehicleType NOTIFY vehicleTypeChanged)
    // The screen that opened this one (held, not owned); implements CaptchaViewControllerDelegate.
    Q_PROPERTY(QObject *delegate READ delegateObject WRITE setDelegateObject NOTIFY delegateChanged)
    Q_PROPERTY(bool willPopTwice READ willPopTwice WRITE setWillPopTwice NOTIFY willPopTwiceChanged)
    Q_PROPERTY(bool webRoute READ webRoute CONSTANT)
    // 0 idle, 1 form page requested, 2 form submitted.
    Q_PROPERTY(int state READ state NOTIFY stateChanged)
    // The image check as a data: address (empty until it arrived).
    Q_PROPERTY(QString captchaImage READ captchaImage NOTIFY captchaImageChanged)
    // The note under the field ("Tentativo n.2 per targa: ...").
    Q_PROPERTY(QString note READ note NOTIFY noteChanged)
    // Requests running (the navigation bar's activity indicator).
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The characters can be typed and sent: an image is shown and no answer is awaited.
    Q_PROPERTY(bool inputEnabled READ inputEnabled NOTIFY stateChanged)
    Q_PROPERTY(QUrl formPageUrl READ formPageUrl CONSTANT)
public:
    static constexpr int maxAttempts = 3;

    explicit CaptchaViewController(QObject *parent = nullptr);
    ~CaptchaViewController() override;

    // Whether the process started the web engine (the app does before its application object);
    // without it the direct route is taken.
    static void setWebViewAvailable(bool available);
    static bool webViewAvailable();

    QString title() const { return QStringLiteral("Verifica immagine"); }
    QString plate() const { return m_plate; }
    void setPlate(const QString &plate);
    int vehicleType() const { return m_vehicleType; }
    void setVehicleType(int type);
    QObject *delegateObject() const { return m_delegate; }
    void setDelegateObject(QObject *delegate);
    bool willPopTwice() const { return m_willPopTwice; }
    void setWillPopTwice(bool value);
    bool webRoute() const { return m_webRoute; }
    int state() const { return m_state; }
    QString captchaImage() const { return m_captchaImage; }
    QString note() const { return m_note; }
    bool loading() const { return m_loading; }
    bool inputEnabled() const { return m_state == 0 && !m_captchaImage.isEmpty() && !m_finished; }
    QUrl formPageUrl() const;
    int webViewLoads() const { return m_webViewLoads; }
    int attemptsLeft() const { return m_showAlertNum; }

    // The web view's profile (a WebEngineProfile), whose cookies are kept in step with the app's.
    Q_INVOKABLE void attachWebProfile(QObject *profile);
    // The view is built: checks the network and starts the route.
    Q_INVOKABLE void viewDidLoad();
    // The screen left the user's sight for good: stops everything running.
    Q_INVOKABLE void viewWillDisappear();
    // Web view load accounting: a page load started, failed, or finished (`stillLoading`: the web
    // view reports it is loading yet).
    Q_INVOKABLE void webLoadStarted();
    Q_INVOKABLE void webLoadFailed();
    Q_INVOKABLE void webLoadFinished(bool stillLoading);
    // The HTML of the answer page, read from the web view.
    Q_INVOKABLE void answerPageRead(const QString &html);
    // The characters typed (Return key or the button).
    Q_INVOKABLE void submit(const QString &characters);

    // The scripts that fill and submit the agency's form, each value as a string literal.
    static QStringList formScripts(const QString &plate, int vehicleType, const QString &characters);

signals:
    void plateChanged();
    void vehicleTypeChanged();
    void delegateChanged();
    void willPopTwiceChanged();
    void stateChanged();
    void captchaImageChanged();
    void noteChanged();
    void loadingChanged();
    // An alert; with `closeAfter` the screen closes once the user dismissed it.
    void showAlert(const QString &title, const QString &message, bool closeAfter);
    // Close this screen (and, with `twice`, the one below it too).
    void closeScreen(bool twice);
    // Web view actions.
    void loadPageRequested(const QUrl &url);
    void runScriptRequested(const QString &script);
    void readAnswerPageRequested();
    void stopWebViewRequested();
    void captchaFieldFocusRequested();

private:
    void setState(int state);
    void setLoading(bool loading);
    void setNote(const QString &note);
    void setCaptcha(const QByteArray &image, const QString &contentType);
    void loadFormPage();
    void downloadCaptcha();
    void captchaShown();
    void observeOutcome();
    void retryOrGiveUp();
    void succeed(bool changed);
    void fail(const QString &title, const QString &message);
    void startDirectRoute();
    CaptchaViewControllerDelegate *delegate() const;

    QString m_plate;
    int m_vehicleType = 0;
    QPointer<QObject> m_delegate;
    bool m_willPopTwice = false;
    bool m_webRoute = false;
    int m_state = 0;
    int m_webViewLoads = 0;
    bool m_showAlert = false;
    int m_showAlertNum = maxAttempts;
    bool m_finished = false;
    bool m_loading = false;
    std::optional<NetworkActivity::Request> m_activity; // the bar's spinner while loading
    QString m_captchaImage;
    QString m_note;
    WebCookieBridge m_cookies;
    BolloCaptchaLoader m_imageLoader;
    std::unique_ptr<BolloLookupSession> m_session;
};
