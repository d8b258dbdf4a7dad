#include "records/MaintenanceVehicle.h"

#include "core/FSUtils.h"
#include "core/Logging.h"

#include <QFile>

QString MaintenanceVehicle::photoPath(const QString &plate)
{
    // The plate is typed by the user: it must stay one file name inside the data folder.
    if (plate.isEmpty() || plate.contains(QLatin1Char('/')) || plate.contains(QLatin1Char('\\'))
        || plate.contains(QChar(0)))
        return {};
    const QString folder = FSUtils::applicationDataDirectory();
    if (folder.isEmpty())
        return {};
    return QStringLiteral("%1/%2.png").arg(folder, plate);
}

bool MaintenanceVehicle::removePhoto(const QString &plate)
{
    const QString path = photoPath(plate);
    if (path.isEmpty() || !QFile::exists(path))
        return true;
    if (QFile::remove(path))
        return true;
    qCWarning(lcCosts, "Could not remove the vehicle photo %s", qPrintable(path));
    return false;
}
