/*
 * Backs the sighting report form. The result screen's record, photos and position come in through
 * the setters, and the form fields accept edits only while buttonState is 0. sendButtonPressed
 * checks the e-mail, moves to state 1 and hands buildReport's report to StolenVehicleManager. The
 * outcome arrives through the "postOK" and "postFAIL" notifications, which posted turns into state
 * 0 and an alert. A press while sending cancels the upload, and so does destroying the form while
 * sending.
 */
#include "ui/scanner/StolenVehicleSubmitData.h"

#include "core/NotificationCenter.h"
#include "core/PageViewReporter.h"
#include "scanner/Color.h"
#include "scanner/StolenVehicleManager.h"
#include "ui/scanner/ScannerImage.h"

#include <QDateTime>

StolenVehicleSubmitData::StolenVehicleSubmitData(QObject *parent)
    : QObject(parent)
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // The observers are registered against this object, and the destructor removes them before
    // anything else.
    center.addObserver(this, QStringLiteral("postOK"), [this](const Notification &) { posted(true); });
    center.addObserver(this, QStringLiteral("postFAIL"), [this](const Notification &) { posted(false); });
}

StolenVehicleSubmitData::~StolenVehicleSubmitData()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    // A form closed while sending takes its upload with it.
    if (m_buttonState == 1)
        StolenVehicleManager::instance()->cancelSendVehicleInfoRequest();
}

void StolenVehicleSubmitData::setResult(const QVariant &result)
{
    // A variant that holds some other type leaves a default-constructed record.
    m_result = result.value<StolenVehiclePageData>();
    emit inputChanged();
}

void StolenVehicleSubmitData::setVehiclePhoto(const QVariant &photo)
{
    m_vehiclePhoto = photo;
    emit inputChanged();
}

void StolenVehicleSubmitData::setPlatePhoto(const QVariant &photo)
{
    m_platePhoto = photo;
    emit inputChanged();
}

void StolenVehicleSubmitData::setGpsCoord(const QVariant &coord)
{
    m_gpsCoord = coord;
    emit inputChanged();
}

void StolenVehicleSubmitData::setEmail(const QString &email)
{
    // While sending, edits are dropped without a signal, so the fields keep matching the report
    // already handed over; the other field setters follow the same rule.
    if (email == m_email || m_buttonState == 1)
        return;
    m_email = email;
    emit fieldsChanged();
}

void StolenVehicleSubmitData::setNotes(const QString &notes)
{
    if (notes == m_notes || m_buttonState == 1)
        return;
    m_notes = notes;
    emit fieldsChanged();
}

void StolenVehicleSubmitData::setLocalization(const QString &text)
{
    if (text == m_localization || m_buttonState == 1)
        return;
    m_localization = text;
    emit fieldsChanged();
}

void StolenVehicleSubmitData::setNearUser(bool near)
{
    if (near == m_nearUser || m_buttonState == 1)
        return;
    m_nearUser = near;
    emit fieldsChanged();
}

void StolenVehicleSubmitData::setOwner(bool owner)
{
    if (owner == m_owner || m_buttonState == 1)
        return;
    m_owner = owner;
    emit fieldsChanged();
}

QString StolenVehicleSubmitData::sendTitle() const
{
    return m_buttonState == 1 ? QStringLiteral("Annulla") : QStringLiteral("Invia notifica al server");
}

QString StolenVehicleSubmitData::summary() const
{
    // The plate is shown, or the chassis number when the plate is missing or empty; the photo and
    // position flags follow, joined as in "AB123CD · con foto · senza posizione".
    const QString vehicle = m_result.plate.value_or(QString());
    QStringList parts;
    parts << (vehicle.isEmpty() ? m_result.telaio.value_or(QString()) : vehicle);
    // Either photo is enough for "con foto".
    const bool photos = !ScannerImage::toImage(m_vehiclePhoto).isNull()
                        || !ScannerImage::toImage(m_platePhoto).isNull();
    parts << (photos ? QStringLiteral("con foto") : QStringLiteral("senza foto"));
    // Here the position counts as soon as the map has a "latitude" key.
    parts << (m_gpsCoord.toMap().contains(QStringLiteral("latitude")) ? QStringLiteral("con posizione")
                                                                      : QStringLiteral("senza posizione"));
    return parts.join(QStringLiteral(" · "));
}

void StolenVehicleSubmitData::viewWillAppear()
{
    PageViewReporter::instance()->pageView(QStringLiteral("StolenVehicleSubmitData"));
}

void StolenVehicleSubmitData::chooseColor()
{
    // While sending, the colour button does nothing.
    if (m_buttonState == 1)
        return;
    emit openColorPicker(m_colorName);
}

void StolenVehicleSubmitData::changeSelectedColor(const QString &name)
{
    // A name outside the list leaves the colour and swatch unchanged and emits nothing.
    const Color *color = Color::colorNamed(name);
    if (!color)
        return;
    m_colorName = color->name();
    m_swatch = Color::colorWithHexString(color->hexCode());
    emit colorChanged();
}

StolenVehicleReport StolenVehicleSubmitData::buildReport() const
{
    StolenVehicleReport report;
    report.data = m_result;
    // With no colour chosen, no lookup is made and the report's colour is an empty string.
    const Color *color = m_colorName.isEmpty() ? nullptr : Color::colorNamed(m_colorName);
    report.color = color ? color->hexCode() : QString();
    report.photo = ScannerImage::toImage(m_vehiclePhoto);
    report.platePhoto = ScannerImage::toImage(m_platePhoto);
    // Only the e-mail is trimmed; the notes and the place are sent as typed.
    report.userEmail = m_email.trimmed();
    report.comment = m_notes;
    report.localizationComments = m_localization;
    report.wasNearVehicle = m_nearUser;
    report.isOwner = m_owner;
    const QVariantMap position = m_gpsCoord.toMap();
    // Coordinate and date are filled only when both keys are present; otherwise they keep the
    // report's defaults. A missing "timestamp" gives an invalid date.
    if (position.contains(QStringLiteral("latitude")) && position.contains(QStringLiteral("longitude"))) {
        report.coordinate = ReportCoordinate{position.value(QStringLiteral("latitude")).toFloat(),
                                             position.value(QStringLiteral("longitude")).toFloat()};
        report.date = position.value(QStringLiteral("timestamp")).toDateTime();
    }
    return report;
}

void StolenVehicleSubmitData::sendButtonPressed()
{
    // Cancelling leaves the state at 1; in this code only posted sets it back to 0.
    if (m_buttonState == 1) {
        StolenVehicleManager::instance()->cancelSendVehicleInfoRequest();
        return;
    }
    // On a rejected e-mail the alert does not close the form, and nothing is sent.
    if (!StolenVehicleReportUpload::isAcceptableEmail(m_email)) {
        emit alert(QStringLiteral("Email non valida"),
                   QStringLiteral("Si prega di scrivere una email valida o lasciare il campo vuoto"), false);
        return;
    }
    // The state is set first, so posted accepts an outcome even if it is notified during the send
    // call.
    setButtonState(1);
    StolenVehicleManager::instance()->sendStolenVehicleWithData(buildReport());
}

void StolenVehicleSubmitData::setButtonState(int state)
{
    if (state == m_buttonState)
        return;
    m_buttonState = state;
    emit stateChanged();
}

void StolenVehicleSubmitData::posted(bool ok)
{
    // Only the outcome of this form's own upload.
    if (m_buttonState != 1)
        return;
    // Back to idle before the alert, so the fields are editable again; only success closes the
    // form, and a failure keeps it open for another try.
    setButtonState(0);
    if (ok)
        emit alert(QStringLiteral("Dati inviati!"),
                   QStringLiteral("I dati sono stati trasmessi con successo. Provvederemo a fornire statistiche "
                                  "quando saranno stati raccolti dati sufficienti."),
                   true);
    else
        emit alert(QStringLiteral("Errore server"),
                   QStringLiteral("La connessione è stata cancellata o il server non risponde. Si prega di "
                                  "riprovare più tardi"),
                   false);
}
