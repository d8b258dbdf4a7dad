#include "app/AppResources.h"
#include "reference/ViolationsDbManager.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sqlite3.h>

namespace {

// Reopens the shipped database for the next test, whatever this one opened.
class ViolationsDbManagerTest : public ::testing::Test
{
protected:
    void TearDown() override { ViolationsDbManager::instance()->openViolationsDataBase(); }

    // A small database written by the test, with the columns the reference reads.
    QString makeDatabase(const char *sql)
    {
        const QString path = m_dir.filePath(QStringLiteral("fixture.sqlite"));
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        char *error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
        return path;
    }

    QTemporaryDir m_dir;
};

QtMessageHandler g_previousHandler = nullptr;
QStringList g_messages;
void collectMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_messages << message;
    g_previousHandler(type, context, message);
}

} // namespace

TEST_F(ViolationsDbManagerTest, ShippedDatabaseOpensAndListsArticlesByCode)
{
    ViolationsDbManager *db = ViolationsDbManager::instance();
    ASSERT_TRUE(db->openViolationsDataBase()) << "violations.sqlite not among the resources";
    EXPECT_EQ(db->databasePath(), AppResources::path(QStringLiteral("violations.sqlite")));

    const QList<ViolationArticle> articles = db->getAllViolationArticles();
    ASSERT_GE(articles.size(), 30);
    for (qsizetype i = 1; i < articles.size(); ++i)
        EXPECT_LT(articles[i - 1].code.toUtf8(), articles[i].code.toUtf8()) << "text order of the codes";

    const auto a142 = std::find_if(articles.begin(), articles.end(), [](const ViolationArticle &a) { return a.code == "142"; });
    ASSERT_NE(a142, articles.end());
    EXPECT_EQ(a142->title, QStringLiteral("Limiti di velocità"));
    EXPECT_TRUE(a142->fullText.startsWith(QStringLiteral("142 Limiti di velocità "))) << a142->fullText.toStdString();
    const QList<ViolationParagraph> paragraphs = db->getViolationArticleParagraphs(a142->idArticle);
    ASSERT_FALSE(paragraphs.isEmpty());
    for (const ViolationParagraph &p : paragraphs)
        EXPECT_TRUE(a142->fullText.contains(p.description)) << p.description.toStdString();
    EXPECT_GE(a142->page, 2);

    // Every case costs points for ordinary drivers and double for new licence holders.
    for (const ViolationArticle &a : articles) {
        for (const ViolationParagraph &p : db->getViolationArticleParagraphs(a.idArticle)) {
            EXPECT_EQ(p.points_taken_new_license.toInt(), 2 * p.points_taken.toInt()) << a.code.toStdString();
            EXPECT_FALSE(p.description.isEmpty());
        }
    }
}

TEST_F(ViolationsDbManagerTest, ParagraphsComeInDateParagraphHypothesisOrderAndNullReadsEmpty)
{
    const QString path = makeDatabase(
        "CREATE TABLE violations_articles (id_article INTEGER PRIMARY KEY, code TEXT, title TEXT, page INTEGER);"
        "CREATE TABLE violations_paragraphs (fk_id_article INTEGER, paragraph TEXT, hypothesis TEXT, description TEXT,"
        " points_taken TEXT, points_taken_new_license TEXT, date_started TEXT);"
        "INSERT INTO violations_articles VALUES (1, '20', 'Venti', 3), (2, '100', NULL, NULL), (3, '3', 'Tre', 0);"
        "INSERT INTO violations_paragraphs VALUES (1, '2', 'b', 'seconda b', '2', '4', '-'),"
        " (1, '2', 'a', 'seconda a', '2', '4', '-'), (1, '10', 'a', 'decima', '0', '0', '-'),"
        " (1, '1', 'a', 'prima nuova', '5', '10', '13/08/2010'), (1, NULL, NULL, NULL, '1', '2', NULL),"
        " (2, '1', '1', 'cento', '1', '2', '');");
    ViolationsDbManager *db = ViolationsDbManager::instance();
    ASSERT_TRUE(db->openViolationsDataBaseAtPath(path));

    const QList<ViolationArticle> articles = db->getAllViolationArticles();
    ASSERT_EQ(articles.size(), 3);
    // Text order: "100" < "20" < "3".
    EXPECT_EQ(articles[0].code, "100");
    EXPECT_EQ(articles[0].title, "");             // NULL title
    EXPECT_EQ(articles[0].fullText, "");          // code || ' ' || NULL is NULL
    EXPECT_EQ(articles[0].page, 0);
    EXPECT_EQ(articles[1].code, "20");
    EXPECT_EQ(articles[1].page, 3);
    EXPECT_TRUE(articles[1].fullText.startsWith("20 Venti ")) << articles[1].fullText.toStdString();
    EXPECT_EQ(articles[2].fullText, "");          // no paragraphs: group_concat is NULL

    const QList<ViolationParagraph> p = db->getViolationArticleParagraphs(1);
    ASSERT_EQ(p.size(), 5);
    // NULL date first, then "-" (text order of date_started), then paragraph and hypothesis as text.
    EXPECT_EQ(p[0].paragraph, "");
    EXPECT_EQ(p[0].description, "");
    EXPECT_EQ(p[0].date_started, "");
    EXPECT_EQ(p[1].description, "decima");     // "10" < "2"
    EXPECT_EQ(p[2].description, "seconda a");
    EXPECT_EQ(p[3].description, "seconda b");
    EXPECT_EQ(p[4].description, "prima nuova"); // "13/08/2010" sorts after "-"
    EXPECT_EQ(p[4].points_taken_new_license, "10");
    EXPECT_TRUE(db->getViolationArticleParagraphs(99).isEmpty());
}

TEST_F(ViolationsDbManagerTest, MissingOrBrokenDatabaseGivesEmptyLists)
{
    ViolationsDbManager *db = ViolationsDbManager::instance();
    EXPECT_FALSE(db->openViolationsDataBaseAtPath(m_dir.filePath("missing.sqlite")));
    EXPECT_FALSE(db->isOpen());
    EXPECT_TRUE(db->getAllViolationArticles().isEmpty());
    EXPECT_TRUE(db->getViolationArticleParagraphs(1).isEmpty());

    // A database without the reference tables: the failed preparation is logged, the list is empty.
    ASSERT_TRUE(db->openViolationsDataBaseAtPath(makeDatabase("CREATE TABLE other (x INTEGER);")));
    g_messages.clear();
    g_previousHandler = qInstallMessageHandler(collectMessages);
    const QList<ViolationArticle> articles = db->getAllViolationArticles();
    const QList<ViolationParagraph> paragraphs = db->getViolationArticleParagraphs(1);
    qInstallMessageHandler(g_previousHandler);
    EXPECT_TRUE(articles.isEmpty());
    EXPECT_TRUE(paragraphs.isEmpty());
    EXPECT_TRUE(g_messages.contains(
        QStringLiteral("Error: failed to prepare statement with message 'no such table: violations_articles'.")))
        << g_messages.join('\n').toStdString();
    EXPECT_TRUE(g_messages.contains(
        QStringLiteral("Error: failed to prepare statement with message 'no such table: violations_paragraphs'.")));
}
