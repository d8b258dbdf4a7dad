/*
 * Builds the cost category picker's choices from the task types stored in the database, each with
 * its image. When a choice is picked, its id goes to an edit-cost controller.
 */
#include "ui/costs/TaskTypeListViewController.h"

#include "store/DbManager.h"
#include "ui/costs/CostsUi.h"
#include "ui/costs/EditMaintenanceTaskViewController.h"

namespace {

QList<CategoryPickerViewController::Choice> taskTypeChoices()
{
    QList<CategoryPickerViewController::Choice> choices;
    // The types are read once, when the picker is built; a type without an id is offered with id
    // 0.
    for (const MaintenanceTaskType &type : DbManager::instance()->getMaintenanceTaskTypes())
        choices.append({type._id.value_or(0),
                        QVariantMap{{"title", type.name}, {"image", CostsUi::imageUrl(type.iconFilename)}, {"height", 50}}});
    return choices;
}

} // namespace

TaskTypeListViewController::TaskTypeListViewController(QObject *parent)
    : CategoryPickerViewController(QStringLiteral("Categorie costi"), taskTypeChoices(), parent)
{
}

void TaskTypeListViewController::handOver(QObject *delegate, int id)
{
    // A delegate that is not a cost editor receives nothing.
    if (auto *editor = qobject_cast<EditMaintenanceTaskViewController *>(delegate))
        editor->changeSelectedTaskType(id);
}
