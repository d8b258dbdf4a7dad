/*
 * Builds the HTML mails for vehicles, inspection centres and the points history. Each part
 * function writes a titled block and one section per record, escaping every record text, and
 * wrap() puts the shared header and footer around it under a fixed subject. RecordsMailSender
 * first checks that the device can send mail. It then asks for the composer page with that subject
 * and body, or emits an alert instead.
 */
#include "ui/portal/DriverRecordsMail.h"

#include "platform/MailComposer.h"
#include "ui/common/AppLinks.h"
#include "ui/common/EmailHelper.h"

namespace DriverRecordsMail {

namespace {

QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

QString esc(const OptionalText &text)
{
    // An absent value gives an empty string, so a missing field prints its label with nothing
    // after it.
    return text ? text->toHtmlEscaped() : QString();
}

// The picture of a list, beside the product icon under the configured mail pictures address.
QString picture(const QString &name)
{
    // The relative name replaces the last path segment of the icon address: a base ending in
    // "/img/icon.png" gives "/img/mail_vehicles.png". The result is escaped because it goes inside
    // a src attribute.
    return esc(AppLinks::mailIcon().resolved(QUrl(name)).toString());
}

QString line(const QString &label, const QString &escapedValue)
{
    // The label is inserted as it is, because callers pass markup. The value must already be
    // escaped by the caller.
    return QStringLiteral("%1: %2<br>").arg(label, escapedValue);
}

Mail wrap(const QString &subject, const QString &part)
{
    // Mail is filled in order as subject, then body. The body is header, then part, then footer.
    return {subject, EmailHelper::getHeader() + part + EmailHelper::getFooter()};
}

} // namespace

QString vehiclesPart(const QList<VehicleData> &vehicles)
{
    QString html = QStringLiteral("<span style='font-size: 20px'><b>%1</b></span><br><br><br>")
                       .arg(QStringLiteral("Lista dei veicoli"));
    // The picture is worked out once, outside the loop, and shared by every vehicle.
    const QString image = picture(QStringLiteral("mail_vehicles.png"));
    for (const VehicleData &v : vehicles) {
        html += QStringLiteral("<table><tr><td><img src='%1' /></td><td><span style='font-size:20px'><b>Targa: "
                               "%2</b></span></td></tr></table><br>")
                    .arg(image, esc(v.plateNumber));
        html += QStringLiteral("<div style='padding-left:15px'>");
        html += line(QStringLiteral("<b>Numero di targa</b>"), esc(v.plateNumber));
        html += line(QStringLiteral("<b>Tipo</b>"), esc(v.vehicleType));
        html += line(QStringLiteral("<b>Destinazione</b>"), esc(v.destination));
        html += line(QStringLiteral("<b>Tipo di carburante</b>"), esc(v.fuelType));
        html += line(QStringLiteral("<b>Compatibilità ambientale</b>"), esc(v.envCompatibility));
        html += line(QStringLiteral("<b>Impianto carburante</b>"), esc(v.fuelPlant));
        // Powers are printed with one decimal: 73.54 gives "73.5" and 55 gives "55.0".
        html += line(QStringLiteral("<b>Potenza (Kw)</b>"), QString::number(v.powerKwFloat, 'f', 1));
        html += line(QStringLiteral("<b>Potenza (Cv)</b>"), QString::number(v.powerCvFloat, 'f', 1));
        html += line(QStringLiteral("<b>Scadenza Revisione</b>"), esc(v.revisionExpirationDate));
        html += QStringLiteral("<br><br></div>");
    }
    return html;
}

QString centresPart(const QList<AssistanceCenterData> &centres)
{
    // An empty list still yields this titled block, with no centres under it.
    QString html = QStringLiteral("<table><tr><td><img src='%1' /></td><td><span style='font-size:20px'><b>Lista "
                                  "Centri Revisione</b></span></td></tr></table><br><br>")
                       .arg(picture(QStringLiteral("mail_centres.png")));
    for (const AssistanceCenterData &c : centres) {
        html += line(QStringLiteral("<span style='font-size:17px'><b>Centro di assistenza</b></span>"), esc(c.name));
        html += QStringLiteral("<div style='padding-left:15px'>");
        html += line(QStringLiteral("<b>Città</b>"), esc(c.city));
        html += line(QStringLiteral("<b>Indirizzo</b>"), esc(c.address));
        html += line(QStringLiteral("<b>Provincia</b>"), esc(c.province));
        html += line(QStringLiteral("<b>Numero di telefono</b>"), esc(c.phoneNumber));
        html += line(QStringLiteral("<b>Veicoli</b>"), esc(c.types));
        html += QStringLiteral("</div><br>");
    }
    return html;
}

QString historyPart(const QList<DriverLicenseHistoryEntry> &events)
{
    QString html = QStringLiteral("<table><tr><td><img src='%1' /></td><td><span style='font-size:20px'><b>Cronologia "
                                  "dei Punti Patente</b></span></td></tr></table>")
                       .arg(picture(QStringLiteral("mail_history.png")));
    html += QStringLiteral("<br><br>");
    for (const DriverLicenseHistoryEntry &e : events) {
        html += QStringLiteral("<span style='font-size:17px'><b>%1</b></span><br>").arg(esc(e.eventDescription));
        html += QStringLiteral("<div style='padding-left:15px'>");
        // The cause line is skipped when the cause is absent or empty. The date line below is
        // always written, even when the date is empty.
        if (e.cause && !e.cause->isEmpty())
            html += QStringLiteral("%1<br>").arg(esc(e.cause));
        html += QStringLiteral("%1<br>").arg(esc(e.date));
        // Only a negative delta is drawn in dark red with its own minus. Zero and positive deltas
        // are green with a "+", so 0 shows as "+0", the same as deltaText().
        if (e.pointsDelta < 0)
            html += QStringLiteral("Punti: <span style='font-size:24px; color:#880000'><b>%1</b></span><br>")
                        .arg(e.pointsDelta);
        else
            html += QStringLiteral("Punti: <span style='font-size:24px; color:#008800'><b>+%1</b></span><br>")
                        .arg(e.pointsDelta);
        html += QStringLiteral("</div><br>");
    }
    return html;
}

Mail vehicles(const QList<VehicleData> &list)
{
    return wrap(QStringLiteral("Lista dei veicoli - by Motorina per iPhone"), vehiclesPart(list));
}

Mail centres(const QList<AssistanceCenterData> &list)
{
    return wrap(QStringLiteral("Lista dei centri di revisione - by Motorina per iPhone"), centresPart(list));
}

Mail history(const QList<DriverLicenseHistoryEntry> &list)
{
    return wrap(QStringLiteral("Storia punti patente - by Motorina per iPhone"), historyPart(list));
}

} // namespace DriverRecordsMail

RecordsMailSender::RecordsMailSender(const QString &failureTitle, QObject *parent)
    : QObject(parent)
    , m_failureTitle(failureTitle)
{
}

void RecordsMailSender::send(const DriverRecordsMail::Mail &mail)
{
    // When mail cannot be sent, only the alert is emitted and no page opens.
    if (!MailComposer().canSendMail()) {
        emit alert(MailComposer::unavailableTitle(), MailComposer::unavailableMessage());
        return;
    }
    // The recipient is left empty. The failure title given at construction is passed on to the
    // page together with the subject and body.
    emit openPage(QStringLiteral("qrc:/qml/ui/common/MailComposerPage.qml"),
                  {{"to", QString()}, {"subject", mail.subject}, {"htmlBody", mail.htmlBody},
                   {"failureTitle", m_failureTitle}});
}
