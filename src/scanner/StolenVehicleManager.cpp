/*
 * Runs the stolen-vehicle archive query and the sighting-report upload over one HttpExchange, with
 * m_connectionType recording which kind is in flight. Each request first calls releaseSlotFor(),
 * checks connectivity and builds its request; it marks the slot only when send() accepts the
 * request. The exchange's answered and failed signals come back to answered() and failed(). Both
 * read and reset the slot in one step and turn the outcome into a notification: a parsed page for
 * a query, or a success check of the body for an upload.
 */
#include "scanner/StolenVehicleManager.h"

#include "core/AppConfig.h"
#include "core/ConnectivityManager.h"
#include "core/Logging.h"
#include "core/NetworkAccess.h"
#include "core/NotificationCenter.h"
#include "scanner/StolenVehiclePage.h"

#include <QCryptographicHash>
#include <QMutex>

#include <utility>

namespace {

const QString kDataOK = QStringLiteral("dataOK");
const QString kDataFailure = QStringLiteral("dataFailure");
const QString kPostOK = QStringLiteral("postOK");
const QString kPostFail = QStringLiteral("postFAIL");

QString encodedValue(const QString &value)
{
    // toPercentEncoding leaves only letters, digits and "-._~" as they are, so an "&" or "=" in a
    // value cannot add query fields.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

void post(const QString &name, QObject *sender, const QVariantMap &userInfo = {})
{
    NotificationCenter::defaultCenter().post(name, sender, userInfo);
}

} // namespace

StolenVehicleManager::StolenVehicleManager()
    : m_theConnection(lcScanner)
{
    connect(&m_theConnection, &HttpExchange::answered, this, &StolenVehicleManager::answered);
    connect(&m_theConnection, &HttpExchange::failed, this, &StolenVehicleManager::failed);
}

StolenVehicleManager *StolenVehicleManager::instance()
{
    // The function-local static mutex guards creation. The manager is never deleted, so it lives
    // until the process ends.
    static QMutex lock;
    static StolenVehicleManager *manager = nullptr;
    QMutexLocker locker(&lock);
    if (!manager)
        manager = new StolenVehicleManager;
    return manager;
}

QUrl StolenVehicleManager::stolenInfoUrl(const QString &plate, const QString &telaio)
{
    QUrl url(HttpExchange::configuredAddress(QStringLiteral("stolen"), QStringLiteral("base_url"),
                                             QStringLiteral("/servpub/ver2/scar/ricerca_targa.asp")));
    // StrictMode is enough here because both values are already percent-encoded.
    url.setQuery(QStringLiteral("NumeroTarga=%1&NumeroTelaio=%2").arg(encodedValue(plate), encodedValue(telaio)),
                 QUrl::StrictMode);
    return url;
}

QUrl StolenVehicleManager::reportUrl()
{
    return QUrl(HttpExchange::configuredAddress(QStringLiteral("reports"), QStringLiteral("base_url"),
                                                QString::fromLatin1(StolenVehicleReportUpload::kSubmitPath)));
}

QString StolenVehicleManager::md5(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString StolenVehicleManager::reportHash(const QString &device)
{
    // The device text and the configured text are joined before hashing: device "X" with hash text
    // "Y" hashes "XY".
    return md5(device + AppConfig::instance().value(QStringLiteral("reports"), QStringLiteral("hash_text")));
}

void StolenVehicleManager::getStolenInfoForVehicleAsyncronous(const QString &plate, const QString &telaio)
{
    // The slot is released even when offline, so a running upload still ends with postFAIL before
    // this query reports dataFailure.
    releaseSlotFor(StolenQuery);
    if (!ConnectivityManager::instance()->haveConnectivity()) {
        post(kDataFailure, nullptr);
        return;
    }
    HttpExchange::Request request;
    request.url = stolenInfoUrl(plate, telaio);
    request.transferTimeout = NetworkTimeouts::current().requestTimeout;
    // An error page of the archive says nothing about the vehicle.
    request.answerRule = HttpExchange::AnswerRule::BelowStatus400;
    if (!m_theConnection.send(request)) {
        post(kDataFailure, this);
        return;
    }
    // The slot is marked only after send() accepts the request. A refused send leaves the slot
    // Idle, as releaseSlotFor() set it.
    m_connectionType = StolenQuery;
}

void StolenVehicleManager::cancelStolenInfoForVehicleRequest()
{
    // Only a running query is dropped; a running upload goes on. dataFailure is posted in every
    // case.
    if (m_connectionType == StolenQuery)
        dropConnection();
    post(kDataFailure, this);
}

void StolenVehicleManager::sendStolenVehicleWithData(const StolenVehicleReport &report)
{
    releaseSlotFor(ReportUpload);
    if (!ConnectivityManager::instance()->haveConnectivity()) {
        post(kPostFail, this);
        return;
    }
    HttpExchange::Request request;
    request.url = reportUrl();
    request.method = "POST";
    request.body = StolenVehicleReportUpload::multipartBody(
        report, reportHash(report.device), report.timezone.abbreviation(QDateTime::currentDateTime()));
    request.contentType = StolenVehicleReportUpload::contentType();
    // Uploads use the upload timeout, not the request timeout that queries use.
    request.transferTimeout = NetworkTimeouts::current().uploadTimeout;
    if (!m_theConnection.send(request)) {
        post(kPostFail, this);
        return;
    }
    m_connectionType = ReportUpload;
}

void StolenVehicleManager::cancelSendVehicleInfoRequest()
{
    if (m_connectionType == ReportUpload)
        dropConnection();
    post(kPostFail, this);
}

void StolenVehicleManager::dropConnection()
{
    m_theConnection.cancel();
    m_connectionType = Idle;
}

void StolenVehicleManager::releaseSlotFor(ConnectionType type)
{
    // When nothing is running, the slot is just set to Idle and no notification is posted.
    if (!m_theConnection.isRunning()) {
        m_connectionType = Idle;
        return;
    }
    const ConnectionType running = m_connectionType;
    dropConnection();
    // For the same kind, the new request replaces the old one silently, so its listener sees only
    // the new outcome.
    if (running != type)
        postFailure(running);
}

void StolenVehicleManager::postFailure(ConnectionType type)
{
    if (type == StolenQuery)
        post(kDataFailure, this);
    else if (type == ReportUpload)
        post(kPostFail, this);
}

void StolenVehicleManager::failed(const HttpExchange::Failure &failure)
{
    // The slot is read and reset in one step. An outcome that arrives when the slot is already
    // Idle is logged, and postFailure(Idle) posts nothing.
    const ConnectionType type = std::exchange(m_connectionType, Idle);
    if (type == StolenQuery) {
        const QString error = failure.kind == HttpExchange::Failure::Status
                                  ? QStringLiteral("HTTP status %1").arg(failure.status)
                                  : failure.description;
        qCWarning(lcScanner, "Connection failed! Error - %s %s", qPrintable(error), qPrintable(failure.url.toString()));
    } else {
        qCWarning(lcScanner, "Report upload failed! Error - %s", qPrintable(failure.description));
    }
    postFailure(type);
}

void StolenVehicleManager::answered(const HttpExchange::Answer &answer)
{
    const ConnectionType type = std::exchange(m_connectionType, Idle);
    qCInfo(lcScanner, "Succeeded! Received %d bytes of data", int(answer.body.size()));

    if (type == StolenQuery) {
        StolenVehiclePage page(answer.body);
        // A page that does not parse still posts dataOK, carrying a default-constructed record.
        const StolenVehiclePageData record = page.parse().value_or(StolenVehiclePageData());
        post(kDataOK, this, {{QStringLiteral("ReceivedData"), QVariant::fromValue(record)}});
    } else if (type == ReportUpload) {
        post(StolenVehicleReportUpload::isSuccessAnswer(answer.body) ? kPostOK : kPostFail, this);
    }
}
