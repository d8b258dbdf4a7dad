#pragma once

#include "records/MaintenanceTask.h"
#include "ui/common/RowListModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class EditMaintenanceTaskViewController;

// The cost category picker: every category with its image, a check mark on the current one.
class TaskTypeListViewController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(TaskTypeListViewModel)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(RowListModel *rowModel READ rowModel CONSTANT)
    Q_PROPERTY(int selectedTaskTypeId READ selectedTaskTypeId WRITE setSelectedTaskTypeId NOTIFY selectionChanged)
    Q_PROPERTY(QObject *delegate READ delegate WRITE setDelegate NOTIFY delegateChanged)
    Q_PROPERTY(bool loading READ loading CONSTANT)
public:
    explicit TaskTypeListViewController(QObject *parent = nullptr);

    QString title() const { return QStringLiteral("Categorie costi"); }
    RowListModel *rowModel() { return &m_rowModel; }
    int selectedTaskTypeId() const { return m_selected; }
    void setSelectedTaskTypeId(int id);
    QObject *delegate() const;
    void setDelegate(QObject *delegate);
    bool loading() const { return false; }

    // Gives the chosen category to the editor and closes.
    Q_INVOKABLE void selectRow(int row);

signals:
    void selectionChanged();
    void delegateChanged();
    void closeRequested();

private:
    void fillRows();

    RowListModel m_rowModel;
    QList<MaintenanceTaskType> m_types;
    int m_selected = -1;
    QPointer<EditMaintenanceTaskViewController> m_delegate;
};
