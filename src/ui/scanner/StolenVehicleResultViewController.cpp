/*
 * Shows the outcome of a stolen-vehicle lookup as rows in a RowListModel. viewDidAppear starts the
 * request through StolenVehicleManager; the answer or a failure comes back through the dataOK and
 * dataFailure notifications, which set the loaded state and rebuild the rows through reload.
 * Tapping the waiting row cancels the request, and tapping Prepara notifica emits openReport with
 * the result, photos and coordinates.
 */
#include "ui/scanner/StolenVehicleResultViewController.h"

#include "core/NotificationCenter.h"
#include "core/PageViewReporter.h"
#include "scanner/StolenVehicleManager.h"

namespace {
const QString kArchiveHeader = QStringLiteral("Direz.Centrale Polizia Criminale");
const QString kWaiting = QStringLiteral("Verifica in corso...\n(click per annullare)");
const QString kUnreachable = QStringLiteral("Server irragiungibile\nRiprovare più tardi");
const QString kNotListed = QStringLiteral("Non risulta nell'archivio dei veicoli rubati");

// Builds one row map; kind defaults to value, and report and action mark the other row types.
QVariantMap row(const QString &name, const QString &header, const QString &title, const QString &detail,
                const QString &kind = QStringLiteral("value"))
{
    return QVariantMap{{"name", name}, {"header", header}, {"title", title}, {"detail", detail}, {"kind", kind}};
}
}

StolenVehicleResultViewController::StolenVehicleResultViewController(QObject *parent)
    : QObject(parent)
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // The answer's payload is read from the ReceivedData entry of the notification's user info.
    center.addObserver(this, QStringLiteral("dataOK"), [this](const Notification &n) {
        answered(n.userInfo.value(QStringLiteral("ReceivedData")).value<StolenVehiclePageData>());
    });
    center.addObserver(this, QStringLiteral("dataFailure"), [this](const Notification &) { failed(); });
    // Builds the initial rows before any input, so the list is never empty.
    reload();
}

StolenVehicleResultViewController::~StolenVehicleResultViewController()
{
    // Unregistering stops the center from calling lambdas that capture a destroyed this.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void StolenVehicleResultViewController::setPlate(const QString &plate)
{
    if (plate == m_plate)
        return;
    m_plate = plate;
    emit inputChanged();
    // The shown plate row follows the input, so the rows are rebuilt.
    reload();
}

void StolenVehicleResultViewController::setTelaio(const QString &telaio)
{
    if (telaio == m_telaio)
        return;
    m_telaio = telaio;
    emit inputChanged();
    reload();
}

void StolenVehicleResultViewController::setGpsCoord(const QVariant &coord)
{
    // Coordinates and photos are not shown in the rows, so no reload follows; they only go to
    // openReport.
    m_gpsCoord = coord;
    emit inputChanged();
}

void StolenVehicleResultViewController::setVehiclePhoto(const QVariant &photo)
{
    m_vehiclePhoto = photo;
    emit inputChanged();
}

void StolenVehicleResultViewController::setPlatePhoto(const QVariant &photo)
{
    m_platePhoto = photo;
    emit inputChanged();
}

void StolenVehicleResultViewController::viewDidAppear()
{
    PageViewReporter::instance()->pageView(QStringLiteral("StolenVehicleResultViewController"));
    m_plateLoaded = false;
    m_loading = true;
    emit stateChanged();
    reload();
    // At least 4 plate or 10 chassis characters start a request; shorter input goes straight to
    // failed(), marking the lookup finished without any request.
    if (m_plate.size() > 3 || m_telaio.size() > 9)
        StolenVehicleManager::instance()->getStolenInfoForVehicleAsyncronous(m_plate, m_telaio);
    else
        failed();
}

void StolenVehicleResultViewController::answered(const StolenVehiclePageData &data)
{
    m_info = data;
    m_plateLoaded = true;
    m_loading = false;
    emit stateChanged();
    reload();
}

void StolenVehicleResultViewController::failed()
{
    m_plateLoaded = true;
    m_loading = false;
    emit stateChanged();
    reload();
}

void StolenVehicleResultViewController::reload()
{
    const bool stolen = isStolen();
    // A non-empty datiPervenuti is added as a second line under the archive header.
    const QString header = m_info && m_info->datiPervenuti && !m_info->datiPervenuti->isEmpty()
                               ? kArchiveHeader + u'\n' + *m_info->datiPervenuti
                               : kArchiveHeader;
    QVariantList rows;
    if (stolen) {
        rows << row("resultPlate", header, QStringLiteral("Targa"), m_info->plate.value_or(QString()))
             << row("resultTelaio", header, QStringLiteral("Telaio"), m_info->telaio.value_or(QString()))
             << row("resultModel", header, QStringLiteral("Modello"), m_info->model.value_or(QString()))
             << row("resultMake", header, QStringLiteral("Marca"), m_info->manufacturer.value_or(QString()))
             << row("resultType", header, QStringLiteral("Tipo"), m_info->type.value_or(QString()));
        const QString notice = QStringLiteral("Notifica");
        rows << row("resultReport", notice, m_info->report.value_or(QString()), QString(), QStringLiteral("report"))
             << row("prepareReport", notice, QStringLiteral("Prepara notifica"), QString(), QStringLiteral("action"));
    } else {
        // A chassis of more than 9 characters takes precedence over the plate; otherwise a plate
        // of fewer than 4 characters shows as invalid.
        if (m_telaio.size() > 9)
            rows << row("resultPlate", header, QStringLiteral("Telaio"), m_telaio);
        else if (m_plate.size() < 4)
            rows << row("resultPlate", header, QStringLiteral("Targa"), QStringLiteral("Targa invalida"));
        else
            rows << row("resultPlate", header, QStringLiteral("Targa"), m_plate);
        // Status order: an answer means not listed, a finished lookup without one means
        // unreachable, otherwise the waiting row, typed action so that tapping it cancels.
        if (m_info)
            rows << row("resultStatus", header, kNotListed, QString());
        else if (m_plateLoaded)
            rows << row("resultStatus", header, kUnreachable, QString());
        else
            rows << row("resultStatus", header, kWaiting, QString(), QStringLiteral("action"));
    }
    // The first row of each section carries its header.
    QString previous;
    // E.g. five archive rows then two Notifica rows give sectionStart true, false, false, false,
    // false, true, false.
    for (QVariant &r : rows) {
        QVariantMap map = r.toMap();
        const QString h = map.value(QStringLiteral("header")).toString();
        map.insert(QStringLiteral("sectionStart"), h != previous);
        previous = h;
        r = map;
    }
    m_rowModel.setRows(rows);
}

void StolenVehicleResultViewController::selectRow(int index)
{
    const QVariantMap r = m_rowModel.get(index);
    const QString name = r.value(QStringLiteral("name")).toString();
    // The report opens only when an answer is held.
    if (name == QLatin1String("prepareReport") && m_info) {
        emit openReport(QVariantMap{{QStringLiteral("result"), QVariant::fromValue(*m_info)},
                                    {QStringLiteral("vehiclePhoto"), m_vehiclePhoto},
                                    {QStringLiteral("platePhoto"), m_platePhoto},
                                    {QStringLiteral("gpsCoord"), m_gpsCoord}});
    } else if (name == QLatin1String("resultStatus") && !m_plateLoaded) {
        // Cancelling is offered only while no answer or failure has arrived.
        StolenVehicleManager::instance()->cancelStolenInfoForVehicleRequest();
    }
}
