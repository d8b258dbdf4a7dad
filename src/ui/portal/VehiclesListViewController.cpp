/*
 * Lists the vehicles of the profile summary that RecordListViewController provides. Each vehicle
 * becomes a row with its plate text and a picture chosen by imageForVehicle. An empty profile gets
 * a single explanatory row. Selecting a row opens the detail page with the user name and the row's
 * index, which is the same index into the vehicle list.
 */
#include "ui/portal/VehiclesListViewController.h"

#include "core/FSUtils.h"
#include "core/PageViewReporter.h"
#include "store/DbManager.h"
#include "ui/portal/PortalRows.h"

#include <QFileInfo>
#include <QUrl>

VehiclesListViewController::VehiclesListViewController(QObject *parent)
    : RecordListViewController(QStringLiteral("Impossibile inviale l'email"), parent)
{
}

QString VehiclesListViewController::imageForVehicle(const VehicleData &vehicle, int index)
{
    const QString plate = vehicle.plateNumber.value_or(QString());
    if (!plate.isEmpty()) {
        // For plate "AB123CD" the photo looked for is the data folder's "AB123CD.png".
        const QFileInfo photo(QStringLiteral("%1/%2.png").arg(FSUtils::applicationDataDirectory(), plate));
        // The plate names a file of the data folder only when it cannot step out of it.
        if (!plate.contains(QLatin1Char('/')) && photo.isFile() && photo.isReadable())
            return QUrl::fromLocalFile(photo.absoluteFilePath()).toString();
    }
    // Runs with an empty plate too, and an unknown category falls through to the generic car
    // images.
    const QString category = DbManager::instance()->getVehicleCategorByPlate(plate).value_or(QString());
    if (category == QLatin1String("02-motoveicolo"))
        return QStringLiteral("moto_%1.png").arg(index % 3 + 1);
    if (category == QLatin1String("03-rimorchio"))
        return QStringLiteral("truck_%1.png").arg(index % 3 + 1);
    return QStringLiteral("vehicle_%1.png").arg(index % 7 + 1);
}

QList<QVariantMap> VehiclesListViewController::rows() const
{
    const QList<VehicleData> &vehicles = summary().general.vehicles();
    if (vehicles.isEmpty()) {
        // A single row joining the holder's real name and the sentence, instead of an empty list.
        return {PortalRows::emptyRow(QStringLiteral("Nessun veicolo trovato"),
                                     QStringLiteral("%1 %2").arg(DbManager::instance()->getRealNameForUserWithUsername(userName()),
                                                                 QStringLiteral("non ha veicoli intestati.")))};
    }
    QList<QVariantMap> list;
    for (int i = 0; i < vehicles.size(); ++i) {
        QVariantMap row = PortalRows::row(PortalRows::textOrND(vehicles.at(i).plateNumber), {},
                                          imageForVehicle(vehicles.at(i), i), true);
        // "photo" is true only for a stored photo (a file URL), and false for the bundled picture
        // names.
        row.insert("photo", row.value("image").toString().startsWith(QLatin1String("file:")));
        list.append(row);
    }
    return list;
}

void VehiclesListViewController::selectRow(int index)
{
    // Indices outside the vehicle list, including the empty-profile row, open nothing.
    if (index < 0 || index >= summary().general.vehicles().size())
        return;
    emit openPage(QStringLiteral("qrc:/qml/ui/portal/VehicleDetailsViewController.qml"),
                  {{"userName", userName()}, {"vehicleIndex", index}});
}

DriverRecordsMail::Mail VehiclesListViewController::mail() const
{
    return DriverRecordsMail::vehicles(summary().general.vehicles());
}

void VehiclesListViewController::reportPageView()
{
    PageViewReporter::instance()->pageView(QStringLiteral("VehiclesListViewController"));
}
