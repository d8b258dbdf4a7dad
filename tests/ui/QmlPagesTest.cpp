// Loads every QML page the screens carry (everything under qrc:/qml/ui, found by walking the
// resources, so new screens are covered as they arrive) with its view model, and takes offscreen
// pictures of the reference and information tabs.

#include "ScreenTestSupport.h"
#include "TestSupport.h"

#include "core/AppResources.h"
#include "core/PageViewReporter.h"
#include "app/GuidabookAppDelegate.h"
#include "app/SharedGuiStyle.h"
#include "ui/common/UrlOpener.h"
#include "reference/ViolationsDbManager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QFont>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>

using screentest::findTextField;
using screentest::grab;
using screentest::showInWindow;
using screentest::waitForImages;

namespace {

QStringList g_warnings;
QtMessageHandler g_previous = nullptr;
void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Only warnings and critical messages are kept; debug and info messages are left out of the
    // list, so they can never fail a test that checks it.
    if (type == QtWarningMsg || type == QtCriticalMsg)
        g_warnings << message;
    // The message is always passed on to the handler that was installed before, so collected
    // warnings still reach the usual test output as well.
    g_previous(type, context, message);
}

// All tests share one engine pointer that is set once for the suite. Each test gets a fresh
// fixture, so the violations database is opened again before every test body runs.
class QmlPagesTest : public ::testing::Test
{
protected:
    // One engine for the whole suite: the shared style is a single-engine singleton.
    static void SetUpTestSuite() { engine = &screentest::engine(); }

    // The shared engine is released after the last test of the suite, and the pointer is cleared
    // so nothing later in the run can reach it.
    static void TearDownTestSuite()
    {
        screentest::releaseEngine();
        engine = nullptr;
    }

    // Opening the violations database is a precondition for every test here; if it fails, the test
    // body does not run.
    void SetUp() override { ASSERT_TRUE(ViolationsDbManager::instance()->openViolationsDataBase()); }

    static QQmlEngine *engine;

    // As a member, this is constructed before SetUp runs and destroyed after the test body, so it
    // spans the whole test.
    TestDataDir m_data;
};

QQmlEngine *QmlPagesTest::engine = nullptr;

// Every *.qml file under the resource root is collected, recursively. The paths start with ":"
// (for example ":/qml/ui/about/AboutVomelViewController.qml"), which is why the caller puts "qrc"
// in front to make a URL.
QStringList allPages()
{
    QStringList pages;
    QDirIterator it(QStringLiteral(":/qml/ui"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        pages << it.next();
    // Sorting gives a fixed order, because the iterator does not promise one. Failures then always
    // show up in the same sequence.
    pages.sort();
    return pages;
}

// Only every third pixel in each direction is sampled. An image 390 wide and 724 high gives 130 ×
// 242 = 31,460 samples. The result counts the distinct RGB values among those samples, not among
// all pixels.
int distinctColours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

// The colour of the navigation bar, sampled on its top edge between the back button and the title.
QColor barColour(const QImage &image)
{
    // The sample point is a quarter of the way across and two pixels down. For an image 390 wide
    // that is the pixel at (97, 2).
    return image.pixelColor(image.width() / 4, 2);
}

} // namespace

// Each page is built from its resource URL on the shared engine. The test fails if the page cannot
// be created or if any warning it logs points at a QML file under qrc:/qml/ui/.
TEST_F(QmlPagesTest, EveryPageLoadsWithItsViewModel)
{
    const QStringList pages = allPages();
    // An empty list would make the loop below pass without checking anything, so the list is
    // required to have at least one page.
    ASSERT_FALSE(pages.isEmpty());
    // The pages of this slice must be among them.
    for (const char *page : {":/qml/ui/reference/ViolationsViewController.qml", ":/qml/ui/reference/ModulisticaViewController.qml",
                             ":/qml/ui/about/AboutVomelViewController.qml", ":/qml/ui/common/PdfViewerPage.qml"})
        EXPECT_TRUE(pages.contains(QString::fromLatin1(page))) << page;

    for (const QString &file : pages) {
        g_warnings.clear();
        // The collecting handler is installed only around creation and one round of event
        // processing. Warnings logged by other tests or by later teardown are therefore not
        // counted against the page.
        g_previous = qInstallMessageHandler(collectWarnings);
        QQmlComponent component(engine, QUrl(QStringLiteral("qrc") + file));
        std::unique_ptr<QObject> object(component.create());
        // One event pass lets bindings and deferred work that queue events run, so any warnings
        // they raise are caught before the handler is removed.
        QCoreApplication::processEvents();
        qInstallMessageHandler(g_previous);
        EXPECT_TRUE(object) << file.toStdString() << ": " << component.errorString().toStdString();
        QStringList pageWarnings;
        // Warnings are filtered to those that mention a QML file of the pages. Warnings from Qt
        // itself or from other sources do not fail the page.
        for (const QString &w : std::as_const(g_warnings))
            if (w.contains(QStringLiteral("qrc:/qml/ui/")))
                pageWarnings << w;
        EXPECT_TRUE(pageWarnings.isEmpty()) << file.toStdString() << ":\n" << pageWarnings.join('\n').toStdString();
    }
}

TEST_F(QmlPagesTest, ReferenceAndInformationTabsDraw)
{
    // Each entry names a screenshot, a root page, an optional page pushed on top, and the
    // properties for the pushed page as a QML object literal. An empty "pushed" string means the
    // root page is shown alone.
    const struct {
        const char *name;
        const char *page;
        const char *pushed;
        const char *properties;
    } screens[] = {
        {"violazioni", "qrc:/qml/ui/reference/ViolationsViewController.qml", "", "{}"},
        {"violazioni-articolo", "qrc:/qml/ui/reference/ViolationsViewController.qml",
         "qrc:/qml/ui/reference/ViolationDetailViewController.qml",
         "{title: 'Art. 142', articleTitle: 'Limiti di velocità', articleId: 2, page: 3, highlight: ''}"},
        {"modulistica", "qrc:/qml/ui/reference/ModulisticaViewController.qml", "", "{}"},
        {"info", "qrc:/qml/ui/about/AboutVomelViewController.qml", "", "{}"},
        {"altre-app", "qrc:/qml/ui/about/AboutVomelViewController.qml", "qrc:/qml/ui/about/OtherApplications.qml", "{}"},
    };
    for (const auto &s : screens) {
        std::unique_ptr<QObject> window =
            showInWindow(*engine, QString::fromUtf8(s.page), QString::fromUtf8(s.pushed), QString::fromUtf8(s.properties));
        ASSERT_TRUE(window) << s.name;
        const QImage image = grab(window.get(), QString::fromLatin1(s.name));
        ASSERT_FALSE(image.isNull()) << s.name;
        // A page that drew real content should show more than 20 distinct colours among the
        // sampled pixels. A blank or single-colour window falls far below that.
        EXPECT_GT(distinctColours(image), 20) << s.name << ": the page drew next to nothing";
        const QColor bar = barColour(image);
        // The sampled bar pixel must have red close to 0.5 and green close to 0.0, each within
        // 0.02 on the 0–1 scale. Blue is not checked.
        EXPECT_NEAR(bar.redF(), 0.5, 0.02) << s.name << ": navigation bar tint";
        EXPECT_NEAR(bar.greenF(), 0.0, 0.02) << s.name;
    }
}

// The shell's own window, with its tab list written in instead of coming from the launch: the bar
// is hidden while the article screen is on top of the violations tab, and back when it is popped.
TEST_F(QmlPagesTest, ArticleScreenHidesTheTabBar)
{
    // The real shell QML is read as text, so its tab source can be replaced before it is compiled.
    QFile file(QStringLiteral(":/qml/app/Main.qml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString qml = QString::fromUtf8(file.readAll());
    // The placeholder must be present. If the binding were renamed, the replace below would
    // quietly do nothing and the real tabs would load instead.
    ASSERT_TRUE(qml.contains(QStringLiteral("AppDelegate.tabs")));
    qml.replace(QStringLiteral("AppDelegate.tabs"),
                QStringLiteral("[{title: 'Violazioni', icon: '', page: 'qrc:/qml/ui/reference/ViolationsViewController.qml'},"
                               " {title: 'Info', icon: '', page: 'qrc:/qml/ui/about/AboutVomelViewController.qml'}]"));
    // The last closing brace is taken to be the end of the root object. Inserting before it makes
    // the two helper functions members of the window, which invokeMethod can then call by name.
    const qsizetype end = qml.lastIndexOf('}');
    ASSERT_GT(end, 0);
    // Both helpers act on the stack of the current tab and use StackView.Immediate, so the push
    // and pop finish without an animation the test would have to wait out.
    qml.insert(end, QStringLiteral(
        "function pushOnCurrent(url, props) { tabStacks.itemAt(currentTab).push(url, props, StackView.Immediate) }\n"
        "function popCurrent() { tabStacks.itemAt(currentTab).pop(StackView.Immediate) }\n"));
    QQmlComponent component(engine);
    // Giving the patched text the shell's own resource URL makes relative references in it resolve
    // exactly as they do for the real file.
    component.setData(qml.toUtf8(), QUrl(QStringLiteral("qrc:/qml/app/Main.qml")));
    std::unique_ptr<QObject> window(component.create());
    ASSERT_TRUE(window) << component.errorString().toStdString();
    auto *quickWindow = qobject_cast<QQuickWindow *>(window.get());
    ASSERT_TRUE(quickWindow);
    // The shell is ready once it reports a current screen. Checking the bar before that point
    // could read its state too early.
    ASSERT_TRUE(waitUntil([&] { return window->property("currentScreen").value<QObject *>() != nullptr; }));
    EXPECT_FALSE(window->property("tabBarHidden").toBool());
    const auto barShown = [&] {
        const QImage image = grab(window.get(), QStringLiteral("shell-tab-bar"));
        // The bar is judged by one pixel: the horizontal middle, three pixels above the bottom
        // edge. Its colour must match this exact value.
        return image.pixelColor(image.width() / 2, image.height() - 3) == QColor(0x1c, 0x1c, 0x1c);
    };
    EXPECT_TRUE(barShown());

    const QVariant page = QStringLiteral("qrc:/qml/ui/reference/ViolationDetailViewController.qml");
    // These are the same article properties used for the "violazioni-articolo" screenshot, so the
    // pushed detail screen is the same one.
    const QVariant properties = QVariantMap{{"title", "Art. 142"}, {"articleTitle", QStringLiteral("Limiti di velocità")},
                                            {"articleId", 2}, {"page", 3}, {"highlight", ""}};
    QMetaObject::invokeMethod(window.get(), "pushOnCurrent", Q_ARG(QVariant, page), Q_ARG(QVariant, properties));
    EXPECT_TRUE(waitUntil([&] { return window->property("tabBarHidden").toBool(); }));
    const QImage article = grab(window.get(), QStringLiteral("violazioni-articolo-shell"));
    // With the article on top, the bottom pixel must be any colour other than the bar's, which
    // shows the bar is really gone from the picture.
    EXPECT_NE(article.pixelColor(article.width() / 2, article.height() - 3), QColor(0x1c, 0x1c, 0x1c));

    QMetaObject::invokeMethod(window.get(), "popCurrent");
    // Popping uncovers the violations screen, and the flag and the drawn bar must both come back.
    EXPECT_TRUE(waitUntil([&] { return !window->property("tabBarHidden").toBool(); }));
    EXPECT_TRUE(barShown());
}

TEST_F(QmlPagesTest, PdfViewerShowsTheRequestedPage)
{
    // The test needs the bundled document; an empty path stops it before any viewer is built.
    const QString path = AppResources::path(QStringLiteral("CodiceDellaStrada.pdf"));
    ASSERT_FALSE(path.isEmpty());
    // A minimal window loads the viewer page through a Loader and exposes the loaded item as
    // "page", so its properties can be set from C++.
    const QString qml = QStringLiteral(
        "import QtQuick\nimport QtQuick.Controls\n"
        "ApplicationWindow { width: 390; height: 724; visible: true\n"
        "  Loader { id: loader; anchors.fill: parent; source: \"qrc:/qml/ui/common/PdfViewerPage.qml\" }\n"
        "  property var page: loader.item }");
    QQmlComponent component(engine);
    component.setData(qml.toUtf8(), QUrl(QStringLiteral("qrc:/viewer.qml")));
    std::unique_ptr<QObject> window(component.create());
    ASSERT_TRUE(window) << component.errorString().toStdString();
    QObject *viewer = window->property("page").value<QObject *>();
    ASSERT_TRUE(viewer);
    // The page index is set before the file path, so it is already in place when loading starts.
    viewer->setProperty("pageIndex", 2);
    viewer->setProperty("filePath", path);
    // The document must finish loading ("available") before the viewer can report that it has
    // scrolled to the page ("positioned").
    ASSERT_TRUE(waitUntil([&] { return viewer->property("available").toBool(); }));
    EXPECT_TRUE(waitUntil([&] { return viewer->property("positioned").toBool(); }));
    EXPECT_EQ(viewer->property("currentPage").toInt(), 2);
    // The pages really scrolled: the third page's top is near the top of the view.
    QObject *table = nullptr;
    // The table view is found by a class-name prefix, which also matches derived class names. If
    // several match, the last one found is used.
    for (QObject *child : viewer->findChildren<QObject *>())
        if (QByteArray(child->metaObject()->className()).startsWith("QQuickTableView"))
            table = child;
    ASSERT_TRUE(table);
    // Fitted to the width of the view, with the third page's top at the top of the view: the pages
    // are all the same height, so the view starts two pages' share of the way down.
    EXPECT_LT(viewer->property("renderScale").toDouble(), 1.0);
    // The fraction of the total content height scrolled past, measured from the table's origin.
    // With N pages of equal height, the top of page index 2 sits at 2/N.
    const auto position = [&] {
        return (table->property("contentY").toDouble() - table->property("originY").toDouble())
               / table->property("contentHeight").toDouble();
    };
    const double pages = viewer->property("pageCount").toDouble();
    ASSERT_GT(pages, 10);
    // With 40 pages, for example, the view must settle at 2/40 = 0.05, within 0.1/40 = 0.0025.
    // That is a tenth of one page's share.
    EXPECT_TRUE(waitUntil([&] { return std::abs(position() - 2.0 / pages) < 0.1 / pages; })) << "view at " << position();
    grab(window.get(), QStringLiteral("pdf-viewer"));
    // A missing document shows the notice instead of failing.
    viewer->setProperty("filePath", QString());
    EXPECT_FALSE(viewer->property("available").toBool());
    waitForImages(window.get());
}

// Opening and closing documents leaves nothing in the log (Qt 6.4 warns on every change of a
// document's source unless it goes through PdfSource), and other warnings still pass.
TEST_F(QmlPagesTest, OpeningAndClosingDocumentsLogsNothing)
{
    const QString path = AppResources::path(QStringLiteral("CodiceDellaStrada.pdf"));
    ASSERT_FALSE(path.isEmpty());
    const QString qml = QStringLiteral(
        "import QtQuick\nimport QtQuick.Controls\n"
        "ApplicationWindow { width: 390; height: 724; visible: true\n"
        "  Loader { id: loader; anchors.fill: parent; source: \"qrc:/qml/ui/common/PdfViewerPage.qml\" }\n"
        "  property var page: loader.item }");
    // Here the handler covers creation, both open and close rounds, and destroying the window.
    // Warnings from any of those steps are recorded.
    g_warnings.clear();
    g_previous = qInstallMessageHandler(collectWarnings);
    QQmlComponent component(engine);
    component.setData(qml.toUtf8(), QUrl(QStringLiteral("qrc:/viewer-log.qml")));
    std::unique_ptr<QObject> window(component.create());
    // If creation failed, the viewer stays null and the loop is skipped. The asserts come only
    // after the handler is restored.
    QObject *viewer = window ? window->property("page").value<QObject *>() : nullptr;
    bool opened = false;
    if (viewer) {
        // Two full rounds of open and close exercise changing the source more than once. "opened"
        // keeps the result of the last round.
        for (int round = 0; round < 2; ++round) {
            viewer->setProperty("filePath", path);
            opened = waitUntil([&] { return viewer->property("available").toBool(); });
            viewer->setProperty("filePath", QString());
        }
        // A warning logged on purpose shows the handler still records ordinary warnings. The
        // expected list is therefore exactly this one message.
        qWarning("a warning of the app");
    }
    if (window)
        waitForImages(window.get());
    // The window is destroyed while the handler is still installed, so warnings raised during
    // teardown also count.
    window.reset();
    // The previous handler is restored before any assertion. An ASSERT that returns early would
    // otherwise leave the collecting handler in place for later tests.
    qInstallMessageHandler(g_previous);
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(opened);
    EXPECT_EQ(g_warnings, QStringList{"a warning of the app"});
}

// The search button of the violations tab puts the focus in the search field of the list's header
// and starts the search.
TEST_F(QmlPagesTest, SearchButtonFocusesTheSearchField)
{
    std::unique_ptr<QObject> window = showInWindow(*engine, QStringLiteral("qrc:/qml/ui/reference/ViolationsViewController.qml"));
    ASSERT_TRUE(window);
    auto *quickWindow = qobject_cast<QQuickWindow *>(window.get());
    ASSERT_TRUE(quickWindow);
    QObject *stack = window->findChild<QObject *>(QStringLiteral("stack"));
    ASSERT_TRUE(stack);
    ASSERT_TRUE(waitUntil([&] { return stack->property("currentItem").value<QObject *>() != nullptr; }));
    QObject *page = stack->property("currentItem").value<QObject *>();
    QObject *controller = nullptr;
    // The controller is found by its exact class name among all descendants of the page; the last
    // match wins.
    for (QObject *child : page->findChildren<QObject *>())
        if (QByteArray(child->metaObject()->className()) == "ViolationsViewController")
            controller = child;
    ASSERT_TRUE(controller);
    EXPECT_FALSE(controller->property("searching").toBool());
    // The header is a visual child of the list, found through the item tree.
    QQuickItem *field = nullptr;
    // The text field sits in the list header, which can appear after the page itself, so the
    // search is retried until it finds one.
    ASSERT_TRUE(waitUntil([&] { return (field = findTextField(qobject_cast<QQuickItem *>(page))) != nullptr; }));
    EXPECT_FALSE(field->property("focus").toBool());
    // invokeMethod on an object in the same thread calls the slot directly, so focus and
    // "searching" can be checked straight after it with no wait.
    QMetaObject::invokeMethod(page, "rightButtonClicked");
    EXPECT_TRUE(field->property("focus").toBool());
    EXPECT_TRUE(controller->property("searching").toBool());
}

// Every module is found by its URI from anywhere (not only from its own pages), with its C++ types
// and its pages as types.
TEST_F(QmlPagesTest, ModulesImportByUri)
{
    const struct {
        const char *uri;
        const char *object;
    } cases[] = {
        {"Motorina.Reference", "ViolationsViewModel {}"},
        {"Motorina.Reference", "ViolationArticleDetailCell {}"},
        {"Motorina.About", "OtherApplicationsViewModel {}"},
        {"Motorina.Common", "ListRow {}"},
        {"Motorina.Style", "QtObject { property color bar: SharedGuiStyle.navigationBarColor }"},
        {"Motorina.App", "QtObject { property int bar: AppDelegate.maxBarTabs }"},
    };
    for (const auto &c : cases) {
        // This builds a one-object probe. For example, "import QtQuick\nimport
        // Motorina.About\nOtherApplicationsViewModel {}\n" must create an object using nothing but
        // the import of that URI.
        const QString qml = QStringLiteral("import QtQuick\nimport %1\n%2\n").arg(QLatin1String(c.uri), QLatin1String(c.object));
        QQmlComponent component(engine);
        // The probe's URL lies at the resource root, outside the pages' directories, so the type
        // has to come through the URI import.
        component.setData(qml.toUtf8(), QUrl(QStringLiteral("qrc:/probe.qml")));
        std::unique_ptr<QObject> object(component.create());
        EXPECT_TRUE(object) << c.uri << " " << c.object << ": " << component.errorString().toStdString();
    }
}

// A page view is reported when a screen comes in front of the user: at launch only the selected
// tab's screen, then each time a tab is selected again, a screen is pushed or uncovered.
TEST_F(QmlPagesTest, PageViewsFollowWhatTheUserSees)
{
    QFile file(QStringLiteral(":/qml/app/Main.qml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString qml = QString::fromUtf8(file.readAll());
    // Three tabs are written in. The middle tab is never selected below, so it must never appear
    // in the reported views.
    qml.replace(QStringLiteral("AppDelegate.tabs"),
                QStringLiteral("[{title: 'Violazioni', icon: '', page: 'qrc:/qml/ui/reference/ViolationsViewController.qml'},"
                               " {title: 'Modulistica', icon: '', page: 'qrc:/qml/ui/reference/ModulisticaViewController.qml'},"
                               " {title: 'Info', icon: '', page: 'qrc:/qml/ui/about/AboutVomelViewController.qml'}]"));
    const qsizetype end = qml.lastIndexOf('}');
    qml.insert(end, QStringLiteral(
        "function pushOnCurrent(url, props) { tabStacks.itemAt(currentTab).push(url, props, StackView.Immediate) }\n"
        "function popCurrent() { tabStacks.itemAt(currentTab).pop(StackView.Immediate) }\n"));
    PageViewReporter *reporter = PageViewReporter::instance();
    // The reporter is started so that views are recorded, and stopped at the end of the test.
    reporter->start(QStringLiteral("test"), 3600);
    // Views already pending before the shell is built are skipped. The "views" lambda returns only
    // those added during this test.
    const qsizetype before = reporter->pending().size();
    const auto views = [&] { return reporter->pending().mid(before); };

    QQmlComponent component(engine);
    component.setData(qml.toUtf8(), QUrl(QStringLiteral("qrc:/qml/app/Main.qml")));
    std::unique_ptr<QObject> window(component.create());
    ASSERT_TRUE(window) << component.errorString().toStdString();
    // Waiting for the first report, then processing events once more, gives any extra launch
    // reports a chance to arrive. That way the check for exactly one report is meaningful.
    ASSERT_TRUE(waitUntil([&] { return !views().isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(views(), QStringList{"ViolationsViewController"}) << "only the tab in front at launch";

    // Events are processed after each step so its report is recorded in order. Tab 2, then back to
    // tab 0, then push, then pop yields the five views expected below.
    window->setProperty("currentTab", 2);
    QCoreApplication::processEvents();
    window->setProperty("currentTab", 0);
    QCoreApplication::processEvents();
    const QVariant detail = QStringLiteral("qrc:/qml/ui/reference/ViolationDetailViewController.qml");
    const QVariant detailProperties = QVariantMap{{"title", "Art. 142"}, {"articleId", 2}};
    QMetaObject::invokeMethod(window.get(), "pushOnCurrent", Q_ARG(QVariant, detail), Q_ARG(QVariant, detailProperties));
    QCoreApplication::processEvents();
    QMetaObject::invokeMethod(window.get(), "popCurrent");
    QCoreApplication::processEvents();
    EXPECT_EQ(views(), (QStringList{"ViolationsViewController", "AboutVomelViewController", "ViolationsViewController",
                                    "ViolationDetailViewController", "ViolationsViewController"}));
    reporter->stop();
}

// Typing a whole word in the search field: every key lands in the field, which keeps the focus
// while the list filters under it.
TEST_F(QmlPagesTest, SearchFieldKeepsTheFocusWhileTyping)
{
    std::unique_ptr<QObject> window = showInWindow(*engine, QStringLiteral("qrc:/qml/ui/reference/ViolationsViewController.qml"));
    ASSERT_TRUE(window);
    auto *quickWindow = qobject_cast<QQuickWindow *>(window.get());
    ASSERT_TRUE(quickWindow);
    // Activating the window makes it receive the key events that QTest sends below.
    quickWindow->requestActivate();
    QObject *stack = window->findChild<QObject *>(QStringLiteral("stack"));
    ASSERT_TRUE(waitUntil([&] { return stack->property("currentItem").value<QObject *>() != nullptr; }));
    auto *page = stack->property("currentItem").value<QQuickItem *>();
    ASSERT_TRUE(page);
    QQuickItem *field = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (field = findTextField(page)) != nullptr; }));
    QObject *list = page->findChild<QObject *>(QStringLiteral("articleList"));
    ASSERT_TRUE(list);
    const int all = list->property("count").toInt();
    // Requiring more than 10 rows leaves room to see that the search cuts the list down.
    ASSERT_GT(all, 10);

    // A real click on the search button of the bar, then the word key by key.
    auto *searchButton = page->findChild<QQuickItem *>(QStringLiteral("navigationRightButton"));
    ASSERT_TRUE(searchButton);
    QTest::mouseClick(quickWindow, Qt::LeftButton, Qt::NoModifier,
                      searchButton->mapToScene(QPointF(searchButton->width() / 2, searchButton->height() / 2)).toPoint());
    ASSERT_TRUE(waitUntil([&] { return field->hasActiveFocus(); }));
    // Iterating a QByteArray visits its 8 letters without a trailing terminator, so eight key
    // clicks are sent.
    for (const char key : QByteArray("velocita"))
        QTest::keyClick(quickWindow, key);
    QCoreApplication::processEvents();
    QQuickItem *after = findTextField(page);
    ASSERT_TRUE(after);
    // The field must be the very same item after filtering. A header rebuilt while typing would be
    // a new item without focus.
    EXPECT_EQ(after, field) << "the field is the same item";
    EXPECT_EQ(after->property("text").toString(), QStringLiteral("velocita"));
    EXPECT_TRUE(after->hasActiveFocus());
    const int filtered = list->property("count").toInt();
    EXPECT_GT(filtered, 0);
    // The filtered count must be above zero and below the full count; for example, 3 of 120 rows.
    EXPECT_LT(filtered, all);
    grab(window.get(), QStringLiteral("violazioni-ricerca-velocita"));
}

// A link that nothing can open (no browser on the desktop) is told in an alert, which Enter
// closes; with a browser there is no alert.
TEST_F(QmlPagesTest, LinkWithoutBrowserShowsAnAlert)
{
    QList<QUrl> handed;
    // Both cases run with the same steps. Only the flag given to the handler changes, and the
    // trace marks which case failed.
    for (const bool browserOpens : {false, true}) {
        SCOPED_TRACE(browserOpens);
        handed.clear();
        // The handler records each URL that is handed over instead of opening it. The flag sets
        // whether the opening counts as successful.
        UrlOpener::setHandler([&](const QUrl &url) { handed << url; }, browserOpens);
        std::unique_ptr<QObject> window = showInWindow(*engine, QStringLiteral("qrc:/qml/ui/about/AboutVomelViewController.qml"));
        ASSERT_TRUE(window);
        auto *quickWindow = qobject_cast<QQuickWindow *>(window.get());
        QObject *stack = window->findChild<QObject *>(QStringLiteral("stack"));
        ASSERT_TRUE(waitUntil([&] { return stack->property("currentItem").value<QObject *>() != nullptr; }));
        auto *page = stack->property("currentItem").value<QQuickItem *>();
        auto *list = page->findChild<QQuickItem *>(QStringLiteral("aboutList"));
        ASSERT_TRUE(list);
        ASSERT_TRUE(waitUntil([&] { return list->property("count").toInt() > 0; }));
        // The first row (the product's site), clicked where the user sees it.
        QQuickItem *row = nullptr;
        // A delegate may not exist yet for row 0, so itemAtIndex is asked again until it returns
        // an item.
        ASSERT_TRUE(waitUntil([&] {
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, 0));
            return row != nullptr;
        }));
        grab(window.get(), QStringLiteral("info")); // also waits until the window is shown
        QTest::mouseClick(quickWindow, Qt::LeftButton, Qt::NoModifier,
                          row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
        // The click must reach the opener before the alert is checked. For the successful case,
        // this also ensures the alert is checked after the click.
        ASSERT_TRUE(waitUntil([&] { return !handed.isEmpty(); }));
        QObject *alert = page->findChild<QObject *>(QStringLiteral("alertDialog"));
        ASSERT_TRUE(alert);
        // When the browser "opens", one event pass is allowed and the alert must still be hidden.
        if (browserOpens) {
            QCoreApplication::processEvents();
            EXPECT_FALSE(alert->property("visible").toBool());
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return alert->property("opened").toBool(); }));
        EXPECT_EQ(alert->property("title").toString(), UrlOpener::failureTitle());
        // The message must name the host of the URL that was handed over, taken from the first
        // recorded URL.
        EXPECT_TRUE(alert->property("message").toString().contains(handed.first().host()));
        grab(window.get(), QStringLiteral("info-collegamento-senza-browser"));
        // Enter is sent to the window, and the alert must close because of it.
        QTest::keyClick(quickWindow, Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return !alert->property("visible").toBool(); }));
    }
    // The default handler is restored, so later tests do not keep recording into a list that no
    // longer exists.
    UrlOpener::setHandler({});
}

// Escape goes back from a pushed screen (and does nothing on a tab's first screen).
TEST_F(QmlPagesTest, EscapeGoesBack)
{
    const QString properties = QStringLiteral("{title: 'Art. 142', articleTitle: 'Limiti di velocità', articleId: 2, page: 3, highlight: ''}");
    std::unique_ptr<QObject> window = showInWindow(*engine, QStringLiteral("qrc:/qml/ui/reference/ViolationsViewController.qml"),
                                                   QStringLiteral("qrc:/qml/ui/reference/ViolationDetailViewController.qml"),
                                                   properties);
    ASSERT_TRUE(window);
    auto *quickWindow = qobject_cast<QQuickWindow *>(window.get());
    QObject *stack = window->findChild<QObject *>(QStringLiteral("stack"));
    // Depth 2 means the root list with the article pushed on top. Escape is sent only after that
    // point.
    ASSERT_TRUE(waitUntil([&] { return stack->property("depth").toInt() == 2; }));
    grab(window.get(), QStringLiteral("violazioni-articolo")); // waits until the window is shown
    QTest::keyClick(quickWindow, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return stack->property("depth").toInt() == 1; }));
    // The second Escape reaches the tab's first screen, and after one event pass the depth must
    // still be 1.
    QTest::keyClick(quickWindow, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(stack->property("depth").toInt(), 1);
}

// Escape closes the document viewer, as its "Chiudi" button does.
TEST_F(QmlPagesTest, EscapeClosesTheDocumentViewer)
{
    const QString path = AppResources::path(QStringLiteral("CodiceDellaStrada.pdf"));
    // The viewer is used directly rather than through the page. "closings" counts how many times
    // it reports being closed by the user.
    const QString qml = QStringLiteral(
        "import QtQuick\nimport QtQuick.Controls\nimport Motorina.Common\n"
        "ApplicationWindow { width: 390; height: 724; visible: true\n"
        "  property int closings: 0\n"
        "  PdfViewer { id: viewer; objectName: \"viewer\"; onClosedByUser: closings++ }\n"
        "  function showDocument(path) { viewer.show(path, 0) } }");
    QQmlComponent component(engine);
    component.setData(qml.toUtf8(), QUrl(QStringLiteral("qrc:/viewer-escape.qml")));
    std::unique_ptr<QObject> window(component.create());
    ASSERT_TRUE(window) << component.errorString().toStdString();
    auto *quickWindow = qobject_cast<QQuickWindow *>(window.get());
    // A picture is taken before the document is shown, so the window is on screen when the viewer
    // opens.
    grab(window.get(), QStringLiteral("vuota"));
    QMetaObject::invokeMethod(window.get(), "showDocument", Q_ARG(QVariant, path));
    QObject *viewer = window->findChild<QObject *>(QStringLiteral("viewer"));
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(waitUntil([&] { return viewer->property("opened").toBool(); }));
    QTest::keyClick(quickWindow, Qt::Key_Escape);
    // Escape must report the close exactly once and must also hide the viewer.
    EXPECT_TRUE(waitUntil([&] { return window->property("closings").toInt() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return !viewer->property("visible").toBool(); }));
    waitForImages(window.get());
}

// Arrow keys move in a list and Enter opens the row, as a click does.
TEST_F(QmlPagesTest, ArrowsAndEnterInLists)
{
    std::unique_ptr<QObject> window = showInWindow(*engine, QStringLiteral("qrc:/qml/ui/reference/ViolationsViewController.qml"));
    ASSERT_TRUE(window);
    auto *quickWindow = qobject_cast<QQuickWindow *>(window.get());
    QObject *stack = window->findChild<QObject *>(QStringLiteral("stack"));
    ASSERT_TRUE(waitUntil([&] { return stack->property("currentItem").value<QObject *>() != nullptr; }));
    auto *page = stack->property("currentItem").value<QQuickItem *>();
    QObject *list = page->findChild<QObject *>(QStringLiteral("articleList"));
    ASSERT_TRUE(list);
    grab(window.get(), QStringLiteral("violazioni")); // waits until the window is shown
    // Arrow keys only reach the list once it has active focus, so the test waits for that first.
    ASSERT_TRUE(waitUntil([&] { return list->property("activeFocus").toBool(); }));
    QTest::keyClick(quickWindow, Qt::Key_Down);
    QTest::keyClick(quickWindow, Qt::Key_Down);
    EXPECT_EQ(list->property("currentIndex").toInt(), 1);
    QTest::keyClick(quickWindow, Qt::Key_Up);
    EXPECT_EQ(list->property("currentIndex").toInt(), 0);
    grab(window.get(), QStringLiteral("violazioni-riga-corrente"));
    QTest::keyClick(quickWindow, Qt::Key_Return);
    // Enter on the current row pushes its screen, which shows as a stack depth of 2.
    EXPECT_TRUE(waitUntil([&] { return stack->property("depth").toInt() == 2; }));
}

namespace {

// The columns of an image whose pixels are mostly page white (the document's pages), as
// [first, last]; {-1, -1} when none is.
std::pair<int, int> whiteColumns(const QImage &image, int fromY)
{
    // Both ends stay at -1 until some column counts as white, so the caller can tell that no page
    // was found.
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
        int white = 0, total = 0;
        // Every fourth row from fromY down is sampled. With fromY 60 and a height of 724, that is
        // rows 60, 64, …, 720, which makes 166 samples per column.
        for (int y = fromY; y < image.height(); y += 4, ++total)
            white += image.pixelColor(x, y).lightness() > 245 ? 1 : 0;
        // A column counts as page when more than half its samples are white. With 166 samples,
        // that means at least 84 with lightness above 245 on the 0–255 scale.
        if (total > 0 && white * 2 > total) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {first, last};
}

} // namespace

// In a wide window the document sits in the middle of the viewer, whole in width, and its first
// page starts at the top.
TEST_F(QmlPagesTest, DocumentFitsAWideWindow)
{
    const QString path = AppResources::path(QStringLiteral("PPG.pdf"));
    ASSERT_FALSE(path.isEmpty());
    // One window, first at phone size, then as wide as a desktop window.
    const QString qml = QStringLiteral(
        "import QtQuick\nimport QtQuick.Controls\n"
        "ApplicationWindow { width: 390; height: 724; visible: true\n"
        "  Loader { id: loader; anchors.fill: parent; source: \"qrc:/qml/ui/common/PdfViewerPage.qml\" }\n"
        "  property var page: loader.item }");
    QQmlComponent component(engine);
    component.setData(qml.toUtf8(), QUrl(QStringLiteral("qrc:/viewer-wide.qml")));
    std::unique_ptr<QObject> window(component.create());
    ASSERT_TRUE(window) << component.errorString().toStdString();
    auto *quickWindow = qobject_cast<QQuickWindow *>(window.get());
    QObject *viewer = window->property("page").value<QObject *>();
    viewer->setProperty("pageIndex", 0);
    viewer->setProperty("filePath", path);
    ASSERT_TRUE(waitUntil([&] { return viewer->property("positioned").toBool(); }));
    // The same window is first sized like a phone and then widened, so both layouts are checked on
    // one loaded document.
    for (const QSize size : {QSize(390, 724), QSize(1000, 850)}) {
        SCOPED_TRACE(size.width());
        window->setProperty("width", size.width());
        window->setProperty("height", size.height());
        // The viewer is asked to place the requested page again after each resize, then the test
        // waits for it to report positioned.
        QMetaObject::invokeMethod(viewer, "showRequestedPage");
        ASSERT_TRUE(waitUntil([&] { return viewer->property("positioned").toBool(); }));
        waitForImages(window.get());
        const QImage image = grab(window.get(), QStringLiteral("modulo-%1").arg(size.width()));
        // Sampling starts at row 60, so the top rows are left out of the white-column search.
        const auto [first, last] = whiteColumns(image, 60);
        ASSERT_GE(first, 0);
        // For example, on a 1000-pixel image with white columns 200 to 797, left is 200 and right
        // is 1000 − 1 − 797 = 202. The difference of 2 is within the 24 allowed, and the 597-pixel
        // width exceeds half the image.
        const int left = first, right = image.width() - 1 - last;
        EXPECT_LE(std::abs(left - right), 24) << "left " << left << " right " << right;
        EXPECT_GT(last - first, image.width() / 2) << "the page is not a sliver";

        // Zoom by keys, and back to the width of the screen.
        const double fitted = viewer->property("renderScale").toDouble();
        QTest::keyClick(quickWindow, Qt::Key_Plus, Qt::ControlModifier);
        EXPECT_TRUE(waitUntil([&] { return viewer->property("renderScale").toDouble() > fitted * 1.2; }));
        QTest::keyClick(quickWindow, Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(quickWindow, Qt::Key_Minus, Qt::ControlModifier);
        EXPECT_TRUE(waitUntil([&] { return viewer->property("renderScale").toDouble() < fitted * 0.9; }));
        QTest::keyClick(quickWindow, Qt::Key_0, Qt::ControlModifier);
        EXPECT_TRUE(waitUntil([&] { return std::abs(viewer->property("renderScale").toDouble() - fitted) < 1e-6; }));
        waitForImages(window.get());
    }
}

// Texts are never cut or shrunk: a long article title wraps, "9-bis" keeps its size and its room.
TEST_F(QmlPagesTest, ArticleTextsAreWholeAtPhoneWidth)
{
    const QString properties = QStringLiteral(
        "{title: 'Art. 142', articleTitle: 'Limiti di velocità, con un titolo lungo che non entra in una riga del telefono', "
        "articleId: 2, page: 3, highlight: ''}");
    std::unique_ptr<QObject> window = showInWindow(*engine, QStringLiteral("qrc:/qml/ui/reference/ViolationsViewController.qml"),
                                                   QStringLiteral("qrc:/qml/ui/reference/ViolationDetailViewController.qml"),
                                                   properties);
    ASSERT_TRUE(window);
    QObject *stack = window->findChild<QObject *>(QStringLiteral("stack"));
    ASSERT_TRUE(waitUntil([&] { return stack->property("depth").toInt() == 2; }));
    auto *page = stack->property("currentItem").value<QQuickItem *>();
    QObject *title = nullptr;
    // The title is found by object name and may appear after the page, so the lookup is retried.
    ASSERT_TRUE(waitUntil([&] { return (title = page->findChild<QObject *>(QStringLiteral("articleTitle"))) != nullptr; }));
    // More than one line with no truncation shows the long title wrapped rather than being elided.
    EXPECT_GT(title->property("lineCount").toInt(), 1);
    EXPECT_FALSE(title->property("truncated").toBool());
    QList<QObject *> values;
    // The search walks the visual item tree through childItems. That tree can differ from the
    // QObject children that findChild searches.
    const std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
        if (item->objectName() == QLatin1String("paragraphValue"))
            values << item;
        for (QQuickItem *child : item->childItems())
            collect(child);
    };
    // The list is rebuilt on every attempt, so items that appear late are picked up without
    // duplicating earlier ones.
    ASSERT_TRUE(waitUntil([&] {
        values.clear();
        collect(page);
        return !values.isEmpty();
    }));
    bool sawBis = false;
    for (QObject *value : values) {
        if (!value->property("text").toString().contains(QStringLiteral("bis")))
            continue;
        sawBis = true;
        // Each value containing "bis" must keep a pixel size of 12, and its width must be at least
        // its implicit width, so the text is not squeezed.
        EXPECT_EQ(value->property("font").value<QFont>().pixelSize(), 12);
        EXPECT_GE(value->property("width").toDouble(), value->property("implicitWidth").toDouble());
    }
    // At least one "bis" value must be seen; otherwise the loop above would check nothing.
    EXPECT_TRUE(sawBis) << "article 142 has a paragraph 9-bis";
    grab(window.get(), QStringLiteral("violazioni-articolo-142"));
}

// Ctrl+F puts the focus in the search field.
TEST_F(QmlPagesTest, CtrlFFocusesTheSearchField)
{
    std::unique_ptr<QObject> window = showInWindow(*engine, QStringLiteral("qrc:/qml/ui/reference/ViolationsViewController.qml"));
    auto *quickWindow = qobject_cast<QQuickWindow *>(window.get());
    QObject *stack = window->findChild<QObject *>(QStringLiteral("stack"));
    ASSERT_TRUE(waitUntil([&] { return stack->property("currentItem").value<QObject *>() != nullptr; }));
    auto *page = stack->property("currentItem").value<QQuickItem *>();
    grab(window.get(), QStringLiteral("violazioni")); // waits until the window is shown
    QQuickItem *field = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (field = findTextField(page)) != nullptr; }));
    // The field must start without focus, so the focus seen after Ctrl+F comes from the shortcut.
    EXPECT_FALSE(field->hasActiveFocus());
    QTest::keyClick(quickWindow, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return field->hasActiveFocus(); }));
    // A plain key after the shortcut must land in the field, and its text is checked straight
    // away.
    QTest::keyClick(quickWindow, 'a');
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("a"));
}
