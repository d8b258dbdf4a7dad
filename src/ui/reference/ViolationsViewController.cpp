/*
 * Keeps the full article list from load and, while searching, a filtered list with the highlight
 * text the filter returns. shownArticles switches between the two lists. Every change emits
 * rowsChanged, which the constructor's connection turns into a refill of the row model.
 * beginSearch, setSearchText and endSearch drive the search mode. selectRow passes the chosen
 * article and the highlight on to the article screen.
 */
#include "ui/reference/ViolationsViewController.h"

#include "core/PageViewReporter.h"
#include "reference/ViolationSearch.h"

ViolationsViewController::ViolationsViewController(QObject *parent)
    : QObject(parent)
{
    // The list model follows the rows; the view keeps its search field (and its focus) meanwhile.
    connect(this, &ViolationsViewController::rowsChanged, this, [this] { m_rowModel.setRows(rows()); });
}

QVariantList ViolationsViewController::rows() const
{
    QVariantList list;
    for (const ViolationArticle &a : shownArticles())
        list.append(QVariantMap{{"title", QStringLiteral("Art. %1").arg(a.code)}, {"detail", a.title}});
    return list;
}

void ViolationsViewController::load()
{
    m_articles = ViolationsDbManager::instance()->getAllViolationArticles();
    m_filtered.clear();
    emit rowsChanged();
}

void ViolationsViewController::viewWillAppear()
{
    PageViewReporter::instance()->pageView(QStringLiteral("ViolationsViewController"));
    emit scrollRequested(searchFieldHeight(), false);
}

void ViolationsViewController::beginSearch()
{
    // A repeated beginSearch is ignored. The first one filters at once with the text already
    // typed.
    if (m_searching)
        return;
    m_searching = true;
    emit searchingChanged();
    filterContentForSearchText(m_searchText);
}

void ViolationsViewController::setSearchText(const QString &text)
{
    if (m_searchText != text) {
        m_searchText = text;
        emit searchTextChanged();
    }
    // Filters again even when the text did not change.
    if (m_searching)
        filterContentForSearchText(text);
}

void ViolationsViewController::filterContentForSearchText(const QString &text)
{
    // The filter returns both the matching articles and the text to highlight in them.
    const ViolationSearch::Result result = ViolationSearch::filterArticles(m_articles, text);
    m_filtered = result.articles;
    setHighlight(result.highlight);
    emit rowsChanged();
}

void ViolationsViewController::endSearch()
{
    // searchingChanged is emitted only if search mode was on. rowsChanged is always emitted so the
    // full list comes back, and the scroll then hides the search field with animation.
    const bool wasSearching = m_searching;
    m_searching = false;
    m_filtered.clear();
    setHighlight(QString());
    if (!m_searchText.isEmpty()) {
        m_searchText.clear();
        emit searchTextChanged();
    }
    if (wasSearching)
        emit searchingChanged();
    emit rowsChanged();
    emit scrollRequested(searchFieldHeight(), true);
}

void ViolationsViewController::selectRow(int index)
{
    const QList<ViolationArticle> &list = shownArticles();
    // The index refers to the shown list, so while searching index 0 is the first filtered
    // article.
    if (index < 0 || index >= list.size())
        return;
    const ViolationArticle &a = list.at(index);
    // The highlight travels along so the article screen keeps only the paragraphs that match it.
    emit openArticle({{"title", QStringLiteral("Art. %1").arg(a.code)},
                      {"articleTitle", a.title},
                      {"articleId", a.idArticle},
                      {"page", a.page},
                      {"highlight", m_highlight}});
}

void ViolationsViewController::setHighlight(const QString &text)
{
    if (m_highlight == text)
        return;
    m_highlight = text;
    emit highlightChanged();
}
