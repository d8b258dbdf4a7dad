#pragma once

#include "ui/common/RowListModel.h"
#include "ui/tax/CaptchaViewControllerDelegate.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// A new tax lookup: the plate, the vehicle category and the button that opens the image check.
class BolloNewViewController : public QObject, public CaptchaViewControllerDelegate
{
    Q_OBJECT
    Q_INTERFACES(CaptchaViewControllerDelegate)
    QML_NAMED_ELEMENT(BolloNewViewModel)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString plateText READ plateText WRITE setPlateText NOTIFY plateTextChanged)
    // A plate given by the opener (a vehicle's screen): shown, not editable.
    Q_PROPERTY(QString fixedPlate READ fixedPlate WRITE setFixedPlate NOTIFY fixedPlateChanged)
    Q_PROPERTY(bool plateEditable READ plateEditable NOTIFY fixedPlateChanged)
    Q_PROPERTY(int vehicleType READ vehicleType NOTIFY vehicleTypeChanged)
    // The three categories: title and `checked`.
    Q_PROPERTY(RowListModel *categoryModel READ categoryModel CONSTANT)
    Q_PROPERTY(QString plateFooter READ plateFooter CONSTANT)
    Q_PROPERTY(QString computeButtonTitle READ computeButtonTitle CONSTANT)
    // The plate scanner opens from here (button beside an editable plate).
    Q_PROPERTY(bool scannerAvailable READ scannerAvailable CONSTANT)
public:
    explicit BolloNewViewController(QObject *parent = nullptr);

    QString title() const { return QStringLiteral("Nuovo"); }
    QString plateFooter() const
    {
        return QStringLiteral("Nota: su richiesta della provincia autonoma\ndi Bolzano non è consentito il calcolo "
                              "della tassa automobilistica per i residenti nella provincia.");
    }
    QString computeButtonTitle() const { return QStringLiteral("Ottieni informazioni"); }
    bool scannerAvailable() const { return true; }

    QString plateText() const { return m_plateText; }
    // Applies an edit of the field: letters in upper case.
    void setPlateText(const QString &text);
    QString fixedPlate() const { return m_fixedPlate; }
    void setFixedPlate(const QString &plate);
    bool plateEditable() const { return m_fixedPlate.isEmpty(); }
    int vehicleType() const { return m_vehicleType; }
    RowListModel *categoryModel() { return &m_categoryModel; }

    Q_INVOKABLE void viewWillAppear();
    // Moves the check mark to category `index` (0 to 2).
    Q_INVOKABLE void selectCategory(int index);
    // "Ottieni informazioni": opens the image check for a plate of more than three characters.
    Q_INVOKABLE void compute();
    // A plate read by the scanner: put into the field when longer than three characters.
    Q_INVOKABLE void setScannedPlate(const QString &plate);
    // The scanner button: opens the plate scanner, which gives the plate back through setScannedPlate.
    Q_INVOKABLE void scanPlate();

    void captchaHTMLReceived(const QString &html) override;
    void dataReceived(bool changed) override;

signals:
    void plateTextChanged();
    void fixedPlateChanged();
    void vehicleTypeChanged();
    void showAlert(const QString &title, const QString &message);
    // Push the image-check screen with these properties (plate, vehicleType, willPopTwice, delegate).
    void openCaptcha(const QVariantMap &properties);
    // Push the plate scanner with these properties (title, caller, isExternalCall).
    void openScanner(const QVariantMap &properties);

private:
    void updateCategoryRows();

    QString m_plateText;
    QString m_fixedPlate;
    int m_vehicleType = 0;
    RowListModel m_categoryModel;
};
