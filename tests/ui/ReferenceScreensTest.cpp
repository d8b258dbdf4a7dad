/*
 * Tests the violation reference screens and the forms screen through their view controllers alone,
 * with no window shown. The list's load, search and selection produce a property map, and
 * applyOpenArticle feeds that map to the article detail, so the list and detail tests follow the
 * path a user takes. Emitted signals are captured with QSignalSpy and their arguments are read by
 * position. The fixture tests need the violations database open first, while the plain TEST cases
 * check static formatting rules and the forms list without it.
 */
#include "core/AppResources.h"
#include "reference/ViolationsDbManager.h"
#include "ui/common/LabelHelper.h"
#include "ui/common/PdfViewerRequest.h"
#include "ui/reference/ModulisticaViewController.h"
#include "ui/reference/ViolationArticleDetailCell.h"
#include "ui/reference/ViolationDetailViewController.h"
#include "ui/reference/ViolationsViewController.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

class ReferenceScreensTest : public ::testing::Test
{
protected:
    // A fatal assertion in SetUp stops the test body from running, so no test here works against a
    // database that failed to open.
    void SetUp() override { ASSERT_TRUE(ViolationsDbManager::instance()->openViolationsDataBase()); }
};

// Keeps row order and reads only "title" from each row's map, so comparisons check both which
// articles are shown and their order; a row that is not a map gives an empty string.
QStringList rowTitles(const QVariantList &rows)
{
    QStringList out;
    for (const QVariant &r : rows)
        out << r.toMap().value("title").toString();
    return out;
}

// Opens the article screen the way the list does, from the properties it hands over.
void applyOpenArticle(ViolationDetailViewController &detail, const QVariantMap &properties)
{
    detail.setTitle(properties.value("title").toString());
    detail.setArticleTitle(properties.value("articleTitle").toString());
    detail.setArticleId(properties.value("articleId").toInt());
    detail.setPage(properties.value("page").toInt());
    detail.setHighlight(properties.value("highlight").toString());
    // load comes after all five setters; the later test shows that setters alone do not rebuild
    // the sections and load must run again.
    detail.load();
}

// Each channel may differ by under 0.01, so an expected 0.48 also accepts 0.475 or 0.489; alpha is
// not compared.
bool sameColour(const QColor &a, double r, double g, double b)
{
    return std::abs(a.redF() - r) < 0.01 && std::abs(a.greenF() - g) < 0.01 && std::abs(a.blueF() - b) < 0.01;
}

} // namespace

TEST_F(ReferenceScreensTest, ListShowsEveryArticleAndSearchReplacesIt)
{
    ViolationsViewController list;
    list.load();
    // More than 30 articles must be loaded, so a truncated database fails here before the row
    // checks.
    const qsizetype all = list.articles().size();
    ASSERT_GT(all, 30);
    EXPECT_EQ(list.rows().size(), all);
    // When no search is running the filtered list stays empty, and rows() shows every article.
    EXPECT_TRUE(list.filteredArticles().isEmpty());
    EXPECT_EQ(list.rows().first().toMap().value("title").toString(), "Art. 141");
    EXPECT_EQ(list.rows().first().toMap().value("detail").toString(), QStringLiteral("Velocità"));

    QSignalSpy scroll(&list, &ViolationsViewController::scrollRequested);
    // Appearing asks once to scroll to row 44 with a false flag; ending the search below asks for
    // the same row with the flag true.
    list.viewWillAppear();
    ASSERT_EQ(scroll.size(), 1);
    EXPECT_EQ(scroll[0][0].toInt(), 44);
    EXPECT_FALSE(scroll[0][1].toBool());

    list.beginSearch();
    list.setSearchText("velocita");
    // The unaccented query matches the heading "Velocità", and a heading match leaves the
    // highlight empty, while "cellulare" below matches only article text and becomes the
    // highlight.
    EXPECT_EQ(rowTitles(list.rows()), (QStringList{"Art. 141", "Art. 142", "Art. 179"}));
    EXPECT_EQ(list.highlight(), "");

    list.setSearchText("cellulare");
    EXPECT_EQ(rowTitles(list.rows()), QStringList{"Art. 173"});
    EXPECT_EQ(list.highlight(), "cellulare");

    list.endSearch();
    EXPECT_EQ(list.highlight(), "");
    // endSearch brings back the full list and clears the highlight, so the next search starts from
    // nothing.
    EXPECT_EQ(list.rows().size(), all);
    ASSERT_EQ(scroll.size(), 2);
    EXPECT_EQ(scroll[1][0].toInt(), 44);
    EXPECT_TRUE(scroll[1][1].toBool());
}

TEST_F(ReferenceScreensTest, CodeMatchOpensTheArticleWithAllParagraphs)
{
    ViolationsViewController list;
    list.load();
    QSignalSpy open(&list, &ViolationsViewController::openArticle);
    list.beginSearch();
    // A search on the bare article number gives exactly one row, and selecting it opens the
    // article with an empty highlight.
    list.setSearchText("142");
    ASSERT_EQ(list.rows().size(), 1);
    list.selectRow(0);
    ASSERT_EQ(open.size(), 1);
    const QVariantMap props = open[0][0].toMap();
    EXPECT_EQ(props.value("title").toString(), "Art. 142");
    EXPECT_EQ(props.value("articleTitle").toString(), QStringLiteral("Limiti di velocità"));
    EXPECT_EQ(props.value("highlight").toString(), "");
    EXPECT_GE(props.value("page").toInt(), 2);

    ViolationDetailViewController detail;
    applyOpenArticle(detail, props);
    const QVariantList sections = detail.sections();
    // With no highlight no paragraph is filtered out, so all four sections of 142 are kept and
    // none has a footer.
    ASSERT_EQ(sections.size(), 4);
    for (const QVariant &s : sections)
        EXPECT_EQ(s.toMap().value("footer").toString(), "");
}

TEST_F(ReferenceScreensTest, DescriptionMatchFiltersParagraphsWithFooterOnTheLast)
{
    ViolationsViewController list;
    list.load();
    QSignalSpy open(&list, &ViolationsViewController::openArticle);
    list.beginSearch();
    list.setSearchText("triangolo");
    ASSERT_EQ(rowTitles(list.rows()), QStringList{"Art. 162"});
    list.selectRow(0);
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0][0].toMap().value("highlight").toString(), "triangolo");

    ViolationDetailViewController detail;
    applyOpenArticle(detail, open[0][0].toMap());
    ASSERT_EQ(detail.sections().size(), 1);
    // The footer text is built as "Filtro presente: '" + highlight + "'".
    EXPECT_EQ(detail.sections().last().toMap().value("footer").toString(), "Filtro presente: 'triangolo'");

    // Several paragraphs kept: only the last section carries the footer.
    list.setSearchText("sorpasso");
    ASSERT_EQ(list.highlight(), "");  // "Sorpasso" is the heading of 148
    list.setSearchText("periodo minimo di riposo");
    ASSERT_EQ(list.highlight(), "periodo minimo di riposo");
    ASSERT_EQ(rowTitles(list.rows()), (QStringList{"Art. 174", "Art. 178"}));
    list.selectRow(0);
    // open.last() is the second openArticle emission; the same detail object is reused, so every
    // property is overwritten before load.
    applyOpenArticle(detail, open.last()[0].toMap());
    const QVariantList sections = detail.sections();
    ASSERT_EQ(sections.size(), 2); // the driving-time case is left out
    EXPECT_EQ(sections[0].toMap().value("footer").toString(), "");
    EXPECT_EQ(sections[1].toMap().value("footer").toString(), "Filtro presente: 'periodo minimo di riposo'");
    // A highlight set directly on the detail filters in the same way once load runs again: three
    // sections, with the footer only on the last one.
    detail.setHighlight("GIORNALIER");
    detail.load();
    ASSERT_EQ(detail.sections().size(), 3);
    EXPECT_EQ(detail.sections()[0].toMap().value("footer").toString(), "");
    EXPECT_EQ(detail.sections()[1].toMap().value("footer").toString(), "");
    EXPECT_EQ(detail.sections()[2].toMap().value("footer").toString(), "Filtro presente: 'GIORNALIER'");
}

TEST_F(ReferenceScreensTest, TrafficCodeButtonOpensTheArticlePage)
{
    ViolationDetailViewController detail;
    QSignalSpy open(&detail, &ViolationDetailViewController::openDocument);
    const struct {
        int page;
        int index; // -1: nothing happens
    } cases[] = {{1, 0}, {2, 1}, {17, 16}, {0, -1}, {-3, -1}};
    for (const auto &c : cases) {
        // Clearing per case makes the size checks count only this case's emission.
        open.clear();
        detail.setPage(c.page);
        EXPECT_EQ(PdfViewerRequest::pageIndexForPage(c.page), c.index);
        EXPECT_EQ(detail.trafficCodeAvailable(), c.index >= 0);
        EXPECT_EQ(detail.openTrafficCode(), c.index >= 0) << c.page;
        if (c.index < 0) {
            EXPECT_TRUE(open.isEmpty()) << c.page;
        } else {
            ASSERT_EQ(open.size(), 1);
            EXPECT_EQ(open[0][0].toString(), AppResources::path("CodiceDellaStrada.pdf"));
            // The resolved path must not be empty, so this test fails if the traffic code PDF
            // cannot be found.
            EXPECT_FALSE(open[0][0].toString().isEmpty());
            EXPECT_EQ(open[0][1].toInt(), c.index);
        }
    }
}

TEST(ViolationArticleDetailCellTest, PointsDateAndDescriptionRules)
{
    // Points are passed as strings; the four samples fix the colour for zero, one, ten and twenty
    // points.
    EXPECT_TRUE(sameColour(ViolationArticleDetailCell::pointsColor("0"), 0.7, 0.7, 0.2));
    EXPECT_TRUE(sameColour(ViolationArticleDetailCell::pointsColor("10"), 0.8, 0.3, 0.1));
    EXPECT_TRUE(sameColour(ViolationArticleDetailCell::pointsColor("1"), 0.8, 0.48, 0.1));
    EXPECT_TRUE(sameColour(ViolationArticleDetailCell::pointsColor("20"), 0.8, 0.1, 0.1));

    const struct {
        const char *date;
        const char *shown;
    } dates[] = {{"", "Si"}, {"-", "Si"}, {"--", "Si"}, {"2010", "2010"}, {"13/08/2010", "13/08/2010"}};
    for (const auto &d : dates) {
        // The six fields are article, a second column, description, points, new-licence points and
        // date; only the date varies here.
        const QVariantMap row = ViolationArticleDetailCell::rowFor({"8", "1", "x", "3", "6", d.date});
        EXPECT_EQ(row.value("dateText").toString(), QString::fromUtf8(d.shown)) << d.date;
    }

    const QVariantMap zero = ViolationArticleDetailCell::rowFor({"7", "1", "ECCESSO di Velocità", "0", "0", ""});
    EXPECT_EQ(zero.value("pointsText").toString(), "0");
    EXPECT_EQ(zero.value("newLicensePointsText").toString(), "0");
    // The description is reformatted with its first letter upper case and the rest lower case, so
    // "ECCESSO di Velocità" becomes "Eccesso di velocità".
    EXPECT_EQ(zero.value("description").toString(), QStringLiteral("Eccesso di velocità"));
    const QVariantMap ten = ViolationArticleDetailCell::rowFor({"9-bis", "1", "oltre 60 km/h", "10", "20", ""});
    // Non-zero points get a minus sign ("10" becomes "-10"), zero stays "0", and the colour
    // follows the points rather than the new-licence points.
    EXPECT_EQ(ten.value("pointsText").toString(), "-10");
    EXPECT_EQ(ten.value("newLicensePointsText").toString(), "-20");
    EXPECT_TRUE(sameColour(ten.value("pointsColor").value<QColor>(), 0.8, 0.3, 0.1));
    EXPECT_EQ(ViolationArticleDetailCell::rowFor({"1", "1", "", "1", "2", ""}).value("description").toString(), "");
}

TEST(ViolationArticleDetailCellTest, RowHeightFollowsTheDescription)
{
    const QString shortText = QStringLiteral("Breve");
    const QString longText = QStringLiteral("parola ").repeated(80).trimmed();
    const QFont font = ViolationArticleDetailCell::descriptionFont();
    const qreal oneLine = LabelHelper::getDescriptionLabelSize(shortText, font, 270).height();
    const qreal many = LabelHelper::getDescriptionLabelSize(longText, font, 270).height();
    EXPECT_GT(oneLine, 0);
    EXPECT_GT(many, oneLine * 4); // wraps onto several lines within 270
    EXPECT_LE(LabelHelper::getDescriptionLabelSize(longText, font, 270).width(), 270);
    // Row height is the description label's height at width 270 plus 100, whether the text is
    // short, long or empty.
    EXPECT_DOUBLE_EQ(ViolationArticleDetailCell::rowHeight(shortText), oneLine + 100);
    EXPECT_DOUBLE_EQ(ViolationArticleDetailCell::rowHeight(longText), many + 100);
    EXPECT_DOUBLE_EQ(ViolationArticleDetailCell::rowHeight(QString()),
                     LabelHelper::getDescriptionLabelSize(QString(), font, 270).height() + 100);
    // Capped at 9999.
    EXPECT_LE(LabelHelper::getDescriptionLabelSize(QStringLiteral("parola ").repeated(20000), font, 270).height(), 9999);

    // A null or empty string becomes "-", while hasValidData does not trim, so a single space
    // counts as data.
    EXPECT_EQ(LabelHelper::stringOrDefault(QString()), "-");
    EXPECT_EQ(LabelHelper::stringOrDefault(""), "-");
    EXPECT_EQ(LabelHelper::stringOrDefault("x"), "x");
    EXPECT_FALSE(LabelHelper::hasValidData(QString()));
    EXPECT_TRUE(LabelHelper::hasValidData(" "));
}

TEST(ModulisticaViewControllerTest, ElevenFormsInOrder)
{
    ModulisticaViewController forms;
    EXPECT_EQ(forms.title(), "Modulistica");
    // Every form row is 60 high, and each of the eleven rows carries the same PDF icon.
    EXPECT_EQ(forms.rowHeight(), 60);
    const QStringList expected[] = {
        {"Modulo TT 2119", "Domanda per operazioni relative ai veicoli a motore e loro rimorchi", "TT2119.pdf"},
        {"Modulo TT 2120", "Autocertificazione (da allegare al modulo TT 2119)", "TT2120.pdf"},
        {"Modulo TT 2112", "Domanda per il rilascio della patente di guida", "TT2112.pdf"},
        {"Modulo TT 2100", "Richiesta revisione del veicolo a motore", "TT2100.pdf"},
        {"Modulo TT 746", "Domanda di ammissione all'esame di revisione della patente", "TT746.pdf"},
        {"Modulo TT 746 C", "Abilitazione professionale", "TT746C.pdf"},
        {"Modulo DTT 953I", "Rinnovo della patente di guida", "DTT953I.pdf"},
        {"Modulo DTT 954I", "Cambio di residenza", "DTT954I.pdf"},
        {"Modulo DTT PPC", "Permesso Provvisorio Circolazione", "PPC.pdf"},
        {"Modulo DTT PPG", "Permesso Provvisorio Guida", "PPG.pdf"},
        {"Modulo TT2118", "Domanda per Operazioni Relative ai Ciclomotori", "TT2118.pdf"},
    };
    const QVariantList rows = forms.rows();
    ASSERT_EQ(rows.size(), 11);
    for (int i = 0; i < 11; ++i) {
        const QVariantMap row = rows[i].toMap();
        EXPECT_EQ((QStringList{row.value("title").toString(), row.value("description").toString(),
                               row.value("filename").toString()}),
                  expected[i])
            << i;
        EXPECT_EQ(row.value("image").toString(), "qrc:/images/pdf_icon.png");
    }
}

TEST(ModulisticaViewControllerTest, ChoosingARowOpensItsFileAndClosingDismisses)
{
    ModulisticaViewController forms;
    QSignalSpy open(&forms, &ModulisticaViewController::openDocument);
    QSignalSpy dismiss(&forms, &ModulisticaViewController::dismissViewer);
    // Row 2 is TT2112.pdf; opening always asks for page index 0, and the selection returns to -1
    // while the viewer stays marked as shown until viewerClosed.
    forms.selectRow(2);
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0][0].toString(), AppResources::path("TT2112.pdf"));
    EXPECT_FALSE(open[0][0].toString().isEmpty());
    EXPECT_EQ(open[0][1].toInt(), 0);
    EXPECT_EQ(forms.selectedRow(), -1);
    EXPECT_TRUE(forms.viewerShown());
    forms.viewerClosed();
    EXPECT_EQ(dismiss.size(), 1);
    EXPECT_FALSE(forms.viewerShown());
    EXPECT_EQ(forms.selectedRow(), -1);

    // Index 11, one past the last row, and -1 are ignored without emitting openDocument.
    forms.selectRow(11);
    forms.selectRow(-1);
    EXPECT_EQ(open.size(), 1);
}

TEST(ModulisticaViewControllerTest, MissingFormGivesTheViewerNoPath)
{
    QTemporaryDir empty;
    const QByteArray saved = qgetenv("MOTORINA_RESOURCES_DIR");
    // Pointing the resources directory at an empty folder makes the lookup fail, so selecting a
    // form sends an empty path.
    qputenv("MOTORINA_RESOURCES_DIR", empty.path().toUtf8());
    // Nothing beside the test binary either.
    const bool besideBinary = !AppResources::path("PPG.pdf").isEmpty();
    ModulisticaViewController forms;
    QSignalSpy open(&forms, &ModulisticaViewController::openDocument);
    // Row 9 is the PPG form, whose file the lookup above was checked against.
    forms.selectRow(9);
    // The saved variable is restored before any skip or assertion can return early, so later tests
    // are not left with the empty folder.
    qputenv("MOTORINA_RESOURCES_DIR", saved);
    if (besideBinary)
        GTEST_SKIP() << "forms found beside the test binary";
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0][0].toString(), "");
}
