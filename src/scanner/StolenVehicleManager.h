#pragma once

#include "scanner/StolenVehiclePageData.h"
#include "scanner/StolenVehicleReport.h"
#include "web/HttpExchange.h"

#include <QObject>
#include <QString>
#include <QUrl>

// The process's client of the stolen-vehicle archive and of the sighting-report collection
// server. It has one request slot and one receive buffer: starting a request while another runs
// ends the earlier one first, so two answers are never mixed.
//
// Outcomes are posted on the default notification centre:
//   "dataOK" (user info "ReceivedData": StolenVehiclePageData) or "dataFailure" for a query,
//   "postOK" or "postFAIL" for a report.
class StolenVehicleManager : public QObject
{
    Q_OBJECT
public:
    enum ConnectionType { Idle = 0, StolenQuery = 1, ReportUpload = 2 };

    static StolenVehicleManager *instance();

    // Asks the archive about a plate or a chassis number; the one not searched is empty.
    void getStolenInfoForVehicleAsyncronous(const QString &plate, const QString &telaio);
    // Ends a running query and posts "dataFailure".
    void cancelStolenInfoForVehicleRequest();

    // Sends a sighting report to the collection server (HTTPS, certificates verified).
    void sendStolenVehicleWithData(const StolenVehicleReport &report);
    // Ends a running report upload and posts "postFAIL" (also when none was running).
    void cancelSendVehicleInfoRequest();

    ConnectionType connectionType() const { return m_connectionType; }

    // The archive query for a plate and a chassis number. Letters and digits go in as they are;
    // every other character is percent-encoded, so no value can change the request's shape.
    static QUrl stolenInfoUrl(const QString &plate, const QString &telaio);
    // The collection server's upload address.
    static QUrl reportUrl();
    // MD5 of the text's UTF-8 bytes as 32 lower-case hexadecimal digits.
    static QString md5(const QString &text);
    // The check value sent with every report: the digest of the device text followed by the
    // configured [reports] hash_text.
    static QString reportHash(const QString &device);

private:
    StolenVehicleManager();

    // Ends the running request without delivering its outcome.
    void dropConnection();
    // Makes room for a new request of `type`: a running request of the same kind is ended
    // silently, one of the other kind with its failure notification.
    void releaseSlotFor(ConnectionType type);
    void answered(const HttpExchange::Answer &answer);
    void failed(const HttpExchange::Failure &failure);
    void postFailure(ConnectionType type);

    // The one request slot, with its receive buffer.
    HttpExchange m_theConnection;
    ConnectionType m_connectionType = Idle;
};
