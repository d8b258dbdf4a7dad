#pragma once

#include "records/BolloByPlatePageData.h"
#include "tax/BolloDetails.h"
#include "ui/common/RowListModel.h"
#include "ui/tax/CaptchaViewControllerDelegate.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

// A stored tax record: the amount and deadline of the current period with the late-payment
// amounts, or, once its deadline is completed, the estimate of the next payment; the vehicle's
// data; a new lookup and the record by mail.
class BolloDetailsViewController : public QObject, public CaptchaViewControllerDelegate
{
    Q_OBJECT
    Q_INTERFACES(CaptchaViewControllerDelegate)
    QML_NAMED_ELEMENT(BolloDetailsViewModel)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString plate READ plate WRITE setPlate NOTIFY plateChanged)
    // Decided once, when the screen is built: the record's tax deadline is completed.
    Q_PROPERTY(bool paid READ paid NOTIFY detailsChanged)
    // Rows: caption, value, warning (shown in red).
    Q_PROPERTY(RowListModel *paymentModel READ paymentModel CONSTANT)
    Q_PROPERTY(RowListModel *vehicleModel READ vehicleModel CONSTANT)
    Q_PROPERTY(QString paymentHeader READ paymentHeader CONSTANT)
    Q_PROPERTY(QString vehicleHeader READ vehicleHeader CONSTANT)
    Q_PROPERTY(QString paidNote READ paidNote CONSTANT)
    Q_PROPERTY(QString paymentFooter READ paymentFooter NOTIFY detailsChanged)
    // "Ultimo aggiornamento: ..." with the message of the last lookup, if any.
    Q_PROPERTY(QString footerText READ footerText NOTIFY detailsChanged)
public:
    explicit BolloDetailsViewController(QObject *parent = nullptr);

    QString title() const { return QStringLiteral("Dettagli Bollo"); }
    QString paymentHeader() const { return QStringLiteral("Dettagli Bollo"); }
    QString vehicleHeader() const { return QStringLiteral("Dettagli Veicolo"); }
    QString paidNote() const { return QStringLiteral("Segnato come pagato"); }

    QString plate() const { return m_plate; }
    void setPlate(const QString &plate);
    bool paid() const { return m_paid; }
    RowListModel *paymentModel() { return &m_paymentModel; }
    RowListModel *vehicleModel() { return &m_vehicleModel; }
    QString paymentFooter() const { return m_details.paymentFooter; }
    QString footerText() const { return m_footerText; }
    const BolloDetails &details() const { return m_details; }

    // Builds the screen: reads the record and decides the paid state.
    Q_INVOKABLE void load();
    Q_INVOKABLE void viewWillAppear();
    // Segment "mail": the composer with the record, or the alert when nothing can send mail.
    Q_INVOKABLE void mail();
    // Segment "reload": a new lookup of this plate through the image check.
    Q_INVOKABLE void reloadData();

    // The mail's HTML: header, plate, tax and vehicle details, footer; every value escaped.
    QString mailHtml() const;
    static QString mailSubject() { return QStringLiteral("Dettagli bollo e veicolo - by Motorina per iPhone"); }

    void captchaHTMLReceived(const QString &html) override;
    void dataReceived(bool changed) override;

signals:
    void plateChanged();
    void detailsChanged();
    void showAlert(const QString &title, const QString &message);
    void openCaptcha(const QVariantMap &properties);
    // Push the mail composer with {to, subject, htmlBody, failureTitle}.
    void openMailComposer(const QVariantMap &properties);

private:
    // Reads the record again; `message` goes under the update time.
    void refresh(const QString &message);
    int category() const;

    QString m_plate;
    std::optional<BolloByPlatePageData> m_data;
    bool m_paid = false;
    bool m_loaded = false;
    BolloDetails m_details;
    QString m_footerText;
    RowListModel m_paymentModel;
    RowListModel m_vehicleModel;
};
