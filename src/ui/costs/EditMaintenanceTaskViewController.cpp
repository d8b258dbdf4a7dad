/*
 * Backs the cost entry editor. It holds a copy of one MaintenanceTask (m_task), loaded from the
 * store by vehicle plate and row id, shows its fields as texts, and takes edited texts and picker
 * results back into it. Setting either vehiclePlate or taskId reloads the entry, and every change
 * emits taskChanged so all properties are read again. chooseCategory and chooseDate open picker
 * pages with this object as their delegate. save writes the copy only when the load succeeded and
 * the plate has more than two characters.
 */
#include "ui/costs/EditMaintenanceTaskViewController.h"

#include "core/PageViewReporter.h"
#include "costs/CostLog.h"
#include "store/DbManager.h"
#include "ui/costs/CostsUi.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>

EditMaintenanceTaskViewController::EditMaintenanceTaskViewController(QObject *parent)
    : QObject(parent)
{
}

void EditMaintenanceTaskViewController::setVehiclePlate(const QString &plate)
{
    if (m_vehiclePlate == plate)
        return;
    m_vehiclePlate = plate;
    // While taskId is still 0, this load builds a new entry; setting taskId afterwards loads
    // again.
    load();
}

void EditMaintenanceTaskViewController::setTaskId(int id)
{
    if (m_taskId == id)
        return;
    m_taskId = id;
    load();
}

void EditMaintenanceTaskViewController::load()
{
    // Reset on every load, so an invalid row read earlier does not keep saving disabled for the
    // next one.
    m_saveEnabled = true;
    if (m_vehiclePlate.isEmpty()) {
        m_task = MaintenanceTask();
        emit taskChanged();
        return;
    }
    DbManager *db = DbManager::instance();
    if (m_taskId < 1) {
        m_task = db->newMaintenanceTaskForVehicle(m_vehiclePlate);
    } else {
        m_task = db->getMaintenanceTask(m_taskId);
        // The plate set on the editor replaces whatever plate the stored row carries.
        m_task.vehiclePlate = m_vehiclePlate;
        // A row whose _id reads back absent or zero counts as not found: saving is disabled, and
        // saveText shows "Non modificabile".
        if (!m_task._id) {
            m_saveEnabled = false;
            emit alert(QStringLiteral("Attenzione"), QStringLiteral("Questo costo non è valido..."));
        }
    }
    // A missing price, or one below 0.1 such as 0.05, is replaced by the default fuel cost.
    if (m_task.costPerUnit.value_or(0) < 0.1)
        m_task.costPerUnit = db->getDefaultFuelCost();
    emit taskChanged();
}

void EditMaintenanceTaskViewController::viewWillAppear()
{
    PageViewReporter::instance()->pageView(QStringLiteral("EditMaintenanceTaskViewController"));
}

QString EditMaintenanceTaskViewController::kmText() const
{
    return m_task.kms ? QString::number(*m_task.kms) : QString();
}

QString EditMaintenanceTaskViewController::dateText() const
{
    return m_task._date ? CostsUi::mediumDate(*m_task._date) : QString();
}

QDate EditMaintenanceTaskViewController::date() const
{
    if (!m_task._date)
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(*m_task._date * 1000.0))).toLocalTime().date();
}

QString EditMaintenanceTaskViewController::costText() const
{
    // The cost is shown with up to two decimals, after passing through float as setCostText stores
    // it. The price always shows three decimals, so 1.8 appears as "1,800".
    return m_task.cost ? CostsUi::numberText(float(*m_task.cost), 2, false) : QString();
}

QString EditMaintenanceTaskViewController::costPerUnitText() const
{
    return m_task.costPerUnit ? CostsUi::numberText(float(*m_task.costPerUnit), 3, true) : QString();
}

void EditMaintenanceTaskViewController::setFull(bool full)
{
    if (m_task.isFull == full)
        return;
    m_task.isFull = full;
    emit taskChanged();
}

void EditMaintenanceTaskViewController::setKmText(const QString &text)
{
    // The integer at the start of the text, as the field holds digits only.
    bool ok = false;
    // Only the part before the comma is read, so "1234,5" gives 1234; text that cannot be read
    // gives 0.
    const qint64 kms = text.section(CostsUi::locale().decimalPoint(), 0, 0).toLongLong(&ok);
    m_task.kms = ok ? kms : 0;
    emit taskChanged();
}

void EditMaintenanceTaskViewController::setCostText(const QString &text)
{
    // Empty or invalid text becomes 0. The value is rounded to single precision, the range
    // isNumberText accepts.
    m_task.cost = double(float(CostsUi::numberValue(text)));
    emit taskChanged();
}

void EditMaintenanceTaskViewController::setCostPerUnitText(const QString &text)
{
    m_task.costPerUnit = double(float(CostsUi::numberValue(text)));
    emit taskChanged();
}

void EditMaintenanceTaskViewController::setNotes(const QString &text)
{
    if (m_task.notes == text)
        return;
    m_task.notes = text;
    emit taskChanged();
}

void EditMaintenanceTaskViewController::changeSelectedTaskType(int typeId)
{
    // An id that CostLog::category does not resolve leaves the entry unchanged and emits nothing.
    if (const auto type = CostLog::category(typeId)) {
        CostLog::setCategory(m_task, *type);
        emit taskChanged();
    }
}

QDate EditMaintenanceTaskViewController::earliestDate()
{
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 315360000LL).toLocalTime().date();
}

void EditMaintenanceTaskViewController::changeSelectedDate(const QDate &day)
{
    if (!day.isValid())
        return;
    // A day earlier than earliestDate is moved forward to it.
    const QDate picked = std::max(day, earliestDate());
    // The entry keeps its time of day; only the day changes.
    const QDateTime before = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(m_task._date.value_or(0) * 1000.0)))
                                 .toLocalTime();
    // An entry without a date yet gets noon of the picked day.
    const QDateTime after(picked, m_task._date ? before.time() : QTime(12, 0));
    // Stored back as fractional seconds since the epoch, the same unit that date() and dateText()
    // read.
    m_task._date = double(after.toMSecsSinceEpoch()) / 1000.0;
    emit taskChanged();
}

void EditMaintenanceTaskViewController::chooseCategory()
{
    // The editor passes itself as delegate, and the current category id marks the picker's
    // starting row.
    emit openPage(QStringLiteral("TaskTypeListViewController.qml"),
                  {{"selectedTaskTypeId", categoryId()},
                   {"delegate", QVariant::fromValue<QObject *>(this)},
                   {"backButtonText", QStringLiteral("‹ Dettagli")}});
}

void EditMaintenanceTaskViewController::chooseDate()
{
    emit openPage(QStringLiteral("TaskDateViewController.qml"),
                  {{"selectedDate", date().toString(Qt::ISODate)},
                   {"delegate", QVariant::fromValue<QObject *>(this)},
                   {"backButtonText", QStringLiteral("‹ Dettagli")}});
}

void EditMaintenanceTaskViewController::save()
{
    if (!m_saveEnabled)
        return;
    const QString plate = m_task.vehiclePlate.trimmed();
    // Plates of two characters or fewer, after trimming, are refused.
    if (plate.size() <= 2) {
        emit alert(QStringLiteral("Attenzione"), QStringLiteral("Veicolo inesistente."));
        return;
    }
    // The store refuses what it cannot hold (a number beyond single precision); then nothing is written.
    if (!CostLog::ensureVehicle(plate) || !DbManager::instance()->setMaintenanceTask(m_task)) {
        emit alert(QStringLiteral("Attenzione"), QStringLiteral("E' impossibile salvare questo costo..."));
        return;
    }
    // The page closes only after both steps succeed; on failure it stays open with the edited copy
    // intact.
    emit closeRequested();
}
