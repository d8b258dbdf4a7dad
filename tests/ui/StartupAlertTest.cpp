// The real app launched on a damaged data file: the file is left as it was and the user is told
// in an alert, naming the file.

#include "TestSupport.h"

#include "app/GuidabookAppDelegate.h"
#include "reference/ViolationsDbManager.h"
#include "store/DbManager.h"

#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(StartupAlert, DamagedDataFileIsShownAndKept)
{
    TestDataDir dir;
    const QString path = dir.filePath(QStringLiteral("Guidabook.sqlite3"));
    const QByteArray garbage = QByteArray("non è un database\n").repeated(300);
    {
        // Scoped so the QFile closes and its bytes are written before the app opens the same path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    // Reset before launch and again at the end, so the DbManager singleton opens this directory's
    // file and later tests do not reuse it.
    DbManager::resetInstance();

    GuidabookAppDelegate delegate(nullptr);
    QQmlApplicationEngine engine;
    // Launch still succeeds on a damaged file; the problem comes back through startupProblem(),
    // which must name the path.
    ASSERT_TRUE(delegate.didFinishLaunching(engine));
    EXPECT_TRUE(delegate.startupProblem().contains(path)) << delegate.startupProblem().toStdString();
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    ASSERT_TRUE(window);
    // The QML singleton is this delegate, with its tabs (not one the engine built itself).
    const int typeId = qmlTypeId("Motorina.App", 1, 0, "AppDelegate");
    EXPECT_EQ(engine.singletonInstance<QObject *>(typeId), &delegate);
    EXPECT_EQ(window->property("allTabs").toList().size(), delegate.tabList().size());
    EXPECT_FALSE(delegate.tabList().isEmpty());
    QObject *alert = window->findChild<QObject *>(QStringLiteral("startupAlert"));
    ASSERT_TRUE(alert);
    // The alert opens after launch, so waitUntil polls its "opened" property rather than reading
    // it once.
    EXPECT_TRUE(waitUntil([&] { return alert->property("opened").toBool(); }));
    const QString shots = qEnvironmentVariable("MOTORINA_SCREENSHOT_DIR");
    // A screenshot is saved only when MOTORINA_SCREENSHOT_DIR is set; otherwise this block is
    // skipped.
    if (!shots.isEmpty()) {
        // Pending events are processed before the grab, so the open alert is drawn in the image.
        QCoreApplication::processEvents();
        QDir().mkpath(shots);
        window->grabWindow().save(QDir(shots).filePath(QStringLiteral("avvio-file-danneggiato.png")));
    }
    QObject *text = window->findChild<QObject *>(QStringLiteral("startupAlertText"));
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->property("text").toString().contains(QStringLiteral("danneggiato")));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The app must leave the damaged file byte for byte as written, not replace or repair it.
    EXPECT_EQ(file.readAll(), garbage);
    DbManager::resetInstance();
}

TEST(StartupAlert, TextOfTheProblems)
{
    // With no problem the text is empty; a problem with the reference file alone is also empty,
    // since it only hides the Violations tab.
    EXPECT_EQ(GuidabookAppDelegate::startupProblemText(QString(), QString()), QString());
    EXPECT_EQ(GuidabookAppDelegate::startupProblemText(QString(), QStringLiteral("Il file degli articoli x non c'è.")),
              QString()) << "a missing reference only hides its tab";
    // With both problems, the data file's message comes first, followed by the note that the
    // Violazioni tab is unavailable.
    const QString both = GuidabookAppDelegate::startupProblemText(
        QStringLiteral("Il file dei dati a è danneggiato."), QStringLiteral("Il file degli articoli b è danneggiato."));
    EXPECT_TRUE(both.startsWith(QStringLiteral("Il file dei dati a")));
    EXPECT_TRUE(both.contains(QStringLiteral("La scheda Violazioni non è disponibile.")));
}

} // namespace

namespace {

// Ctrl+Q quits the app from its first screen.
TEST(ShellKeys, CtrlQQuits)
{
    TestDataDir dir;
    DbManager::resetInstance();
    GuidabookAppDelegate delegate(nullptr);
    QQmlApplicationEngine engine;
    ASSERT_TRUE(delegate.didFinishLaunching(engine));
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    ASSERT_TRUE(window);
    // The key press is sent only once the window is exposed.
    ASSERT_TRUE(waitUntil([&] { return window->isExposed(); }));
    // The calendar feed of the deadlines is there from launch.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Scadenze.ics"))));
    // The spy counts the engine's quit signals; Ctrl+Q must emit exactly one.
    QSignalSpy quit(&engine, &QQmlEngine::quit);
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return quit.size() == 1; }));
    DbManager::resetInstance();
}

} // namespace
