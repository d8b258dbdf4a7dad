/*
 * The form items are read once in the constructor. rows maps each item to a title, description,
 * file name and the PDF icon, and rowModel fills its model from them on first use. selectRow
 * resolves the file and asks the viewer to open it. viewerShown stays true until viewerClosed
 * reports that the viewer was dismissed.
 */
#include "ui/reference/ModulisticaViewController.h"

#include "core/AppResources.h"
#include "core/Logging.h"
#include "core/PageViewReporter.h"

ModulisticaViewController::ModulisticaViewController(QObject *parent)
    : QObject(parent), m_items(ModulisticaItem::allItems())
{
}

QVariantList ModulisticaViewController::rows() const
{
    QVariantList list;
    for (const ModulisticaItem &item : m_items)
        list.append(QVariantMap{{"title", item.title},
                                {"description", item.description},
                                {"filename", item.filename},
                                {"image", QStringLiteral("qrc:/images/pdf_icon.png")}});
    return list;
}

void ModulisticaViewController::viewWillAppear()
{
    PageViewReporter::instance()->pageView(QStringLiteral("ModulisticaViewController"));
}

void ModulisticaViewController::selectRow(int index)
{
    // Out-of-range indices do nothing, so neither the selection nor the viewer state changes.
    if (index < 0 || index >= m_items.size())
        return;
    // The row is deselected at once; the document opens over the list.
    m_selectedRow = -1;
    emit selectedRowChanged();
    const QString path = AppResources::path(m_items.at(index).filename);
    if (path.isEmpty())
        qCWarning(lcReference, "Form file not found: %s", qPrintable(m_items.at(index).filename));
    // viewerShown is set before openDocument, so handlers of that signal already see the viewer as
    // shown.
    m_viewerShown = true;
    emit viewerShownChanged();
    emit openDocument(path, 0);
}

void ModulisticaViewController::viewerClosed()
{
    m_viewerShown = false;
    emit viewerShownChanged();
    emit dismissViewer();
}

// With no items the model stays empty and rows() is rebuilt on every call.
RowListModel *ModulisticaViewController::rowModel()
{
    // The rows do not change while the screen lives: filled on first use.
    if (m_rowModel.count() == 0)
        m_rowModel.setRows(rows());
    return &m_rowModel;
}
