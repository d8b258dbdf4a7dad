/*
 * Runs one vehicle-tax lookup. The captcha loader's signals become captchaReady, and submitCaptcha
 * sends the typed characters through a new client whose delegate is this session. The answer comes
 * back in httpBolloGetterDataObtained, which matches the agency's own messages first. Any other
 * page goes to the driver-data manager, while a short-lived ResultObserver copies the posted
 * notifications into a BolloLookupResult. A stored record ends in succeeded(), and an unreadable
 * page spends an attempt and reloads the image. Every failure goes through finishWithFailure.
 */
#include "portal/BolloLookupSession.h"

#include "core/ConnectivityManager.h"
#include "core/Logging.h"
#include "core/NotificationCenter.h"
#include "portal/DriverInfoManager.h"
#include "web/HttpExchange.h"

#include <QRegularExpression>

namespace {
const QString kError = QStringLiteral("Errore");
const QString kWarning = QStringLiteral("Attenzione");
const QString kPlateDataKey = QStringLiteral("plateDataKey");

// Collects the manager's outcome of one answer page, and of a failed request for `plate`.
class ResultObserver
{
public:
    // Observers are tied to m_context. The stored outcomes set only the notification name, and the
    // availability notice sets the plate as the page writes it. The two error notifications are
    // taken only when their plate equals `plate`, so an error posted for another lookup is
    // ignored.
    ResultObserver(BolloLookupResult *result, const QString &plate)
    {
        NotificationCenter &center = NotificationCenter::defaultCenter();
        for (const char *name : {"bolloInfoChanged", "bolloInfoNotChanged"})
            center.addObserver(&m_context, QString::fromLatin1(name),
                               [result](const Notification &n) { result->notification = n.name; });
        center.addObserver(&m_context, QStringLiteral("bolloInfoByPlateAvailable"), [result](const Notification &n) {
            result->plate = n.userInfo.value(kPlateDataKey).toString();
        });
        for (const char *name : {"bolloByPlateDataError", "connectionErrorNotification"}) {
            center.addObserver(&m_context, QString::fromLatin1(name), [result, plate](const Notification &n) {
                if (n.userInfo.value(kPlateDataKey).toString() != plate)
                    return;
                result->notification = n.name;
                result->plate = plate;
                result->saveFailed = n.userInfo.value(QStringLiteral("saveFailed")).toBool();
            });
        }
    }

private:
    // Context of every observer registered above; it lives exactly as long as the ResultObserver.
    QObject m_context;
};
} // namespace

bool BolloLookupResult::isStored() const
{
    // Either successful save counts, whether changed or not; an error name or an empty
    // notification does not.
    return notification == QLatin1String("bolloInfoChanged") || notification == QLatin1String("bolloInfoNotChanged");
}

BolloLookupSession::BolloLookupSession(const QString &plate, int category, QObject *parent)
    : QObject(parent)
    , m_plate(plate)
    , m_category(category)
{
    // The retry notice follows the new image once: the flag is cleared before emitting, so a later
    // image of the same attempt shows none.
    connect(&m_loader, &BolloCaptchaLoader::captchaReady, this, [this](const QByteArray &image, const QString &type) {
        emit captchaReady(image, type, attempt());
        if (m_showRetryNotice) {
            m_showRetryNotice = false;
            emit retryNotice(note(), QStringLiteral("Inserire il Codice di Sicurezza visualizzato nell'immagine."));
        }
    });
    connect(&m_loader, &BolloCaptchaLoader::failed, this,
            [this](const QString &message) { finishWithFailure(kError, message); });
}

BolloLookupSession::~BolloLookupSession()
{
    cancel();
}

QString BolloLookupSession::note() const
{
    // Example: with three attempts left attempt() is 1 and the note is empty; with two left it is
    // 2 and names the attempt and the plate.
    if (attempt() < 2)
        return QString();
    return QStringLiteral("Tentativo n.%1 per targa: %2").arg(attempt()).arg(m_plate);
}

void BolloLookupSession::start()
{
    if (!ConnectivityManager::instance()->haveConnectivity()) {
        finishWithFailure(kWarning,
                          QStringLiteral("E' necessaria una connessione ad internet per recuperare le informazioni."));
        return;
    }
    loadCaptcha();
}

void BolloLookupSession::loadCaptcha()
{
    m_loader.load();
}

void BolloLookupSession::submitCaptcha(const QString &characters)
{
    // Only one request runs at a time: a client still pending from an earlier submission is
    // cancelled before its replacement is built.
    if (m_client)
        m_client->cancelRequest();
    m_client = HttpBolloInfoGetterByPlate::create();
    m_client->setDelegate(this);
    m_client->setPlate(m_plate);
    m_client->setCategory(m_category);
    m_client->setCaptcha(characters);
    m_client->getData();
}

void BolloLookupSession::cancel()
{
    m_loader.cancel();
    if (m_client) {
        m_client->cancelRequest();
        // The delegate is detached before the pointer is dropped, so the cancelled client no
        // longer points back at this session.
        m_client->setDelegate(nullptr);
        m_client.reset();
    }
}

QString BolloLookupSession::answerPageText(const QByteArray &page)
{
    // The page in its declared character set.
    return HttpExchange::decodePage(page);
}

BolloLookupResult BolloLookupSession::importAnswerPage(const QString &plate, int category, const QByteArray &page)
{
    // The manager hands the text on to the parser as UTF-8: a declaration of another character
    // set would make the parser read those bytes wrongly, so it names UTF-8 now.
    QString html = answerPageText(page);
    // Group 1 keeps everything up to the value, including an optional quote, and group 2 takes the
    // name up to a quote, space, semicolon, slash or bracket. For example, charset="iso-8859-1"
    // becomes charset="utf-8". The expression is compiled once.
    static const QRegularExpression declaration(QStringLiteral("(<meta\\b[^>]*charset\\s*=\\s*[\"']?)([^\"'\\s;/>]+)"),
                                                QRegularExpression::CaseInsensitiveOption);
    html.replace(declaration, QStringLiteral("\\1utf-8"));

    BolloLookupResult result;
    {
        // The inner block ends the observer right after the manager's call, which posts its
        // outcome before returning.
        ResultObserver observer(&result, plate);
        DriverInfoManager::instance()->updateBolloDataForPlateWithHTML(plate, category, html);
    }
    return result;
}

QStringList BolloLookupSession::answerPageMessage(const QByteArray &page)
{
    const QString text = answerPageText(page);
    // The checks run in this order and the first match wins; each answer has exactly two entries,
    // title then message, and the caller indexes both.
    if (text.contains(QLatin1String("Targa non trovata")))
        return {kError, QStringLiteral("Targa o categoria di veicolo\nnon corretti.")};
    if (text.contains(QStringLiteral("Il servizio è disponibile dal lunedì alla domenica dalle ore 7.00 alle ore 24.00")))
        return {kWarning, QStringLiteral("Il server è attivo solo\ndal lunedì alla domenica,\ndalle ore 7 alle ore 24.")};
    if (text.contains(QLatin1String("operazione non consentita")))
        return {kError, QStringLiteral("Operazione non consentita.")};
    return {};
}

void BolloLookupSession::httpBolloGetterDataObtained(HttpBolloInfoGetterByPlate *getter, const QVariantMap &data)
{
    const QStringList message = answerPageMessage(data.value(HttpBolloInfoGetterByPlate::dataKey()).toByteArray());
    if (!message.isEmpty()) {
        finishWithFailure(message.at(0), message.at(1));
        return;
    }

    // Reset so an outcome left from an earlier attempt cannot count as this one's.
    m_lookupResult = BolloLookupResult();
    {
        // The manager's result handling runs inside this call.
        ResultObserver observer(&m_lookupResult, m_plate);
        DriverInfoManager::instance()->httpBolloGetterDataObtained(getter, data);
    }
    if (m_lookupResult.isStored()) {
        m_client.reset();
        emit succeeded(m_lookupResult.changed());
        return;
    }
    // Not a readable answer page: ask again with a new image check while attempts are left.
    --m_attemptsLeft;
    if (m_attemptsLeft > 0) {
        qCInfo(lcTax, "Unreadable answer page, new image check (attempt %d)", attempt());
        m_showRetryNotice = true;
        loadCaptcha();
        return;
    }
    finishWithFailure(kError, QStringLiteral("Tre tentativi incorretti,\n il server può avere problemi.\nRiprovare più tardi."));
}

void BolloLookupSession::httpBolloGetterConnectionError(HttpBolloInfoGetterByPlate *getter, const QString &plate)
{
    {
        // The manager's error notification for this plate fills m_lookupResult before failed() is
        // emitted.
        ResultObserver observer(&m_lookupResult, plate);
        DriverInfoManager::instance()->httpBolloGetterConnectionError(getter, plate);
    }
    finishWithFailure(kError, QStringLiteral("Impossibile contattare il servizio dell'Agenzia delle Entrate."));
}

void BolloLookupSession::userFeedbackTimeout()
{
    DriverInfoManager::instance()->userFeedbackTimeout();
    emit serverSlow();
}

void BolloLookupSession::finishWithFailure(const QString &title, const QString &message)
{
    // Cancelling first stops the loader and any client, so nothing more is reported after
    // failed().
    cancel();
    emit failed(title, message);
}
