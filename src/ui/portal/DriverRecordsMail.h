#pragma once

#include "records/DriverRecords.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>


// The three record lists of a profile as HTML mails: the common header, the list part, the
// common footer. Every record value is HTML-escaped.
namespace DriverRecordsMail {

struct Mail {
    QString subject;
    QString htmlBody;
};

Mail vehicles(const QList<VehicleData> &vehicles);
Mail centres(const QList<AssistanceCenterData> &centres);
Mail history(const QList<DriverLicenseHistoryEntry> &events);

// The list parts alone (between header and footer).
QString vehiclesPart(const QList<VehicleData> &vehicles);
QString centresPart(const QList<AssistanceCenterData> &centres);
QString historyPart(const QList<DriverLicenseHistoryEntry> &events);

} // namespace DriverRecordsMail

// Mails one list from a list screen: the alert when the app cannot mail at all, else the mail
// composer screen with the list's subject and HTML; `failureTitle` words its alert after a failed send.
class RecordsMailSender : public QObject
{
    Q_OBJECT
public:
    explicit RecordsMailSender(const QString &failureTitle, QObject *parent = nullptr);

    void send(const DriverRecordsMail::Mail &mail);

signals:
    void alert(const QString &title, const QString &message);
    void openPage(const QString &page, const QVariantMap &properties);

private:
    QString m_failureTitle;
};
