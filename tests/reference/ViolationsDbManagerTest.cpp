/*
 * Tests the shared ViolationsDbManager instance against the shipped database and against small
 * SQLite files that the fixture writes with the sqlite3 C API. Each test may point the instance at
 * another file, so TearDown reopens the shipped one before the next test starts. The tests cover
 * the order and content of articles, the points rules of the shipped data, row order and NULL
 * handling on a fixture, and how missing, tableless or damaged files behave. In those failure
 * cases the tests check for empty lists, logged messages and open errors.
 */
#include "core/AppResources.h"
#include "reference/ViolationsDbManager.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

#include <sqlite3.h>

namespace {

// Reopens the shipped database for the next test, whatever this one opened.
class ViolationsDbManagerTest : public ::testing::Test
{
protected:
    // The return value is ignored; a test that needs the shipped file asserts on its own open
    // call.
    void TearDown() override { ViolationsDbManager::instance()->openViolationsDataBase(); }

    // A small database written by the test, with the columns the reference reads.
    QString makeDatabase(const char *sql)
    {
        // Every call within one test writes the same fixture.sqlite, so a second call would run
        // its SQL against the file the first call left behind.
        const QString path = m_dir.filePath(QStringLiteral("fixture.sqlite"));
        sqlite3 *db = nullptr;
        // Failures here are EXPECTs, not ASSERTs, so the helper still frees the error text, closes
        // the handle and returns the path. sqlite3_exec runs every semicolon-separated statement
        // in sql, and sqlite3_free accepts the null left when there was no error.
        EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        char *error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
        return path;
    }

    // gtest builds a new fixture for each test, so each test gets its own directory, removed when
    // the fixture is destroyed.
    QTemporaryDir m_dir;
};

// Must hold the handler that was in place before collectMessages is installed, because every
// collected message is passed on to it.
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
    // Opening with no path uses the shipped resource, and databasePath must report that same
    // resource path.
    ASSERT_TRUE(db->openViolationsDataBase()) << "violations.sqlite not among the resources";
    EXPECT_EQ(db->databasePath(), AppResources::path(QStringLiteral("violations.sqlite")));

    const QList<ViolationArticle> articles = db->getAllViolationArticles();
    ASSERT_GE(articles.size(), 30);
    // Comparing UTF-8 bytes gives plain text order, so "186" < "186-bis" < "187". Because the
    // comparison is strict, duplicate codes also fail.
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
            // The points columns hold text and are compared through toInt(); a value that is not a
            // number reads as 0.
            EXPECT_EQ(p.points_taken_new_license.toInt(), 2 * p.points_taken.toInt()) << a.code.toStdString();
            EXPECT_FALSE(p.description.isEmpty());
        }
    }
}

// The shipped content covers every article of the points table (updated by Legge 29 luglio 2010,
// n. 120), and a sample of its cases carries the table's points.
TEST_F(ViolationsDbManagerTest, ShippedContentCoversThePointsTable)
{
    ViolationsDbManager *db = ViolationsDbManager::instance();
    ASSERT_TRUE(db->openViolationsDataBase());
    const QList<ViolationArticle> articles = db->getAllViolationArticles();
    QStringList codes;
    for (const ViolationArticle &a : articles)
        codes << a.code;
    // The exact list in text order, so an added, missing or misplaced article fails here.
    EXPECT_EQ(codes, (QStringList{"141", "142", "143", "145", "146", "147", "148", "149", "150", "152", "153", "154",
                                  "158", "161", "162", "164", "165", "167", "168", "169", "170", "171", "172", "173",
                                  "174", "176", "177", "178", "179", "186", "186-bis", "187", "189", "191", "192"}));

    // Returns an empty list for a code that is not in the list, so the ASSERT below reports the
    // missing case instead of reading past the end.
    const auto paragraphsOf = [&](const QString &code) {
        const auto it = std::find_if(articles.begin(), articles.end(), [&](const ViolationArticle &a) { return a.code == code; });
        return it == articles.end() ? QList<ViolationParagraph>() : db->getViolationArticleParagraphs(it->idArticle);
    };
    // Each row gives the article code, paragraph and hypothesis as stored text, then the expected
    // points_taken and date_started, which are also compared as text.
    const struct {
        const char *code, *paragraph, *hypothesis, *points, *date;
    } cases[] = {
        {"142", "8", "1", "3", "-"},     {"142", "9", "1", "6", "-"},      {"142", "9-bis", "1", "10", "-"},
        {"146", "3", "1", "6", "-"},     {"148", "15", "2", "5", "-"},     {"148", "16", "1", "10", "-"},
        {"161", "3", "1", "2", "-"},     {"167", "3", "4", "4", "-"},      {"173", "3-bis", "1", "5", "-"},
        {"179", "2-bis", "1", "10", "-"}, {"186-bis", "2", "1", "5", "13/08/2010"}, {"191", "4", "1", "8", "-"},
        {"191", "4", "2", "4", "-"},     {"189", "5", "2", "10", "-"},     {"178", "7", "1", "5", "-"},
        {"192", "7", "1", "10", "-"},
    };
    for (const auto &c : cases) {
        const QList<ViolationParagraph> paragraphs = paragraphsOf(QString::fromUtf8(c.code));
        const auto it = std::find_if(paragraphs.begin(), paragraphs.end(), [&](const ViolationParagraph &p) {
            return p.paragraph == QLatin1String(c.paragraph) && p.hypothesis == QLatin1String(c.hypothesis);
        });
        ASSERT_NE(it, paragraphs.end()) << c.code << " comma " << c.paragraph << " ipotesi " << c.hypothesis;
        EXPECT_EQ(it->points_taken, QLatin1String(c.points)) << c.code << " comma " << c.paragraph;
        EXPECT_EQ(it->date_started, QLatin1String(c.date)) << c.code << " comma " << c.paragraph;
    }
}

TEST_F(ViolationsDbManagerTest, ParagraphsComeInDateParagraphHypothesisOrderAndNullReadsEmpty)
{
    // Rows go in out of order and with NULLs, so only the manager's ordering and NULL handling can
    // produce the results checked below. Article 2 has a NULL title and page, article 3 has no
    // paragraphs, and the last paragraph row belongs to article 2.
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
    // The shared instance now reads the fixture until TearDown reopens the shipped file.
    ASSERT_TRUE(db->openViolationsDataBaseAtPath(path));

    const QList<ViolationArticle> articles = db->getAllViolationArticles();
    ASSERT_EQ(articles.size(), 3);
    // Text order: "100" < "20" < "3".
    EXPECT_EQ(articles[0].code, "100");
    EXPECT_EQ(articles[0].title, "");             // NULL title
    EXPECT_EQ(articles[0].fullText, "");          // code || ' ' || NULL is NULL
    // A NULL page reads as 0.
    EXPECT_EQ(articles[0].page, 0);
    EXPECT_EQ(articles[1].code, "20");
    EXPECT_EQ(articles[1].page, 3);
    EXPECT_TRUE(articles[1].fullText.startsWith("20 Venti ")) << articles[1].fullText.toStdString();
    EXPECT_EQ(articles[2].fullText, "");          // no paragraphs: group_concat is NULL

    // Article 1 has date_started values NULL, "-" three times, and "13/08/2010". SQLite sorts NULL
    // before any text, and "-" (0x2D) sorts before "1" (0x31); ties are then broken by paragraph
    // and hypothesis as text.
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
    // An id with no rows gives an empty list and no error.
    EXPECT_TRUE(db->getViolationArticleParagraphs(99).isEmpty());
}

TEST_F(ViolationsDbManagerTest, MissingOrBrokenDatabaseGivesEmptyLists)
{
    ViolationsDbManager *db = ViolationsDbManager::instance();
    // A path with no file fails to open. Afterwards the instance reports not open, so whatever was
    // open before is not kept.
    EXPECT_FALSE(db->openViolationsDataBaseAtPath(m_dir.filePath("missing.sqlite")));
    EXPECT_FALSE(db->isOpen());
    EXPECT_TRUE(db->getAllViolationArticles().isEmpty());
    EXPECT_TRUE(db->getViolationArticleParagraphs(1).isEmpty());

    // A database without the reference tables: the failed preparation is logged, the list is empty.
    ASSERT_TRUE(db->openViolationsDataBaseAtPath(makeDatabase("CREATE TABLE other (x INTEGER);")));
    g_messages.clear();
    // Installed only around the two queries, so g_messages holds just their messages. No assertion
    // sits between install and restore that could leave collectMessages in place.
    g_previousHandler = qInstallMessageHandler(collectMessages);
    const QList<ViolationArticle> articles = db->getAllViolationArticles();
    const QList<ViolationParagraph> paragraphs = db->getViolationArticleParagraphs(1);
    qInstallMessageHandler(g_previousHandler);
    EXPECT_TRUE(articles.isEmpty());
    EXPECT_TRUE(paragraphs.isEmpty());
    // The logged text includes the SQLite error message, which names the missing table.
    EXPECT_TRUE(g_messages.contains(
        QStringLiteral("Error: failed to prepare statement with message 'no such table: violations_articles'.")))
        << g_messages.join('\n').toStdString();
    EXPECT_TRUE(g_messages.contains(
        QStringLiteral("Error: failed to prepare statement with message 'no such table: violations_paragraphs'.")));
}

// A damaged or truncated copy of the shipped file does not open, and says which file it is.
TEST_F(ViolationsDbManagerTest, DamagedFileDoesNotOpen)
{
    QFile shipped(AppResources::path(QStringLiteral("violations.sqlite")));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray good = shipped.readAll();
    // The first 4096 bytes are kept and every fifth byte after them is XORed with a fixed non-zero
    // mask, so each of those bytes changes. The size check makes sure there is data past that
    // point to damage.
    ASSERT_GT(good.size(), 8192);
    QByteArray overwritten = good;
    for (qsizetype i = 4096; i < overwritten.size(); i += 5)
        overwritten[i] = char(0x5A ^ overwritten.at(i));
    // The truncated copy keeps a third of the file, and the last case is 4500 bytes of repeated
    // text.
    const std::pair<const char *, QByteArray> cases[] = {
        {"truncated", good.left(good.size() / 3)},
        {"pages overwritten", overwritten},
        {"not a database", QByteArray("articoli\n").repeated(500)},
    };
    ViolationsDbManager *db = ViolationsDbManager::instance();
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name);
        const QString path = m_dir.filePath(QString::fromLatin1(name) + ".sqlite");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        EXPECT_FALSE(db->openViolationsDataBaseAtPath(path));
        EXPECT_FALSE(db->isOpen());
        // The open error must name the file that failed, for each kind of damage.
        EXPECT_TRUE(db->openError().contains(path)) << db->openError().toStdString();
        EXPECT_TRUE(db->getAllViolationArticles().isEmpty());
    }
    // A successful open clears the error left by the last failed one.
    EXPECT_TRUE(db->openViolationsDataBase());
    EXPECT_TRUE(db->openError().isEmpty());
}
