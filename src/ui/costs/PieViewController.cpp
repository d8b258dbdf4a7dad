/*
 * Reads one vehicle's cost totals per category from the database into m_types and builds two views
 * of them: the table rows (one per category, then a bold total row) in the row model, and the pie
 * slices with the tap overlay. Setting a new plate or showing the screen calls load(); slices(),
 * percentOf() and selectSlice() read only m_types, so they always reflect the last load.
 */
#include "ui/costs/PieViewController.h"

#include "core/PageViewReporter.h"
#include "records/CostFormat.h"
#include "store/DbManager.h"
#include "ui/costs/CostsUi.h"

#include <cmath>

PieViewController::PieViewController(QObject *parent)
    : QObject(parent)
{
}

void PieViewController::setLicensePlate(const QString &plate)
{
    // The same plate again skips the database read.
    if (m_licensePlate == plate)
        return;
    m_licensePlate = plate;
    emit licensePlateChanged();
    // The plate's change is signalled before the reload, and dataChanged comes from load() after
    // it.
    load();
}

QColor PieViewController::sliceColor(int index)
{
    static const QColor colours[] = {{255, 255, 192}, {208, 255, 208}, {255, 208, 255}, {255, 192, 192},
                                     {205, 209, 218}, {208, 208, 208}, {192, 192, 255}};
    // Indices 0 to 6 take the seven fills; any other index, the eighth category onward included,
    // is drawn in pure red.
    return index >= 0 && index < 7 ? colours[index] : QColor(255, 0, 0);
}

float PieViewController::percentOf(int index) const
{
    if (index < 0 || index >= m_types.size())
        return 0;
    // A category with no total counts as 0, both here and in the sum.
    const float total = float(m_types.at(index).total.value_or(0));
    float sum = 0;
    for (const MaintenanceTaskType &t : m_types)
        sum += float(t.total.value_or(0));
    // When every total is zero the divisor falls back to 1, so each share is 0% instead of a
    // division by zero. With totals 30, 10 and 0, the sum is 40 and index 0 gives 30 × 100 / 40 =
    // 75.
    if (sum == 0)
        sum = total;
    if (sum == 0)
        sum = 1;
    return total * 100.0f / sum;
}

QVariantList PieViewController::slices() const
{
    QVariantList list;
    for (int i = 0; i < m_types.size(); ++i) {
        const float percent = percentOf(i);
        list.append(QVariantMap{{"name", m_types.at(i).name},
                                {"value", m_types.at(i).total.value_or(0)},
                                {"color", sliceColor(i)},
                                {"label", percent >= 3.3f ? QStringLiteral("%1%").arg(std::lround(percent)) : QString()}});
    }
    return list;
}

void PieViewController::viewWillAppear()
{
    PageViewReporter::instance()->pageView(QStringLiteral("PieViewController"));
    load();
}

void PieViewController::load()
{
    // The list replaces the previous one as a whole; percentOf and slices use it from here on.
    m_types = DbManager::instance()->getMaintenanceTasksTotalForVehicle(m_licensePlate);
    QVariantList rows;
    double sum = 0;
    for (const MaintenanceTaskType &t : std::as_const(m_types)) {
        const double total = t.total.value_or(0);
        sum += total;
        rows.append(QVariantMap{{"title", t.name},
                                {"detail", CostFormat::fixed(total, 2) + QStringLiteral("€")},
                                {"image", CostsUi::imageUrl(QStringLiteral("color_") + t.iconFilename)},
                                {"grey", total == 0},
                                {"bold", false}});
    }
    // The total row goes last and uses the pie image in place of a category icon; its sum adds the
    // same zero-filled totals as the rows above it.
    rows.append(QVariantMap{{"title", QStringLiteral("TOTALE:")},
                            {"detail", CostFormat::fixed(sum, 2) + QStringLiteral("€")},
                            {"image", CostsUi::imageUrl(QStringLiteral("pie.png"))},
                            {"grey", false},
                            {"bold", true}});
    m_rowModel.setRows(rows);
    // Tells QML to read slices again.
    emit dataChanged();
}

void PieViewController::selectSlice(int index)
{
    // A tap outside the list leaves the overlay as it was.
    if (index < 0 || index >= m_types.size())
        return;
    const MaintenanceTaskType &t = m_types.at(index);
    // Three lines: name, total with two decimals, share with one decimal, the same share percentOf
    // gives the labels.
    m_overlayText = QStringLiteral("%1\n%2€\n%3%")
                        .arg(t.name, CostFormat::fixed(t.total.value_or(0), 2), CostFormat::fixed(percentOf(index), 1));
    emit overlayChanged();
}
