#include "portal/BolloLookupSession.h"

#include "core/ConnectivityManager.h"
#include "core/Logging.h"
#include "core/NotificationCenter.h"
#include "portal/DriverInfoManager.h"
#include "web/HttpExchange.h"


namespace {
const QString kError = QStringLiteral("Errore");
const QString kWarning = QStringLiteral("Attenzione");
} // namespace

BolloLookupSession::BolloLookupSession(const QString &plate, int category, QObject *parent)
    : QObject(parent)
    , m_plate(plate)
    , m_category(category)
{
    connect(&m_loader, &BolloCaptchaLoader::captchaReady, this, [this](const QByteArray &image, const QString &type) {
        emit captchaReady(image, type, attempt());
        if (m_showRetryNotice) {
            m_showRetryNotice = false;
            emit retryNotice(note(), QStringLiteral("Inserire il Codice di Sicurezza visualizzato nell'immagine."));
        }
    });
    connect(&m_loader, &BolloCaptchaLoader::failed, this,
            [this](const QString &message) { finishWithFailure(kError, message); });

    // Outcome of the manager's result handling, which runs inside httpBolloGetterDataObtained.
    NotificationCenter &center = NotificationCenter::defaultCenter();
    for (const char *name : {"bolloInfoChanged", "bolloInfoNotChanged", "bolloByPlateDataError"}) {
        center.addObserver(this, QString::fromLatin1(name), [this](const Notification &n) {
            if (m_awaitingResult)
                m_result = n.name;
        });
    }
}

BolloLookupSession::~BolloLookupSession()
{
    cancel();
}

QString BolloLookupSession::note() const
{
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
        m_client->setDelegate(nullptr);
        m_client.reset();
    }
}

QStringList BolloLookupSession::answerPageMessage(const QByteArray &page)
{
    // The page in its declared character set.
    const QString text = HttpExchange::decodePage(page);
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

    m_result.clear();
    m_awaitingResult = true;
    DriverInfoManager::instance()->httpBolloGetterDataObtained(getter, data);
    m_awaitingResult = false;

    if (m_result == QLatin1String("bolloInfoChanged") || m_result == QLatin1String("bolloInfoNotChanged")) {
        m_client.reset();
        emit succeeded(m_result == QLatin1String("bolloInfoChanged"));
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
    DriverInfoManager::instance()->httpBolloGetterConnectionError(getter, plate);
    finishWithFailure(kError, QStringLiteral("Impossibile contattare il servizio dell'Agenzia delle Entrate."));
}

void BolloLookupSession::userFeedbackTimeout()
{
    DriverInfoManager::instance()->userFeedbackTimeout();
    emit serverSlow();
}

void BolloLookupSession::finishWithFailure(const QString &title, const QString &message)
{
    cancel();
    emit failed(title, message);
}
