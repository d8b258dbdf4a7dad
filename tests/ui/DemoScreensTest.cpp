// The app's shell on the demo data, at phone size and at a wide desktop size: every tab whose page
// is built comes up with its screen, and a picture of each is saved (scripts/screenshots).

#include "ScreenTestSupport.h"
#include "TestSupport.h"

#include "reference/ViolationsDbManager.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace screentest;

namespace {

class DemoScreensTest : public ::testing::Test
{
protected:
    static void TearDownTestSuite() { releaseEngine(); }
    void SetUp() override { ASSERT_TRUE(ViolationsDbManager::instance()->openViolationsDataBase()); }

    TestDataDir m_data;
};

TEST_F(DemoScreensTest, EveryTabShowsItsScreenOnTheDemoData)
{
    QString error;
    ASSERT_TRUE(seedDemoData(&error)) << error.toStdString();

    for (const QSize size : {QSize(390, 780), QSize(1000, 850)}) {
        SCOPED_TRACE(size.width());
        auto window = showApp(size.width(), size.height());
        ASSERT_TRUE(window);
        QQuickWindow *w = quickWindow(window.get());
        w->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        const QVariantList tabs = window->property("allTabs").toList();
        // At least the reference and information tabs are always built.
        ASSERT_GE(tabs.size(), 3);

        for (int i = 0; i < tabs.size(); ++i) {
            const QVariantMap tab = tabs.at(i).toMap();
            SCOPED_TRACE(tab.value(QStringLiteral("title")).toString().toStdString());
            window->setProperty("currentTab", i);
            QQuickItem *screen = nullptr;
            ASSERT_TRUE(waitUntil([&] {
                screen = window->property("currentScreen").value<QQuickItem *>();
                return screen && screen->isVisible() && screen->width() == size.width();
            }));
            EXPECT_FALSE(screen->property("navigationTitle").toString().isEmpty());
            waitForImages(window.get());
            const QString page = QFileInfo(tab.value(QStringLiteral("page")).toString()).baseName();
            grab(window.get(), QStringLiteral("app-%1-%2").arg(page).arg(size.width()));
        }
    }
}

} // namespace
