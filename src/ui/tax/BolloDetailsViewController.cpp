/*
 * Backs the details screen of one stored tax record. load reads the record from DbManager, fixes
 * the paid flag once and calls refresh. refresh reads the record again, builds BolloDetails with
 * that fixed flag, and fills the payment and vehicle row models and the footer. reloadData opens
 * the captcha screen with this object as delegate; captchaHTMLReceived passes the page to
 * DriverInfoManager, and dataReceived refreshes with a message saying whether anything changed.
 * mail builds an HTML body from the same record.
 */
#include "ui/tax/BolloDetailsViewController.h"

#include "core/AppConfig.h"
#include "core/PageViewReporter.h"
#include "platform/MailAccount.h"
#include "platform/MailAvailability.h"
#include "portal/DriverInfoManager.h"
#include "store/DbManager.h"
#include "tax/BolloNextPayment.h"
#include "tax/HttpBolloInfoGetterByPlate.h"
#include "ui/common/EmailHelper.h"

namespace {

QVariantList rowMaps(const QList<BolloDetailRow> &rows)
{
    QVariantList list;
    for (const BolloDetailRow &row : rows)
        list.append(QVariantMap{{"title", row.value}, {"detail", row.caption}, {"warning", row.warning}});
    return list;
}

QString escaped(const QString &value)
{
    return value.toHtmlEscaped();
}

// "<b>caption</b>: value" lines of the mail.
QString line(const QString &caption, const QString &value, const QString &suffix = QString(),
             const QString &end = QStringLiteral("<br>"))
{
    // Caption and value are escaped, while suffix and end go in as given and may carry markup; for
    // example line("Totale", "12,50", " €") gives "<b>Totale</b>: 12,50 €<br>".
    return QStringLiteral("<b>%1</b>: %2%3%4").arg(escaped(caption), escaped(value), suffix, end);
}

} // namespace

BolloDetailsViewController::BolloDetailsViewController(QObject *parent)
    : QObject(parent)
{
}

void BolloDetailsViewController::setPlate(const QString &plate)
{
    if (plate == m_plate)
        return;
    m_plate = plate;
    emit plateChanged();
    // Before load has run, a new plate is only stored; afterwards the screen is rebuilt for it.
    if (m_loaded)
        load();
}

void BolloDetailsViewController::load()
{
    m_loaded = true;
    m_data = DbManager::instance()->getBolloInfoByPlate(m_plate);
    // A record that has disappeared shows "ND" everywhere.
    const BolloByPlatePageData data = m_data.value_or(BolloByPlatePageData{});
    // A missing record is never paid.
    m_paid = m_data && BolloRecordStatus::of(data).isPaid;
    refresh(QString());
}

void BolloDetailsViewController::refresh(const QString &message)
{
    m_data = DbManager::instance()->getBolloInfoByPlate(m_plate);
    const BolloByPlatePageData data = m_data.value_or(BolloByPlatePageData{});
    // A missing record gets a default status.
    BolloRecordStatus status = m_data ? BolloRecordStatus::of(data) : BolloRecordStatus{};
    // The paid state stays as it was decided when the screen was built.
    status.isPaid = m_paid;
    m_details = BolloDetails::of(data, status);
    m_footerText = m_details.lastUpdate;
    // The message is added on a new line only when there is an update time; without one, the
    // message is dropped.
    if (!message.isEmpty() && !m_footerText.isEmpty())
        m_footerText += u'\n' + message;
    m_paymentModel.setRows(rowMaps(m_details.payment));
    m_vehicleModel.setRows(rowMaps(m_details.vehicle));
    emit detailsChanged();
}

void BolloDetailsViewController::viewWillAppear()
{
    PageViewReporter::instance()->pageView(QStringLiteral("BolloDetailsViewController"));
}

int BolloDetailsViewController::category() const
{
    // A missing record gives 0, and categories above 2 also fall back to 0; for example 3 becomes
    // 0.
    const int category = m_data ? HttpBolloInfoGetterByPlate::stringToCategory(m_data->vehicleType) : 0;
    return category > 2 ? 0 : category;
}

void BolloDetailsViewController::reloadData()
{
    // The delegate entry carries this object as a QObject pointer, with the same category that
    // captchaHTMLReceived later passes on.
    emit openCaptcha({{"plate", m_plate},
                      {"vehicleType", category()},
                      {"willPopTwice", false},
                      {"delegate", QVariant::fromValue(static_cast<QObject *>(this))}});
}

void BolloDetailsViewController::mail()
{
    // With no account able to send mail, only the alert is shown and no composer opens.
    if (!MailAvailability::canSendMail(MailAccount::load())) {
        emit showAlert(QStringLiteral("Impossibile inviare e-mail"),
                       QStringLiteral("Al momento non puoi inviare i dati tramite e-mail. Probabilmente non ci sono "
                                      "account di posta configurati sul telefono."));
        return;
    }
    // The recipient is left empty for the user to fill in.
    emit openMailComposer({{"to", QString()},
                           {"subject", mailSubject()},
                           {"htmlBody", mailHtml()},
                           {"failureTitle", QStringLiteral("Impossibile inviale l'email")}});
}

QString BolloDetailsViewController::mailHtml() const
{
    // A missing record gives default data, so every field of the mail comes from an empty record.
    const BolloByPlatePageData data = m_data.value_or(BolloByPlatePageData{});
    const QString image = AppConfig::instance().value(QStringLiteral("links"), QStringLiteral("mail_images_base_url"))
                          + QStringLiteral("/bollo.png");
    QString html = EmailHelper::getHeader();
    html += QStringLiteral("<table><tr><td><img src='%1' /></td><td><span style='font-size:30px'><b>%2</b></span>"
                           "</td></tr></table><br><br>")
                .arg(escaped(image), escaped(data.plate.isEmpty() ? m_plate : data.plate));
    html += QStringLiteral("<span style='font-size: 17px'><b>Dettagli Bollo</b></span><br><br>");
    html += QStringLiteral("<div style='padding-left:15px'>");
    // Paid records show the estimated next payment and the expected amount; unpaid ones show the
    // deadline, the months of validity, the amount due, the interest, the penalties and the total.
    if (m_paid) {
        html += QStringLiteral("<b>Segnato come pagato</b><br>");
        // The date line is left out when no estimate can be made.
        if (const std::optional<QDate> next = nextBolloPaymentEstimate(data))
            html += line(QStringLiteral("Prossimo pagamento, stima Motorina"), next->toString(QStringLiteral("dd/MM/yyyy")));
        html += line(QStringLiteral("Valore ipotizzato a scadenza"), data.tassaDovuta, QStringLiteral(" €"),
                     QStringLiteral("<br><br>"));
    } else {
        html += line(QStringLiteral("Termine Pagamento Bollo Ufficiale"), data.scadenza);
        html += line(QStringLiteral("Valido per mesi"), data.mesiValidita);
        html += line(QStringLiteral("Da pagare"), data.tassaDovuta, QStringLiteral(" €"), QStringLiteral("<br><br>"));
        html += line(QStringLiteral("Interessi"), data.interessi, QStringLiteral(" €"));
        html += line(QStringLiteral("Sanzioni"), data.sanzioni, QStringLiteral(" €"));
        html += line(QStringLiteral("Totale"), data.totale, QStringLiteral(" €"), QStringLiteral("<br><br>"));
        html += QStringLiteral("(Sanzioni e Interessi si applicano solo in caso di pagamento ritardato)<br><br>");
    }
    html += QStringLiteral("</div>");
    html += QStringLiteral("<span style='font-size: 17px'><b>Dettagli Veicolo</b></span><br><br>");
    html += QStringLiteral("<div style='padding-left:15px'>");
    // Captions and values in a fixed order; each pair goes through line, so every value is
    // escaped.
    const std::pair<const char *, QString> vehicle[] = {
        {"Regione", data.region},
        {"Cilindrata", data.cilindrata},
        {"Potenza", data.power},
        {"Direttiva ambientale", data.euro},
        {"Tipo carburante", data.fuelType},
        {"EcoDiesel", data.ecoDiesel},
        {"Cavalli fiscali", data.horses},
        {"Posti", data.carryingCapacity},
        {"Portata", data.carryingWeight},
        {"Peso", data.weight},
        {"Numero assi", data.axis},
        {"Categoria", data.category},
        {"Data Immatricolazione", data.immatricolazione},
        {"Uso", data.use},
        {"Riduzioni", data.reduction},
    };
    for (const auto &[caption, value] : vehicle)
        html += line(QString::fromUtf8(caption), value);
    html += QStringLiteral("</div>");
    html += EmailHelper::getFooter();
    return html;
}

void BolloDetailsViewController::captchaHTMLReceived(const QString &html)
{
    DriverInfoManager::instance()->updateBolloDataForPlateWithHTML(m_plate, category(), html);
}

void BolloDetailsViewController::dataReceived(bool changed)
{
    // A change brings an alert as well as the footer message; no change brings only the message.
    if (changed) {
        emit showAlert(QStringLiteral("Dati modificati"),
                       QStringLiteral("Alcuni dati relativi al Bollo sono stati modificati dall'ultimo aggiornamento."));
        refresh(QStringLiteral("Alcuni dati modificati dall'ultimo aggiornamento"));
    } else {
        refresh(QStringLiteral("Nessuna modifica dall'ultimo aggiornamento"));
    }
}
