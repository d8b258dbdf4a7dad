/*
 * Loads one vehicle's cost groups from the store and turns them into chart data for QML: bar
 * values, labels, the top of the value axis with its ticks, and an overlay text for a tapped bar.
 * Changing the plate, or the view appearing, reloads m_groups and emits dataChanged, so every
 * chart property is read again. values and labels walk m_groups in the same order, so index i in
 * each refers to the same group, and selectBar uses that same index.
 */
#include "ui/costs/BarViewController.h"

#include "core/PageViewReporter.h"
#include "store/DbManager.h"

#include <cmath>

BarViewController::BarViewController(QObject *parent)
    : QObject(parent)
{
}

void BarViewController::setLicensePlate(const QString &plate)
{
    if (m_licensePlate == plate)
        return;
    m_licensePlate = plate;
    // The new plate is announced first; load then reads its groups and emits dataChanged.
    emit licensePlateChanged();
    load();
}

QVariantList BarViewController::values() const
{
    QVariantList list;
    for (const CostsGroup &g : m_groups)
        list.append(g.total());
    return list;
}

QStringList BarViewController::labels() const
{
    QStringList list;
    for (const CostsGroup &g : m_groups)
        list.append(g.label());
    return list;
}

double BarViewController::yMax() const
{
    double max = 0;
    for (const CostsGroup &g : m_groups)
        max = std::max(max, g.total());
    // The 2% headroom keeps the tallest bar below the top. With no groups, or all totals at zero,
    // the axis still spans 0 to 1, so yTicks never takes the logarithm of zero.
    return max > 0 ? 1.02 * max : 1.0;
}

QVariantList BarViewController::yTicks() const
{
    // A step of 1, 2 or 5 times a power of ten giving about five labels.
    const double raw = yMax() / 5;
    // Example: a largest month of 480 gives yMax 489.6, raw 97.92, power 10 and factor 9.792, so
    // the step is 100 and the ticks run 0, 100, ..., 400.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double factor = raw / power;
    const double step = (factor <= 1 ? 1 : factor <= 2 ? 2 : factor <= 5 ? 5 : 10) * power;
    QVariantList ticks;
    // The small tolerance keeps a tick that lands exactly on yMax, even when repeated additions of
    // a fractional step drift just above it.
    for (double v = 0; v <= yMax() + 1e-9; v += step)
        ticks.append(QVariantMap{{"label", QStringLiteral("%1€").arg(std::llround(v))}, {"value", v}});
    return ticks;
}

QString BarViewController::emptyText() const
{
    return m_groups.isEmpty() ? QStringLiteral("Nessun costo registrato per questo veicolo.") : QString();
}

void BarViewController::viewWillAppear()
{
    PageViewReporter::instance()->pageView(QStringLiteral("BarViewController"));
    load();
}

void BarViewController::load()
{
    m_groups = DbManager::instance()->getMaintenanceCostsForVehicle(m_licensePlate);
    emit dataChanged();
}

void BarViewController::selectBar(int index)
{
    // An index outside the bars leaves the overlay as it was.
    if (index < 0 || index >= m_groups.size())
        return;
    const CostsGroup &g = m_groups.at(index);
    m_overlayTitle = g.titleStr();
    m_overlayBody = g.bodyStr();
    m_overlayTotal = g.totalStr();
    emit overlayChanged();
}
