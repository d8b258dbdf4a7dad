/*
 * Tests StolenVehiclePage, which turns the raw bytes of an archive answer into optional vehicle
 * data through parse(); pageData() returns the same result afterwards. Pages come from fixture
 * files or from answerPage, which rebuilds the element nesting the reader walks. The tests check
 * the field values, which pages give no result at all, the exact log lines one parse writes, the
 * fixed-size buffer that field texts are gathered in, and the static cleanLineFeedsAndSpaces
 * helper.
 */
#include "ScannerTestSupport.h"
#include "TestSupport.h"
#include "scanner/StolenVehiclePage.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

namespace {

// Every line logged under the system's categories while the object lives, in order.
class LogLines
{
public:
    // Capture lasts only while the object lives: the constructor installs the handler and the
    // destructor puts the previous one back. Two live objects would share the one static list.
    LogLines()
    {
        // Turns on every category under the prefix, so lines that are off by default still reach
        // the handler.
        QLoggingCategory::setFilterRules(QStringLiteral("motorina.*=true"));
        // The list is static because a QtMessageHandler is a plain function pointer with no object
        // behind it. Clearing it here drops anything an earlier object gathered.
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogLines::collect);
    }
    ~LogLines() { qInstallMessageHandler(m_previous); }
    const QStringList &lines() const { return s_lines; }

private:
    static void collect(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        // Messages with a null category or from another category are dropped, so the comparison
        // sees only the system's own lines.
        if (context.category && QByteArray(context.category).startsWith("motorina."))
            s_lines << message;
    }

    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// An answer page with the archive's nesting: the data note in the third font of the first
// paragraph, the five vehicle fields in the second cells of a table, the report in the paragraph
// after it. `cells` are the inner HTML of the five second cells (fewer rows when shorter).
QByteArray answerPage(const QString &note, const QStringList &cells, const QString &reportHtml)
{
    // value() with a default labels any row after the fifth "Altro".
    static const QStringList labels{"Targa", "Telaio", "Modello", "Marca", "Tipo"};
    QString rows;
    for (int i = 0; i < cells.size(); ++i)
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>\n").arg(labels.value(i, "Altro"), cells.at(i));
    // The three-argument arg() fills %1, %2 and %3 in one pass, so a '%' inside the note or a cell
    // is not substituted again.
    const QString html = QStringLiteral(
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head><body>\n"
        "<div><table><tr><td>logo</td></tr></table>\n"
        "<table><tr><td>\n"
        "<table><tr><td>1</td></tr></table><table><tr><td>2</td></tr></table><table><tr><td>3</td></tr></table>\n"
        "<table><tbody><tr><td>menu</td></tr><tr><td>\n"
        "<table><tbody><tr><td>titolo</td></tr><tr><td>sx</td><td>\n"
        "<table><tbody><tr><td>\n"
        "<p><font>a</font><font>b</font><font><em><strong>%1</strong></em></font></p>\n"
        "<div><table>\n%2</table>\n<p>%3</p></div>\n"
        "</td></tr></tbody></table>\n"
        "</td></tr></tbody></table>\n"
        "</td></tr></tbody></table>\n"
        "</td></tr></table></div></body></html>\n")
                             .arg(note, rows, reportHtml);
    // The bytes are UTF-8, which is what the page's meta tag declares.
    return html.toUtf8();
}

// Five cells, each holding its text one element down, so every field is found as a first child.
const QStringList kCells{"<p>AB123CD</p>", "<p>ZFA1990000012345</p>", "<p>PUNTO</p>", "<p>FIAT</p>",
                         "<p>AUTOVETTURA</p>"};

} // namespace

TEST(StolenVehiclePage, ReadsTheArchiveAnswerWithItsEncodingAndLineBreaks)
{
    StolenVehiclePage page(readFixture("stolen.html"));
    const auto data = page.parse();
    ASSERT_TRUE(data.has_value());
    // The note is broken by CR LF in the fixture. Cleaning removes that pair without putting a
    // space in its place, so the two words join, as in the "A\r\nB" case below.
    EXPECT_EQ(data->datiPervenuti, QStringLiteral("Dati pervenutifino al 12/12/2026"));
    EXPECT_EQ(data->plate, QStringLiteral("AB 123 CD"));
    EXPECT_EQ(data->telaio, QStringLiteral("ZFA199000001234567"));
    EXPECT_EQ(data->model, QStringLiteral("PUNTO 1.2"));
    EXPECT_EQ(data->manufacturer, QStringLiteral("FIAT"));
    // The type cell holds an empty element: empty text, not the make before it.
    EXPECT_EQ(data->type, QString());
    // type is optional. Here it is present but empty, which is not the same as having no value.
    ASSERT_TRUE(data->type.has_value());
    // Text lying directly in the report paragraph is not taken; the page is ISO-8859-1.
    EXPECT_EQ(data->report, QStringLiteral("Denuncia di furto il 01/12/2026 presso la Questura di Forlì"));
    EXPECT_TRUE(data->isStolen);
    // parse() also keeps its result, and pageData() returns that copy.
    EXPECT_EQ(page.pageData(), *data);
}

TEST(StolenVehiclePage, EmptyChassisMeansNotStolenEvenWithOtherTexts)
{
    StolenVehiclePage page(readFixture("not_stolen.html"));
    const auto data = page.parse();
    ASSERT_TRUE(data.has_value());
    EXPECT_FALSE(data->isStolen);
    // The empty chassis alone decides isStolen. Plate, model and report are still read and
    // returned.
    EXPECT_EQ(data->telaio, QString());
    EXPECT_EQ(data->plate, QStringLiteral("AB123CD"));
    EXPECT_EQ(data->model, QStringLiteral("PUNTO"));
    EXPECT_EQ(data->report, QStringLiteral("Nessuna denuncia"));
}

TEST(StolenVehiclePage, PagesWithoutAResultGiveNothing)
{
    // Every case must give no value; the label goes into the failure message.
    const struct {
        const char *what;
        QByteArray page;
    } cases[] = {
        {"six nodes only", readFixture("six_nodes.html")},
        {"other page", readFixture("no_result.html")},
        {"no bytes", QByteArray()},
        {"garbage", QByteArray("\x01\x02<<<>>>\xff\xfe not html at all")},
        {"data note without text", answerPage("", kCells, "<b>x</b>")},
        {"data note inside a further element", answerPage("<span>nota</span>", kCells, "<b>x</b>")},
    };
    for (const auto &c : cases) {
        StolenVehiclePage page(c.page);
        EXPECT_FALSE(page.parse().has_value()) << c.what;
    }
}

TEST(StolenVehiclePage, LogsOnlyTheReaderLines)
{
    // The reader logs these two lines around every parse, whatever the page holds.
    const QString ctor = "called VM_XML_StolenVehicle constructor";
    const QString dtor = "called VM_XML_StolenVehicle destructor";
    // A page that parses but does not match is logged whole, between two lines of 26 dashes.
    const QString dashes(26, '-');
    const QByteArray otherPage = readFixture("no_result.html");
    const QByteArray garbage("\x01\x02<<<>>>\xff\xfe not html at all");
    const struct {
        const char *what;
        QByteArray page;
        QStringList lines;
    } cases[] = {
        {"answer", readFixture("stolen.html"), {ctor, dtor}},
        {"six nodes only", readFixture("six_nodes.html"), {ctor, dtor}},
        {"no bytes", QByteArray(), {ctor, "XPATH: Zero pointer for HTML.", dtor}},
        {"other page", otherPage, {ctor, dashes, QString::fromUtf8(otherPage), dashes, "XPATH: Nodes was nil.", dtor}},
        {"garbage", garbage, {ctor, dashes, QString::fromUtf8(garbage), dashes, "XPATH: Nodes was nil.", dtor}},
    };
    for (const auto &c : cases) {
        // A new LogLines per case clears the capture. page is declared after log, so page is
        // destroyed first and its destructor line is still captured.
        LogLines log;
        StolenVehiclePage page(c.page);
        page.parse();
        EXPECT_EQ(log.lines(), c.lines) << c.what;
    }
}

TEST(StolenVehiclePage, FieldsFollowFirstChildrenAndTheReportFollowsSiblings)
{
    // The plate cell nests its text three elements deep and holds a tab run. The model cell starts
    // with a blank text, and the make cell is empty.
    const QByteArray html = answerPage(
        "Dati pervenuti", {"<p><b><i>AB\t\t123</i></b></p>", "<p>ZFA 1</p>", "<p> <b>hidden behind a blank</b></p>",
                           "<p></p>", "<p>AUTOVETTURA</p>"},
        "diretto <b>uno</b> <b></b><span><i>annidato</i></span><b>due</b> fine");
    StolenVehiclePage page(html);
    const auto data = page.parse();
    ASSERT_TRUE(data.has_value());
    // The walk goes down first children p, b, i to the text, and the tab run collapses to one
    // space.
    EXPECT_EQ(data->plate, QStringLiteral("AB 123"));
    // The walk stops at the first child; a leading blank text hides the element after it.
    EXPECT_EQ(data->model, QString());
    EXPECT_EQ(data->manufacturer, QString());
    // The last field of the same table is still read after the two empty ones.
    EXPECT_EQ(data->type, QStringLiteral("AUTOVETTURA"));
    // Children whose own first child is an element ("annidato") are skipped, and so is direct text.
    EXPECT_EQ(data->report, QStringLiteral("uno due"));
}

TEST(StolenVehiclePage, FieldBufferKeepsTheWholePiecesThatFitAndWarnsOnce)
{
    // Every piece takes its text plus one space; 999 bytes fit beside the terminator.
    const QString nine = QStringLiteral("<b>ABCDEFGHI</b>").repeated(99); // 99 × 10 = 990 bytes
    struct Case {
        const char *what;
        QString report;
        int expectedPieces;
        QString lastPiece;
        int warnings;
    } cases[] = {
        {"exactly full", nine + "<b>ABCDEFGH</b>", 100, "ABCDEFGH", 0},
        {"one byte over", nine + "<b>ABCDEFGHI</b><b>Z</b>", 99, "ABCDEFGHI", 1},
    };
    for (const Case &c : cases) {
        // Each counter starts at zero, so the count belongs to this case alone.
        LogCounter tooBig("XML_innerHTML - string too big!");
        StolenVehiclePage page(answerPage("nota", kCells, c.report));
        const auto data = page.parse();
        ASSERT_TRUE(data.has_value()) << c.what;
        // report is dereferenced directly; the case relies on the report field being present.
        const QStringList pieces = data->report->split(' ');
        EXPECT_EQ(pieces.size(), c.expectedPieces) << c.what;
        EXPECT_EQ(pieces.last(), c.lastPiece) << c.what;
        EXPECT_EQ(tooBig.count(), c.warnings) << c.what;
    }

    // A single text over 999 bytes does not fit at all; the other fields are unaffected.
    LogCounter tooBig("XML_innerHTML - string too big!");
    QStringList cells = kCells;
    // 1200 bytes cannot fit in 999, so the plate comes back empty but present.
    cells[0] = "<p>" + QString(1200, 'X') + "</p>";
    StolenVehiclePage page(answerPage("nota", cells, "<b>r</b>"));
    const auto data = page.parse();
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->plate, QString());
    EXPECT_EQ(data->telaio, QStringLiteral("ZFA1990000012345"));
    // The chassis still comes through, so the vehicle still counts as stolen.
    EXPECT_TRUE(data->isStolen);
    EXPECT_EQ(tooBig.count(), 1);
}

TEST(StolenVehiclePage, CleanLineFeedsAndSpaces)
{
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {"A\r\nB", "AB"},
        {"A\t\tB ", "A B"},
        {"   ", ""},
        {"", ""},
        {"  uno   due\ttre  ", "uno due tre"},
        {"A\nB", "A\nB"},
        {"A\rB", "A\rB"},
        {"A\n\r\nB", "A\nB"},
        {"Forlì \r\n Cesena", "Forlì Cesena"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StolenVehiclePage::cleanLineFeedsAndSpaces(c.in), c.out) << qPrintable(c.in);
}
