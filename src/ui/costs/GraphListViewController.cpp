/*
 * Offers a vehicle's two cost charts as a fixed two-row list and opens the chosen chart's page,
 * passing on the plate it holds.
 */
#include "ui/costs/GraphListViewController.h"

#include "core/PageViewReporter.h"
#include "ui/costs/CostsUi.h"

GraphListViewController::GraphListViewController(QObject *parent)
    : QObject(parent)
{
    // The rows are built once: row 0 is the pie chart and row 1 the monthly bars, the order
    // selectRow relies on.
    m_rowModel.setRows(QVariantList{
        QVariantMap{{"section", 0}, {"sectionHeader", QStringLiteral("")}, {"title", QStringLiteral("Grafico categorie")},
                    {"detail", QStringLiteral("Diagramma a torta")},
                    {"image", CostsUi::imageUrl(QStringLiteral("pie_chart.png"))}, {"height", 100}},
        QVariantMap{{"section", 1}, {"sectionHeader", QStringLiteral("")}, {"title", QStringLiteral("Grafico mensile")},
                    {"detail", QStringLiteral("Istogramma costi mensili")},
                    {"image", CostsUi::imageUrl(QStringLiteral("line_chart.png"))}, {"height", 100}},
    });
}

void GraphListViewController::viewWillAppear()
{
    PageViewReporter::instance()->pageView(QStringLiteral("GraphListViewController"));
}

void GraphListViewController::selectRow(int row)
{
    // Any other row index does nothing, and the plate is passed exactly as currently held.
    if (row == 0)
        emit openPage(QStringLiteral("PieViewController.qml"), {{"licensePlate", m_licensePlate}});
    else if (row == 1)
        emit openPage(QStringLiteral("BarViewController.qml"), {{"licensePlate", m_licensePlate}});
}
