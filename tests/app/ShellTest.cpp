// The tab list of the shell and the start-up options.

#include "GuidabookAppDelegate.h"
#include "SharedGuiStyle.h"
#include "core/FSUtils.h"
#include "core/StartupOptions.h"

#include <QColor>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Tests the shell's tab list, its shared colours and images, and the start-up options. buildTabs
// takes whether the violations database is present and a predicate on each tab's page, and keeps
// launch order; classNames reduces its result to comparable names. StartupOptions::parse reads
// --data-dir and --config in both the spaced and the = form, and falls back to environment
// variables. apply then makes the chosen folder the documents directory that FSUtils reports.
QStringList classNames(const QList<TabInfo> &tabs)
{
    QStringList names;
    for (const TabInfo &t : tabs)
        names << t.className;
    return names;
}

TEST(Shell, TabsInLaunchOrderWithAndWithoutViolations)
{
    // Accepting every page isolates the effect of the violations flag.
    const auto all = [](const QString &) { return true; };
    EXPECT_EQ(classNames(GuidabookAppDelegate::buildTabs(true, all)),
              (QStringList{"UserListViewController", "BolloListViewController", "ScadenzeViewController",
                           "MaintenanceVehiclesViewController", "ModulisticaViewController", "StolenVehicleHome",
                           "ViolationsViewController", "AboutVomelViewController"}));
    // Without the violations database the about screen directly follows the stolen-vehicle tab.
    const QStringList seven = classNames(GuidabookAppDelegate::buildTabs(false, all));
    EXPECT_EQ(seven.size(), 7);
    EXPECT_EQ(seven.indexOf("AboutVomelViewController"), seven.indexOf("StolenVehicleHome") + 1);

    // A tab whose page is not built is left out.
    const auto onlyAbout = [](const QString &page) { return page.endsWith("/AboutVomelViewController.qml"); };
    // The predicate receives each tab's page path; only the about page passes, so only its tab
    // remains.
    EXPECT_EQ(classNames(GuidabookAppDelegate::buildTabs(true, onlyAbout)), QStringList{"AboutVomelViewController"});
}

TEST(Shell, EveryTabHasTitleIconAndPage)
{
    for (const TabInfo &t : GuidabookAppDelegate::knownTabs()) {
        EXPECT_FALSE(t.title.isEmpty()) << qPrintable(t.className);
        // A page must lie under qrc:/qml/ui/ and be named after its class, and the icon must exist
        // among the resources.
        EXPECT_TRUE(t.page.startsWith("qrc:/qml/ui/") && t.page.endsWith("/" + t.className + ".qml")) << qPrintable(t.page);
        EXPECT_TRUE(QFile::exists(":/images/" + t.icon)) << qPrintable(t.icon);
    }
}

TEST(Shell, SharedStyle)
{
    SharedGuiStyle style(nullptr);
    EXPECT_EQ(style.getDefaultNavigationBarColor(), QColor::fromRgbF(0.5f, 0, 0, 1));
    EXPECT_EQ(style.getCellAlternateColor(), QColor::fromRgbF(1.0f, 0.95f, 0.95f, 1));
    // Rows alternate between white and the alternate colour, starting with white at row 0.
    EXPECT_EQ(style.rowColor(0), QColor(Qt::white));
    EXPECT_EQ(style.rowColor(1), style.getCellAlternateColor());
    EXPECT_EQ(style.rowColor(2), QColor(Qt::white));
    for (const QUrl &image : {style.getDefaultCellDisclosureAccessory(), style.getExternalWebsiteCellDisclosureAccessory(),
                              style.getFacebookCellDisclosureAccessory()})
        EXPECT_TRUE(QFile::exists(image.toString().mid(3))) << qPrintable(image.toString());
}

TEST(Shell, StartupOptions)
{
    // Both variables are cleared first, so the parse sees only the arguments.
    qunsetenv("MOTORINA_DATA_DIR");
    qunsetenv("MOTORINA_CONFIG");
    StartupOptions a = StartupOptions::parse({"--data-dir", "/tmp/a", "db", "--config=/tmp/c.ini", "status"});
    EXPECT_EQ(a.dataDir, "/tmp/a");
    EXPECT_EQ(a.configFile, "/tmp/c.ini");
    // Arguments that are not options are kept in their order as remaining.
    EXPECT_EQ(a.remaining, (QStringList{"db", "status"}));
    EXPECT_TRUE(a.error.isEmpty());

    StartupOptions missing = StartupOptions::parse({"db", "--data-dir"});
    // A trailing option with no value sets an Italian error message on the result.
    EXPECT_EQ(missing.error, "Manca il valore dell'opzione --data-dir");

    qputenv("MOTORINA_DATA_DIR", "/tmp/from-env");
    EXPECT_EQ(StartupOptions::parse({}).dataDir, "/tmp/from-env");
    EXPECT_EQ(StartupOptions::parse({"--data-dir=/tmp/b"}).dataDir, "/tmp/b"); // the option wins
    qunsetenv("MOTORINA_DATA_DIR");

    QTemporaryDir dir;
    StartupOptions applied = StartupOptions::parse({"--data-dir", dir.path()});
    // apply changes directories for the whole process, so the override is reset at the end for
    // later tests.
    applied.apply();
    EXPECT_EQ(FSUtils::applicationDocumentsDirectory(), dir.path());
    // The data directory is Private Documents inside the documents directory, and apply creates
    // it.
    EXPECT_EQ(FSUtils::applicationDataDirectory(), dir.path() + "/Private Documents");
    EXPECT_TRUE(QFileInfo(FSUtils::applicationDataDirectory()).isDir());
    FSUtils::setDocumentsDirectoryOverride(QString());
}

} // namespace
