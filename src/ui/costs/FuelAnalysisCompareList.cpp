/*
 * Backs the list used to pick what the fuel consumption is compared with: the user's other
 * vehicles (section 0), then FuelAnalysisHelper's reference vehicles (section 1). The row whose
 * title equals comparisonName is checked. selectRow works out the consumption of the chosen row
 * and passes the name and value to the FuelAnalysisViewController delegate. Choosing the checked
 * row again clears the comparison. Row indices below m_vehicles.size() are the user's vehicles;
 * the rest are reference vehicles in order.
 */
#include "ui/costs/FuelAnalysisCompareList.h"

#include "core/PageViewReporter.h"
#include "costs/FuelAnalysisHelper.h"
#include "store/DbManager.h"
#include "ui/costs/CostsUi.h"
#include "ui/costs/FuelAnalysisViewController.h"

FuelAnalysisCompareList::FuelAnalysisCompareList(QObject *parent)
    : QObject(parent)
{
}

void FuelAnalysisCompareList::setLicensePlate(const QString &plate)
{
    if (m_licensePlate == plate)
        return;
    m_licensePlate = plate;
    emit licensePlateChanged();
    load();
}

void FuelAnalysisCompareList::setComparisonName(const QString &name)
{
    if (m_comparisonName == name)
        return;
    m_comparisonName = name;
    fillRows();
}

QObject *FuelAnalysisCompareList::delegate() const
{
    return m_delegate.data();
}

void FuelAnalysisCompareList::setDelegate(QObject *delegate)
{
    // qobject_cast turns a delegate of any other type into null, so selectRow then informs no one.
    m_delegate = qobject_cast<FuelAnalysisViewController *>(delegate);
    emit delegateChanged();
}

double FuelAnalysisCompareList::vehicleConsumption(const QString &plate)
{
    const QList<FuelGraphItem> items = FuelAnalysisHelper::setVehicleConsumptionData(
        DbManager::instance()->getFuelMaintenanceTasksForVehicle(plate), false, true, nullptr, nullptr, nullptr);
    // Takes the value of the first item the helper returns; a vehicle with no items gives -1.
    return items.isEmpty() ? -1.0 : double(items.first().value);
}

void FuelAnalysisCompareList::viewWillAppear()
{
    PageViewReporter::instance()->pageView(QStringLiteral("FuelAnalysisCompareList"));
    load();
}

void FuelAnalysisCompareList::load()
{
    m_vehicles = DbManager::instance()->getMaintenanceVehiclesExcept(m_licensePlate);
    fillRows();
}

void FuelAnalysisCompareList::fillRows()
{
    QVariantList rows;
    for (int i = 0; i < m_vehicles.size(); ++i) {
        const MaintenanceVehicle &v = m_vehicles.at(i);
        // The title is the name, or the plate when the name is empty. The check mark compares
        // against this title.
        const QString title = v.name.isEmpty() ? v.plate : v.name;
        QVariantMap row{{"section", 0}, {"title", title}, {"detail", v.plate},
                        {"image", CostsUi::vehiclePicture(v, i)},
                        {"checked", !m_comparisonName.isEmpty() && title == m_comparisonName}, {"height", 60}};
        // Only the first row of each section carries the section header.
        if (i == 0)
            row.insert("sectionHeader", QStringLiteral("Altri veicoli"));
        rows.append(row);
    }
    for (const FuelReferenceVehicle &r : FuelAnalysisHelper::referenceVehicles()) {
        QVariantMap row{{"section", 1}, {"title", r.name}, {"detail", r.description},
                        {"image", CostsUi::imageUrl(r.image)},
                        {"checked", !m_comparisonName.isEmpty() && r.name == m_comparisonName}, {"height", 60}};
        // The address comparison picks out the first reference vehicle for the header.
        if (&r == &FuelAnalysisHelper::referenceVehicles().first())
            row.insert("sectionHeader", QStringLiteral("Veicoli di riferimento"));
        rows.append(row);
    }
    m_rowModel.setRows(rows);
    emit rowsChanged();
}

void FuelAnalysisCompareList::selectRow(int row)
{
    if (row < 0 || row >= m_rowModel.count())
        return;
    const QVariantMap data = m_rowModel.rows().at(row);
    const QString title = data.value("title").toString();
    double value = -1;
    // Example: with 3 vehicles, row 4 is reference vehicle 1 (4 - 3).
    if (row < m_vehicles.size())
        value = vehicleConsumption(m_vehicles.at(row).plate);
    else
        value = FuelAnalysisHelper::referenceVehicles().at(row - m_vehicles.size()).value;
    // The row already chosen loses its mark: the comparison is cleared.
    const bool wasChosen = data.value("checked").toBool();
    const QString name = wasChosen ? QString() : title;
    if (wasChosen)
        value = -1;
    // Rebuilding the rows moves the check mark before the list asks to close.
    setComparisonName(name);
    if (m_delegate)
        m_delegate->setComparisonWithName(name, value);
    emit closeRequested();
}
