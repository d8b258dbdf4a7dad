#pragma once

#include "reference/ModulisticaItem.h"

#include "ui/common/RowListModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QVariantList>

// The forms list: eleven official forms, each opened as a PDF document.
class ModulisticaViewController : public QObject
{
    Q_OBJECT
    // In QML the page ModulisticaViewController.qml carries the screen's name, and this view model the one below.
    QML_NAMED_ELEMENT(ModulisticaViewModel)
    Q_PROPERTY(QString title READ title CONSTANT)
    // The rows as the list shows them: one model for the life of the screen.
    Q_PROPERTY(RowListModel *rowModel READ rowModel CONSTANT)
    Q_PROPERTY(int rowHeight READ rowHeight CONSTANT)
    Q_PROPERTY(int selectedRow READ selectedRow NOTIFY selectedRowChanged)
    Q_PROPERTY(bool viewerShown READ viewerShown NOTIFY viewerShownChanged)
public:
    explicit ModulisticaViewController(QObject *parent = nullptr);

    QString title() const { return QStringLiteral("Modulistica"); }
    int rowHeight() const { return 60; }
    QVariantList rows() const;
    RowListModel *rowModel();
    const QList<ModulisticaItem> &items() const { return m_items; }
    int selectedRow() const { return m_selectedRow; }
    bool viewerShown() const { return m_viewerShown; }

    Q_INVOKABLE void viewWillAppear();
    // Choosing a row: deselects it and opens its form (an empty path when the file is missing).
    Q_INVOKABLE void selectRow(int index);
    // The viewer reported that the user closed it.
    Q_INVOKABLE void viewerClosed();

signals:
    void selectedRowChanged();
    void viewerShownChanged();
    void openDocument(const QString &path, int pageIndex);
    void dismissViewer();

private:
    RowListModel m_rowModel;
    QList<ModulisticaItem> m_items;
    int m_selectedRow = -1;
    bool m_viewerShown = false;
};
