/*
 * Holds a vehicle plate and a file path and runs the CostsCsv export or import on that file,
 * reporting every outcome through the alert signal. The path starts as a per-plate file in the
 * documents folder and can be replaced from QML. A file URL is turned into a local path before
 * use.
 */
#include "ui/costs/MaintenanceCsvViewController.h"

#include "core/FSUtils.h"
#include "costs/CostsCsv.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

MaintenanceCsvViewController::MaintenanceCsvViewController(QObject *parent)
    : QObject(parent)
{
}

void MaintenanceCsvViewController::setLicensePlate(const QString &plate)
{
    if (m_licensePlate == plate)
        return;
    m_licensePlate = plate;
    emit licensePlateChanged();
    // A default name is set only while no path is held, so a later plate change keeps the earlier
    // file. E.g. " AB 12.3 " becomes "costi-AB_12_3.csv".
    if (m_filePath.isEmpty()) {
        QString name = plate.trimmed();
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // This fallback is used when the platform reports no documents folder.
        if (folder.isEmpty())
            folder = FSUtils::applicationDocumentsDirectory();
        setFilePath(QDir(folder).filePath(QStringLiteral("costi-%1.csv").arg(name)));
    }
}

void MaintenanceCsvViewController::setFilePath(const QString &path)
{
    if (m_filePath == path)
        return;
    m_filePath = path;
    emit filePathChanged();
}

QString MaintenanceCsvViewController::explanation() const
{
    return QStringLiteral("Una riga per costo: %1. L'importazione aggiunge i costi del file a quelli del veicolo; "
                          "se una riga non è valida non importa nulla.")
        .arg(CostsCsv::header());
}

QString MaintenanceCsvViewController::localPath() const
{
    // A "file:" URL, as file dialogs give, becomes a local path; any other text is used as typed,
    // trimmed.
    const QUrl url(m_filePath.trimmed());
    return url.isLocalFile() ? url.toLocalFile() : m_filePath.trimmed();
}

void MaintenanceCsvViewController::exportFile()
{
    QString error;
    int count = 0;
    if (localPath().isEmpty()) {
        emit alert(QStringLiteral("Attenzione"), QStringLiteral("Indica il file."));
        return;
    }
    // On failure exportToFile returns false with the message in error; on success count holds the
    // number of rows written.
    if (!CostsCsv::exportToFile(m_licensePlate, localPath(), &error, &count)) {
        emit alert(QStringLiteral("Attenzione"), error);
        return;
    }
    emit alert(QStringLiteral("Esportazione"), QStringLiteral("%1 costi scritti in %2.").arg(count).arg(localPath()));
}

void MaintenanceCsvViewController::importFile()
{
    QString error;
    if (localPath().isEmpty()) {
        emit alert(QStringLiteral("Attenzione"), QStringLiteral("Indica il file."));
        return;
    }
    const int count = CostsCsv::importFromFile(m_licensePlate, localPath(), &error);
    // A negative count means failure; zero is a success that imported no costs.
    if (count < 0) {
        emit alert(QStringLiteral("Attenzione"), error);
        return;
    }
    emit alert(QStringLiteral("Importazione"), QStringLiteral("%1 costi importati.").arg(count));
}
