#pragma once

// Driving real screens in an offscreen window: one engine with the app's singletons, a window with a
// navigation stack, clicks and keys on items found by objectName, and pictures of each state.

#include <QImage>
#include <QPointF>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <memory>

class QObject;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace screentest {

// The engine every screen test of a process shares, with the shell's singletons (style and app
// delegate) installed: the shared style is a single-engine singleton. Made on first use.
QQmlEngine &engine();
// Deletes the shared engine (a suite's TearDownTestSuite).
void releaseEngine();

// A window of `width` x `height` with a StackView (objectName "stack") whose first screen is `page`;
// `pushed` (when not empty) is pushed on top of it with `properties` (a QML object literal).
std::unique_ptr<QObject> showInWindow(const QString &page, const QString &pushed = QString(),
                                      const QString &properties = QStringLiteral("{}"), int width = 390,
                                      int height = 724);
// The same over a given engine.
std::unique_ptr<QObject> showInWindow(QQmlEngine &engine, const QString &page, const QString &pushed = QString(),
                                      const QString &properties = QStringLiteral("{}"), int width = 390,
                                      int height = 724);

// The app's own shell window (qrc:/qml/app/Main.qml) with every tab whose page is built (the
// violations tab too), at the given size; its `currentTab` property selects a tab.
std::unique_ptr<QObject> showApp(int width = 390, int height = 780);

// Fills the data folder the store has open (a TestDataDir's) with the app's demo data, counted
// from today, as `motorina-cli demo seed` does; false (and *error) when it refused.
bool seedDemoData(QString *error = nullptr);

QQuickWindow *quickWindow(QObject *window);
// The window's navigation stack and the screen on top of it.
QObject *stack(QObject *window);
QQuickItem *currentScreen(QObject *window);
// Waits until the stack holds `depth` screens.
bool waitForDepth(QObject *window, int depth);

// The first item below `root` (or anywhere in the window) with this objectName; waits for it up to
// two seconds, as pages build their contents asynchronously.
QQuickItem *findItem(QObject *root, const QString &objectName);
// The first text field in the item tree below `item` (a list's header is found this way too).
QQuickItem *findTextField(QQuickItem *item);
// The delegate of row `index` of a ListView (waits until it exists).
QQuickItem *listRow(QQuickItem *list, int index);
// The texts of every visible Text/Label below `item`, in tree order.
QStringList visibleTexts(QQuickItem *item);

// A left click in the middle of `item`, where the user sees it (the window must be shown).
void click(QQuickItem *item);
void click(QQuickWindow *window, QPointF scenePoint);
// Focuses `field` by a click and types `text` key by key.
void typeInto(QQuickItem *field, const QString &text);
void pressKey(QObject *window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Grabs the window after it settled (also waits until it is exposed); saves it as `name`.png when
// MOTORINA_SCREENSHOT_DIR is set.
QImage grab(QObject *window, const QString &name);
// Waits until no image of the window is still loading (pages drawn on other threads).
void waitForImages(QObject *window);

} // namespace screentest
