/*
 * Turns a vehicle's fuel refills into the consumption screen's figures and bar chart, and keeps an
 * optional comparison value that the chart draws as a line. load reads the fuel tasks through
 * DbManager and has FuelAnalysisHelper summarise them. It keeps the summary's items reversed, so
 * items, labels, values and selectBar all see the bars oldest first. The y axis comes from
 * plotRange over the bars and the comparison, and is re-read on rangeChanged, which load and
 * setComparisonWithName both emit. compare opens the comparison list and passes this object to it
 * as the delegate.
 */
#include "ui/costs/FuelAnalysisViewController.h"

#include "core/Logging.h"
#include "core/PageViewReporter.h"
#include "store/DbManager.h"

#include <algorithm>

FuelAnalysisViewController::FuelAnalysisViewController(QObject *parent)
    : QObject(parent)
{
    // These are the labels shown before load runs; load replaces the whole summary.
    m_summary.eurPerKmLabel = QStringLiteral("0.0 €/km");
    m_summary.litresPer100KmLabel = QStringLiteral("0.0 L/100km");
    m_summary.kmsPerLitreLabel = QStringLiteral("0.0 km/L");
}

void FuelAnalysisViewController::setLicensePlate(const QString &plate)
{
    // An unchanged plate emits nothing. Setting the plate does not reload; the data is read only
    // by load, which viewWillAppear calls.
    if (m_licensePlate == plate)
        return;
    m_licensePlate = plate;
    emit licensePlateChanged();
}

QString FuelAnalysisViewController::compareLabel() const
{
    // With no comparison chosen, the button offers to compare; after a choice it names it, e.g.
    // "Confronta con AB123CD".
    return m_comparisonName.isEmpty() ? QStringLiteral("Confronta consumi")
                                      : QStringLiteral("Confronta con %1").arg(m_comparisonName);
}

QString FuelAnalysisViewController::overlayBodyOf(const FuelGraphItem &item)
{
    // Without a middle refill the body lists two refills; otherwise it lists three, with the
    // middle one placed between the last and the previous full refill.
    if (item.middleRefill.isEmpty())
        return QStringLiteral("Calcoli basati sui seguenti rifornimenti:\n%1\n%2").arg(item.lastFullRefill, item.prevFullRefill);
    return QStringLiteral("Calcoli basati sui seguenti rifornimenti:\n%1\n%2\n%3")
        .arg(item.lastFullRefill, item.middleRefill, item.prevFullRefill);
}

QVariantList FuelAnalysisViewController::items() const
{
    QVariantList list;
    // Each map also carries the overlay texts, built the same way selectBar builds them.
    for (const FuelGraphItem &item : m_items)
        list.append(QVariantMap{{"title", item.title},
                                {"value", double(item.value)},
                                {"overlayTitle", QStringLiteral("Ultimo rifornimento: %1").arg(item.title)},
                                {"overlayBody", overlayBodyOf(item)},
                                {"overlayTotal", item.footer}});
    return list;
}

QStringList FuelAnalysisViewController::labels() const
{
    QStringList list;
    for (const FuelGraphItem &item : m_items)
        list.append(item.title);
    return list;
}

QVariantList FuelAnalysisViewController::values() const
{
    QVariantList list;
    for (const FuelGraphItem &item : m_items)
        list.append(double(item.value));
    return list;
}

QPair<double, double> FuelAnalysisViewController::plotRange(const QList<FuelGraphItem> &items, float comparison)
{
    // min starts high so the first value lowers it. For bars 5 and 7 with no comparison: max 7,
    // min 5, start 7-1.35*2 = 4.3, length 1.485*2+0.01 = 2.98, so the axis runs from 4.3 to 7.28.
    float max = 0;
    float min = 100000000.0f;
    for (const FuelGraphItem &item : items) {
        max = std::max(max, item.value);
        min = std::min(min, item.value);
    }
    // Only a positive comparison widens the range; the initial -1 and 0 both mean none.
    if (comparison > 0) {
        max = std::max(max, comparison);
        min = std::min(min, comparison);
    }
    // When all values are nearly equal, the regular formula would give an almost zero length.
    // Instead the first value is a quarter of min and the second is 1.5 times max; yMax adds the
    // two, so a single bar of 6 gives an axis from 1.5 to 10.5.
    if (max - min < 0.1f) {
        qCDebug(lcCosts, "totalMax-totalMin=%f", double(max - min));
        return {double(min * 0.25f), double(max * 1.5f)};
    }
    const float start = max - 1.35f * (max - min);
    const float length = 1.35f * 1.1f * (max - min) + 0.01f;
    qCDebug(lcCosts, "start=%f , len=%f", double(start), double(length));
    return {double(start), double(length)};
}

double FuelAnalysisViewController::yMin() const
{
    // With neither bars nor comparison, the axis is a fixed 0 to 10. Otherwise plotRange would
    // keep min at its high starting value.
    if (m_items.isEmpty() && m_comparisonValue <= 0)
        return 0;
    return plotRange(m_items, m_comparisonValue).first;
}

double FuelAnalysisViewController::yMax() const
{
    if (m_items.isEmpty() && m_comparisonValue <= 0)
        return 10;
    // The top is start plus length, not the second value on its own.
    const auto [start, length] = plotRange(m_items, m_comparisonValue);
    return start + length;
}

void FuelAnalysisViewController::viewWillAppear()
{
    // Reloading on every show picks up refills changed on other screens.
    PageViewReporter::instance()->pageView(QStringLiteral("FuelAnalysisViewController"));
    load();
}

void FuelAnalysisViewController::load()
{
    m_summary = FuelAnalysisHelper::consumptionSummary(DbManager::instance()->getFuelMaintenanceTasksForVehicle(m_licensePlate));
    m_items = m_summary.items;
    // The list is reversed so index 0 is the oldest interval, the order the bars and selectBar
    // use.
    std::reverse(m_items.begin(), m_items.end());
    // labels and values follow dataChanged, and the y range depends on the same items, so both
    // signals are needed.
    emit dataChanged();
    emit rangeChanged();
    // No measurable interval: this alert is shown and compareEnabled turns false.
    if (m_items.isEmpty())
        showInsufficientData();
}

void FuelAnalysisViewController::showInsufficientData()
{
    emit alert(FuelAnalysisHelper::insufficientDataTitle(), FuelAnalysisHelper::insufficientDataMessage());
}

void FuelAnalysisViewController::compare()
{
    // This repeats the check so a call from QML does nothing while there are no bars.
    if (!compareEnabled())
        return;
    // The current name goes along so the list knows the chosen row. This object is passed as a
    // QObject so the list page can hold it as its delegate.
    emit openPage(QStringLiteral("FuelAnalysisCompareList.qml"),
                  {{"licensePlate", m_licensePlate},
                   {"comparisonName", m_comparisonName},
                   {"delegate", QVariant::fromValue<QObject *>(this)}});
}

void FuelAnalysisViewController::setComparisonWithName(const QString &name, double value)
{
    m_comparisonName = name;
    // The value is stored as a float. A value of 0 or less draws no line, because comparisonLine
    // then returns 0.
    m_comparisonValue = float(value);
    emit comparisonChanged();
    emit rangeChanged();
    // An empty name clears silently. A named choice without a positive consumption is kept, but
    // the insufficient-data alert is shown.
    if (!name.isEmpty() && m_comparisonValue <= 0)
        showInsufficientData();
}

void FuelAnalysisViewController::selectBar(int index)
{
    // An index outside the bars is ignored, and the overlay keeps its previous texts.
    if (index < 0 || index >= m_items.size())
        return;
    const FuelGraphItem &item = m_items.at(index);
    m_overlayTitle = QStringLiteral("Ultimo rifornimento: %1").arg(item.title);
    m_overlayBody = overlayBodyOf(item);
    m_overlayTotal = item.footer;
    emit overlayChanged();
}
