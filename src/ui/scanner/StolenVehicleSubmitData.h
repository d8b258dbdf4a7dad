#pragma once

#include "scanner/StolenVehiclePageData.h"
#include "scanner/StolenVehicleReport.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The sighting report of a listed vehicle: e-mail, two switches, notes, where it was seen and
// its colour, sent with the archive record, the photos and the position. While it is sent the
// fields are read-only, the back button is hidden and the send button cancels.
class StolenVehicleSubmitData : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(StolenVehicleSubmitModel)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QVariant result READ result WRITE setResult NOTIFY inputChanged)
    Q_PROPERTY(QVariant vehiclePhoto READ vehiclePhoto WRITE setVehiclePhoto NOTIFY inputChanged)
    Q_PROPERTY(QVariant platePhoto READ platePhoto WRITE setPlatePhoto NOTIFY inputChanged)
    Q_PROPERTY(QVariant gpsCoord READ gpsCoord WRITE setGpsCoord NOTIFY inputChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY fieldsChanged)
    Q_PROPERTY(QString localization READ localization WRITE setLocalization NOTIFY fieldsChanged)
    Q_PROPERTY(bool nearUser READ nearUser WRITE setNearUser NOTIFY fieldsChanged)
    Q_PROPERTY(bool owner READ owner WRITE setOwner NOTIFY fieldsChanged)
    // The chosen colour's name (empty while none) and its swatch colour.
    Q_PROPERTY(QString selectedColorName READ selectedColorName NOTIFY colorChanged)
    Q_PROPERTY(QColor swatchColor READ swatchColor NOTIFY colorChanged)
    // 0 idle, 1 sending.
    Q_PROPERTY(int buttonState READ buttonState NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString sendTitle READ sendTitle NOTIFY stateChanged)
    // What the report carries besides the form, for the lines above the fields.
    Q_PROPERTY(QString summary READ summary NOTIFY inputChanged)
public:
    explicit StolenVehicleSubmitData(QObject *parent = nullptr);
    ~StolenVehicleSubmitData() override;

    QString title() const { return QStringLiteral("Notifica"); }
    QVariant result() const { return QVariant::fromValue(m_result); }
    void setResult(const QVariant &result);
    QVariant vehiclePhoto() const { return m_vehiclePhoto; }
    void setVehiclePhoto(const QVariant &photo);
    QVariant platePhoto() const { return m_platePhoto; }
    void setPlatePhoto(const QVariant &photo);
    QVariant gpsCoord() const { return m_gpsCoord; }
    void setGpsCoord(const QVariant &coord);
    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString notes() const { return m_notes; }
    void setNotes(const QString &notes);
    QString localization() const { return m_localization; }
    void setLocalization(const QString &text);
    bool nearUser() const { return m_nearUser; }
    void setNearUser(bool near);
    bool owner() const { return m_owner; }
    void setOwner(bool owner);
    QString selectedColorName() const { return m_colorName; }
    QColor swatchColor() const { return m_swatch; }
    int buttonState() const { return m_buttonState; }
    bool loading() const { return m_buttonState == 1; }
    QString sendTitle() const;
    QString summary() const;

    Q_INVOKABLE void viewWillAppear();
    // The colour button: openColorPicker with the current colour's name (empty when none).
    Q_INVOKABLE void chooseColor();
    // The colour list's choice, by name (a name outside the list is ignored).
    Q_INVOKABLE void changeSelectedColor(const QString &name);
    // The send button: sends (after the e-mail check) when idle, cancels when sending.
    Q_INVOKABLE void sendButtonPressed();

    // The report as it would be sent now.
    StolenVehicleReport buildReport() const;

signals:
    void inputChanged();
    void fieldsChanged();
    void colorChanged();
    void stateChanged();
    void openColorPicker(const QString &preselectedName);
    // An alert; `closesForm` when closing it goes back to the result screen.
    void alert(const QString &title, const QString &message, bool closesForm);

private:
    void setButtonState(int state);
    void posted(bool ok);

    StolenVehiclePageData m_result;
    QVariant m_vehiclePhoto;
    QVariant m_platePhoto;
    QVariant m_gpsCoord;
    QString m_email;
    QString m_notes;
    QString m_localization;
    bool m_nearUser = false;
    bool m_owner = false;
    QString m_colorName;
    QColor m_swatch = Qt::transparent;
    int m_buttonState = 0;
};
