#pragma once

#include "reference/ViolationsDbManager.h"
#include "ui/common/RowListModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QVariantList>
#include <QVariantMap>

// The article list of the violations reference, with its free-text search.
class ViolationsViewController : public QObject
{
    Q_OBJECT
    // In QML the page ViolationsViewController.qml carries the screen's name, and this view model the one below.
    QML_NAMED_ELEMENT(ViolationsViewModel)
    Q_PROPERTY(QString title READ title CONSTANT)
    // The rows as the list shows them: one model for the life of the screen.
    Q_PROPERTY(RowListModel *rowModel READ rowModel CONSTANT)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString highlight READ highlight NOTIFY highlightChanged)
    Q_PROPERTY(QString footerText READ footerText CONSTANT)
    Q_PROPERTY(int searchFieldHeight READ searchFieldHeight CONSTANT)
public:
    explicit ViolationsViewController(QObject *parent = nullptr);

    QString title() const { return QStringLiteral("Violazioni"); }
    QString footerText() const { return QStringLiteral("Aggiornamento: Legge 29 luglio 2010, n. 120"); }
    int searchFieldHeight() const { return 44; }

    QVariantList rows() const;
    RowListModel *rowModel() { return &m_rowModel; }
    bool searching() const { return m_searching; }
    QString searchText() const { return m_searchText; }
    QString highlight() const { return m_highlight; }

    const QList<ViolationArticle> &articles() const { return m_articles; }
    const QList<ViolationArticle> &filteredArticles() const { return m_filtered; }
    // The list the rows show: the filtered one while searching.
    const QList<ViolationArticle> &shownArticles() const { return m_searching ? m_filtered : m_articles; }

    // Reads every article; the filtered list starts empty.
    Q_INVOKABLE void load();
    // The screen is shown: reports the page view and asks to hide the search field.
    Q_INVOKABLE void viewWillAppear();
    Q_INVOKABLE void beginSearch();
    // A change of the search text while searching: filters again.
    Q_INVOKABLE void setSearchText(const QString &text);
    Q_INVOKABLE void filterContentForSearchText(const QString &text);
    Q_INVOKABLE void endSearch();
    // Opens the article of a row of the shown list.
    Q_INVOKABLE void selectRow(int index);

signals:
    void rowsChanged();
    void searchingChanged();
    void searchTextChanged();
    void highlightChanged();
    // Scroll so that the list starts `offset` points down (hiding the search field).
    void scrollRequested(int offset, bool animated);
    // Open the article screen with these properties (title, articleTitle, articleId, page, highlight).
    void openArticle(const QVariantMap &properties);

private:
    void setHighlight(const QString &text);

    RowListModel m_rowModel;
    QList<ViolationArticle> m_articles;
    QList<ViolationArticle> m_filtered;
    bool m_searching = false;
    QString m_searchText;
    QString m_highlight;
};
