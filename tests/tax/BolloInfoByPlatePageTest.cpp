// Reading the revenue agency's answer page into a tax record.

#include "TestSupport.h"

#include "tax/BolloInfoByPlatePage.h"

#include <gtest/gtest.h>

namespace {

// A nullopt result means the parser rejected the page.
std::optional<BolloByPlatePageData> parse(const QByteArray &html)
{
    BolloInfoByPlatePage page(html);
    return page.parse();
}

// Replaces the n-th (0-based) occurrence of `what` in `html`.
QByteArray replaceNth(QByteArray html, const QByteArray &what, const QByteArray &with, int n = 0)
{
    // The search starts at -1 so the first pass looks from offset 0; each later pass starts just
    // past the previous hit, so with n = 1 in "x x x" the second x is replaced.
    qsizetype at = -1;
    for (int i = 0; i <= n; ++i) {
        at = html.indexOf(what, at + 1);
        if (at < 0) {
            // On a miss the test is failed and the input is returned unchanged, so the parse that
            // follows sees the plain fixture.
            ADD_FAILURE() << "fixture text not found: " << what.constData();
            return html;
        }
    }
    return html.replace(at, what.size(), with);
}

} // namespace

TEST(BolloInfoByPlatePage, ReadsEveryFieldOfTheAnswerPage)
{
    const auto data = parse(readFixture("risposta_bollo.html"));
    ASSERT_TRUE(data.has_value());
    // The values are in field index order; the newline and spaces in "Proprio\n      Privato" show
    // that whitespace inside a cell is kept as written.
    const QStringList expected{
        "01-autoveicolo", "AB123CD", "Lombardia", "1598", "77", "Euro 4", "Benzina", "No", "17", "5",
        "ND", // empty carrying weight
        "1265", "2", "Autovettura", "15/03/2006", "Proprio\n      Privato", "Nessuna Riduzione", "31/01/2013",
        "31/01/2013", "12", "180,76", "0,00", "0,00", "180,76"};
    // On a mismatch the failure message names the field through fieldNames().
    for (int i = 0; i < BolloByPlatePageData::fieldCount; ++i)
        EXPECT_EQ(data->field(i), expected.at(i)) << qPrintable(BolloByPlatePageData::fieldNames().at(i));
}

// With several header cells the payment table has rows of (headers - 1) cells, and the values
// are the first cell of each row; with one header cell there is one cell per row.
TEST(BolloInfoByPlatePage, ColumnCountFollowsTheHeaderCells)
{
    const auto wide = parse(readFixture("risposta_bollo_ritardo.html"));
    ASSERT_TRUE(wide.has_value());
    EXPECT_EQ(wide->scadenza_next, "31/05/2012");
    EXPECT_EQ(wide->mesiValidita, "12");   // fourth date cell
    EXPECT_EQ(wide->tassaDovuta, "45,50");
    EXPECT_EQ(wide->interessi, "1,50");    // fourth amount cell
    EXPECT_EQ(wide->sanzioni, "13,65");    // seventh amount cell
    EXPECT_EQ(wide->totale, "60,65");
    EXPECT_EQ(wide->region, "Valle D'aosta");
    EXPECT_EQ(wide->scadenza, "05/2012");  // as the page gives it
    EXPECT_EQ(wide->vehicleType, "02-motoveicolo");

    // Dropping the "Voce" header leaves one header cell, which switches the parser to one cell per
    // row.
    const QByteArray oneHeader = replaceNth(readFixture("risposta_bollo.html"),
                                            "<th class=\"titcol\">Voce</th>", "");
    const auto narrow = parse(oneHeader);
    ASSERT_TRUE(narrow.has_value());
    EXPECT_EQ(narrow->mesiValidita, "12");  // second date cell
    EXPECT_EQ(narrow->interessi, "0,00");
    EXPECT_EQ(narrow->sanzioni, "0,00");
    EXPECT_EQ(narrow->totale, "180,76");
}

TEST(BolloInfoByPlatePage, CapitalisesTheVehicleDataOnly)
{
    QByteArray html = readFixture("risposta_bollo.html");
    // Type, plate and expiry are kept exactly as written. cilindrata is recased word by word,
    // splitting on whitespace (the tab counts), so "gpl\tE metano" becomes "Gpl\tE Metano", as
    // LOMBARDIA in the fixture becomes "Lombardia".
    html = replaceNth(html, "01-autoveicolo", "01-AUTOVEICOLO");
    html = replaceNth(html, ">AB123CD<", ">ab123cd<");
    html = replaceNth(html, ">31/01/2013<", ">31/01/2013 ore 24<");
    html = replaceNth(html, ">1598<", ">gpl\tE metano<");
    const auto data = parse(html);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->vehicleType, "01-AUTOVEICOLO");
    EXPECT_EQ(data->plate, "ab123cd");
    EXPECT_EQ(data->scadenza, "31/01/2013 ore 24");
    EXPECT_EQ(data->cilindrata, "Gpl\tE Metano");
    EXPECT_EQ(data->region, "Lombardia");
    EXPECT_EQ(data->euro, "Euro 4");
}

TEST(BolloInfoByPlatePage, EmptyCellsGetTheirDefaults)
{
    QByteArray html = readFixture("risposta_bollo.html");
    html = replaceNth(html, "<span class=\"out4\">LOMBARDIA</span>", "<span class=\"out4\"></span>");
    html = replaceNth(html, "<td class=\"scaddx\">31/01/2013</td>", "<td class=\"scaddx\"> </td>");
    // Wrapping 12 in <b> leaves the cell no text of its own.
    html = replaceNth(html, "<td class=\"scaddx\">12</td>", "<td class=\"scaddx\"><b>12</b></td>");
    html = replaceNth(html, "<td class=\"impdx\">180,76</td>", "<td class=\"impdx\"></td>");
    // Each call hits the first "0,00" still present, so these two calls empty the interest cell
    // and then the sanctions cell, the second one with whitespace only.
    html = replaceNth(html, "<td class=\"impdx\">0,00</td>", "<td class=\"impdx\"></td>");
    html = replaceNth(html, "<td class=\"impdx\">0,00</td>", "<td class=\"impdx\">  </td>");
    html = replaceNth(html, "<td class=\"totdx\">180,76</td>", "<td class=\"totdx\"></td>");
    const auto data = parse(html);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->region, "ND");
    EXPECT_EQ(data->scadenza_next, "ND");
    EXPECT_EQ(data->mesiValidita, "ND"); // text only inside a nested element counts as none
    EXPECT_EQ(data->tassaDovuta, "ND");
    // Interest and sanctions default to "0"; the other empty fields default to "ND".
    EXPECT_EQ(data->interessi, "0");
    EXPECT_EQ(data->sanzioni, "0");
    EXPECT_EQ(data->totale, "ND");
}

TEST(BolloInfoByPlatePage, UnreadablePagesGiveNoRecord)
{
    const QByteArray base = readFixture("risposta_bollo.html");
    const QByteArray wide = readFixture("risposta_bollo_ritardo.html");
    // This is the last result span; the fixture has 18, so the next two cases give 17 and 19.
    const QByteArray lastSpan = "<span class=\"out4\">31/01/2013</span>";
    const struct {
        const char *name;
        QByteArray html;
    } cases[] = {
        {"17 result spans", replaceNth(base, lastSpan, "31/01/2013")},
        {"19 result spans", replaceNth(base, lastSpan, lastSpan + "<span class=\"out4\">X</span>")},
        {"no header cell",
         replaceNth(replaceNth(base, "<th class=\"titcol\">Voce</th>", ""),
                    "<th class=\"titcol\">Pagamento entro la scadenza</th>", "")},
        {"one row of date cells", replaceNth(base, "<td class=\"scaddx\">12</td>", "<td>12</td>")},
        {"two rows of amount cells", replaceNth(base, "<td class=\"impdx\">0,00</td>", "<td>0,00</td>", 1)},
        {"no total cell", replaceNth(base, "<td class=\"totdx\">180,76</td>", "<td>180,76</td>")},
        {"date cells not a multiple of the columns",
         replaceNth(wide, "<td class=\"scaddx\">10</td>", "<td>10</td>")},
        {"amount cells not a multiple of the columns",
         replaceNth(wide, "<td class=\"impdx\">13,67</td>", "<td>13,67</td>")},
        {"total cells not a multiple of the columns",
         replaceNth(wide, "<td class=\"totdx\">60,71</td>", "<td>60,71</td>")},
        {"the form page again", readFixture("richiesta_pagamento.html")},
        {"empty answer", QByteArray()},
        {"not HTML", QByteArray("\x89PNG\r\n\x1a\n", 8)},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(parse(c.html).has_value()) << c.name;
}

// The HTML handed over by the web-form route is the page's body as text, encoded as UTF-8 and
// without a character-set declaration.
TEST(BolloInfoByPlatePage, ReadsUtf8WithoutCharsetDeclaration)
{
    QByteArray html = readFixture("risposta_bollo.html");
    html = replaceNth(html, "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />", "");
    // With the charset declaration removed, the non-ASCII letters still have to be read as UTF-8.
    // Recasing splits only on whitespace: "FORLÌ-CESENA" becomes "Forlì-cesena" because the hyphen
    // does not start a word, while "è" becomes "È".
    html = replaceNth(html, ">LOMBARDIA<", QString::fromUtf8(">FORLÌ-CESENA è<").toUtf8());
    const auto data = parse(html);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->region, QString::fromUtf8("Forlì-cesena È"));
}
