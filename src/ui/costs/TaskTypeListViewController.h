#pragma once

#include "ui/costs/CategoryPickerViewController.h"

// The cost category picker: every category with its image, a check mark on the current one.
class TaskTypeListViewController : public CategoryPickerViewController
{
    Q_OBJECT
    QML_NAMED_ELEMENT(TaskTypeListViewModel)
public:
    explicit TaskTypeListViewController(QObject *parent = nullptr);

protected:
    void handOver(QObject *delegate, int id) override;
};
