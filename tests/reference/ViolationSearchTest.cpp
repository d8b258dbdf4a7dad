/*
 * Checks the free functions of ViolationSearch on hand-built articles and paragraphs, with no
 * database. The folding test feeds haystack and needle pairs to containsIgnoringCaseAndDiacritics.
 * The filter test runs filterArticles over four sample articles and checks two things: which codes
 * survive, in list order, and what highlight text the Result keeps. The paragraph test checks that
 * filterParagraphs matches on the description field.
 */
#include "reference/ViolationSearch.h"

#include <gtest/gtest.h>

using namespace ViolationSearch;

namespace {

// Builds fullText as code, space, title, space, then the descriptions joined by commas; for
// example article 2 gives "142 Limiti di velocità superamento del limite di oltre 10 km/h,oltre 60
// km/h". The page is id + 1, so article 1 sits on page 2 and no sample page is below 2.
ViolationArticle article(int id, const QString &code, const QString &title, const QStringList &descriptions)
{
    return {id, code, title, code + ' ' + title + ' ' + descriptions.join(','), id + 1};
}

QList<ViolationArticle> sampleArticles()
{
    return {
        article(1, "141", "Velocità", {"velocità non adeguata alle condizioni della strada"}),
        article(2, "142", "Limiti di velocità", {"superamento del limite di oltre 10 km/h", "oltre 60 km/h"}),
        article(3, "173", "Uso di lenti o di determinati apparecchi durante la guida",
                {"uso del telefono CELLULARE durante la guida", "mancato uso delle lenti prescritte"}),
        article(4, "179", "Cronotachigrafo e limitatore di velocità", {"cronotachigrafo manomesso"}),
    };
}

QStringList codes(const QList<ViolationArticle> &list)
{
    QStringList out;
    for (const ViolationArticle &a : list)
        out << a.code;
    return out;
}

} // namespace

TEST(ViolationSearchTest, FoldingIgnoresCaseAndDiacritics)
{
    // The rows cover the edges: a needle longer than its haystack ("1420" in "142") is not found,
    // one wrong letter ("velocitb") is not found, and an empty needle is found in any text.
    const struct {
        const char *haystack;
        const char *needle;
        bool found;
    } cases[] = {
        {"Limiti di velocità", "velocita", true},
        {"Limiti di velocità", "VELOCITÀ", true},
        {"LIMITI DI VELOCITA", "velocità", true},
        {"perché è così", "perche e cosi", true},
        {"Città", "citta", true},
        {"velocità", "velocitb", false},
        {"142", "142", true},
        {"142", "1420", false},
        {"anything", "", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(containsIgnoringCaseAndDiacritics(QString::fromUtf8(c.haystack), QString::fromUtf8(c.needle)), c.found)
            << c.haystack << " / " << c.needle;
}

TEST(ViolationSearchTest, FilterKeepsListOrderAndDecidesTheHighlight)
{
    const QList<ViolationArticle> articles = sampleArticles();
    const struct {
        const char *text;
        QStringList codes;
        const char *highlight;
    } cases[] = {
        // Matches the headings: the highlight is cleared.
        {"velocita", {"141", "142", "179"}, ""},
        // Matches an article number: cleared, even though the text is found elsewhere too.
        {"142", {"142"}, ""},
        {"17", {"173", "179"}, ""},
        // Found only in paragraph descriptions: the highlight survives.
        {"cellulare", {"173"}, "cellulare"},
        {"km/h", {"142"}, "km/h"},
        // Matches a heading of another article than the one it is found in: cleared.
        {"lenti", {"173"}, ""},
        // Nowhere: empty list, highlight kept.
        {"autostrada", {}, "autostrada"},
    };
    for (const auto &c : cases) {
        const Result r = filterArticles(articles, QString::fromUtf8(c.text));
        // The expected codes follow the order of sampleArticles, so a filter that returns the
        // right set in another order fails here.
        EXPECT_EQ(codes(r.articles), c.codes) << c.text;
        EXPECT_EQ(r.highlight, QString::fromUtf8(c.highlight)) << c.text;
    }
}

TEST(ViolationSearchTest, ParagraphFilterUsesTheDescriptionOnly)
{
    const QList<ViolationParagraph> paragraphs{
        {"3", "1", "uso del telefono cellulare durante la guida", "5", "10", "-"},
        {"3", "2", "mancato uso delle lenti prescritte", "5", "10", "-"},
        {"4", "1", "Velocità eccessiva", "3", "6", ""},
    };
    // An empty filter text gives back every paragraph, equal to the input and in the same order.
    EXPECT_EQ(filterParagraphs(paragraphs, QString()), paragraphs);
    const QList<ViolationParagraph> cellulare = filterParagraphs(paragraphs, "CELLULARE");
    ASSERT_EQ(cellulare.size(), 1);
    EXPECT_EQ(cellulare[0].hypothesis, "1");
    EXPECT_EQ(filterParagraphs(paragraphs, "uso").size(), 2);
    // "velocita" finds "Velocità eccessiva" only through the case and diacritic folding checked
    // above.
    EXPECT_EQ(filterParagraphs(paragraphs, "velocita").size(), 1);
    // The paragraph number is not part of the match.
    EXPECT_TRUE(filterParagraphs(paragraphs, "4").isEmpty());
}
