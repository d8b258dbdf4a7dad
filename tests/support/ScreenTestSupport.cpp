/*
 * Supports QML screen tests with one shared QQmlEngine, built lazily after the app's style and
 * delegate objects are registered as QML instances. Windows are built either from a small inline
 * ApplicationWindow with a StackView, or from the app's Main.qml with its tab list written in as
 * JSON, and callers own them through unique_ptr. The remaining helpers find items, list rows and
 * texts in a window, send mouse and key events, and grab images. Most lookups poll through
 * waitUntil with timeouts because QML creates items and loads images asynchronously.
 */
#include "ScreenTestSupport.h"

#include "TestSupport.h"

#include "app/GuidabookAppDelegate.h"
#include "app/QmlInstance.h"
#include "app/SharedGuiStyle.h"
#include "demo/DemoData.h"
#include "store/DbManager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace screentest {

namespace {
QQmlEngine *g_engine = nullptr;
}

QQmlEngine &engine()
{
    if (!g_engine) {
        // These statics are made once per process, so an engine rebuilt after releaseEngine reuses
        // the same style and delegate objects.
        static SharedGuiStyle style(nullptr);
        static GuidabookAppDelegate delegate(nullptr);
        QmlInstance<SharedGuiStyle>::set(&style);
        QmlInstance<GuidabookAppDelegate>::set(&delegate);
        g_engine = new QQmlEngine;
    }
    return *g_engine;
}

// Deletes the engine; the next engine() call makes a new one.
void releaseEngine()
{
    delete g_engine;
    g_engine = nullptr;
}

std::unique_ptr<QObject> showInWindow(const QString &page, const QString &pushed, const QString &properties,
                                      int width, int height)
{
    return showInWindow(engine(), page, pushed, properties, width, height);
}

std::unique_ptr<QObject> showInWindow(QQmlEngine &engine, const QString &page, const QString &pushed,
                                      const QString &properties, int width, int height)
{
    // The three strings fill %1–%3. The two later arg calls then take the lowest remaining
    // markers, %4 and %5, for width and height. The page names go inside quotes unescaped.
    // properties is JavaScript code, so it must parse, e.g. "{}", even when pushed is empty.
    const QString qml = QStringLiteral(
        "import QtQuick\nimport QtQuick.Controls\n"
        "ApplicationWindow { width: %4; height: %5; visible: true\n"
        "  StackView { id: stack; objectName: \"stack\"; anchors.fill: parent; initialItem: \"%1\"\n"
        "    Component.onCompleted: if (\"%2\" !== \"\") push(\"%2\", %3, StackView.Immediate) } }")
                            .arg(page, pushed, properties)
                            .arg(width)
                            .arg(height);
    QQmlComponent component(&engine);
    // The qrc base URL lets relative page URLs resolve against the resource root.
    component.setData(qml.toUtf8(), QUrl(QStringLiteral("qrc:/screentest.qml")));
    std::unique_ptr<QObject> window(component.create());
    // A creation error is a non-fatal failure, and the caller receives a null pointer.
    EXPECT_TRUE(window) << component.errorString().toStdString();
    return window;
}

std::unique_ptr<QObject> showApp(int width, int height)
{
    // Main.qml is read as text so its tab binding can be replaced before it is compiled.
    QFile file(QStringLiteral(":/qml/app/Main.qml"));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no qrc:/qml/app/Main.qml";
        return nullptr;
    }
    QString qml = QString::fromUtf8(file.readAll());
    QJsonArray tabs;
    for (const TabInfo &tab : GuidabookAppDelegate::buildTabs(true, [](const QString &page) {
             // mid(3) drops "qrc", so a page such as "qrc:/x" is checked as the resource path
             // ":/x".
             return QFile::exists(page.mid(3)); // "qrc:/x" -> ":/x"
         }))
        tabs.append(QJsonObject::fromVariantMap(tab.toVariant()));
    // Guards that the replacement below has something to change. Every occurrence is replaced by
    // the compact JSON array of tabs.
    EXPECT_TRUE(qml.contains(QStringLiteral("AppDelegate.tabs")));
    qml.replace(QStringLiteral("AppDelegate.tabs"), QString::fromUtf8(QJsonDocument(tabs).toJson(QJsonDocument::Compact)));
    QQmlComponent component(&engine());
    component.setData(qml.toUtf8(), QUrl(QStringLiteral("qrc:/qml/app/Main.qml")));
    std::unique_ptr<QObject> window(component.create());
    EXPECT_TRUE(window) << component.errorString().toStdString();
    if (window) {
        window->setProperty("width", width);
        window->setProperty("height", height);
    }
    return window;
}

bool seedDemoData(QString *error)
{
    DemoData::Summary summary;
    QString message;
    // Seeds the current store using today's date. The error text is copied whenever a pointer is
    // given, even on success.
    const bool seeded = DemoData::seed(*DbManager::instance(), QDate::currentDate(), &summary, &message);
    if (error)
        *error = message;
    return seeded;
}

QQuickWindow *quickWindow(QObject *window)
{
    return qobject_cast<QQuickWindow *>(window);
}

QObject *stack(QObject *window)
{
    return window ? window->findChild<QObject *>(QStringLiteral("stack")) : nullptr;
}

QQuickItem *currentScreen(QObject *window)
{
    QObject *s = stack(window);
    return s ? s->property("currentItem").value<QQuickItem *>() : nullptr;
}

bool waitForDepth(QObject *window, int depth)
{
    QObject *s = stack(window);
    // Waits for both the depth and the end of any transition (busy false).
    return s && waitUntil([&] { return s->property("depth").toInt() == depth && s->property("busy").toBool() == false; });
}

namespace {
// Items made by a Repeater or a view are children of their parent item, not always of its object.
QQuickItem *findInItemTree(QQuickItem *item, const QString &objectName)
{
    if (!item)
        return nullptr;
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findInItemTree(child, objectName))
            return found;
    return nullptr;
}
} // namespace

// Each poll tries, in turn, the root itself, its QObject children, and then the visual item tree.
// The tree walk starts from a window's content item. The result is null if nothing is found within
// 2 s.
QQuickItem *findItem(QObject *root, const QString &objectName)
{
    QQuickItem *found = nullptr;
    waitUntil([&] {
        if (auto *item = qobject_cast<QQuickItem *>(root); item && item->objectName() == objectName)
            found = item;
        else
            found = root ? root->findChild<QQuickItem *>(objectName) : nullptr;
        if (!found) {
            auto *window = qobject_cast<QQuickWindow *>(root);
            found = findInItemTree(window ? window->contentItem() : qobject_cast<QQuickItem *>(root), objectName);
        }
        return found != nullptr;
    }, std::chrono::milliseconds(2000));
    return found;
}

// Depth-first search returning the first item that inherits QQuickTextField; visibility is not
// checked.
QQuickItem *findTextField(QQuickItem *item)
{
    if (!item)
        return nullptr;
    if (item->inherits("QQuickTextField"))
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findTextField(child))
            return found;
    return nullptr;
}

QQuickItem *listRow(QQuickItem *list, int index)
{
    QQuickItem *row = nullptr;
    if (!list)
        return nullptr;
    waitUntil([&] {
        // Positioning the view at the index makes it create that delegate, which itemAtIndex can
        // then return. The result is null if no delegate appears within 2 s.
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 0 /* Beginning */));
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
        return row != nullptr;
    }, std::chrono::milliseconds(2000));
    return row;
}

QStringList visibleTexts(QQuickItem *item)
{
    QStringList texts;
    // A hidden item hides its whole subtree. Texts are collected depth-first and empty ones are
    // skipped.
    if (!item || !item->isVisible())
        return texts;
    if (item->inherits("QQuickText")) {
        const QString text = item->property("text").toString();
        if (!text.isEmpty())
            texts << text;
    }
    for (QQuickItem *child : item->childItems())
        texts << visibleTexts(child);
    return texts;
}

void click(QQuickWindow *window, QPointF scenePoint)
{
    // The scene point is converted to an integer point before the click.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, scenePoint.toPoint());
}

void click(QQuickItem *item)
{
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->window());
    // Clicks the item's centre, mapped into scene coordinates.
    click(item->window(), item->mapToScene(QPointF(item->width() / 2, item->height() / 2)));
}

void typeInto(QQuickItem *field, const QString &text)
{
    ASSERT_TRUE(field);
    click(field);
    waitUntil([&] { return field->hasActiveFocus(); }, std::chrono::milliseconds(1000));
    for (const QChar c : text) {
        // Letters and digits carry their key code; anything else (accents, punctuation) its text alone.
        const QChar upper = c.toUpper();
        // E.g. 'a' is sent as Key_A with text "a", while 'é' becomes 'É', falls outside A–Z and is
        // sent as Key_unknown with text "é".
        const bool plain = (upper >= u'A' && upper <= u'Z') || (upper >= u'0' && upper <= u'9') || c == u' ';
        QTest::sendKeyEvent(QTest::Click, field->window(), plain ? Qt::Key(upper.unicode()) : Qt::Key_unknown,
                            QString(c), Qt::NoModifier);
    }
}

void pressKey(QObject *window, int key, Qt::KeyboardModifiers modifiers)
{
    // quickWindow gives null for anything that is not a QQuickWindow.
    QTest::keyClick(quickWindow(window), Qt::Key(key), modifiers);
}

QImage grab(QObject *object, const QString &name)
{
    auto *window = quickWindow(object);
    if (!window)
        return {};
    // Waits for the window to be exposed, then processes pending events so the latest changes are
    // drawn. When MOTORINA_SCREENSHOT_DIR is set, the image is also saved there as name.png. It is
    // returned either way.
    waitUntil([&] { return window->isExposed(); }, std::chrono::milliseconds(2000));
    QCoreApplication::processEvents();
    const QImage image = window->grabWindow();
    const QString dir = qEnvironmentVariable("MOTORINA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
    return image;
}

void waitForImages(QObject *window)
{
    // window must be non-null, because the lambda dereferences it. Status 2 is Image.Loading; the
    // wait lasts up to 10 s.
    const auto loading = [window] {
        for (QQuickItem *item : window->findChildren<QQuickItem *>())
            if (item->inherits("QQuickImageBase") && item->property("status").toInt() == 2 /* Image.Loading */)
                return true;
        return false;
    };
    waitUntil([&] { return !loading(); }, std::chrono::milliseconds(10000));
    QCoreApplication::processEvents();
}

} // namespace screentest
