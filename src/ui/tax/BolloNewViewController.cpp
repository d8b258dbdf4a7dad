/*
 * Holds the input of a new tax lookup (the plate, which is upper-cased and may be fixed by the
 * opener, and the vehicle category shown as three check-marked rows) and starts it by asking the
 * view to open the image-check screen with this object as its delegate. That screen later calls
 * captchaHTMLReceived, which hands the answer page to the driver-data manager with the current
 * plate and category. The scanner is a second way to fill the plate: it is opened with this object
 * as caller and reports back through setScannedPlate.
 */
#include "ui/tax/BolloNewViewController.h"

#include "core/Logging.h"
#include "core/PageViewReporter.h"
#include "portal/DriverInfoManager.h"

namespace {
// The array index is the value kept in m_vehicleType and passed on to the lookup, so the order of
// these titles must match the categories the lookup expects.
const char *const kCategoryTitles[] = {"Autoveicolo", "Motoveicolo", "Rimorchio"};
}

BolloNewViewController::BolloNewViewController(QObject *parent)
    : QObject(parent)
{
    // Builds the rows once at start, so category 0 is shown checked before any selection.
    updateCategoryRows();
}

void BolloNewViewController::setPlateText(const QString &text)
{
    // A plate fixed by the opener cannot be changed by typing or scanning.
    if (!plateEditable())
        return;
    const QString upper = text.toUpper();
    // The comparison is made after upper-casing, so typing "ab12" over "AB12" emits nothing.
    if (upper == m_plateText)
        return;
    m_plateText = upper;
    emit plateTextChanged();
}

void BolloNewViewController::setFixedPlate(const QString &plate)
{
    const QString upper = plate.trimmed().toUpper();
    if (upper == m_fixedPlate)
        return;
    // Setting a fixed plate also overwrites the field text; both signals go out because
    // plateEditable is tied to fixedPlateChanged.
    m_fixedPlate = upper;
    m_plateText = upper;
    emit fixedPlateChanged();
    emit plateTextChanged();
}

void BolloNewViewController::viewWillAppear()
{
    PageViewReporter::instance()->pageView(QStringLiteral("BolloNewViewController"));
}

void BolloNewViewController::selectCategory(int index)
{
    // Indexes outside 0 to 2 are ignored, and so is the category already checked.
    if (index < 0 || index > 2 || index == m_vehicleType)
        return;
    m_vehicleType = index;
    updateCategoryRows();
    emit vehicleTypeChanged();
}

void BolloNewViewController::updateCategoryRows()
{
    QVariantList rows;
    for (int i = 0; i < 3; ++i)
        rows.append(QVariantMap{{"title", QString::fromLatin1(kCategoryTitles[i])}, {"checked", i == m_vehicleType}});
    m_categoryModel.setRows(rows);
}

void BolloNewViewController::compute()
{
    qCInfo(lcUi, "Action = compute");
    const QString plate = m_plateText.trimmed();
    // The trimmed text must have at least four characters: " AB1 " trims to "AB1", size 3, and
    // gets the alert.
    if (plate.size() <= 3) {
        emit showAlert(QStringLiteral("Attenzione"), QStringLiteral("Inserire la targa."));
        return;
    }
    // willPopTwice makes the image-check screen close this screen as well on success, so the user
    // lands back on the list.
    emit openCaptcha({{"plate", plate},
                      {"vehicleType", m_vehicleType},
                      {"willPopTwice", true},
                      {"delegate", QVariant::fromValue(static_cast<QObject *>(this))}});
}

void BolloNewViewController::setScannedPlate(const QString &plate)
{
    // Short reads are dropped; longer ones still go through setPlateText, so a fixed plate is
    // kept.
    if (plate.size() > 3)
        setPlateText(plate);
}

void BolloNewViewController::scanPlate()
{
    if (!plateEditable())
        return;
    emit openScanner({{QStringLiteral("title"), QStringLiteral("Scan")},
                      {QStringLiteral("caller"), QVariant::fromValue<QObject *>(this)},
                      {QStringLiteral("isExternalCall"), true}});
}

void BolloNewViewController::captchaHTMLReceived(const QString &html)
{
    // The plate is trimmed the same way as in compute, so the manager stores the record under the
    // plate that was submitted.
    DriverInfoManager::instance()->updateBolloDataForPlateWithHTML(m_plateText.trimmed(), m_vehicleType, html);
}

void BolloNewViewController::dataReceived(bool)
{
    // The image-check screen closes itself and this one: the list shows the new plate.
}
