#include "ui/costs/BarViewController.h"

#include "core/PageViewReporter.h"
#include "store/DbManager.h"

BarViewController::BarViewController(QObject *parent)
    : QObject(parent)
{
}

void BarViewController::setLicensePlate(const QString &plate)
{
    if (m_licensePlate == plate)
        return;
    m_licensePlate = plate;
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
    return max > 0 ? 1.02 * max : 1.0;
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
    if (index < 0 || index >= m_groups.size())
        return;
    const CostsGroup &g = m_groups.at(index);
    m_overlayTitle = g.titleStr();
    m_overlayBody = g.bodyStr();
    m_overlayTotal = g.totalStr();
    emit overlayChanged();
}
