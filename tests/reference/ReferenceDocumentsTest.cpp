// The documents the app carries: the traffic-code summary must show each article at the page the
// database gives, and every form of the list must be a readable PDF.

#include "core/AppResources.h"
#include "reference/ModulisticaItem.h"
#include "reference/ViolationsDbManager.h"

#include <gtest/gtest.h>

#include <QPdfDocument>
#include <QPdfSelection>

namespace {

QString pageText(QPdfDocument &doc, int pageIndex)
{
    return doc.getAllText(pageIndex).text();
}

} // namespace

TEST(ReferenceDocumentsTest, EveryArticleStartsOnItsPageOfTheTrafficCode)
{
    ViolationsDbManager *db = ViolationsDbManager::instance();
    ASSERT_TRUE(db->openViolationsDataBase());
    const QString path = AppResources::path(QStringLiteral("CodiceDellaStrada.pdf"));
    ASSERT_FALSE(path.isEmpty());
    QPdfDocument doc;
    ASSERT_EQ(doc.load(path), QPdfDocument::Error::None);

    const QList<ViolationArticle> articles = db->getAllViolationArticles();
    ASSERT_FALSE(articles.isEmpty());
    QList<int> pages;
    for (const ViolationArticle &a : articles) {
        ASSERT_GE(a.page, 2) << a.code.toStdString();
        ASSERT_LE(a.page, doc.pageCount()) << a.code.toStdString();
        const QString text = pageText(doc, a.page - 1).simplified();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Art. %1 ").arg(a.code))) << a.code.toStdString() << ": " << text.left(80).toStdString();
        EXPECT_TRUE(text.contains(a.title.simplified().left(30))) << a.code.toStdString();
        pages << a.page;
    }
    std::sort(pages.begin(), pages.end());
    EXPECT_EQ(std::adjacent_find(pages.begin(), pages.end()), pages.end()) << "one article per page";
    EXPECT_TRUE(pageText(doc, 0).contains(QStringLiteral("non è il testo ufficiale")));
}

TEST(ReferenceDocumentsTest, EveryFormIsAReadablePdf)
{
    for (const ModulisticaItem &item : ModulisticaItem::allItems()) {
        const QString path = AppResources::path(item.filename);
        ASSERT_FALSE(path.isEmpty()) << item.filename.toStdString();
        QPdfDocument doc;
        ASSERT_EQ(doc.load(path), QPdfDocument::Error::None) << item.filename.toStdString();
        EXPECT_GE(doc.pageCount(), 1);
        const QString text = pageText(doc, 0).simplified();
        // A generated sheet names its form; an official file put in its place need not.
        if (text.contains(QStringLiteral("Scheda informativa"))) {
            EXPECT_TRUE(text.startsWith(item.title)) << item.filename.toStdString() << ": " << text.left(60).toStdString();
        }
    }
}
