#pragma once

#include "records/DriverRecords.h"
#include "platform/MailComposer.h"
#include "ui/common/NetworkActivity.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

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

// Mails one list from a list screen: the mail composer screen when the app has it, otherwise
// straight through the mail account (or a draft for the desktop mail program). Reports through
// the list screen's alert; `failureTitle` is the title of the alert after a failed send.
class RecordsMailSender : public QObject
{
    Q_OBJECT
public:
    explicit RecordsMailSender(const QString &failureTitle, QObject *parent = nullptr);

    // Starts mailing `mail`: emits alert() when mailing is impossible, openPage() for the composer
    // screen, or sends and reports the outcome by finished() (and alert() after a failure).
    void send(const DriverRecordsMail::Mail &mail);
    bool isBusy() const;

signals:
    void alert(const QString &title, const QString &message);
    void openPage(const QString &page, const QVariantMap &properties);
    void finished(MailComposer::Result result);

private:
    QString m_failureTitle;
    std::unique_ptr<MailComposer> m_composer;
    std::optional<NetworkActivity::Request> m_activity; // the bar's spinner while the mail goes
};
