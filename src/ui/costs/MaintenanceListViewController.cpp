/*
 * Builds one vehicle's cost list: four fixed action rows in section 0, then one row per stored
 * cost in section 1, all placed in the RowListModel that QML shows. Setting the plate or showing
 * the page reloads the costs from DbManager. A blank or unknown plate gives no costs and disables
 * the action rows. Row indices from QML are mapped back: below actionRowCount to an action page,
 * otherwise to m_tasks offset by four. That mapping holds only while the rows and m_tasks come
 * from the same load.
 */
#include "ui/costs/MaintenanceListViewController.h"

#include "core/PageViewReporter.h"
#include "records/CostFormat.h"
#include "store/DbManager.h"
#include "ui/costs/CostsUi.h"

MaintenanceListViewController::MaintenanceListViewController(QObject *parent)
    : QObject(parent)
{
}

void MaintenanceListViewController::setLicensePlate(const QString &plate)
{
    // Each plate change reloads at once, so the list is filled before viewWillAppear runs.
    if (m_licensePlate == plate)
        return;
    m_licensePlate = plate;
    emit licensePlateChanged();
    load();
}

void MaintenanceListViewController::setEditing(bool editing)
{
    if (m_editing == editing)
        return;
    m_editing = editing;
    emit editingChanged();
}

QString MaintenanceListViewController::detailText(const MaintenanceTask &task)
{
    // A missing date, km or cost shows as 0. The cost is cut to whole euros by the cast, e.g. 40.9
    // shows as 40€.
    const QString date = CostsUi::mediumDate(task._date.value_or(0));
    const qint64 kms = task.kms.value_or(0);
    const qint64 cost = qint64(task.cost.value_or(0));
    // Only fuel costs with a positive unit price use the longer form: a full tank appends "- P",
    // otherwise the line ends in "€ " with an empty last argument.
    if (task.taskTypeName == QLatin1String("Carburante") && task.costPerUnit.value_or(0) > 0)
        return QStringLiteral("%1 - %2km - %3€ %4")
            .arg(date)
            .arg(kms)
            .arg(cost)
            .arg(task.isFull.value_or(false) ? QStringLiteral("- P") : QString());
    return QStringLiteral("%1 - %2km - %3€").arg(date).arg(kms).arg(cost);
}

QString MaintenanceListViewController::totalText() const
{
    // The invalid plate is checked first, so its text wins over the empty-list text.
    if (m_invalidPlate)
        return QStringLiteral("Targa non valida: i costi non sono disponibili.");
    if (m_tasks.isEmpty())
        return QStringLiteral("Nessun costo registrato.");
    // Missing costs count as zero; the sum is shown with two decimals, and "costo" is used only
    // for exactly one cost.
    double total = 0;
    for (const MaintenanceTask &t : m_tasks)
        total += t.cost.value_or(0);
    return QStringLiteral("Totale: %1 € in %2 %3")
        .arg(CostsUi::numberText(total, 2, true))
        .arg(m_tasks.size())
        .arg(m_tasks.size() == 1 ? QStringLiteral("costo") : QStringLiteral("costi"));
}

void MaintenanceListViewController::viewWillAppear()
{
    PageViewReporter::instance()->pageView(QStringLiteral("MaintenanceListViewController"));
    load();
}

void MaintenanceListViewController::load()
{
    DbManager *db = DbManager::instance();
    // The plate is invalid when it is blank after trimming or when checkVehicleExists returns a
    // negative value.
    m_invalidPlate = m_licensePlate.trimmed().isEmpty() || db->checkVehicleExists(m_licensePlate) < 0;
    m_tasks = m_invalidPlate ? QList<MaintenanceTask>() : db->getMaintenanceTasksForVehicle(m_licensePlate);

    // The lambda captures enabled and rows by reference, so all four action rows share one enabled
    // state.
    const bool enabled = !m_invalidPlate;
    QVariantList rows;
    const auto action = [&](const QString &title, const QString &detail, const QString &image) {
        rows.append(QVariantMap{{"section", 0}, {"title", title}, {"detail", detail},
                                {"image", CostsUi::imageUrl(image)}, {"height", 60},
                                {"enabled", enabled}, {"deletable", false}});
    };
    action(QStringLiteral("Crea nuovo costo"), QString(), QStringLiteral("tasks_add.png"));
    {
        // Only the first action row gets a section header. The map is copied out, changed and
        // written back because the list holds values.
        QVariantMap first = rows.first().toMap();
        first.insert("sectionHeader", QStringLiteral(""));
        rows.first() = first;
    }
    action(QStringLiteral("Grafici"), QStringLiteral("Grafici dei costi vettura"), QStringLiteral("tasks_graphs.png"));
    action(QStringLiteral("Consumi carburante"), QStringLiteral("Grafico consumi in L/100km"),
           QStringLiteral("tasks_fuel_level.png"));
    action(QStringLiteral("Esporta / importa CSV"), QStringLiteral("I costi del veicolo in un file CSV"),
           QStringLiteral("tasks_csv.png"));
    // Cost rows are always enabled and deletable, and only the first one carries the "Costi di
    // <plate>" header.
    for (const MaintenanceTask &t : std::as_const(m_tasks)) {
        QVariantMap row{{"section", 1}, {"title", t.taskTypeName}, {"detail", detailText(t)},
                        {"image", CostsUi::imageUrl(t.taskTypeIcon)}, {"height", 50},
                        {"enabled", true}, {"deletable", true}};
        if (&t == &m_tasks.first())
            row.insert("sectionHeader", QStringLiteral("Costi di %1").arg(m_licensePlate));
        rows.append(row);
    }
    m_rowModel.setRows(rows);
    emit rowsChanged();
}

void MaintenanceListViewController::selectRow(int row)
{
    // Rows outside the model are ignored.
    if (row < 0 || row >= m_rowModel.count())
        return;
    if (row < actionRowCount()) {
        // With an invalid plate the action rows do nothing, matching their disabled look.
        if (m_invalidPlate)
            return;
        // The page order must match the order of the action rows built in load.
        static const char *const pages[] = {"EditMaintenanceTaskViewController.qml", "GraphListViewController.qml",
                                            "FuelAnalysisViewController.qml", "MaintenanceCsvViewController.qml"};
        QVariantMap properties{{"licensePlate", m_licensePlate}, {"backButtonText", QStringLiteral("‹ Lista")}};
        // Row 0 creates a new cost, so it passes the plate as vehiclePlate with taskId 0 instead
        // of licensePlate.
        if (row == 0)
            properties = {{"vehiclePlate", m_licensePlate}, {"taskId", 0}, {"backButtonText", QStringLiteral("Annulla")}};
        emit openPage(QString::fromLatin1(pages[row]), properties);
        return;
    }
    // Cost rows map to m_tasks after the four action rows, e.g. row 5 is m_tasks[1].
    const MaintenanceTask &t = m_tasks.at(row - actionRowCount());
    emit openPage(QStringLiteral("EditMaintenanceTaskViewController.qml"),
                  {{"vehiclePlate", m_licensePlate}, {"taskId", t._id.value_or(0)},
                   {"backButtonText", QStringLiteral("‹ Lista")}});
}

void MaintenanceListViewController::deleteRow(int row)
{
    // Action rows give a negative index and are ignored. The list reloads only when the database
    // reports the deletion.
    const int index = row - actionRowCount();
    if (index < 0 || index >= m_tasks.size())
        return;
    if (DbManager::instance()->deleteMaintenanceTask(m_tasks.at(index)._id.value_or(0)))
        load();
}
