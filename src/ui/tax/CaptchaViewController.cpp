/*
 * Runs the image check of one tax lookup and reports its outcome to the screen that opened it. On
 * the web route, loadFormPage pushes the app's cookies and asks the view to load the form;
 * webLoadFinished, driven by the view's load counting, downloads the image after the form page and
 * asks for the answer page after submission; answerPageRead judges that page through the delegate
 * and the notifications it causes. On the direct route a BolloLookupSession does the same steps
 * and signals back. Both routes end in succeed or fail, which set m_finished so that later
 * callbacks are ignored; the image check itself only accepts input while state is 0 and an image
 * is shown.
 */
#include "ui/tax/CaptchaViewController.h"

#include "core/AppConfig.h"
#include "core/Logging.h"
#include "core/NotificationCenter.h"
#include "core/PageViewReporter.h"
#include "portal/BolloLookupSession.h"
#include "portal/DriverInfoManager.h"
#include "tax/HttpBolloInfoGetterByPlate.h"
#include "ui/tax/CaptchaViewControllerDelegate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtWebEngineQuick/QQuickWebEngineProfile>

namespace {

// Set by the app at start through setWebViewAvailable and read by every controller built
// afterwards, so it must be set before the first screen is created.
bool g_webViewAvailable = false;

const QString kError = QStringLiteral("Errore");

// `value` as a JavaScript string literal (quotes, backslashes and line breaks escaped).
QString scriptString(const QString &value)
{
    const QByteArray json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // The value is serialised as a one-element JSON array and the brackets are cut off, leaving a
    // quoted, escaped literal: AB"1 becomes ["AB\"1"], then "AB\"1".
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

} // namespace

// The web route is taken only when the web engine is available and the [tax] lookup_route setting
// is anything but "direct"; with the setting absent it defaults to "web".
CaptchaViewController::CaptchaViewController(QObject *parent)
    : QObject(parent)
    , m_webRoute(g_webViewAvailable
                 && AppConfig::instance().value(QStringLiteral("tax"), QStringLiteral("lookup_route"),
                                                QStringLiteral("web")) != QLatin1String("direct"))
{
    // The image loader is used only on the web route; its image makes input possible and ends the
    // loading indicator.
    connect(&m_imageLoader, &BolloCaptchaLoader::captchaReady, this,
            [this](const QByteArray &image, const QString &contentType) {
                setCaptcha(image, contentType);
                setLoading(false);
                captchaShown();
            });
    connect(&m_imageLoader, &BolloCaptchaLoader::failed, this,
            [this](const QString &message) { fail(kError, message); });
}

CaptchaViewController::~CaptchaViewController() = default;

void CaptchaViewController::setWebViewAvailable(bool available)
{
    g_webViewAvailable = available;
}

bool CaptchaViewController::webViewAvailable()
{
    return g_webViewAvailable;
}

void CaptchaViewController::setPlate(const QString &plate)
{
    if (plate == m_plate)
        return;
    m_plate = plate;
    emit plateChanged();
}

void CaptchaViewController::setVehicleType(int type)
{
    if (type == m_vehicleType)
        return;
    m_vehicleType = type;
    emit vehicleTypeChanged();
}

void CaptchaViewController::setDelegateObject(QObject *delegate)
{
    if (delegate == m_delegate)
        return;
    m_delegate = delegate;
    emit delegateChanged();
}

void CaptchaViewController::setWillPopTwice(bool value)
{
    if (value == m_willPopTwice)
        return;
    m_willPopTwice = value;
    emit willPopTwiceChanged();
}

QUrl CaptchaViewController::formPageUrl() const
{
    return QUrl(HttpBolloInfoGetterByPlate::formPageUrl());
}

CaptchaViewControllerDelegate *CaptchaViewController::delegate() const
{
    return qobject_cast<CaptchaViewControllerDelegate *>(m_delegate.data());
}

void CaptchaViewController::attachWebProfile(QObject *profile)
{
    if (auto *webProfile = qobject_cast<QQuickWebEngineProfile *>(profile))
        m_cookies.attach(webProfile->cookieStore());
}

void CaptchaViewController::viewDidLoad()
{
    PageViewReporter::instance()->pageView(QStringLiteral("CaptchaViewController"));
    // Without network the screen fails at once, and the alert closes it when dismissed.
    if (!DriverInfoManager::instance()->canUpdateData()) {
        fail(QStringLiteral("Attenzione"),
             QStringLiteral("E' necessaria una connessione ad internet per recuperare le informazioni."));
        return;
    }
    if (m_webRoute)
        loadFormPage();
    else
        startDirectRoute();
}

void CaptchaViewController::viewWillDisappear()
{
    // Marking the controller finished makes any late page load or answer callback return without
    // acting.
    m_finished = true;
    m_imageLoader.cancel();
    if (m_session)
        m_session->cancel();
    emit stopWebViewRequested();
    setLoading(false);
    emit stateChanged();
}

void CaptchaViewController::setState(int state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged();
}

void CaptchaViewController::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    // The optional holds a NetworkActivity request for as long as loading lasts, and resetting it
    // ends that request.
    if (loading)
        m_activity.emplace();
    else
        m_activity.reset();
    emit loadingChanged();
}

void CaptchaViewController::setNote(const QString &note)
{
    if (note == m_note)
        return;
    m_note = note;
    emit noteChanged();
}

void CaptchaViewController::setCaptcha(const QByteArray &image, const QString &contentType)
{
    // Only the media type of an image/... content type is kept, so "image/jpeg; charset=x" becomes
    // image/jpeg; any other content type is labelled image/png.
    const QString type = contentType.startsWith(QLatin1String("image/")) ? contentType.section(u';', 0, 0).trimmed()
                                                                          : QStringLiteral("image/png");
    m_captchaImage = QStringLiteral("data:%1;base64,%2").arg(type, QString::fromLatin1(image.toBase64()));
    emit captchaImageChanged();
    emit stateChanged();
}

// --- Web-form route ---

void CaptchaViewController::loadFormPage()
{
    // State 1 tells webLoadFinished that the next finished load is the form page.
    setState(1);
    m_webViewLoads = 0;
    // The previous image is cleared on a retry, so inputEnabled is false until the new one
    // arrives.
    if (!m_captchaImage.isEmpty()) {
        m_captchaImage.clear();
        emit captchaImageChanged();
    }
    setLoading(true);
    // Cookies are pushed before the load request, so the web view opens the form in the same
    // session as the app's requests.
    m_cookies.pushCookiesFor(formPageUrl());
    emit loadPageRequested(formPageUrl());
}

void CaptchaViewController::webLoadStarted()
{
    ++m_webViewLoads;
}

void CaptchaViewController::webLoadFailed()
{
    --m_webViewLoads;
}

void CaptchaViewController::webLoadFinished(bool stillLoading)
{
    --m_webViewLoads;
    // A page of frames is acted upon once, when its last load has finished.
    if (m_webViewLoads > 0 || stillLoading || m_finished)
        return;
    switch (m_state) {
    // Form page loaded: the image is downloaded by the app, in the session the web view shares
    // through the cookie bridge.
    case 1:
        setState(0);
        setLoading(true);
        m_imageLoader.loadImage();
        break;
    // Answer page loaded after submission: the view is asked to read its HTML, which comes back
    // through answerPageRead.
    case 2:
        setState(0);
        emit readAnswerPageRequested();
        break;
    default:
        qCWarning(lcTax, "ERROR - should never arrive here...");
    }
}

void CaptchaViewController::captchaShown()
{
    emit captchaFieldFocusRequested();
    // The note and the non-closing alert appear only after a failed attempt; m_showAlertNum 2
    // gives 3 + 1 − 2, so "Tentativo n.2".
    if (!m_showAlert)
        return;
    m_showAlert = false;
    setNote(QStringLiteral("Tentativo n.%1 per targa: %2").arg(maxAttempts + 1 - m_showAlertNum).arg(m_plate));
    emit showAlert(kError, QStringLiteral("Inserire il Codice di Sicurezza visualizzato nell'immagine."), false);
}

QStringList CaptchaViewController::formScripts(const QString &plate, int vehicleType, const QString &characters)
{
    return {
        QStringLiteral("document.getElementById(\"targ\").value = %1;").arg(scriptString(plate)),
        QStringLiteral("document.getElementById(\"tipoVeic\").value = %1;")
            .arg(scriptString(HttpBolloInfoGetterByPlate::categoryToString(vehicleType).value_or(QString()))),
        QStringLiteral("document.getElementById(\"inCaptchaChars\").value = %1;").arg(scriptString(characters)),
        QStringLiteral("eleDiv = document.getElementById(\"contenitore_gen\"); "
                       "eleForms = eleDiv.getElementsByTagName(\"form\");  eleForms[0].submit(); "),
    };
}

void CaptchaViewController::submit(const QString &characters)
{
    // inputEnabled is false while an answer is awaited, so a second press cannot submit twice.
    if (!inputEnabled())
        return;
    setLoading(true);
    setState(2);
    if (!m_webRoute) {
        // On the direct route an image can only have arrived from the session, so m_session exists
        // here.
        m_session->submitCaptcha(characters);
        return;
    }
    for (const QString &script : formScripts(m_plate, m_vehicleType, characters))
        emit runScriptRequested(script);
}

void CaptchaViewController::answerPageRead(const QString &html)
{
    if (m_finished)
        return;
    setLoading(false);
    // A non-empty list is the agency's own message, with the title first and the text second.
    const QStringList message = BolloLookupSession::answerPageMessage(html.toUtf8());
    if (!message.isEmpty()) {
        fail(message.at(0), message.at(1));
        return;
    }
    // The delegate hands the page to the manager, whose outcome is posted before it returns.
    QString outcome;
    QObject context;
    for (const char *name : {"bolloInfoChanged", "bolloInfoNotChanged", "bolloByPlateDataError"})
        NotificationCenter::defaultCenter().addObserver(&context, QString::fromLatin1(name),
                                                        [&outcome](const Notification &n) { outcome = n.name; });
    // With no delegate, or no outcome notification during the call, outcome stays empty and the
    // answer counts as a failed attempt.
    if (CaptchaViewControllerDelegate *receiver = delegate())
        receiver->captchaHTMLReceived(html);
    if (outcome == QLatin1String("bolloInfoChanged") || outcome == QLatin1String("bolloInfoNotChanged"))
        succeed(outcome == QLatin1String("bolloInfoChanged"));
    else
        retryOrGiveUp();
}

void CaptchaViewController::retryOrGiveUp()
{
    // The counter starts at maxAttempts: failures one and two reload the form with 2 and 1
    // attempts left; the third reaches 0 and gives up.
    m_showAlert = true;
    --m_showAlertNum;
    if (m_showAlertNum > 0) {
        loadFormPage();
        return;
    }
    fail(kError, QStringLiteral("Tre tentativi incorretti,\n il server può avere problemi.\nRiprovare più tardi."));
}

// --- Both routes ---

void CaptchaViewController::succeed(bool changed)
{
    m_finished = true;
    setLoading(false);
    // stateChanged is emitted because m_finished changes inputEnabled, which has no signal of its
    // own.
    emit stateChanged();
    if (CaptchaViewControllerDelegate *receiver = delegate())
        receiver->dataReceived(changed);
    emit closeScreen(m_willPopTwice);
}

void CaptchaViewController::fail(const QString &title, const QString &message)
{
    m_finished = true;
    // On the direct route the session is left running here; on the web route the pending image
    // download is stopped.
    m_imageLoader.cancel();
    setLoading(false);
    emit stateChanged();
    // closeAfter is true, so dismissing this alert closes the screen.
    emit showAlert(title, message, true);
}

// --- Direct route ---

void CaptchaViewController::startDirectRoute()
{
    // The session is created only here, from viewDidLoad, with the plate and category already set
    // on this controller.
    m_session = std::make_unique<BolloLookupSession>(m_plate, m_vehicleType);
    connect(m_session.get(), &BolloLookupSession::captchaReady, this,
            [this](const QByteArray &image, const QString &contentType, int) {
                setState(0);
                setCaptcha(image, contentType);
                setLoading(false);
                emit captchaFieldFocusRequested();
            });
    connect(m_session.get(), &BolloLookupSession::retryNotice, this,
            [this](const QString &note, const QString &message) {
                setNote(note);
                emit showAlert(kError, message, false);
            });
    connect(m_session.get(), &BolloLookupSession::succeeded, this, &CaptchaViewController::succeed);
    connect(m_session.get(), &BolloLookupSession::failed, this, &CaptchaViewController::fail);
    // The state stays at 1 until the session delivers the image.
    setState(1);
    setLoading(true);
    m_session->start();
}
