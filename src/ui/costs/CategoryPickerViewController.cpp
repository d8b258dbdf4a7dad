/*
 * Base for category pickers: a subclass supplies the title and choices and implements handOver.
 * Each change of the selected id rebuilds the rows in m_rowModel from the choices, adding a
 * checked flag. selectRow selects the id, passes it to the delegate if it still exists, and asks
 * to close.
 */
#include "ui/costs/CategoryPickerViewController.h"

CategoryPickerViewController::CategoryPickerViewController(const QString &title, QList<Choice> choices,
                                                           QObject *parent)
    : QObject(parent)
    , m_title(title)
    , m_choices(std::move(choices))
{
    // Rows exist from construction on, all unchecked, because m_selected starts at -1.
    fillRows();
}

void CategoryPickerViewController::setSelectedId(int id)
{
    if (m_selected == id)
        return;
    m_selected = id;
    fillRows();
    emit selectionChanged();
}

void CategoryPickerViewController::setDelegate(QObject *delegate)
{
    m_delegate = delegate;
    emit delegateChanged();
}

void CategoryPickerViewController::fillRows()
{
    QVariantList rows;
    for (const Choice &choice : std::as_const(m_choices)) {
        QVariantMap row = choice.row;
        row.insert(QStringLiteral("checked"), choice.id == m_selected);
        rows.append(row);
    }
    m_rowModel.setRows(rows);
}

void CategoryPickerViewController::selectRow(int row)
{
    if (row < 0 || row >= m_choices.size())
        return;
    setSelectedId(m_choices.at(row).id);
    // The QPointer becomes null once the delegate is destroyed, and then handOver is skipped.
    if (m_delegate)
        handOver(m_delegate, m_selected);
    emit closeRequested();
}
