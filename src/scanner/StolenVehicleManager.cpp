#include "scanner/StolenVehicleManager.h"

#include "core/AppConfig.h"
#include "core/ConnectivityManager.h"
#include "core/Logging.h"
#include "core/NetworkAccess.h"
#include "core/NotificationCenter.h"
#include "scanner/StolenVehiclePage.h"

#include <QCryptographicHash>
#include <QMutex>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <utility>

namespace {

const QString kDataOK = QStringLiteral("dataOK");
const QString kDataFailure = QStringLiteral("dataFailure");
const QString kPostOK = QStringLiteral("postOK");
const QString kPostFail = QStringLiteral("postFAIL");

QUrl withPath(const QUrl &base, const QString &path)
{
    QUrl url = base;
    QString basePath = base.path();
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + path);
    return url;
}

QString encodedValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// True when the server sent an HTTP answer (whatever its status) rather than the exchange
// failing on the way: network, proxy and TLS errors, time-outs and cancels are below 200.
bool serverAnswered(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
           && (reply->error() == QNetworkReply::NoError || reply->error() >= QNetworkReply::ContentAccessDenied);
}

void post(const QString &name, QObject *sender, const QVariantMap &userInfo = {})
{
    NotificationCenter::defaultCenter().post(name, sender, userInfo);
}

} // namespace

StolenVehicleManager *StolenVehicleManager::instance()
{
    static QMutex lock;
    static StolenVehicleManager *manager = nullptr;
    QMutexLocker locker(&lock);
    if (!manager)
        manager = new StolenVehicleManager;
    return manager;
}

QUrl StolenVehicleManager::stolenInfoUrl(const QString &plate, const QString &telaio)
{
    QUrl url = withPath(AppConfig::instance().url(QStringLiteral("stolen"), QStringLiteral("base_url")),
                        QStringLiteral("/servpub/ver2/scar/ricerca_targa.asp"));
    url.setQuery(QStringLiteral("NumeroTarga=%1&NumeroTelaio=%2").arg(encodedValue(plate), encodedValue(telaio)),
                 QUrl::StrictMode);
    return url;
}

QUrl StolenVehicleManager::reportUrl()
{
    return withPath(AppConfig::instance().url(QStringLiteral("reports"), QStringLiteral("base_url")),
                    QString::fromLatin1(StolenVehicleReportUpload::kSubmitPath));
}

QString StolenVehicleManager::md5(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString StolenVehicleManager::reportHash(const QString &device)
{
    return md5(device + AppConfig::instance().value(QStringLiteral("reports"), QStringLiteral("hash_text")));
}

void StolenVehicleManager::getStolenInfoForVehicleAsyncronous(const QString &plate, const QString &telaio)
{
    releaseSlotFor(StolenQuery);
    if (!ConnectivityManager::instance()->haveConnectivity()) {
        post(kDataFailure, nullptr);
        return;
    }
    QNetworkRequest request(stolenInfoUrl(plate, telaio));
    request.setTransferTimeout(int(NetworkTimeouts::current().requestTimeout.count()));
    QNetworkReply *reply = NetworkAccess::get(request);
    if (!reply) {
        m_receivedData.clear();
        post(kDataFailure, this);
        return;
    }
    start(reply, StolenQuery);
}

void StolenVehicleManager::cancelStolenInfoForVehicleRequest()
{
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
    const QByteArray body = StolenVehicleReportUpload::multipartBody(
        report, reportHash(report.device), report.timezone.abbreviation(QDateTime::currentDateTime()));

    QNetworkRequest request(reportUrl());
    request.setRawHeader("Content-Type",
                         QByteArray("multipart/form-data; boundary=") + StolenVehicleReportUpload::kBoundary);
    request.setTransferTimeout(int(NetworkTimeouts::current().uploadTimeout.count()));
    QNetworkReply *reply = NetworkAccess::post(request, body);
    if (!reply) {
        m_receivedData.clear();
        post(kPostFail, this);
        return;
    }
    start(reply, ReportUpload);
}

void StolenVehicleManager::cancelSendVehicleInfoRequest()
{
    if (m_connectionType == ReportUpload)
        dropConnection();
    post(kPostFail, this);
}

void StolenVehicleManager::start(QNetworkReply *reply, ConnectionType type)
{
    m_theConnection = reply;
    m_receivedData = QByteArray();
    m_connectionType = type;
    // A redirect starts the body afresh.
    connect(reply, &QNetworkReply::redirected, this, [this, reply] {
        if (reply == m_theConnection)
            m_receivedData.clear();
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply == m_theConnection)
            m_receivedData += reply->readAll();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { connectionFinished(reply); });
}

void StolenVehicleManager::dropConnection()
{
    if (QNetworkReply *reply = m_theConnection) {
        m_theConnection = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    m_receivedData.clear();
    m_connectionType = Idle;
}

void StolenVehicleManager::releaseSlotFor(ConnectionType type)
{
    if (!m_theConnection) {
        m_connectionType = Idle;
        return;
    }
    const ConnectionType running = m_connectionType;
    dropConnection();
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

void StolenVehicleManager::connectionFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != m_theConnection)
        return;
    const ConnectionType type = m_connectionType;
    if (reply->isOpen())
        m_receivedData += reply->readAll();
    const QByteArray data = std::exchange(m_receivedData, QByteArray());
    m_theConnection = nullptr;
    m_connectionType = Idle;

    if (!serverAnswered(reply)) {
        if (type == StolenQuery) {
            qCWarning(lcScanner, "Connection failed! Error - %s %s", qPrintable(reply->errorString()),
                      qPrintable(reply->url().toString()));
        } else {
            qCWarning(lcScanner, "Report upload failed! Error - %s", qPrintable(reply->errorString()));
        }
        postFailure(type);
        return;
    }
    // An error page of the archive says nothing about the vehicle.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (type == StolenQuery && status >= 400) {
        qCWarning(lcScanner, "Connection failed! Error - HTTP status %d %s", status, qPrintable(reply->url().toString()));
        postFailure(type);
        return;
    }
    qCInfo(lcScanner, "Succeeded! Received %d bytes of data", int(data.size()));

    if (type == StolenQuery) {
        StolenVehiclePage page(data);
        const StolenVehiclePageData record = page.parse().value_or(StolenVehiclePageData());
        post(kDataOK, this, {{QStringLiteral("ReceivedData"), QVariant::fromValue(record)}});
    } else if (type == ReportUpload) {
        post(StolenVehicleReportUpload::isSuccessAnswer(data) ? kPostOK : kPostFail, this);
    }
}
