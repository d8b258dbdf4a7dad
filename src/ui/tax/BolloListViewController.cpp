/*
 * Lists the plates stored in the tax records, each with its next deadline and photo, and handles
 * edit mode, deletion and opening a record. reload reads the stored plates again and rebuilds the
 * row model each time the view appears and after each deletion. The row index of the model matches
 * the index into m_storedPlates, which deletePlate and selectPlate use to find the plate.
 */
#include "ui/tax/BolloListViewController.h"

#include "core/FSUtils.h"
#include "core/PageViewReporter.h"
#include "records/BolloByPlatePageData.h"
#include "store/DbManager.h"

#include <QFileInfo>
#include <QUrl>

BolloListViewController::BolloListViewController(QObject *parent)
    : QObject(parent)
{
}

QString BolloListViewController::platesFooter() const
{
    return QStringLiteral(
        "Le informazioni sul bollo vengono aggiornate manualmente cliccando sull'icona in alto a destra del "
        "\"Dettaglio Bollo\".\n E' necessaria una connessione ad internet.\n\nSuper-Bollo: gli importi indicati non "
        "includono l'addizionale erariale; a partire dal 2012 i veicoli con potenza superiore a 185 kw e nel 2011 "
        "se la potenza è superiore a 225 kw.\n (art.16 dl 201/2011 e art.23 dl 98/2011)");
}

QUrl BolloListViewController::imageForPlate(const QString &plate)
{
    // A plate is a file name here: nothing that could leave the folder.
    if (!plate.isEmpty() && !plate.contains(u'/') && !plate.contains(u'\\') && plate != QLatin1String("..")) {
        const QFileInfo photo(FSUtils::applicationDataDirectory() + u'/' + plate + QStringLiteral(".png"));
        // A plate with no png file in the data folder gets the bundled image, as do empty or
        // path-like plates.
        if (photo.isFile())
            return QUrl::fromLocalFile(photo.absoluteFilePath());
    }
    return QUrl(QStringLiteral("qrc:/images/bollo.png"));
}

void BolloListViewController::viewWillAppear()
{
    PageViewReporter::instance()->pageView(QStringLiteral("BolloListViewController"));
    reload();
}

void BolloListViewController::reload()
{
    DbManager *db = DbManager::instance();
    m_storedPlates = db->getAllStoredPlatesInBolloData();
    QVariantList rows;
    for (const QString &plate : m_storedPlates) {
        const std::optional<BolloByPlatePageData> data = db->getBolloInfoByPlate(plate);
        // simplified collapses inner whitespace; an empty deadline or a missing record shows "ND".
        const QString next = data ? data->scadenza_next.simplified() : QString();
        rows.append(QVariantMap{{"title", plate},
                                {"detail", QStringLiteral("Scadenza: %1").arg(next.isEmpty() ? QStringLiteral("ND") : next)},
                                {"image", imageForPlate(plate)}});
    }
    m_plateModel.setRows(rows);
    // An empty list forces edit mode off, so the UI does not stay editing with no rows.
    if (m_storedPlates.isEmpty() && m_editing) {
        m_editing = false;
        emit editingChanged();
    }
    emit platesChanged();
}

void BolloListViewController::toggleEditing()
{
    // Editing cannot start with no plates, but it can always be stopped.
    if (!m_editing && m_storedPlates.isEmpty())
        return;
    m_editing = !m_editing;
    emit editingChanged();
}

void BolloListViewController::deletePlate(int index)
{
    // An index out of range is ignored.
    if (index < 0 || index >= m_storedPlates.size())
        return;
    DbManager::instance()->removeBolloDataForPlate(m_storedPlates.at(index));
    reload();
}

void BolloListViewController::selectPlate(int index)
{
    // Taps while editing never open the details.
    if (index < 0 || index >= m_storedPlates.size() || m_editing)
        return;
    emit openDetails({{"plate", m_storedPlates.at(index)}});
}

void BolloListViewController::selectNewLookup()
{
    emit openNewLookup();
}
