#pragma once

#include "ui/common/RowListModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// A list of categories with a check mark on the current one. Choosing a row moves the mark, hands
// the category's id to the editor that opened the list (`delegate`) and closes the list.
class CategoryPickerViewController : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(RowListModel *rowModel READ rowModel CONSTANT)
    Q_PROPERTY(int selectedId READ selectedId WRITE setSelectedId NOTIFY selectionChanged)
    // The editor that gets the choice.
    Q_PROPERTY(QObject *delegate READ delegate WRITE setDelegate NOTIFY delegateChanged)
    Q_PROPERTY(bool loading READ loading CONSTANT)
public:
    // One row: the category's id and its row fields ("title", optionally "image" and "height").
    struct Choice {
        int id = 0;
        QVariantMap row;
    };

    QString title() const { return m_title; }
    RowListModel *rowModel() { return &m_rowModel; }
    int selectedId() const { return m_selected; }
    void setSelectedId(int id);
    QObject *delegate() const { return m_delegate.data(); }
    void setDelegate(QObject *delegate);
    bool loading() const { return false; }

    Q_INVOKABLE void selectRow(int row);

signals:
    void selectionChanged();
    void delegateChanged();
    void closeRequested();

protected:
    CategoryPickerViewController(const QString &title, QList<Choice> choices, QObject *parent);
    // Gives the chosen id to the editor, when `delegate` is an editor of this list.
    virtual void handOver(QObject *delegate, int id) = 0;

private:
    void fillRows();

    QString m_title;
    QList<Choice> m_choices;
    RowListModel m_rowModel;
    int m_selected = -1;
    QPointer<QObject> m_delegate;
};
