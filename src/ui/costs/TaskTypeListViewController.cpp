#include "ui/costs/TaskTypeListViewController.h"

#include "store/DbManager.h"
#include "ui/costs/CostsUi.h"
#include "ui/costs/EditMaintenanceTaskViewController.h"

TaskTypeListViewController::TaskTypeListViewController(QObject *parent)
    : QObject(parent)
    , m_types(DbManager::instance()->getMaintenanceTaskTypes())
{
    fillRows();
}

void TaskTypeListViewController::setSelectedTaskTypeId(int id)
{
    if (m_selected == id)
        return;
    m_selected = id;
    fillRows();
    emit selectionChanged();
}

QObject *TaskTypeListViewController::delegate() const
{
    return m_delegate.data();
}

void TaskTypeListViewController::setDelegate(QObject *delegate)
{
    m_delegate = qobject_cast<EditMaintenanceTaskViewController *>(delegate);
    emit delegateChanged();
}

void TaskTypeListViewController::fillRows()
{
    QVariantList rows;
    for (const MaintenanceTaskType &type : std::as_const(m_types))
        rows.append(QVariantMap{{"title", type.name},
                                {"image", CostsUi::imageUrl(type.iconFilename)},
                                {"checked", type._id == m_selected},
                                {"height", 50}});
    m_rowModel.setRows(rows);
}

void TaskTypeListViewController::selectRow(int row)
{
    if (row < 0 || row >= m_types.size())
        return;
    setSelectedTaskTypeId(m_types.at(row)._id.value_or(0));
    if (m_delegate)
        m_delegate->changeSelectedTaskType(m_selected);
    emit closeRequested();
}
