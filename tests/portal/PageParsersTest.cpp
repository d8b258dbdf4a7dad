/*
 * Checks the two portal page parsers against fixture pages and against variants built from
 * templates. Each parser is built from raw page bytes, and parse() yields an optional record.
 * FixturePages compares that record's toJson() with a JSON fixture, where the fixture text null
 * means the page must be rejected. The other tests patch a placeholder or a known row to probe one
 * rule at a time: the points cell, history point sums, the driver-row cell count, the statement
 * link, and record equality.
 */
#include "portal/DriverLicenseHistoryPage.h"
#include "portal/GeneralInfoPage.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {

// Selects which parser parseToJson builds, so one case table can mix both page kinds.
enum class Kind { Overview, History };

// Reduces both parsers to one shape: the record's JSON form, or nullopt when parse() rejects the
// page.
std::optional<QJsonObject> parseToJson(Kind kind, const QByteArray &bytes)
{
    if (kind == Kind::Overview) {
        GeneralInfoPage page(bytes);
        const auto data = page.parse();
        return data ? std::optional<QJsonObject>(data->toJson()) : std::nullopt;
    }
    DriverLicenseHistoryPage page(bytes);
    const auto data = page.parse();
    return data ? std::optional<QJsonObject>(data->toJson()) : std::nullopt;
}

// The expected record of a fixture page: its JSON form, or null when the page must not parse.
std::optional<QJsonObject> expectedJson(const QString &name)
{
    // Trimmed so that a trailing newline in the fixture file still matches the literal null.
    const QByteArray text = readFixture(name).trimmed();
    if (text == "null")
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    // A malformed fixture is reported but not fatal. The empty object doc.object() then returns
    // will not equal a real record, so the case also fails its comparison.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << name.toStdString() << ": " << error.errorString().toStdString();
    return doc.object();
}

// Renders a result for failure messages, printing null for a rejected page.
std::string show(const std::optional<QJsonObject> &json)
{
    return json ? QJsonDocument(*json).toJson(QJsonDocument::Indented).toStdString() : std::string("null");
}

void expectParse(Kind kind, const QByteArray &bytes, const std::optional<QJsonObject> &expected,
                 const std::string &label)
{
    const std::optional<QJsonObject> actual = parseToJson(kind, bytes);
    // Presence is compared first, so a page that parsed when it should have failed is still
    // reported with its actual output.
    EXPECT_EQ(actual.has_value(), expected.has_value()) << label << "\nactual: " << show(actual);
    // Contents are compared only when both sides exist; a mismatch in presence was already
    // reported above.
    if (actual && expected) {
        EXPECT_EQ(*actual, *expected) << label << "\nactual: " << show(actual) << "\nexpected: " << show(expected);
    }
}

} // namespace

TEST(PageParsers, FixturePages)
{
    const struct {
        Kind kind;
        const char *page;
        const char *expected;
    } cases[] = {
        // three vehicles (10 and 11 cells, texts after nested elements, missing cells), two centres
        {Kind::Overview, "overview_full.html", "overview_full.json"},
        {Kind::Overview, "overview_no_vehicles.html", "overview_no_vehicles.json"},
        // the 9-cell second row ends the list; the third row is not read
        {Kind::Overview, "overview_nine_cells.html", "overview_nine_cells.json"},
        {Kind::Overview, "overview_latin1.html", "overview_latin1.json"},
        {Kind::Overview, "overview_13_centre_cells.html", "overview_13_centre_cells.json"},
        {Kind::Overview, "overview_two_points_cells.html", "overview_two_points_cells.json"},
        {Kind::Overview, "not_html.txt", "not_html.json"},
        {Kind::Overview, "history_full.html", "not_html.json"},
        // point deltas, combined and single dates, texts after nested elements
        {Kind::History, "history_full.html", "history_full.json"},
        {Kind::History, "history_no_events.html", "history_no_events.json"},
        {Kind::History, "history_seven_event_cells.html", "history_seven_event_cells.json"},
        {Kind::History, "not_html.txt", "not_html.json"},
        {Kind::History, "overview_full.html", "not_html.json"},
    };
    // The cross-kind rows reuse the not_html expectation, so each parser must treat the other
    // kind's page exactly as it treats a non-HTML file.
    for (const auto &c : cases)
        expectParse(c.kind, readFixture(c.page), expectedJson(c.expected), c.page);
}

TEST(PageParsers, PointsCell)
{
    // The template holds a {{POINTS}} placeholder in its points cell and lists no vehicles or
    // centres.
    const QByteArray page = readFixture("overview_points_template.html");
    const struct {
        const char *cell;
        std::optional<int> points;
    } cases[] = {
        {"31", std::nullopt}, {"-2", std::nullopt}, {"0", 0},    {"30", 30},
        {"abc", 0},           {"", 0},              {" 7 punti", 7},
        {"<b>12</b>", 0}, // no text of the cell's own: 0 points
    };
    for (const auto &c : cases) {
        QByteArray bytes = page;
        bytes.replace("{{POINTS}}", c.cell);
        GeneralInfoPage parser(bytes);
        const auto data = parser.parse();
        if (!c.points) {
            EXPECT_FALSE(data.has_value()) << c.cell;
            continue;
        }
        ASSERT_TRUE(data.has_value()) << c.cell;
        EXPECT_EQ(data->driverLicensePoints, *c.points) << c.cell;
        EXPECT_TRUE(data->vehicles().isEmpty());
        EXPECT_TRUE(data->assistanceCenters().isEmpty());
    }
}

// The two point cells of a history row: added without overflow; a sum no licence can have counts
// as a cell without a number.
TEST(PageParsers, HistoryPointCells)
{
    const QByteArray page = readFixture("history_full.html");
    // The fixture's first event row must contain exactly these two cells, asserted next; otherwise
    // replace() would change nothing and every case would silently test the original row.
    const QByteArray firstRow = "<td>-5</td><td></td>";
    ASSERT_TRUE(page.contains(firstRow));
    const struct {
        const char *taken;
        const char *given;
        int delta;
    } cases[] = {
        {"-5", "", -5}, {"2", "3", 5}, {"abc", "", 0},
        {"2147483647", "1", 0}, {"-2147483648", "-1", 0}, {"99999999999", "", 0}, {"-30", "+15", -15},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.taken) + " / " + c.given);
        QByteArray bytes = page;
        bytes.replace(firstRow, QByteArray("<td>") + c.taken + "</td><td>" + c.given + "</td>");
        DriverLicenseHistoryPage parser(bytes);
        const auto data = parser.parse();
        ASSERT_TRUE(data.has_value());
        ASSERT_FALSE(data->events().isEmpty());
        // Only the first event is checked, because only the first row was patched.
        EXPECT_EQ(data->events().at(0).pointsDelta, c.delta);
    }
}

TEST(PageParsers, DriverCellCount)
{
    // The template's driver row is filled from {{DRIVER_CELLS}}, and its single event row is
    // fixed.
    const QByteArray page = readFixture("history_driver_template.html");
    const QByteArray six = "<td>B</td><td>U1</td><td>01/02/1970</td><td>VERDI PAOLO</td><td>01/01/2030</td><td>20</td>";
    const struct {
        QByteArray cells;
        bool parses;
    } cases[] = {
        {six, true},
        {"<td>B</td><td>U1</td><td>01/02/1970</td><td>VERDI PAOLO</td><td>01/01/2030</td>", false},
        {six + "<td>x</td>", false},
        {"", false},
    };
    for (const auto &c : cases) {
        QByteArray bytes = page;
        bytes.replace("{{DRIVER_CELLS}}", c.cells);
        DriverLicenseHistoryPage parser(bytes);
        const auto data = parser.parse();
        EXPECT_EQ(data.has_value(), c.parses) << c.cells.toStdString();
        if (data) {
            ASSERT_TRUE(data->additionalDriverData.has_value());
            // The upper-case name cell comes back title-cased.
            EXPECT_EQ(data->additionalDriverData->driverName, QString("Verdi Paolo"));
            ASSERT_EQ(data->events().size(), 1);
            EXPECT_EQ(data->events().at(0).pointsDelta, -5);
            EXPECT_EQ(data->events().at(0).cause, QString("Velocita'"));
        }
    }
}

TEST(PageParsers, StatementLink)
{
    const struct {
        QByteArray html;
        std::optional<QString> link;
    } cases[] = {
        {"<a id='linkEstrattoConto' href='http://127.0.0.1:8080/estratto?a=1&amp;b=2'>E</a>",
         QString("http://127.0.0.1:8080/estratto?a=1&b=2")},
        {"<p><a id='linkEstrattoConto' href='/a'>1</a></p><p><a id='linkEstrattoConto' href='/b'>2</a></p>",
         std::nullopt},
        {"<a id='linkEstrattoConto'>senza indirizzo</a>", std::nullopt},
        {"<a id='altroLink' href='/a'>E</a>", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GeneralInfoPage::getLinkForEstrattoConto(c.html), c.link) << c.html.toStdString();
    // The full fixture carries the absolute portal address that LocalPortal::setOverview rewrites
    // to the local server.
    EXPECT_EQ(GeneralInfoPage::getLinkForEstrattoConto(readFixture("overview_full.html")),
              QString("https://www.ilportaledellautomobilista.it/cittadino/private/EstrattoConto.page?id=42"));
}

TEST(PageParsers, SamePagesGiveEqualRecords)
{
    const QByteArray overview = readFixture("overview_full.html");
    const auto a = GeneralInfoPage(overview).parse();
    const auto b = GeneralInfoPage(overview).parse();
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->isEqual(*b));
    // A different fixture must not give an equal record.
    EXPECT_FALSE(a->isEqual(*GeneralInfoPage(readFixture("overview_nine_cells.html")).parse()));

    const QByteArray history = readFixture("history_full.html");
    const auto h1 = DriverLicenseHistoryPage(history).parse();
    const auto h2 = DriverLicenseHistoryPage(history).parse();
    ASSERT_TRUE(h1 && h2);
    EXPECT_TRUE(h1->isEqual(*h2));
    // A licence expiry missing from the page stays absent, and absent texts never compare equal.
    const auto n1 = DriverLicenseHistoryPage(readFixture("history_no_events.html")).parse();
    ASSERT_TRUE(n1.has_value());
    EXPECT_FALSE(n1->isEqual(*n1));
}
