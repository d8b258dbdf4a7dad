#pragma once

#include "records/MaintenanceVehicle.h"

#include <QImage>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The vehicle editor: plate (fixed once stored), name, category and photo; "Salva" writes them.
// Works on a copy of the vehicle; leaving without saving discards the changes.
class EditMaintenanceVehicle : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(EditMaintenanceVehicleViewModel)
    Q_PROPERTY(QString vehiclePlate READ vehiclePlate WRITE setVehiclePlate NOTIFY vehicleChanged)
    Q_PROPERTY(bool isNew READ isNew NOTIFY vehicleChanged)
    Q_PROPERTY(QString plate READ plate NOTIFY vehicleChanged)
    Q_PROPERTY(QString name READ name NOTIFY vehicleChanged)
    Q_PROPERTY(int vehicleType READ vehicleType NOTIFY vehicleChanged)
    Q_PROPERTY(QString vehicleTypeLabel READ vehicleTypeLabel NOTIFY vehicleChanged)
    Q_PROPERTY(bool hasPhoto READ hasPhoto NOTIFY photoChanged)
    Q_PROPERTY(QString photoUrl READ photoUrl NOTIFY photoChanged)
    Q_PROPERTY(bool saveEnabled READ saveEnabled NOTIFY vehicleChanged)
    Q_PROPERTY(QString saveText READ saveText NOTIFY vehicleChanged)
    Q_PROPERTY(bool loading READ loading CONSTANT)
public:
    explicit EditMaintenanceVehicle(QObject *parent = nullptr);

    QString vehiclePlate() const { return m_vehiclePlate; }
    void setVehiclePlate(const QString &plate);
    bool isNew() const { return m_isNew; }
    QString plate() const { return m_vehicle.plate; }
    QString name() const { return m_vehicle.name; }
    int vehicleType() const { return m_vehicle.type.value_or(-1); }
    QString vehicleTypeLabel() const;
    bool hasPhoto() const { return !m_photo.isNull(); }
    QString photoUrl() const { return m_photoUrl; }
    bool saveEnabled() const { return m_saveEnabled; }
    QString saveText() const { return m_saveEnabled ? QStringLiteral("Salva") : QStringLiteral("Non modificabile"); }
    bool loading() const { return false; }
    const MaintenanceVehicle &vehicle() const { return m_vehicle; }

    // Reads the vehicle of `vehiclePlate` (a new one when empty) and its photo.
    Q_INVOKABLE void load();
    Q_INVOKABLE void viewWillAppear();
    // The end of editing of the plate (trimmed, upper case) and name (trimmed) cells.
    Q_INVOKABLE void setPlateText(const QString &text);
    Q_INVOKABLE void setNameText(const QString &text);
    // The plate read by the scanner: taken when longer than 3 characters.
    Q_INVOKABLE void setScannedPlate(const QString &text);
    // The scanner button of a new vehicle: opens the plate scanner, which answers through
    // setScannedPlate.
    Q_INVOKABLE void scanPlate();
    // From the category picker.
    Q_INVOKABLE void changeSelectedVehicleType(int typeId);
    // A picked image file becomes the photo; false when it cannot be read as an image.
    Q_INVOKABLE bool setPhotoFile(const QString &pathOrUrl);
    Q_INVOKABLE void clearPhoto();
    // Opens the category picker with the current category.
    Q_INVOKABLE void chooseVehicleType();
    // Checks the plate, writes the vehicle and its photo, and closes.
    Q_INVOKABLE void save();

signals:
    void vehicleChanged();
    void photoChanged();
    void openPage(const QString &page, const QVariantMap &properties);
    void alert(const QString &title, const QString &message);
    void closeRequested();

private:
    QString m_vehiclePlate;
    MaintenanceVehicle m_vehicle;
    bool m_isNew = true;
    bool m_saveEnabled = true;
    QImage m_photo;
    QString m_photoUrl;
};
