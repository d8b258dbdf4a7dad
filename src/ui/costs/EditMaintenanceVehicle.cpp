/*
 * Backs the vehicle editor. It loads a copy of one MaintenanceVehicle and its photo, takes edits
 * from the page, and writes both in save. An empty vehiclePlate means a new vehicle, whose plate
 * can be typed or scanned; for a stored vehicle setPlateText, setScannedPlate and scanPlate do
 * nothing, because they check m_isNew. The photo is held as a QImage, with a URL that changes for
 * display. save writes the record first, then writes the photo file or removes it.
 */
#include "ui/costs/EditMaintenanceVehicle.h"

#include "core/Logging.h"
#include "core/PageViewReporter.h"
#include "records/VehicleType.h"
#include "store/DbManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

EditMaintenanceVehicle::EditMaintenanceVehicle(QObject *parent)
    : QObject(parent)
{
}

void EditMaintenanceVehicle::setVehiclePlate(const QString &plate)
{
    if (m_vehiclePlate == plate)
        return;
    m_vehiclePlate = plate;
    load();
}

QString EditMaintenanceVehicle::vehicleTypeLabel() const
{
    return VehicleType::getVehicleTypeByID(vehicleType());
}

void EditMaintenanceVehicle::load()
{
    // Every load starts from a clean state, so no photo or disabled save carries over from the
    // previous vehicle.
    m_saveEnabled = true;
    m_photo = QImage();
    m_photoUrl.clear();
    if (!m_vehiclePlate.isEmpty()) {
        m_isNew = false;
        m_vehicle = DbManager::instance()->getMaintenanceVehicle(m_vehiclePlate);
        // An empty plate from the store means the vehicle was not found.
        if (m_vehicle.plate.isEmpty()) {
            // The vehicle went away (or the plate was never stored): nothing to edit.
            m_saveEnabled = false;
            emit alert(QStringLiteral("Attenzione"), QStringLiteral("Questo veicolo non è valido..."));
        }
    } else {
        m_isNew = true;
        m_vehicle = MaintenanceVehicle();
        // A new vehicle starts with type 0, so vehicleType reads 0 instead of the -1 that an
        // absent type gives.
        m_vehicle.type = 0;
    }
    // The photo is found by plate; a missing or unreadable file leaves the editor without a photo.
    const QString photo = MaintenanceVehicle::photoPath(m_vehicle.plate);
    if (!photo.isEmpty() && QFile::exists(photo))
        setPhotoFile(photo);
    emit vehicleChanged();
    emit photoChanged();
}

void EditMaintenanceVehicle::viewWillAppear()
{
    PageViewReporter::instance()->pageView(QStringLiteral("EditMaintenanceVehicle"));
}

void EditMaintenanceVehicle::setPlateText(const QString &text)
{
    if (!m_isNew)
        return;
    m_vehicle.plate = text.trimmed().toUpper();
    emit vehicleChanged();
}

void EditMaintenanceVehicle::setNameText(const QString &text)
{
    m_vehicle.name = text.trimmed();
    emit vehicleChanged();
}

void EditMaintenanceVehicle::setScannedPlate(const QString &text)
{
    // A scanned text of 3 characters or fewer is ignored.
    if (m_isNew && text.size() > 3) {
        m_vehicle.plate = text.trimmed().toUpper();
        emit vehicleChanged();
    }
}

void EditMaintenanceVehicle::scanPlate()
{
    if (!m_isNew)
        return;
    emit openPage(QStringLiteral("qrc:/qml/ui/scanner/PlateRecognizerViewController.qml"),
                  {{QStringLiteral("title"), QStringLiteral("Scan")},
                   {QStringLiteral("caller"), QVariant::fromValue<QObject *>(this)},
                   {QStringLiteral("isExternalCall"), true}});
}

void EditMaintenanceVehicle::changeSelectedVehicleType(int typeId)
{
    m_vehicle.type = typeId;
    emit vehicleChanged();
}

bool EditMaintenanceVehicle::setPhotoFile(const QString &pathOrUrl)
{
    const QUrl url(pathOrUrl);
    // Accepts either a file URL from a picker or a plain path.
    const QString path = url.isLocalFile() ? url.toLocalFile() : pathOrUrl;
    QImage image(path);
    // If the file cannot be read as an image, the current photo is kept.
    if (image.isNull())
        return false;
    m_photo = image;
    // Each new picture gets its own address, so that the view does not show a cached one.
    static int serial = 0;
    QUrl shown = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    shown.setFragment(QString::number(++serial));
    m_photoUrl = shown.toString();
    emit photoChanged();
    return true;
}

void EditMaintenanceVehicle::clearPhoto()
{
    m_photo = QImage();
    m_photoUrl.clear();
    emit photoChanged();
}

void EditMaintenanceVehicle::chooseVehicleType()
{
    emit openPage(QStringLiteral("VehicleTypeViewController.qml"),
                  {{"selectedVehicleTypeId", vehicleType()}, {"delegate", QVariant::fromValue<QObject *>(this)}});
}

void EditMaintenanceVehicle::save()
{
    if (!m_saveEnabled)
        return;
    if (m_vehicle.plate.size() < 3) {
        emit alert(QStringLiteral("Attenzione"), QStringLiteral("Per favore inserisci una targa valida."));
        return;
    }
    // A vehicle without a name is saved with its plate as the name.
    if (m_vehicle.name.isEmpty())
        m_vehicle.name = m_vehicle.plate;
    DbManager *db = DbManager::instance();
    // An existing plate is updated; otherwise a new vehicle is created.
    const bool written = db->checkMaintenanceVehicleExists(m_vehicle.plate) != 0 ? db->updateMaintenanceVehicle(m_vehicle)
                                                                                   : db->createMaintenanceVehicle(m_vehicle);
    // A failed write is only logged; the page still closes and the photo step still runs.
    if (!written)
        qCWarning(lcCosts, "The vehicle could not be saved");
    emit closeRequested();
    const QString path = MaintenanceVehicle::photoPath(m_vehicle.plate);
    if (path.isEmpty())
        return;
    // A cleared photo removes the stored file.
    if (m_photo.isNull()) {
        MaintenanceVehicle::removePhoto(m_vehicle.plate);
        return;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // The stored image is always exactly 160×120, stretched if needed. QSaveFile replaces the old
    // file only on commit, so a failed write leaves the old photo in place.
    const QImage scaled = m_photo.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!file.open(QIODevice::WriteOnly) || !scaled.save(&file, "PNG") || !file.commit())
        qCWarning(lcCosts, "Could not write the vehicle photo %s", qPrintable(path));
}
