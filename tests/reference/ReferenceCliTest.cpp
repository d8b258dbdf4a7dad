/*
 * Runs the CLI's violations commands against the database it ships with, from an empty data
 * folder, and checks both the JSON and the text output. search returns matching article codes
 * together with the highlight term and whether it was kept. article returns an article's
 * paragraphs, filtered to those matching --highlight and noted as filtered. An unknown article and
 * a search without a term must fail.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Collects the codice of each articoli entry, in the order the CLI gives them.
QStringList codes(const QJsonObject &object)
{
    QStringList out;
    for (const QJsonValue &v : object.value("articoli").toArray())
        out << v.toObject().value("codice").toString();
    return out;
}

} // namespace

TEST(ReferenceCliTest, SearchAnswersFromTheShippedDatabase)
{
    TestDataDir dir;
    CliResult r = runCli({"--data-dir", dir.path(), "violations", "search", "velocita", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QJsonObject json = r.json().object();
    EXPECT_EQ(codes(json), (QStringList{"141", "142", "179"}));
    // For velocita the highlight is empty and not kept; for cellulare, below, it is kept.
    EXPECT_EQ(json.value("evidenziazione").toString(), "");
    EXPECT_FALSE(json.value("evidenziazione_mantenuta").toBool());

    r = runCli({"--data-dir", dir.path(), "violations", "search", "cellulare", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    json = r.json().object();
    EXPECT_EQ(codes(json), QStringList{"173"});
    EXPECT_EQ(json.value("evidenziazione").toString(), "cellulare");
    EXPECT_TRUE(json.value("evidenziazione_mantenuta").toBool());

    // The accented query in text mode finds the same three articles. The check stops before the
    // accented letter, so it does not depend on how that letter is output.
    r = runCli({"--data-dir", dir.path(), "violations", "search", "Velocità"});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("Art. 142 - Limiti di velocit")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("Articoli trovati: 3"));
}

TEST(ReferenceCliTest, ArticleShowsItsParagraphsFilteredByTheHighlight)
{
    TestDataDir dir;
    CliResult r = runCli({"--data-dir", dir.path(), "violations", "article", "142", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QJsonObject json = r.json().object();
    EXPECT_EQ(json.value("intestazione").toString(), "Art. 142");
    // The page number must be at least 2.
    EXPECT_GE(json.value("pagina").toInt(), 2);
    const QJsonArray all = json.value("commi").toArray();
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all[0].toObject().value("punti").toString(), "0"); // within 10 km/h: no points
    EXPECT_EQ(json.value("nota").toString(), "");

    r = runCli({"--data-dir", dir.path(), "violations", "article", "173", "--highlight", "cellulare", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    json = r.json().object();
    const QJsonArray kept = json.value("commi").toArray();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].toObject().value("punti").toString(), "-5");
    EXPECT_EQ(kept[0].toObject().value("punti_neopatentati").toString(), "-10");
    EXPECT_EQ(kept[0].toObject().value("in_vigore").toString(), "Si");
    EXPECT_TRUE(kept[0].toObject().value("descrizione").toString().startsWith("Uso del telefono cellulare"));
    // The note names the active filter.
    EXPECT_EQ(json.value("nota").toString(), "Filtro presente: 'cellulare'");

    r = runCli({"--data-dir", dir.path(), "violations", "article", "173", "--highlight", "cellulare"});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("Filtro presente: 'cellulare'")) << r.out.toStdString();
}

TEST(ReferenceCliTest, UnknownArticleAndBadUsageFail)
{
    TestDataDir dir;
    CliResult r = runCli({"--data-dir", dir.path(), "violations", "article", "999"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("Articolo non trovato: 999")) << r.err.toStdString();
    r = runCli({"--data-dir", dir.path(), "violations", "search"});
    // A search without a term is a usage error with exit code 2, while the unknown article only
    // has to give some non-zero code.
    EXPECT_EQ(r.exitCode, 2);
}
