/*
 * Builds the stolen-vehicle home rows from the kRows table into the row model and turns a selected
 * row into an openPage request for its QML screen. The order of kRows is the index that selectRow
 * receives.
 */
#include "ui/scanner/StolenVehicleHome.h"

#include "core/Logging.h"
#include "core/PageViewReporter.h"

#include <QFile>

namespace {
struct HomeRow
{
    const char *name;
    const char *title;
    const char *detail;
    const char *image;
    const char *page;
};

// The live scanner is always offered: without a camera it reads a video file or a folder.
constexpr HomeRow kRows[] = {
    {"homeScanner", "Scanner Targhe", "Scanner video per targhe di veicoli rubati", "furti_radar2.png",
     "PlateRecognizerViewController.qml"},
    {"homePlate", "Verifica Targa", "Verifica se una targa è nell'archivio veicoli rubati", "blank_plate.png",
     "StolenVehiclePlateSearch.qml"},
    {"homeTelaio", "Verifica Telaio", "Verifica se un telaio è nell'archivio veicoli rubati", "telaio2.png",
     "StolenVehicleTelaioSearch.qml"},
};
}

StolenVehicleHome::StolenVehicleHome(QObject *parent)
    : QObject(parent)
{
    QVariantList rows;
    // Each row becomes a map of name, title, detail and a qrc:/images/ address; the page stays out
    // of the model and is looked up by index later.
    for (const HomeRow &r : kRows)
        rows.append(QVariantMap{{"name", QString::fromLatin1(r.name)},
                                {"title", QString::fromUtf8(r.title)},
                                {"detail", QString::fromUtf8(r.detail)},
                                {"image", QStringLiteral("qrc:/images/%1").arg(QLatin1String(r.image))}});
    m_rowModel.setRows(rows);
}

void StolenVehicleHome::viewWillAppear()
{
    PageViewReporter::instance()->pageView(QStringLiteral("StolenVehicleHome"));
}

void StolenVehicleHome::selectRow(int index)
{
    // Out-of-range indexes, negative ones included, open nothing.
    if (index < 0 || index >= int(std::size(kRows)))
        return;
    const QString page = QStringLiteral("/qml/ui/scanner/%1").arg(QLatin1String(kRows[index].page));
    // A screen that is not part of this build opens nothing.
    if (!QFile::exists(u':' + page)) {
        qCInfo(lcUi, "Screen not built: %s", qPrintable(page));
        return;
    }
    QVariantMap properties;
    // Only the first row, the live scanner, gets a title property.
    if (index == 0)
        properties.insert(QStringLiteral("title"), QStringLiteral("Scanner Targhe"));
    // The existence check used the :/ resource path; the page itself opens by its qrc: URL.
    emit openPage(QUrl(QStringLiteral("qrc:") + page), properties);
}
