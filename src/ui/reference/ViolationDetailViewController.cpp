/*
 * The view model of the article screen. QML sets its properties, and each setter emits only on a
 * real change. load reads the paragraphs of articleId, keeps those that match highlight, and turns
 * each into a row map. The last row also gets a footer naming the active filter. openTrafficCode
 * maps the article's page to an index in the traffic code PDF.
 */
#include "ui/reference/ViolationDetailViewController.h"

#include "core/AppResources.h"
#include "core/PageViewReporter.h"
#include "reference/ViolationSearch.h"
#include "ui/common/PdfViewerRequest.h"
#include "ui/reference/ViolationArticleDetailCell.h"

ViolationDetailViewController::ViolationDetailViewController(QObject *parent)
    : QObject(parent)
{
}

void ViolationDetailViewController::setTitle(const QString &v)
{
    if (m_title != v) {
        m_title = v;
        emit titleChanged();
    }
}

void ViolationDetailViewController::setArticleTitle(const QString &v)
{
    if (m_articleTitle != v) {
        m_articleTitle = v;
        emit articleTitleChanged();
    }
}

void ViolationDetailViewController::setArticleId(int v)
{
    if (m_articleId != v) {
        m_articleId = v;
        emit articleIdChanged();
    }
}

void ViolationDetailViewController::setPage(int v)
{
    if (m_page != v) {
        m_page = v;
        emit pageChanged();
    }
}

void ViolationDetailViewController::setHighlight(const QString &v)
{
    if (m_highlight != v) {
        m_highlight = v;
        emit highlightChanged();
    }
}

void ViolationDetailViewController::load()
{
    // The setters do not reload, so load must be called after articleId and highlight are set, or
    // it uses their old values.
    m_paragraphs = ViolationSearch::filterParagraphs(
        ViolationsDbManager::instance()->getViolationArticleParagraphs(m_articleId), m_highlight);
    m_sections.clear();
    for (qsizetype i = 0; i < m_paragraphs.size(); ++i) {
        QVariantMap row = ViolationArticleDetailCell::rowFor(m_paragraphs.at(i));
        const bool last = i == m_paragraphs.size() - 1;
        // Only the last row carries the footer, and only with a filter: highlight "casco" gives
        // "Filtro presente: 'casco'". With no paragraphs there is no row and no footer.
        row.insert("footer", last && !m_highlight.isEmpty() ? QStringLiteral("Filtro presente: '%1'").arg(m_highlight)
                                                           : QString());
        m_sections.append(row);
    }
    emit sectionsChanged();
}

void ViolationDetailViewController::viewWillAppear()
{
    PageViewReporter::instance()->pageView(QStringLiteral("ViolationDetailViewController"));
}

bool ViolationDetailViewController::openTrafficCode()
{
    // A negative index means the page cannot be mapped. Nothing is emitted and the caller gets
    // false.
    const int index = PdfViewerRequest::pageIndexForPage(m_page);
    if (index < 0)
        return false;
    emit openDocument(AppResources::path(QStringLiteral("CodiceDellaStrada.pdf")), index);
    return true;
}
