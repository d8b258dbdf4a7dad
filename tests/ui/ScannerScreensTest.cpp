// The stolen-vehicle tab by clicks and keys in an offscreen window: the home, the plate and
// chassis searches, the archive's answers from a local archive server (listed, not listed,
// invalid plate, unreachable, cancelled), the plate check with its editor and keyboard, and the
// sighting report sent to a local HTTPS collection server. Each state is pictured at phone size
// and at a wide window size.

#include "ScannerTestSupport.h"
#include "ScreenTestSupport.h"
#include "TestSupport.h"

#include "core/AppConfig.h"
#include "core/NotificationCenter.h"
#include "scanner/StolenVehicleManager.h"
#include "ui/scanner/ModifyTargaLayout.h"
#include "ui/scanner/ScannerImage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFont>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QImage>
#include <QPainter>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <algorithm>
#include <memory>

using namespace screentest;
using namespace std::chrono_literals;

// gtest finds PrintTo by argument-dependent lookup in the namespace of the printed type, so
// defining it inside Qt's namespace makes every failing QString comparison print the text in
// quotes instead of raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

// Stands for a screen that opened the scanner to get a plate back.
class PlateReceiver : public QObject
{
    Q_OBJECT
public:
    // Q_INVOKABLE so QML can call it through the testCaller context property set in SetUp; each
    // call appends, so a plate delivered twice would show up as two entries.
    Q_INVOKABLE void setScannedPlate(const QString &plate) { plates.append(plate); }
    QStringList plates;
};

namespace {

// Resource URLs of the pages under test; showInWindow takes kHome as the root and may push a
// second page on top, which puts that page at depth 2.
const QString kHome = QStringLiteral("qrc:/qml/ui/scanner/StolenVehicleHome.qml");
const QString kPlateSearch = QStringLiteral("qrc:/qml/ui/scanner/StolenVehiclePlateSearch.qml");
const QString kTelaioSearch = QStringLiteral("qrc:/qml/ui/scanner/StolenVehicleTelaioSearch.qml");
const QString kResult = QStringLiteral("qrc:/qml/ui/scanner/StolenVehicleResultViewController.qml");
const QString kSelector = QStringLiteral("qrc:/qml/ui/scanner/PlateSelectorViewController.qml");
// The only path the local archive route answers; the recorded query strings come from requests to
// it.
const QString kQueryPath = QStringLiteral("/servpub/ver2/scar/ricerca_targa.asp");

// Texts of the result screen's status row; resultRows joins title and detail with '|', so these
// are compared as text + '|' with an empty detail.
const QString kWaiting = QStringLiteral("Verifica in corso...\n(click per annullare)");
const QString kUnreachable = QStringLiteral("Server irragiungibile\nRiprovare più tardi");
const QString kNotListed = QStringLiteral("Non risulta nell'archivio dei veicoli rubati");

// A text part of the upload as the collection server receives it.
QByteArray textPart(const char *name, const QByteArray &value)
{
    // The exact bytes of one text part, starting with its boundary line; for example
    // textPart("color", "FF0000") is the boundary, the form-data disposition naming color, a blank
    // line, then FF0000 and CRLF, so a contains() match proves the name and the value sit
    // together.
    return QByteArray("--------boundary--abcd-----\r\nContent-Disposition: form-data; name=\"") + name
           + "\"\r\n\r\n" + value + "\r\n";
}

QByteArray imageHead(const char *name)
{
    // Image parts use an attachment disposition whose filename is the part name plus ".jpg"; there
    // is no boundary in front, so this also serves as a search key for where an image part starts.
    return QByteArray("Content-Disposition: attachment; name=\"") + name + "\"; filename=\"" + name + ".jpg\"";
}

// The names of the upload's parts, in order.
QStringList partNames(const QByteArray &body)
{
    // Matches both the form-data and the attachment dispositions, so text and image parts are
    // listed alike; static, so the pattern is compiled once for all calls.
    static const QRegularExpression name(QStringLiteral("Content-Disposition: [a-z-]+; name=\"([^\"]+)\""));
    QStringList names;
    // globalMatch yields matches in the order they occur in the body, which is what lets tests
    // compare the upload's part order.
    for (const QRegularExpressionMatch &m : name.globalMatch(QString::fromUtf8(body)))
        names << m.captured(1);
    return names;
}

// The image sent in the part `name`, decoded.
QImage sentImage(const QByteArray &body, const char *name)
{
    // Without the part's header the result is a null image, whose size fails any size comparison.
    const qsizetype head = body.indexOf(imageHead(name));
    if (head < 0)
        return {};
    // The payload begins after the blank line that ends the part's headers (the +4 skips the CRLF
    // CRLF) and ends before the CRLF that precedes the next boundary; the closing boundary starts
    // with the same bytes, so the last part ends there as well.
    const qsizetype start = body.indexOf("\r\n\r\n", head) + 4;
    const qsizetype end = body.indexOf("\r\n--------boundary--abcd-----", start);
    // Decoded as JPEG only, so a payload in another format also comes back as a null image.
    return QImage::fromData(body.mid(start, end - start), "JPG");
}

QString textOf(QQuickItem *item, const char *property = "text")
{
    // A missing item yields "<missing>" rather than a crash, so the comparison that uses it fails
    // with a readable value.
    return item ? item->property(property).toString() : QStringLiteral("<missing>");
}

// The open alert as "title|message"; empty when none is open.
QString openAlert(QObject *window)
{
    // findChildren searches the whole object tree below the window; a dialog counts when either
    // opened or visible is true, and the first such dialog wins.
    for (QObject *dialog : window->findChildren<QObject *>(QStringLiteral("alertDialog")))
        if (dialog->property("opened").toBool() || dialog->property("visible").toBool())
            return dialog->property("title").toString() + u'|' + dialog->property("message").toString();
    return {};
}

void tap(QQuickItem *item)
{
    // These fatal assertions return only from tap; the calling test goes on, with the failure
    // recorded.
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->window());
    // Grabbing renders the window, so a page pushed a moment ago has its geometry and visibility
    // up to date before the visibility check and the click.
    item->window()->grabWindow(); // lays out a page pushed just before
    ASSERT_TRUE(item->isVisible()) << item->objectName().toStdString();
    click(item);
}

// The item of the screen on top of the stack with this objectName (pages below may hold the same names).
QQuickItem *onTop(QObject *window, const QString &objectName)
{
    return findItem(currentScreen(window), objectName);
}

QString screenTitle(QObject *window)
{
    QQuickItem *screen = currentScreen(window);
    // Reads navigationTitle from the top screen; with no screen the title is an empty string.
    return screen ? screen->property("navigationTitle").toString() : QString();
}

// The rows of the result screen as "title|detail", in order.
QStringList resultRows(QObject *window)
{
    QStringList rows;
    // One-element sentinel lists ("<no list>", "<row missing>") make a list comparison fail
    // visibly instead of passing on an empty result.
    QQuickItem *list = onTop(window, QStringLiteral("resultList"));
    if (!list)
        return {QStringLiteral("<no list>")};
    // The row count is the model's count property, and each row's item comes from listRow; with no
    // model the count is 0 and the result is an empty list.
    QObject *model = list->property("model").value<QObject *>();
    const int count = model ? model->property("count").toInt() : 0;
    for (int i = 0; i < count; ++i) {
        QQuickItem *row = listRow(list, i);
        rows << (row ? textOf(row, "title") + u'|' + textOf(row, "detail") : QStringLiteral("<row missing>"));
    }
    return rows;
}

// The visible items below `item` (in the item tree) with this objectName.
void collect(QQuickItem *item, const QString &objectName, QList<QQuickItem *> *found)
{
    // An invisible item stops the walk, so nothing under a hidden item is collected.
    if (!item || !item->isVisible())
        return;
    if (item->objectName() == objectName)
        found->append(item);
    for (QQuickItem *child : item->childItems())
        collect(child, objectName, found);
}

// The section headers of the screen on top, top to bottom.
QStringList headers(QObject *window)
{
    QList<QQuickItem *> items;
    collect(currentScreen(window), QStringLiteral("sectionHeaderText"), &items);
    // Item-tree order need not match on-screen order, so the headers are sorted by the scene y of
    // their top-left corner; std::sort is not stable, so two headers at the same height have no
    // fixed order.
    std::sort(items.begin(), items.end(),
              [](QQuickItem *a, QQuickItem *b) { return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y(); });
    QStringList texts;
    for (QQuickItem *item : items)
        texts << textOf(item);
    return texts;
}

bool spinnerShown(QObject *window)
{
    QQuickItem *spinner = onTop(window, QStringLiteral("resultSpinner"));
    // The spinner counts only while it is both visible and running.
    return spinner && spinner->isVisible() && spinner->property("running").toBool();
}

class ScannerScreens : public ::testing::Test
{
protected:
    // Runs once, before any test of the suite; the HTTPS collection server of every fixture is
    // reached after it.
    static void SetUpTestSuite() { trustTestCertificateAuthority(); }
    // The engine returned by engine() serves every test of the suite, so it is released only after
    // the last one.
    static void TearDownTestSuite() { releaseEngine(); }

    void SetUp() override
    {
        // Records each query exactly as sent (fully encoded) and answers with the stolen fixture
        // only for plate AB123CD; any other plate, such as XY987ZW or AB12, gets the not-stolen
        // page.
        m_archive.server().route(kQueryPath, [this](const QHttpServerRequest &request) {
            m_queries.append(request.url().query(QUrl::FullyEncoded));
            const QString plate = QUrlQuery(request.url()).queryItemValue("NumeroTarga", QUrl::FullyDecoded);
            return QHttpServerResponse("text/html", readFixtureFile(QStringLiteral(MOTORINA_SCANNER_FIXTURES_DIR), plate == "AB123CD" ? "stolen.html" : "not_stolen.html"));
        });
        // Keeps every upload body and answers with m_uploadAnswer, which a test can change before
        // sending to get a refusal.
        m_collector.server().route("/furti/submitPlate.php", [this](const QHttpServerRequest &request) {
            m_uploads.append(request.body());
            return QHttpServerResponse("application/json", m_uploadAnswer);
        });
        // Each test starts with the archive pointing at the local server; tests may call pointAt
        // again to point elsewhere.
        pointAt(m_archive.baseUrl());
        // QML property literals given to push or showInWindow can name testCaller to reach
        // m_receiver.
        engine().rootContext()->setContextProperty(QStringLiteral("testCaller"), &m_receiver);
    }

    void TearDown() override
    {
        // m_receiver is destroyed with the fixture, so the context property is cleared before that
        // happens.
        engine().rootContext()->setContextProperty(QStringLiteral("testCaller"), nullptr);
        // Called with an empty path after each test; the next SetUp writes and loads its own
        // settings through pointAt.
        AppConfig::load(QString());
    }

    void pointAt(const QUrl &archive)
    {
        // Rewrites the same ini file each time: the archive URL as given, the report URL of this
        // fixture's collector, and hash_text=1234.
        loadTestConfig(m_dir.filePath("motorina.ini"),
                       {"stolen/base_url=" + archive.toString(), "reports/base_url=" + m_collector.baseUrl().toString(),
                        "reports/hash_text=1234"});
    }

    // Pictures the window at phone size and at a wide size, each saved as `name` (the wide one
    // with a "-wide" suffix); leaves it at phone size.
    void shoot(QObject *window, const QString &name)
    {
        // Wide first, phone last, so the window is back at 390x780 for the taps that follow;
        // waitForImages before each grab keeps pictures from catching images still loading.
        QQuickWindow *w = quickWindow(window);
        ASSERT_TRUE(w);
        w->resize(1000, 850);
        waitForImages(window);
        grab(window, QStringLiteral("scanner-%1-wide").arg(name));
        w->resize(390, 780);
        waitForImages(window);
        const QImage phone = grab(window, QStringLiteral("scanner-%1").arg(name));
        // Dividing by the device pixel ratio compares the logical size, whatever the screen's
        // scale.
        EXPECT_EQ(phone.size() / phone.devicePixelRatio(), QSize(390, 780));
    }

    // Pushes `page` with the properties (a QML object literal, may name context properties).
    void push(QObject *window, const QString &page, const QString &properties)
    {
        // The depth before the push is kept so the wait below demands exactly one more page.
        QObject *s = stack(window);
        ASSERT_TRUE(s);
        const int depth = s->property("depth").toInt();
        // Evaluated with the stack as scope object, so push resolves to the stack's own method and
        // the properties literal can use context properties such as testCaller; for example page
        // kSelector with "{caller: testCaller}" becomes
        // push("qrc:/...PlateSelectorViewController.qml", {caller: testCaller}).
        QQmlExpression push(engine().rootContext(), s,
                            QStringLiteral("push(\"%1\", %2)").arg(page, properties));
        push.evaluate();
        ASSERT_FALSE(push.hasError()) << push.error().toString().toStdString();
        ASSERT_TRUE(waitForDepth(window, depth + 1));
    }

    // The result screen once the archive answered (or the failure came).
    void waitForAnswer(QObject *window)
    {
        // The answer is in once the top screen is titled "Risultati ricerca", the spinner is gone
        // and no row still shows the waiting text; on a timeout the rows are printed joined by " /
        // ".
        ASSERT_TRUE(waitUntil([&] {
            QQuickItem *screen = currentScreen(window);
            return screen && screen->property("navigationTitle").toString() == "Risultati ricerca" && !spinnerShown(window)
                   && !resultRows(window).join("").contains("Verifica in corso");
        })) << resultRows(window).join(" / ").toStdString();
    }

    // Holds the ini written by pointAt for the lifetime of the fixture.
    QTemporaryDir m_dir;
    LocalHttpServer m_archive;
    LocalHttpsServer m_collector{"server.pem", "server.key"};
    QStringList m_queries;
    QList<QByteArray> m_uploads;
    // The default answer, used unless a test replaces it before sending.
    QByteArray m_uploadAnswer = R"({"id":1,"success":true})";
    PlateReceiver m_receiver;
};

} // namespace

TEST_F(ScannerScreens, HomeOffersTheThreeChecksAndOpensTheSearches)
{
    // No page is pushed on top, so the home alone is at depth 1.
    auto window = showInWindow(kHome, QString(), QStringLiteral("{}"), 390, 780);
    ASSERT_TRUE(window);
    EXPECT_EQ(screenTitle(window.get()), "Furti");
    const struct {
        const char *name, *title, *detail, *image;
    } rows[] = {
        {"homeScanner", "Scanner Targhe", "Scanner video per targhe di veicoli rubati", "furti_radar2.png"},
        {"homePlate", "Verifica Targa", "Verifica se una targa è nell'archivio veicoli rubati", "blank_plate.png"},
        {"homeTelaio", "Verifica Telaio", "Verifica se un telaio è nell'archivio veicoli rubati", "telaio2.png"},
    };
    for (const auto &r : rows) {
        QQuickItem *row = findItem(window.get(), r.name);
        ASSERT_TRUE(row) << r.name;
        EXPECT_EQ(textOf(row, "title"), QString::fromUtf8(r.title));
        EXPECT_EQ(textOf(row, "detail"), QString::fromUtf8(r.detail));
        // Only the end of the image path is compared; the file itself must exist among the
        // resources.
        EXPECT_TRUE(textOf(row, "image").endsWith(r.image));
        EXPECT_TRUE(QFile::exists(":/images/" + QString::fromLatin1(r.image))) << r.image;
        // Each home row must be at least 99 units tall.
        EXPECT_GE(row->height(), 99);
    }
    shoot(window.get(), "home");

    // Each search opens with its field focused; Escape comes back.
    const struct {
        const char *row, *title;
    } searches[] = {{"homePlate", "Verifica targa"}, {"homeTelaio", "Verifica telaio"}};
    for (const auto &s : searches) {
        // Each search opens at depth 2 with its field focused within two seconds and the search
        // button disabled while the field is empty; Escape pops it back to depth 1.
        tap(findItem(window.get(), s.row));
        ASSERT_TRUE(waitForDepth(window.get(), 2));
        EXPECT_EQ(screenTitle(window.get()), s.title);
        QQuickItem *field = onTop(window.get(), "searchField");
        ASSERT_TRUE(field);
        EXPECT_TRUE(waitUntil([&] { return field->hasActiveFocus(); }, 2000ms));
        EXPECT_FALSE(onTop(window.get(), "searchButton")->isEnabled());
        pressKey(window.get(), Qt::Key_Escape);
        ASSERT_TRUE(waitForDepth(window.get(), 1));
    }

    // The scanner row opens the live scanner when it is built, and never breaks the home.
    tap(findItem(window.get(), "homeScanner"));
    // Without the live scanner page among the resources the tap pushes nothing and the home stays
    // at depth 1.
    const bool scannerBuilt = QFile::exists(":/qml/ui/scanner/PlateRecognizerViewController.qml");
    ASSERT_TRUE(waitForDepth(window.get(), scannerBuilt ? 2 : 1));
    if (scannerBuilt)
        EXPECT_EQ(screenTitle(window.get()), "Scanner Targhe");
}

TEST_F(ScannerScreens, SearchesTrimUpperCaseAndNeedEnoughCharacters)
{
    // From these cases: a 4-character plate and a 10-character chassis number search, while 3 and
    // 9 characters do not; both query fields are always sent, the unused one empty, and spaces
    // around the text are dropped only in the query.
    const struct {
        const QString page;
        const char *typed;
        bool searches;
        const char *query; // what the archive receives
        const char *firstRow;
        const char *shot;
    } cases[] = {
        {kPlateSearch, " ab12 ", true, "NumeroTarga=AB12&NumeroTelaio=", "Targa|AB12", "plate-search"},
        {kPlateSearch, "  ab1  ", false, "", "", "plate-search-short"},
        {kTelaioSearch, "zfa1234567", true, "NumeroTarga=&NumeroTelaio=ZFA1234567", "Telaio|ZFA1234567", "telaio-search"},
        {kTelaioSearch, " 123456789 ", false, "", "", "telaio-search-short"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        m_queries.clear();
        const bool plate = c.page == kPlateSearch;
        // Created before the window is shown, so warnings printed while the page loads are
        // counted.
        LogCounter fallback("Font defaulted to Helvetica");
        // The search page is pushed on the home, at depth 2.
        auto window = showInWindow(kHome, c.page, QStringLiteral("{}"), 390, 780);
        ASSERT_TRUE(window);
        QQuickItem *field = onTop(window.get(), "searchField");
        // The plate font is not installed here: plates fall back to Helvetica (said once), chassis
        // numbers use the system font.
        EXPECT_EQ(fallback.count(), plate ? 1 : 0);
        if (plate)
            EXPECT_EQ(field->property("font").value<QFont>().family(), "Helvetica");
        ASSERT_TRUE(waitUntil([&] { return field && field->hasActiveFocus(); }, 2000ms));
        typeInto(field, QString::fromLatin1(c.typed));
        // Letters turn upper case as they are typed.
        EXPECT_EQ(textOf(field), QString::fromLatin1(c.typed).toUpper());
        QQuickItem *button = onTop(window.get(), "searchButton");
        EXPECT_EQ(button->isEnabled(), c.searches);
        shoot(window.get(), c.shot);

        pressKey(window.get(), Qt::Key_Return);
        if (!c.searches) {
            // Nothing happens: no screen, no query, the text as it was.
            QCoreApplication::processEvents();
            EXPECT_EQ(stack(window.get())->property("depth").toInt(), 2);
            EXPECT_EQ(textOf(field), QString::fromLatin1(c.typed).toUpper());
            EXPECT_TRUE(m_queries.isEmpty());
            continue;
        }
        // The result screen is the third page; the archive answers not-stolen here because neither
        // AB12 nor the chassis number is AB123CD.
        ASSERT_TRUE(waitForDepth(window.get(), 3));
        waitForAnswer(window.get());
        EXPECT_EQ(m_queries, QStringList{c.query});
        EXPECT_EQ(resultRows(window.get()), (QStringList{c.firstRow, kNotListed + u'|'}));
        // The result screen hides the tab bar and the field kept no line break.
        EXPECT_TRUE(currentScreen(window.get())->property("hidesBottomBarWhenPushed").toBool());
        pressKey(window.get(), Qt::Key_Escape);
        ASSERT_TRUE(waitForDepth(window.get(), 2));
        // Return started the search without leaving a line break in the field.
        EXPECT_FALSE(textOf(field).contains('\n'));
    }
}

TEST_F(ScannerScreens, ResultShowsEveryAnswerOfTheArchive)
{
    // Takes a port the system just handed out and closes it when the probe goes out of scope, so
    // the unreachable case points at a local port with no listener.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    const QString noteHeader = QStringLiteral("Direz.Centrale Polizia Criminale\nDati pervenutifino al 12/12/2026");
    // queries counts only requests that reached the local archive: the invalid plate is never
    // sent, and the unreachable case goes to the closed port.
    const struct {
        const char *name;
        const char *properties;
        bool reachable;
        QStringList rows;
        QStringList headers;
        int queries;
    } cases[] = {
        {"stolen", "{plate: 'AB123CD', telaio: ''}", true,
         {"Targa|AB 123 CD", "Telaio|ZFA199000001234567", "Modello|PUNTO 1.2", "Marca|FIAT", "Tipo|",
          QStringLiteral("Denuncia di furto il 01/12/2026 presso la Questura di Forlì|"), "Prepara notifica|"},
         {noteHeader, "Notifica"}, 1},
        {"not-stolen", "{plate: 'XY987ZW', telaio: ''}", true, {"Targa|XY987ZW", kNotListed + u'|'},
         {"Direz.Centrale Polizia Criminale\nDati pervenuti fino al 12/12/2026"}, 1},
        // Too short to ask: nothing is sent.
        {"invalid", "{plate: 'AB1', telaio: ''}", true, {"Targa|Targa invalida", kUnreachable + u'|'},
         {"Direz.Centrale Polizia Criminale"}, 0},
        {"unreachable", "{plate: 'AB123CD', telaio: ''}", false, {"Targa|AB123CD", kUnreachable + u'|'},
         {"Direz.Centrale Polizia Criminale"}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_queries.clear();
        // Each case loads its own archive address before the result screen is shown.
        pointAt(c.reachable ? m_archive.baseUrl() : QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort)));
        // The result screen is pushed directly on the home, at depth 2, and starts its query on
        // its own.
        auto window = showInWindow(kHome, kResult, QString::fromLatin1(c.properties), 390, 780);
        ASSERT_TRUE(window);
        waitForAnswer(window.get());
        EXPECT_EQ(resultRows(window.get()), c.rows);
        EXPECT_EQ(headers(window.get()), c.headers);
        EXPECT_EQ(m_queries.size(), c.queries);
        // The archive's footer is under every answer.
        EXPECT_EQ(textOf(onTop(window.get(), "footerTitle")), "Direzione Centrale Polizia Criminale");
        EXPECT_EQ(textOf(onTop(window.get(), "footerNote")),
                  "Le notizie relative ad auto, motoveicoli e targhe rubato hanno valore puramente informativo e di "
                  "nessun valore legale.");
        QQuickItem *police = onTop(window.get(), "policeImage");
        ASSERT_TRUE(police);
        // 1 is the value of Image.Ready in QML's Image status.
        EXPECT_EQ(police->property("status").toInt(), 1 /* Image.Ready */);
        shoot(window.get(), QStringLiteral("result-%1").arg(c.name));
        // Taps on the rows that only show something change nothing.
        tap(onTop(window.get(), "resultPlate"));
        EXPECT_EQ(stack(window.get())->property("depth").toInt(), 2);
        EXPECT_EQ(resultRows(window.get()), c.rows);
    }
}

TEST_F(ScannerScreens, WaitingRowCancelsAndTheQueryRunsAgainOnReturn)
{
    // The held server keeps the request open, so the result screen stays in its waiting state
    // until cancelled.
    HeldHttpServer held;
    pointAt(held.baseUrl());
    auto window = showInWindow(kHome, kResult, QStringLiteral("{plate: 'AB123CD', telaio: ''}"), 390, 780);
    ASSERT_TRUE(window);
    // Waits until the request has arrived and its head has been read, so the screen is surely
    // waiting on it.
    ASSERT_TRUE(waitUntil([&] { return held.requestCount() == 1 && !held.requestHead(0).isEmpty(); }));
    EXPECT_TRUE(spinnerShown(window.get()));
    EXPECT_EQ(resultRows(window.get()), (QStringList{"Targa|AB123CD", kWaiting + u'|'}));
    QQuickItem *waiting = onTop(window.get(), "resultStatus");
    ASSERT_TRUE(waiting);
    EXPECT_EQ(textOf(waiting, "accessory"), "disclosure");
    shoot(window.get(), "result-waiting");

    // Tapping the waiting row cancels: the spinner stops, the status shows the unreachable text,
    // the manager returns to Idle and the held connection is closed from the client side.
    tap(waiting);
    ASSERT_TRUE(waitUntil([&] { return !spinnerShown(window.get()); }));
    EXPECT_EQ(resultRows(window.get()), (QStringList{"Targa|AB123CD", kUnreachable + u'|'}));
    EXPECT_EQ(StolenVehicleManager::instance()->connectionType(), StolenVehicleManager::Idle);
    ASSERT_TRUE(waitUntil([&] { return !held.isOpen(0); }));
    shoot(window.get(), "result-cancelled");

    // Back from a screen above it, the result asks again.
    pointAt(m_archive.baseUrl());
    push(window.get(), kTelaioSearch, QStringLiteral("{}"));
    pressKey(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    waitForAnswer(window.get());
    EXPECT_EQ(m_queries, QStringList{"NumeroTarga=AB123CD&NumeroTelaio="});
    // Row index 6, the seventh row, appears only in the stolen answer that AB123CD gets.
    EXPECT_EQ(resultRows(window.get()).value(6), "Prepara notifica|");
}

TEST_F(ScannerScreens, PlateCheckTypesWithTheKeyboardsAndSearches)
{
    QTemporaryDir images;
    // A crop like one the scanner would pass: 200x44, dark text on white.
    QImage plate(200, 44, QImage::Format_RGB32);
    plate.fill(Qt::white);
    {
        // A plate crop as the scanner would hand it: dark characters on white.
        QPainter painter(&plate);
        QFont font = painter.font();
        font.setPixelSize(34);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(plate.rect(), Qt::AlignCenter, QStringLiteral("AB 123 CD"));
    }
    QImage vehicle(640, 480, QImage::Format_RGB32);
    vehicle.fill(QColor(40, 90, 160));
    ASSERT_TRUE(plate.save(images.filePath("plate.png")));
    ASSERT_TRUE(vehicle.save(images.filePath("vehicle.png")));
    const QString plateUrl = QUrl::fromLocalFile(images.filePath("plate.png")).toString();
    const QString vehicleUrl = QUrl::fromLocalFile(images.filePath("vehicle.png")).toString();

    // Not recognised: empty positions, the fallback images, the message to type it.
    auto window = showInWindow(kHome, QString(), QStringLiteral("{}"), 390, 780);
    ASSERT_TRUE(window);
    // With plateImage and vehicleImage null, the fallback file URLs are the images shown; 'AB12'
    // is not seven characters, and the editor keeps only seven-character plates (see the
    // PlateEditor test), so every position starts empty.
    push(window.get(), kSelector,
         QStringLiteral("{plateText: 'AB12', shape: 1, plateImage: null, fallbackPlateImage: '%1', vehicleImage: null,"
                        " fallbackVehicleImage: '%2', caller: null, isExternalCall: false,"
                        " gpsCoord: {latitude: 44.2225, longitude: 12.0408, horizontalAccuracy: 8,"
                        " timestamp: new Date(2026, 11, 13, 10, 30, 0)}}")
             .arg(plateUrl, vehicleUrl));
    EXPECT_EQ(screenTitle(window.get()), "Verifica targa");
    EXPECT_EQ(textOf(onTop(window.get(), "plateMessage")),
              "Targa non identificata. Inserire manualmente la targa del veicolo, quindi premere \"Conferma\"");
    // Reads the seven positions in order, with "_" for an empty one, so "AB92__E" means positions
    // 5 and 6 are empty.
    auto plateChars = [&] {
        QString text;
        for (int i = 1; i <= 7; ++i)
            text += textOf(onTop(window.get(), QStringLiteral("plateChar%1").arg(i))).isEmpty()
                        ? QStringLiteral("_")
                        : textOf(onTop(window.get(), QStringLiteral("plateChar%1").arg(i)));
        return text;
    };
    EXPECT_EQ(plateChars(), "_______");
    auto *plateImage = qobject_cast<ScannerImage *>(onTop(window.get(), "plateImage"));
    auto *vehicleImage = qobject_cast<ScannerImage *>(onTop(window.get(), "vehicleImage"));
    ASSERT_TRUE(plateImage && vehicleImage);
    EXPECT_EQ(plateImage->image().size(), QSize(200, 44));
    EXPECT_EQ(vehicleImage->image().size(), QSize(640, 480));
    EXPECT_FALSE(plateImage->paintedRect().isEmpty());
    // The positions of letters and digits of a one-row plate.
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(onTop(window.get(), QStringLiteral("plateChar%1").arg(i))->property("tag").toInt(),
                  (i >= 3 && i <= 5) ? ModifyTargaLayout::Digit : ModifyTargaLayout::Letter) << i;
    // Confirm stays disabled while positions are empty, and the CANC key is hidden.
    EXPECT_FALSE(onTop(window.get(), "selectorSearch")->isEnabled());
    EXPECT_FALSE(onTop(window.get(), "key__CANC")->isVisible());
    shoot(window.get(), "selector-empty");

    // On-screen keys fill the positions in turn; the last position stays selected.
    for (const char *key : {"A", "B", "1", "2", "3", "C", "D", "E"})
        tap(onTop(window.get(), QStringLiteral("key_%1").arg(QLatin1String(key))));
    EXPECT_EQ(plateChars(), "AB123CE");
    EXPECT_TRUE(onTop(window.get(), "plateChar7")->property("selected").toBool());
    // A tapped position becomes the selected one; the physical keyboard types there.
    tap(onTop(window.get(), "plateChar3"));
    EXPECT_TRUE(onTop(window.get(), "plateChar3")->property("selected").toBool());
    // 9 goes into position 3 and the selection moves on to 4; the two Right presses bring it to 6.
    pressKey(window.get(), Qt::Key_9);
    EXPECT_EQ(plateChars(), "AB923CE");
    pressKey(window.get(), Qt::Key_Right);
    pressKey(window.get(), Qt::Key_Right);
    // Backspace clears the selected position; from an empty one it goes back first.
    pressKey(window.get(), Qt::Key_Backspace);
    EXPECT_EQ(plateChars(), "AB923_E");
    pressKey(window.get(), Qt::Key_Backspace);
    EXPECT_EQ(plateChars(), "AB92__E");
    EXPECT_TRUE(onTop(window.get(), "plateChar5")->property("selected").toBool());
    // 3 fills position 5 and C fills 6; D lands on 7 and stays there.
    pressKey(window.get(), Qt::Key_3);
    pressKey(window.get(), Qt::Key_C);
    pressKey(window.get(), Qt::Key_D); // on the last position, which stays selected
    EXPECT_EQ(plateChars(), "AB923CD");
    EXPECT_TRUE(onTop(window.get(), "plateChar7")->property("selected").toBool());
    // Four Left presses go from position 7 to 3, where 1 replaces 9 and the selection moves on to
    // 4.
    for (int i = 0; i < 4; ++i)
        pressKey(window.get(), Qt::Key_Left);
    pressKey(window.get(), Qt::Key_1);
    EXPECT_EQ(plateChars(), "AB123CD");
    EXPECT_TRUE(onTop(window.get(), "plateChar4")->property("selected").toBool());
    shoot(window.get(), "selector-typed");

    // Conferma (or Enter) opens the archive's answer for the typed plate, photos and position along.
    ASSERT_TRUE(onTop(window.get(), "selectorSearch")->isEnabled());
    // Enter does what Conferma does: the result is pushed at depth 3 and queries the typed plate.
    pressKey(window.get(), Qt::Key_Return);
    ASSERT_TRUE(waitForDepth(window.get(), 3));
    waitForAnswer(window.get());
    EXPECT_EQ(m_queries, QStringList{"NumeroTarga=AB123CD&NumeroTelaio="});
    const QStringList rows = resultRows(window.get());
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows.first(), "Targa|AB 123 CD");
    EXPECT_EQ(rows.last(), "Prepara notifica|");
    QQuickItem *result = currentScreen(window.get());
    // The photos come from the fallback images given to the selector and the position from its
    // gpsCoord, all passed on to the result screen.
    EXPECT_EQ(ScannerImage::toImage(result->property("vehiclePhoto")).size(), QSize(640, 480));
    EXPECT_EQ(ScannerImage::toImage(result->property("platePhoto")).size(), QSize(200, 44));
    EXPECT_DOUBLE_EQ(result->property("gpsCoord").toMap().value("latitude").toDouble(), 44.2225);
}

TEST_F(ScannerScreens, RecognisedPlateGoesBackToTheScreenThatOpenedTheScanner)
{
    QTemporaryDir images;
    QImage plate(120, 100, QImage::Format_RGB32);
    plate.fill(Qt::yellow);
    ASSERT_TRUE(plate.save(images.filePath("plate.png")));
    const QString plateUrl = QUrl::fromLocalFile(images.filePath("plate.png")).toString();

    // Opener, scanner, plate check: the plate goes to the opener's setScannedPlate and the stack
    // returns to the opener.
    auto window = showInWindow(kHome, kTelaioSearch, QStringLiteral("{}"), 390, 780);
    ASSERT_TRUE(window);
    push(window.get(), QStringLiteral("qrc:/scanner-test/ScannerStandIn.qml"), QStringLiteral("{isExternalCall: true}"));
    push(window.get(), kSelector,
         QStringLiteral("{plateText: 'AB12345', shape: 2, plateImage: '%1', fallbackPlateImage: null,"
                        " vehicleImage: null, fallbackVehicleImage: null, caller: testCaller, isExternalCall: true,"
                        " gpsCoord: null}")
             .arg(plateUrl));
    EXPECT_EQ(textOf(onTop(window.get(), "plateMessage")),
              "Verificare la corrispondenza della targa rilevata, quindi premere \"Conferma\"");
    // Two rows: two letters above five digits.
    QQuickItem *first = onTop(window.get(), "plateChar1");
    QQuickItem *third = onTop(window.get(), "plateChar3");
    ASSERT_TRUE(first && third);
    EXPECT_LT(first->mapToScene({0, 0}).y() + first->height(), third->mapToScene({0, 0}).y() + 1);
    EXPECT_EQ(third->property("tag").toInt(), ModifyTargaLayout::Digit);
    EXPECT_EQ(textOf(third), "1");
    EXPECT_TRUE(first->property("selected").toBool());
    shoot(window.get(), "selector-caller");

    tap(onTop(window.get(), "selectorSearch"));
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    EXPECT_EQ(m_receiver.plates, QStringList{"AB12345"});
    EXPECT_EQ(screenTitle(window.get()), "Verifica telaio");
    EXPECT_TRUE(m_queries.isEmpty());
}

TEST_F(ScannerScreens, ReportIsCheckedSentWithEveryPartAndKeptOnFailure)
{
    QTemporaryDir images;
    QImage plate(200, 44, QImage::Format_RGB32);
    plate.fill(Qt::white);
    QImage vehicle(64, 48, QImage::Format_RGB32);
    vehicle.fill(Qt::darkGreen);
    ASSERT_TRUE(plate.save(images.filePath("plate.png")));
    ASSERT_TRUE(vehicle.save(images.filePath("vehicle.png")));

    auto window = showInWindow(kHome, QString(), QStringLiteral("{}"), 390, 780);
    ASSERT_TRUE(window);
    // With photos and a position, the report sends the image and position parts; the timestamp is
    // given in UTC.
    push(window.get(), kResult,
         QStringLiteral("{plate: 'AB123CD', telaio: '', vehiclePhoto: '%1', platePhoto: '%2',"
                        " gpsCoord: {latitude: 44.2225, longitude: 12.0408, horizontalAccuracy: 8,"
                        " timestamp: new Date(Date.UTC(2026, 11, 13, 9, 30, 0))}}")
             .arg(QUrl::fromLocalFile(images.filePath("vehicle.png")).toString(),
                  QUrl::fromLocalFile(images.filePath("plate.png")).toString()));
    waitForAnswer(window.get());
    // From the keyboard: down the rows to "Prepara notifica", Return opens the form.
    for (int i = 0; i < 6; ++i)
        pressKey(window.get(), Qt::Key_Down);
    pressKey(window.get(), Qt::Key_Return);
    ASSERT_TRUE(waitForDepth(window.get(), 3));
    EXPECT_EQ(screenTitle(window.get()), "Notifica");
    QQuickItem *email = findTextField(onTop(window.get(), "emailRow"));
    ASSERT_TRUE(email);
    EXPECT_TRUE(waitUntil([&] { return email->hasActiveFocus(); }, 2000ms));
    QQuickItem *send = onTop(window.get(), "sendButton");
    EXPECT_EQ(textOf(send), "Invia notifica al server");
    shoot(window.get(), "report-empty");

    // A wrong address stops the send before anything leaves.
    typeInto(email, QStringLiteral("mario.rossi@example"));
    tap(send);
    ASSERT_TRUE(waitUntil([&] { return !openAlert(window.get()).isEmpty(); }, 3000ms));
    EXPECT_EQ(openAlert(window.get()), "Email non valida|Si prega di scrivere una email valida o lasciare il campo vuoto");
    shoot(window.get(), "report-email-alert");
    pressKey(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return openAlert(window.get()).isEmpty(); }, 3000ms));
    EXPECT_TRUE(m_uploads.isEmpty());
    EXPECT_EQ(stack(window.get())->property("depth").toInt(), 3);

    // The colour from the list: swatches, a check mark on the chosen one, closed on choice.
    tap(onTop(window.get(), "colorButton"));
    ASSERT_TRUE(waitForDepth(window.get(), 4));
    EXPECT_EQ(screenTitle(window.get()), "Colore");
    QQuickItem *colors = onTop(window.get(), "colorList");
    ASSERT_TRUE(colors);
    // 17 colours; index 14 is Rosso, with no accessory until it is chosen.
    EXPECT_EQ(colors->property("count").toInt(), 17);
    shoot(window.get(), "colors");
    QQuickItem *red = listRow(colors, 14);
    ASSERT_TRUE(red);
    EXPECT_EQ(textOf(red, "title"), "Rosso");
    EXPECT_EQ(textOf(red, "accessory"), "none");
    EXPECT_EQ(findItem(red, "colorSwatch")->property("color").value<QColor>(), QColor(255, 0, 0));
    // Choosing closes the list (back to depth 3) and the form's square takes the colour.
    tap(red);
    ASSERT_TRUE(waitForDepth(window.get(), 3));
    EXPECT_EQ(onTop(window.get(), "colorSquare")->property("color").value<QColor>(), QColor(255, 0, 0));
    // Opened again, the list marks the chosen colour.
    tap(onTop(window.get(), "colorButton"));
    ASSERT_TRUE(waitForDepth(window.get(), 4));
    EXPECT_EQ(textOf(listRow(onTop(window.get(), "colorList"), 14), "accessory"), "checkmark");
    pressKey(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitForDepth(window.get(), 3));

    tap(email);
    // Ctrl+A then Backspace empties the field; the new address is typed with spaces around it,
    // which are gone in the upload.
    pressKey(window.get(), Qt::Key_A, Qt::ControlModifier);
    pressKey(window.get(), Qt::Key_Backspace);
    ASSERT_EQ(textOf(email), "");
    typeInto(email, QStringLiteral("  mario.rossi@example.it "));
    // Tab goes on to the first switch, Space turns it on.
    pressKey(window.get(), Qt::Key_Tab);
    QQuickItem *nearSwitch = findItem(onTop(window.get(), "nearRow"), "switchRowSwitch");
    ASSERT_TRUE(nearSwitch);
    EXPECT_TRUE(nearSwitch->hasActiveFocus());
    pressKey(window.get(), Qt::Key_Space);
    EXPECT_TRUE(nearSwitch->property("checked").toBool());
    typeInto(onTop(window.get(), "notesField"), QStringLiteral("Parcheggiata da due giorni"));
    typeInto(onTop(window.get(), "locationField"), QStringLiteral("Via Roma 1, Forlì"));
    shoot(window.get(), "report-filled");

    // Sending: read-only fields, no back button, the button cancels; the server has every part.
    tap(send);
    EXPECT_EQ(textOf(send), "Annulla");
    EXPECT_TRUE(email->property("readOnly").toBool());
    EXPECT_TRUE(onTop(window.get(), "notesField")->property("readOnly").toBool());
    EXPECT_FALSE(onTop(window.get(), "nearRow")->isEnabled());
    EXPECT_FALSE(onTop(window.get(), "navigationBackButton")->isVisible());
    EXPECT_TRUE(onTop(window.get(), "sendSpinner")->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !openAlert(window.get()).isEmpty(); }));
    EXPECT_EQ(openAlert(window.get()),
              "Dati inviati!|I dati sono stati trasmessi con successo. Provvederemo a fornire statistiche quando "
              "saranno stati raccolti dati sufficienti.");
    ASSERT_EQ(m_uploads.size(), 1);
    const QByteArray body = m_uploads.first();
    // Text parts come first and the two images last, vehicle before plate.
    EXPECT_EQ(partNames(body),
              (QStringList{"udid", "hash", "color", "plate", "telaio", "model", "manufacturer", "type", "report",
                           "is_user_near", "is_owner", "email", "notes", "notes_location", "latitude", "longitude",
                           "capture_time", "timezone", "user_type", "vehicle_image", "plate_image"}));
    EXPECT_TRUE(body.startsWith(textPart("udid", "") + textPart("hash", "81dc9bdb52d04dc20036dbd8313ed055")));
    EXPECT_EQ(sentImage(body, "vehicle_image").size(), QSize(64, 48));
    EXPECT_EQ(sentImage(body, "plate_image").size(), QSize(200, 44));
    // The closing boundary carries the two extra dashes that end a multipart body.
    EXPECT_TRUE(body.endsWith("--------boundary--abcd-------\r\n"));
    // Expected values: colour as hex from Rosso, the plate spaced as the archive gave it, the
    // chassis number from the stolen answer, the trimmed address, Forlì as UTF-8 bytes, and
    // coordinates with six decimals (44.2225 becomes 44.222500).
    for (const QByteArray &part :
         {textPart("color", "FF0000"), textPart("plate", "AB 123 CD"), textPart("telaio", "ZFA199000001234567"),
          textPart("is_user_near", "1"), textPart("is_owner", "0"), textPart("email", "mario.rossi@example.it"),
          textPart("notes", "Parcheggiata da due giorni"), textPart("notes_location", "Via Roma 1, Forl\xc3\xac"),
          textPart("latitude", "44.222500"), textPart("longitude", "12.040800"),
          textPart("user_type", "MTR_iphone"), imageHead("vehicle_image"), imageHead("plate_image")})
        EXPECT_TRUE(body.contains(part)) << part.toStdString();
    // Only the start of the capture time is compared; the rest of its value is not checked.
    EXPECT_TRUE(body.contains("name=\"capture_time\"\r\n\r\n2026-12-13 "));
    EXPECT_LT(body.indexOf(imageHead("vehicle_image")), body.indexOf(imageHead("plate_image")));
    shoot(window.get(), "report-sent");
    // Closing the alert goes back to the result, which asks the archive again.
    const int queries = int(m_queries.size());
    pressKey(window.get(), Qt::Key_Return);
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    waitForAnswer(window.get());
    EXPECT_EQ(m_queries.size(), queries + 1);
}

TEST_F(ScannerScreens, RefusedOrCancelledUploadKeepsTheForm)
{
    auto window = showInWindow(kHome, QString(), QStringLiteral("{}"), 390, 780);
    ASSERT_TRUE(window);
    // A result without photos or position, like a manual search.
    push(window.get(), kResult, QStringLiteral("{plate: 'AB123CD', telaio: ''}"));
    waitForAnswer(window.get());
    tap(onTop(window.get(), "prepareReport"));
    ASSERT_TRUE(waitForDepth(window.get(), 3));
    QQuickItem *email = findTextField(onTop(window.get(), "emailRow"));
    QQuickItem *send = onTop(window.get(), "sendButton");
    typeInto(email, QStringLiteral("anna@example.org"));
    // Tapping the owner row turns its switch on, which is sent as is_owner 1.
    tap(onTop(window.get(), "ownerRow"));

    // Outcomes of uploads the form did not start say nothing.
    NotificationCenter::defaultCenter().post(QStringLiteral("postOK"));
    NotificationCenter::defaultCenter().post(QStringLiteral("postFAIL"));
    QCoreApplication::processEvents();
    EXPECT_EQ(openAlert(window.get()), QString());
    EXPECT_EQ(stack(window.get())->property("depth").toInt(), 3);

    // The server says no.
    m_uploadAnswer = R"({"success":false})";
    tap(send);
    ASSERT_TRUE(waitUntil([&] { return !openAlert(window.get()).isEmpty(); }));
    const QString serverError = QStringLiteral(
        "Errore server|La connessione è stata cancellata o il server non risponde. Si prega di riprovare più tardi");
    EXPECT_EQ(openAlert(window.get()), serverError);
    ASSERT_EQ(m_uploads.size(), 1);
    // A manual search has no photos and no position: those parts stay out.
    EXPECT_EQ(partNames(m_uploads.first()),
              (QStringList{"udid", "hash", "color", "plate", "telaio", "model", "manufacturer", "type", "report",
                           "is_user_near", "is_owner", "email", "notes", "notes_location", "timezone", "user_type"}));
    EXPECT_TRUE(m_uploads.first().contains(textPart("is_owner", "1")));
    EXPECT_TRUE(m_uploads.first().contains(textPart("color", "")));
    shoot(window.get(), "report-refused");
    // Return closes the alert; the form stays at depth 3 with its text, switches and buttons as
    // before sending.
    pressKey(window.get(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return openAlert(window.get()).isEmpty(); }, 3000ms));
    // Still open, contents and buttons as before: it can be sent again.
    EXPECT_EQ(stack(window.get())->property("depth").toInt(), 3);
    EXPECT_EQ(textOf(email), "anna@example.org");
    EXPECT_FALSE(email->property("readOnly").toBool());
    EXPECT_TRUE(findItem(onTop(window.get(), "ownerRow"), "switchRowSwitch")->property("checked").toBool());
    EXPECT_EQ(textOf(send), "Invia notifica al server");
    EXPECT_TRUE(onTop(window.get(), "navigationBackButton")->isVisible());

    // A server that holds the upload: "Annulla" ends it with the same alert.
    HeldHttpServer held;
    // The report URL takes the held server's address with the https scheme; the test needs only
    // that the held server counts one request before the send is cancelled.
    loadTestConfig(m_dir.filePath("motorina.ini"),
                   {"stolen/base_url=" + m_archive.baseUrl().toString(),
                    "reports/base_url=" + held.baseUrl().toString().replace("http:", "https:"), "reports/hash_text=1234"});
    tap(send);
    EXPECT_EQ(textOf(send), "Annulla");
    ASSERT_TRUE(waitUntil([&] { return held.requestCount() == 1; }));
    shoot(window.get(), "report-sending");
    // The second tap on Annulla ends the held upload with the server-error alert, restores the
    // label and leaves the manager Idle.
    tap(send);
    ASSERT_TRUE(waitUntil([&] { return !openAlert(window.get()).isEmpty(); }));
    EXPECT_EQ(openAlert(window.get()), serverError);
    EXPECT_EQ(textOf(send), "Invia notifica al server");
    EXPECT_EQ(StolenVehicleManager::instance()->connectionType(), StolenVehicleManager::Idle);
}

TEST(PlateEditor, PositionsOutsideOneToSevenAndOtherLengthsChangeNothing)
{
    ModifyTargaLayout editor;
    const struct {
        const char *targa;
        const char *kept;
    } lengths[] = {{"AB123CD", "AB123CD"}, {"AB123CDE", ""}, {"AB123C", ""}, {"", ""}};
    for (const auto &c : lengths) {
        editor.setTarga(QStringLiteral("ZZ999ZZ"));
        editor.setTarga(QString::fromLatin1(c.targa));
        EXPECT_EQ(editor.getTarga(), QString::fromLatin1(c.kept)) << c.targa;
    }

    editor.setTarga(QStringLiteral("AB123CD"));
    editor.selectBtn(3);
    QStringList pressed;
    // Records each targaBtnPressed as "pos:type", so emitted signals can be compared as text.
    QObject::connect(&editor, &ModifyTargaLayout::targaBtnPressed, [&](int pos, int type) {
        pressed << QStringLiteral("%1:%2").arg(pos).arg(type);
    });
    // Positions 0, 8 and -1 lie outside 1 to 7: setting a character, selecting and pressing there
    // change nothing, emit nothing, and report type 0.
    for (int pos : {0, 8, -1}) {
        editor.setChar(QStringLiteral("X"), pos);
        editor.selectBtn(pos);
        editor.pressBtn(pos);
        EXPECT_EQ(editor.getBtnType(pos), 0) << pos;
    }
    // Pressing the position already selected emits nothing.
    editor.pressBtn(3); // already selected
    EXPECT_EQ(editor.getTarga(), "AB123CD");
    EXPECT_EQ(editor.getSelectBtn(), 3);
    EXPECT_TRUE(pressed.isEmpty());
    // Pressing another position emits its number and type (6 and Letter) and makes it the selected
    // one.
    editor.pressBtn(6);
    EXPECT_EQ(pressed, QStringList{QStringLiteral("6:%1").arg(ModifyTargaLayout::Letter)});
    EXPECT_EQ(editor.getSelectBtn(), 6);
    // An empty character removes the position instead of blanking it: AB123CD becomes the
    // six-character AB13CD.
    editor.setChar(QString(), 4);
    EXPECT_EQ(editor.getTarga(), "AB13CD");
}

#include "ScannerScreensTest.moc"
