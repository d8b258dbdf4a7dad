#pragma once

#include "ui/scanner/ModifyTargaLayout.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The plate check after the shutter: the recognised plate in the plate editor, corrected with the
// on-screen keyboard (or the physical one), then searched in the stolen-vehicle archive or handed
// back to the screen that opened the scanner.
class PlateSelectorViewController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PlateSelectorModel)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(ModifyTargaLayout *editor READ editor CONSTANT)
    Q_PROPERTY(QObject *caller READ caller WRITE setCaller NOTIFY callerChanged)
    Q_PROPERTY(bool isExternalCall READ isExternalCall WRITE setIsExternalCall NOTIFY isExternalCallChanged)
    Q_PROPERTY(QVariant gpsCoord READ gpsCoord WRITE setGpsCoord NOTIFY gpsCoordChanged)
    // The photos kept for the report: the vehicle and the plate.
    Q_PROPERTY(QVariant vehicleImage READ vehicleImageValue NOTIFY imagesChanged)
    Q_PROPERTY(QVariant plateImage READ plateImageValue NOTIFY imagesChanged)
    // True when the editor's plate is long enough to search.
    Q_PROPERTY(bool canSearch READ canSearch NOTIFY canSearchChanged)
public:
    explicit PlateSelectorViewController(QObject *parent = nullptr);

    QString title() const { return QStringLiteral("Verifica targa"); }
    ModifyTargaLayout *editor() { return &m_editor; }
    QObject *caller() const { return m_caller; }
    void setCaller(QObject *caller);
    bool isExternalCall() const { return m_isExternalCall; }
    void setIsExternalCall(bool external);
    QVariant gpsCoord() const { return m_gpsCoord; }
    void setGpsCoord(const QVariant &coord);
    QImage vehicleImage() const { return m_vehicleImage; }
    QImage plateImage() const { return m_plateImage; }
    QVariant vehicleImageValue() const { return QVariant::fromValue(m_vehicleImage); }
    QVariant plateImageValue() const { return QVariant::fromValue(m_plateImage); }
    bool canSearch() const;

    // The scanner's outcome: the plate text (may be empty), the plate shape (1 one row, 2 two
    // rows) and the images, each a QImage, an image file address or nothing. A plate of exactly 7
    // characters keeps its images; any other plate is emptied and the fallback images are shown.
    Q_INVOKABLE void targaObtained(const QString &plate, int shape, const QVariant &plateImage,
                                   const QVariant &fallbackPlateImage, const QVariant &vehicleImage,
                                   const QVariant &fallbackVehicleImage);
    // The editor's plate, trimmed.
    Q_INVOKABLE QString getCurrentTarga() const;
    // A key of the on-screen keyboard: its character goes to the selected position, which moves
    // on (the last one stays selected); "_CANC" is ignored.
    Q_INVOKABLE void kbButtonPressed(const QString &key);
    // A key of the physical keyboard: letters and digits as the on-screen keys, Backspace clears
    // (going back first from an empty position), Left and Right move the selection. True when
    // the key was used.
    Q_INVOKABLE bool physicalKeyPressed(int key, const QString &text);
    // The search button: with a caller the plate goes to its setScannedPlate and returnToCaller
    // follows; otherwise openResult with the result screen's properties. A plate of 3 characters
    // or fewer does nothing.
    Q_INVOKABLE void searchButtonPressed();

signals:
    void callerChanged();
    void isExternalCallChanged();
    void gpsCoordChanged();
    void imagesChanged();
    void canSearchChanged();
    void returnToCaller();
    void openResult(const QVariantMap &properties);

private:
    ModifyTargaLayout m_editor;
    QPointer<QObject> m_caller;
    bool m_isExternalCall = false;
    QVariant m_gpsCoord;
    QImage m_vehicleImage;
    QImage m_plateImage;
};
