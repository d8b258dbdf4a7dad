/*
 * Shows one vehicle of a stored profile and the actions tied to it. Each setter of userName or
 * vehicleIndex calls load, which reads the profile's general data, picks the vehicle at the index
 * and rebuilds the field rows. setLinks fills the two link rows. selectLink opens the stored tax
 * record, or starts a fresh lookup with m_guessedCategory set back to 0. While the screen is shown
 * it observes two notices: a slow-server notice rewrites the tax link's detail, and each tax
 * lookup error retries with the next category. loading is true while m_lookup holds a running
 * lookup.
 */
#include "ui/portal/VehicleDetailsViewController.h"

#include "core/Logging.h"
#include "core/NotificationCenter.h"
#include "core/PageViewReporter.h"
#include "tax/HttpBolloInfoGetterByPlate.h"
#include "portal/DriverInfoManager.h"
#include "store/DbManager.h"
#include "ui/portal/PortalRows.h"

#include <QTimer>

namespace {

// Shared by every instance: setRetryDelay changes the pause for all controllers at once.
std::chrono::milliseconds g_retryDelay(100);

const QString kTaxDetails = QStringLiteral("qrc:/qml/ui/tax/BolloDetailsViewController.qml");
const QString kTaxLookup = QStringLiteral("qrc:/qml/ui/tax/BolloNewViewController.qml");
const QString kTaxList = QStringLiteral("qrc:/qml/ui/tax/BolloListViewController.qml");
const QString kCostList = QStringLiteral("qrc:/qml/ui/costs/MaintenanceListViewController.qml");
const QString kCostVehicles = QStringLiteral("qrc:/qml/ui/costs/MaintenanceVehiclesViewController.qml");

} // namespace

VehicleDetailsViewController::VehicleDetailsViewController(QObject *parent)
    : QObject(parent)
{
    // "Dettagli" stays as the tax link's detail until a slow-server notice replaces it.
    setLinks(QStringLiteral("Dettagli"));
}

VehicleDetailsViewController::~VehicleDetailsViewController() = default;

void VehicleDetailsViewController::setRetryDelay(std::chrono::milliseconds delay)
{
    g_retryDelay = delay;
}

void VehicleDetailsViewController::setUserName(const QString &userName)
{
    // An unchanged value does not reload. Setting both properties from QML loads twice, and the
    // first load may still see index -1.
    if (m_userName == userName)
        return;
    m_userName = userName;
    load();
}

void VehicleDetailsViewController::setVehicleIndex(int index)
{
    if (m_vehicleIndex == index)
        return;
    m_vehicleIndex = index;
    load();
}

void VehicleDetailsViewController::load()
{
    const std::optional<GeneralInfoPageData> general = DbManager::instance()->getGeneralDataForUser(m_userName);
    // A missing profile or an index out of range gives a default VehicleData, so the rows show
    // only the placeholders for missing values.
    m_vehicle = general && m_vehicleIndex >= 0 && m_vehicleIndex < general->vehicles().size()
                    ? general->vehicles().at(m_vehicleIndex)
                    : VehicleData{};
    const VehicleData &v = m_vehicle;
    const struct {
        const char *field;
        QString value;
    } fields[] = {
        {"Targa", PortalRows::textOrND(v.plateNumber)},
        {"Tipo", PortalRows::textOrND(v.vehicleType)},
        {"Destinazione", PortalRows::textOrND(v.destination)},
        {"Tipo di carburante", PortalRows::textOrND(v.fuelType)},
        {"Compatibilità ambientale", PortalRows::textOrND(v.envCompatibility)},
        {"Impianto carburante", PortalRows::textOrND(v.fuelPlant)},
        {"Potenza (Kw)", QString::number(v.powerKwFloat, 'f', 1)},
        {"Potenza (Cv)", QString::number(v.powerCvFloat, 'f', 1)},
        {"Scadenza revisione", PortalRows::textOrND(v.revisionExpirationDate)},
        {"Dispositivo antiparticolato", PortalRows::textOrND(v.apDevice)},
    };
    QList<QVariantMap> rows;
    for (const auto &f : fields)
        rows.append(PortalRows::row(f.value, QString::fromUtf8(f.field), {}, false, false));
    m_rowModel.setRows(rows);
    emit vehicleChanged();
}

void VehicleDetailsViewController::setLinks(const QString &taxDetail)
{
    m_linkModel.setRows(QList<QVariantMap>{
        PortalRows::row(QStringLiteral("Informazioni bollo"), taxDetail, QStringLiteral("bollo.png"), true),
        PortalRows::row(QStringLiteral("Lista Costi"), QStringLiteral("Gestione costi del veicolo"),
                        QStringLiteral("tasks_primaryIcon.png"), true)});
}

void VehicleDetailsViewController::viewWillAppear()
{
    PageViewReporter::instance()->pageView(QStringLiteral("VehicleDetailsViewController"));
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Removing first keeps a second viewWillAppear from registering the same observers twice.
    center.removeObserver(this);
    center.addObserver(this, DriverNotifications::serverSlowToAnswer,
                       [this](const Notification &) { setLinks(QStringLiteral("Il portale tarda a rispondere")); });
    center.addObserver(this, QStringLiteral("bolloByPlateDataError"), [this](const Notification &) { onTaxDataError(); });
}

void VehicleDetailsViewController::viewWillDisappear()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

void VehicleDetailsViewController::onTaxDataError()
{
    ++m_guessedCategory;
    // Trace from 0: the first error moves to category 1, the second to 2, and the third reaches 3.
    // That ends the lookup, clears loading and raises the alert.
    if (m_guessedCategory > 2) {
        m_lookup.reset();
        emit loadingChanged();
        emit alert(QStringLiteral("Attenzione"), QStringLiteral("Non è stato possibile calcolare il bollo per questa "
                                                                "targa.\nRiprovare in un'altra fascia oraria."));
        return;
    }
    qCInfo(lcUi, ">>> Trying retrieve of bollo info with category: %d", m_guessedCategory);
    const int category = m_guessedCategory;
    // The category is captured by value, so the queued retry uses the number from this error. With
    // this as the context object, the retry is dropped if the controller is destroyed first.
    QTimer::singleShot(g_retryDelay, this, [this, category] {
        // A vehicle without a plate is looked up with an empty string.
        m_lookup = DriverInfoManager::instance()->updateBolloDataForPlate(m_vehicle.plateNumber.value_or(QString()),
                                                                          category);
        emit loadingChanged();
    });
}

void VehicleDetailsViewController::openFirst(const QStringList &pages, const QVariantMap &properties)
{
    const QString page = PortalRows::firstExistingPage(pages);
    // Neither page is available, so the user gets an alert instead of a navigation.
    if (page.isEmpty()) {
        emit alert(QStringLiteral("Attenzione"), QStringLiteral("Questa funzione non è ancora disponibile."));
        return;
    }
    emit openPage(page, properties);
}

void VehicleDetailsViewController::selectLink(int index)
{
    const QString plate = m_vehicle.plateNumber.value_or(QString());
    // Link 0 opens stored tax data if present. Otherwise it alerts when no update is possible, or
    // else opens the lookup page. The tax list page is the fallback for both the stored data and
    // the lookup page.
    if (index == 0) {
        if (DbManager::instance()->isBolloDataPresentForPlate(plate)) {
            openFirst({kTaxDetails, kTaxList}, {{"plate", plate}});
        } else if (!DriverInfoManager::instance()->canUpdateData()) {
            emit alert(QStringLiteral("Attenzione"),
                       QStringLiteral("E' necessaria una connessione ad internet per recuperare le informazioni"));
        } else {
            qCInfo(lcUi, "Action = compute");
            // Resetting the counter lets the retries of this lookup start again from category 1.
            m_guessedCategory = 0;
            openFirst({kTaxLookup, kTaxList}, {{"fixedPlate", plate}});
        }
    } else if (index == 1) {
        // Any index other than 0 and 1 is ignored.
        openFirst({kCostList, kCostVehicles}, {{"licensePlate", plate}});
    }
}
