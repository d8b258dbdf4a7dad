// The shared components in gallery pages, driven by clicks and keys in offscreen windows at
// phone size and at a wide desktop size; each state checked is also saved as a picture.

#include "ScreenTestSupport.h"
#include "TestSupport.h"

#include "ui/common/NetworkActivity.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDate>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>
#include <ostream>

// Texts in failure messages as texts.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

using namespace screentest;

namespace {

const QString kRows = QStringLiteral("qrc:/gallery/RowsGallery.qml");
const QString kForm = QStringLiteral("qrc:/gallery/FormGallery.qml");
const QString kSheets = QStringLiteral("qrc:/gallery/SheetsGallery.qml");

struct Size {
    int width;
    int height;
    const char *suffix;
};
const Size kSizes[] = {{390, 780, "390"}, {1000, 850, "1000"}};

class CommonComponentsTest : public ::testing::Test
{
protected:
    static void TearDownTestSuite() { releaseEngine(); }

    // What the gallery page on top noted (clicks, choices), in order.
    static QStringList log(QObject *window) { return currentScreen(window)->property("log").toStringList(); }
    static bool logged(QObject *window, const QString &entry)
    {
        return waitUntil([&] { return log(window).contains(entry); }, std::chrono::milliseconds(2000));
    }
    static QQuickItem *focused(QObject *window) { return quickWindow(window)->activeFocusItem(); }
    // The colour at the middle of the left margin of a row (left of any text or image).
    static QColor rowColour(QObject *window, QQuickItem *row)
    {
        const QImage image = quickWindow(window)->grabWindow();
        const QPointF p = row->mapToScene(QPointF(4, row->height() / 2));
        const qreal dpr = image.devicePixelRatio();
        return image.pixelColor(int(p.x() * dpr), int(p.y() * dpr));
    }
    static bool isOpen(QObject *popup) { return popup && popup->property("opened").toBool(); }
    static bool sameColour(const QColor &a, const QColor &b) { return a.rgb() == b.rgb(); }
    // A gallery page in a window that is shown and active (clicks and keys reach it).
    static std::unique_ptr<QObject> show(const QString &page, int width = 390, int height = 780)
    {
        auto window = showInWindow(page, QString(), QStringLiteral("{}"), width, height);
        if (QQuickWindow *w = quickWindow(window.get())) {
            w->requestActivate();
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        }
        return window;
    }
};

TEST_F(CommonComponentsTest, RowsClickAlternateWrapAndShowTheirMarks)
{
    for (const Size &size : kSizes) {
        SCOPED_TRACE(size.suffix);
        auto window = show(kRows, size.width, size.height);
        ASSERT_TRUE(window);
        QQuickItem *screen = currentScreen(window.get());

        QQuickItem *valueRow = findItem(screen, QStringLiteral("valueRow"));
        QQuickItem *subtitleRow = findItem(screen, QStringLiteral("subtitleRow"));
        QQuickItem *checkRow = findItem(screen, QStringLiteral("checkRow"));
        QQuickItem *cutRow = findItem(screen, QStringLiteral("cutRow"));
        QQuickItem *staticRow = findItem(screen, QStringLiteral("staticRow"));
        ASSERT_TRUE(valueRow && subtitleRow && checkRow && cutRow && staticRow);
        grab(window.get(), QStringLiteral("componenti-righe-%1").arg(QLatin1String(size.suffix)));

        // Even rows white, odd rows the alternate pink.
        EXPECT_TRUE(sameColour(rowColour(window.get(), valueRow), QColor(255, 255, 255)));
        EXPECT_TRUE(sameColour(rowColour(window.get(), subtitleRow), QColor::fromRgbF(1.0f, 0.95f, 0.95f)));
        EXPECT_TRUE(sameColour(rowColour(window.get(), checkRow), QColor(255, 255, 255)));

        // Value layout: the detail sits at the right edge, on the title's line.
        QQuickItem *detail = findItem(valueRow, QStringLiteral("detailRowDetail"));
        QQuickItem *title = findItem(valueRow, QStringLiteral("detailRowTitle"));
        ASSERT_TRUE(detail && title);
        const QPointF detailEnd = detail->mapToItem(valueRow, QPointF(detail->width(), 0));
        EXPECT_GT(detailEnd.x(), valueRow->width() - 20);
        EXPECT_EQ(detail->mapToItem(valueRow, QPointF()).y(), title->mapToItem(valueRow, QPointF()).y());

        // The long title wraps instead of being cut, and the row grows with it; the one-line
        // title is cut and its full text is in the tool tip.
        QQuickItem *longTitle = findItem(subtitleRow, QStringLiteral("detailRowTitle"));
        EXPECT_FALSE(longTitle->property("truncated").toBool());
        if (size.width == 390) {
            EXPECT_GT(longTitle->property("lineCount").toInt(), 1);
            EXPECT_GT(subtitleRow->height(), 44 + 13);
            EXPECT_TRUE(cutRow->property("textCut").toBool());
        }

        // Marks: the check mark only on the chosen row, the disclosure image on the others.
        EXPECT_TRUE(findItem(checkRow, QStringLiteral("detailRowCheckMark"))->isVisible());
        EXPECT_FALSE(findItem(subtitleRow, QStringLiteral("detailRowCheckMark"))->isVisible());
        EXPECT_TRUE(findItem(subtitleRow, QStringLiteral("detailRowAccessory"))->isVisible());
        EXPECT_FALSE(findItem(valueRow, QStringLiteral("detailRowAccessory"))->isVisible());

        click(subtitleRow);
        click(checkRow);
        click(staticRow);
        EXPECT_TRUE(logged(window.get(), QStringLiteral("checkRow")));
        EXPECT_EQ(log(window.get()), (QStringList{QStringLiteral("subtitleRow"), QStringLiteral("checkRow")}));

        // Keyboard: Tab reaches the rows that can be chosen (not the one that only shows), Enter
        // and Space activate the focused one.
        valueRow->forceActiveFocus(Qt::TabFocusReason);
        pressKey(window.get(), Qt::Key_Return);
        pressKey(window.get(), Qt::Key_Tab);
        EXPECT_EQ(focused(window.get()), subtitleRow);
        pressKey(window.get(), Qt::Key_Space);
        pressKey(window.get(), Qt::Key_Tab);
        pressKey(window.get(), Qt::Key_Tab);
        pressKey(window.get(), Qt::Key_Tab);
        EXPECT_NE(focused(window.get()), staticRow);
        // The focused row whose title is cut shows it whole in a tool tip.
        cutRow->forceActiveFocus(Qt::TabFocusReason);
        const QString cutTitle = findItem(cutRow, QStringLiteral("detailRowTitle"))->property("text").toString();
        if (size.width == 390)
            EXPECT_TRUE(waitUntil([&] {
                return visibleTexts(quickWindow(window.get())->contentItem()).contains(cutTitle);
            }, std::chrono::milliseconds(3000)));
        grab(window.get(), QStringLiteral("componenti-righe-tastiera-%1").arg(QLatin1String(size.suffix)));
        EXPECT_EQ(log(window.get()).mid(2), (QStringList{QStringLiteral("valueRow"), QStringLiteral("subtitleRow")}));
    }
}

TEST_F(CommonComponentsTest, FormCellsFollowTabOrderAndEnterPressesTheDefaultButton)
{
    for (const Size &size : kSizes) {
        SCOPED_TRACE(size.suffix);
        auto window = show(kForm, size.width, size.height);
        ASSERT_TRUE(window);
        QQuickItem *screen = currentScreen(window.get());
        QQuickItem *nameField = findItem(findItem(screen, QStringLiteral("nameRow")), QStringLiteral("editableRowField"));
        QQuickItem *kmField = findItem(findItem(screen, QStringLiteral("kmRow")), QStringLiteral("editableRowField"));
        QQuickItem *fullRow = findItem(screen, QStringLiteral("fullRow"));
        QQuickItem *fullSwitch = findItem(fullRow, QStringLiteral("switchRowSwitch"));
        QQuickItem *save = findItem(screen, QStringLiteral("saveButton"));
        ASSERT_TRUE(nameField && kmField && fullSwitch && save);

        // Typing a whole word keeps the focus in the field.
        typeInto(nameField, QStringLiteral("Panda"));
        EXPECT_EQ(nameField->property("text").toString(), QStringLiteral("Panda"));
        EXPECT_TRUE(nameField->hasActiveFocus());
        EXPECT_EQ(log(window.get()).last(), QStringLiteral("name Panda"));

        // Tab: name -> km -> switch -> button; Shift+Tab back.
        pressKey(window.get(), Qt::Key_Tab);
        EXPECT_EQ(focused(window.get()), kmField);
        pressKey(window.get(), Qt::Key_Tab);
        EXPECT_EQ(focused(window.get()), fullSwitch);
        pressKey(window.get(), Qt::Key_Tab);
        EXPECT_EQ(focused(window.get()), save);
        pressKey(window.get(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(focused(window.get()), fullSwitch);

        // Enter on the focused switch turns it; a click on the row's title turns it back; a click
        // on the switch itself turns it exactly once.
        pressKey(window.get(), Qt::Key_Return);
        EXPECT_TRUE(fullSwitch->property("checked").toBool());
        click(findItem(fullRow, QStringLiteral("switchRowTitle")));
        EXPECT_FALSE(fullSwitch->property("checked").toBool());
        click(fullSwitch);
        EXPECT_TRUE(fullSwitch->property("checked").toBool());
        EXPECT_EQ(log(window.get()).filter(QStringLiteral("full")),
                  (QStringList{QStringLiteral("full true"), QStringLiteral("full false"), QStringLiteral("full true")}));

        // Return in a text field: the field's accepted() and then the page's default button.
        typeInto(kmField, QStringLiteral("42000"));
        pressKey(window.get(), Qt::Key_Return);
        EXPECT_EQ(log(window.get()).mid(log(window.get()).size() - 2),
                  (QStringList{QStringLiteral("km accepted"), QStringLiteral("saved")}));
        grab(window.get(), QStringLiteral("componenti-modulo-%1").arg(QLatin1String(size.suffix)));

        // A disabled default button is not pressed.
        save->setProperty("enabled", false);
        const int before = int(log(window.get()).size());
        click(kmField);
        pressKey(window.get(), Qt::Key_Return);
        EXPECT_EQ(log(window.get()).size(), before + 1);
        EXPECT_FALSE(log(window.get()).contains(QStringLiteral("saved")) && log(window.get()).last() == QStringLiteral("saved"));

        // The segmented control: a click chooses a segment, Left/Right move the choice.
        QQuickItem *filter = findItem(screen, QStringLiteral("filter"));
        click(findItem(filter, QStringLiteral("segment1")));
        EXPECT_EQ(filter->property("currentIndex").toInt(), 1);
        pressKey(window.get(), Qt::Key_Right);
        EXPECT_EQ(filter->property("currentIndex").toInt(), 1);
        pressKey(window.get(), Qt::Key_Left);
        EXPECT_EQ(filter->property("currentIndex").toInt(), 0);
        EXPECT_EQ(log(window.get()).mid(log(window.get()).size() - 2),
                  (QStringList{QStringLiteral("segment 1"), QStringLiteral("segment 0")}));
    }
}

TEST_F(CommonComponentsTest, ActionSheetChoosesOrCancels)
{
    auto window = show(kSheets);
    ASSERT_TRUE(window);
    QQuickItem *screen = currentScreen(window.get());
    QObject *sheet = screen->findChild<QObject *>(QStringLiteral("actionSheet"));
    ASSERT_TRUE(sheet);

    click(findItem(screen, QStringLiteral("openSheet")));
    ASSERT_TRUE(waitUntil([&] { return isOpen(sheet); }));
    QQuickItem *second = findItem(window.get(), QStringLiteral("actionSheetButton1"));
    ASSERT_TRUE(second);
    const QStringList texts = visibleTexts(quickWindow(window.get())->contentItem());
    for (const char *text : {"Fotografia", "Scatta una foto", "Usa una foto esistente", "Annulla"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    grab(window.get(), QStringLiteral("componenti-foglio-azioni-390"));
    click(second);
    EXPECT_TRUE(logged(window.get(), QStringLiteral("action 1")));
    EXPECT_TRUE(waitUntil([&] { return !isOpen(sheet); }));

    // Keyboard: Down to the second action, Enter chooses it; Escape cancels.
    click(findItem(screen, QStringLiteral("openSheet")));
    ASSERT_TRUE(waitUntil([&] { return isOpen(sheet); }));
    pressKey(window.get(), Qt::Key_Down);
    pressKey(window.get(), Qt::Key_Down);
    pressKey(window.get(), Qt::Key_Return);
    EXPECT_TRUE(logged(window.get(), QStringLiteral("action 2")));
    click(findItem(screen, QStringLiteral("openSheet")));
    ASSERT_TRUE(waitUntil([&] { return isOpen(sheet); }));
    pressKey(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(logged(window.get(), QStringLiteral("cancelled")));
    // "Annulla" cancels too, and a choice is never also a cancellation.
    click(findItem(screen, QStringLiteral("openSheet")));
    ASSERT_TRUE(waitUntil([&] { return isOpen(sheet); }));
    click(findItem(window.get(), QStringLiteral("actionSheetCancel")));
    EXPECT_TRUE(waitUntil([&] { return !isOpen(sheet); }));
    EXPECT_EQ(log(window.get()), (QStringList{QStringLiteral("action 1"), QStringLiteral("action 2"),
                                              QStringLiteral("cancelled"), QStringLiteral("cancelled")}));
}

TEST_F(CommonComponentsTest, DateSheetKeepsDaysInTheMonthAndInRange)
{
    for (const Size &size : kSizes) {
        SCOPED_TRACE(size.suffix);
        auto window = show(kSheets, size.width, size.height);
        ASSERT_TRUE(window);
        QQuickItem *screen = currentScreen(window.get());
        QObject *picker = screen->findChild<QObject *>(QStringLiteral("datePicker"));
        ASSERT_TRUE(picker);

        // Opened at 31 January 2026; choosing February keeps the day within it.
        click(findItem(screen, QStringLiteral("openDate")));
        ASSERT_TRUE(waitUntil([&] { return isOpen(picker); }));
        QQuickItem *february = findItem(window.get(), QStringLiteral("monthWheelEntry1"));
        ASSERT_TRUE(february);
        click(february);
        EXPECT_TRUE(logged(window.get(), QStringLiteral("changed 2026-02-28")));
        // The wheels come to rest on the chosen day.
        for (const char *wheel : {"dayWheel", "monthWheel", "yearWheel"})
            EXPECT_TRUE(waitUntil([&] { return !findItem(window.get(), QString::fromLatin1(wheel))->property("moving").toBool(); }));
        grab(window.get(), QStringLiteral("componenti-data-%1").arg(QLatin1String(size.suffix)));
        click(findItem(window.get(), QStringLiteral("datePickerDone")));
        EXPECT_TRUE(logged(window.get(), QStringLiteral("date 2026-02-28")));
        EXPECT_TRUE(waitUntil([&] { return !isOpen(picker); }));

        // Keyboard: the day wheel has the focus; Up is the day before, Right goes to the month
        // wheel, Enter accepts.
        click(findItem(screen, QStringLiteral("openDate")));
        ASSERT_TRUE(waitUntil([&] { return isOpen(picker); }));
        pressKey(window.get(), Qt::Key_Up);
        pressKey(window.get(), Qt::Key_Right);
        pressKey(window.get(), Qt::Key_Down);
        pressKey(window.get(), Qt::Key_Return);
        EXPECT_TRUE(logged(window.get(), QStringLiteral("date 2026-02-28")));
        EXPECT_EQ(log(window.get()).last(), QStringLiteral("date 2026-02-28"));
        const QStringList keyed = log(window.get()).mid(2);
        EXPECT_EQ(keyed.first(), QStringLiteral("changed 2026-01-30"));

        // Escape closes without a date; a date before the earliest one starts at the earliest,
        // and the wheels do not go below it.
        click(findItem(screen, QStringLiteral("openDate")));
        ASSERT_TRUE(waitUntil([&] { return isOpen(picker); }));
        const auto before = log(window.get()).size();
        pressKey(window.get(), Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return !isOpen(picker); }));
        EXPECT_EQ(log(window.get()).size(), before);
        QMetaObject::invokeMethod(picker, "open", Q_ARG(QVariant, QVariant(QDateTime(QDate(2019, 6, 15), QTime(10, 30)))));
        EXPECT_EQ(picker->property("currentDate").toDateTime().date(), QDate(2020, 1, 10));
        pressKey(window.get(), Qt::Key_Up);
        EXPECT_EQ(picker->property("currentDate").toDateTime().date(), QDate(2020, 1, 10));
        pressKey(window.get(), Qt::Key_Down);
        EXPECT_EQ(picker->property("currentDate").toDateTime().date(), QDate(2020, 1, 11));
        pressKey(window.get(), Qt::Key_Escape);
    }
}

TEST_F(CommonComponentsTest, PickerListMovesTheCheckMarkAndGoesBack)
{
    auto window = show(kSheets);
    ASSERT_TRUE(window);
    QQuickItem *screen = currentScreen(window.get());

    click(findItem(screen, QStringLiteral("openPicker")));
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    QQuickItem *picker = currentScreen(window.get());
    QQuickItem *list = findItem(picker, QStringLiteral("pickerList"));
    ASSERT_TRUE(list);
    EXPECT_TRUE(findItem(listRow(list, 0), QStringLiteral("detailRowCheckMark"))->isVisible());
    EXPECT_FALSE(findItem(listRow(list, 2), QStringLiteral("detailRowCheckMark"))->isVisible());
    grab(window.get(), QStringLiteral("componenti-scelta-390"));
    click(listRow(list, 2));
    ASSERT_TRUE(waitForDepth(window.get(), 1));
    EXPECT_TRUE(logged(window.get(), QStringLiteral("picked 2")));

    // Keyboard: the list starts on the checked row; Down, Enter.
    click(findItem(screen, QStringLiteral("openPicker")));
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    pressKey(window.get(), Qt::Key_Down);
    pressKey(window.get(), Qt::Key_Return);
    ASSERT_TRUE(waitForDepth(window.get(), 1));
    EXPECT_TRUE(logged(window.get(), QStringLiteral("picked 1")));

    // Choosing the checked row again takes the mark off (the list toggles).
    click(findItem(screen, QStringLiteral("openPicker")));
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    click(listRow(findItem(currentScreen(window.get()), QStringLiteral("pickerList")), 0));
    ASSERT_TRUE(waitForDepth(window.get(), 1));
    EXPECT_EQ(log(window.get()), (QStringList{QStringLiteral("picked 2"), QStringLiteral("picked 1"), QStringLiteral("picked -1")}));
}

TEST_F(CommonComponentsTest, QuestionAlertTakesEnterAsYesAndEscapeAsNo)
{
    auto window = show(kSheets);
    ASSERT_TRUE(window);
    QQuickItem *screen = currentScreen(window.get());
    QObject *alert = screen->findChild<QObject *>(QStringLiteral("alertDialog"));
    ASSERT_TRUE(alert);

    click(findItem(screen, QStringLiteral("openQuestion")));
    ASSERT_TRUE(waitUntil([&] { return isOpen(alert); }));
    EXPECT_TRUE(findItem(window.get(), QStringLiteral("alertCancelButton"))->isVisible());
    grab(window.get(), QStringLiteral("componenti-domanda-390"));
    pressKey(window.get(), Qt::Key_Return);
    EXPECT_TRUE(logged(window.get(), QStringLiteral("alert ok")));
    ASSERT_TRUE(waitUntil([&] { return !isOpen(alert); }));

    click(findItem(screen, QStringLiteral("openQuestion")));
    ASSERT_TRUE(waitUntil([&] { return isOpen(alert); }));
    pressKey(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(logged(window.get(), QStringLiteral("alert cancel")));
    ASSERT_TRUE(waitUntil([&] { return !isOpen(alert); }));
    click(findItem(screen, QStringLiteral("openQuestion")));
    ASSERT_TRUE(waitUntil([&] { return isOpen(alert); }));
    click(findItem(window.get(), QStringLiteral("alertCancelButton")));
    ASSERT_TRUE(waitUntil([&] { return !isOpen(alert); }));
    EXPECT_EQ(log(window.get()), (QStringList{QStringLiteral("alert ok"), QStringLiteral("alert cancel"), QStringLiteral("alert cancel")}));
}

TEST_F(CommonComponentsTest, EmptyStateBusyOverlayAndNetworkSpinner)
{
    for (const Size &size : kSizes) {
        SCOPED_TRACE(size.suffix);
        auto window = show(kSheets, size.width, size.height);
        ASSERT_TRUE(window);
        QQuickItem *screen = currentScreen(window.get());
        QQuickItem *emptyText = findItem(screen, QStringLiteral("emptyStateText"));
        ASSERT_TRUE(emptyText);
        EXPECT_TRUE(emptyText->isVisible());
        EXPECT_EQ(emptyText->property("text").toString(), QStringLiteral("Nessuna scadenza"));
        QQuickItem *spinner = findItem(window.get(), QStringLiteral("networkActivityIndicator"));
        ASSERT_TRUE(spinner);
        EXPECT_FALSE(spinner->isVisible());
        grab(window.get(), QStringLiteral("componenti-vuoto-%1").arg(QLatin1String(size.suffix)));

        // The empty text lets clicks through; the running overlay takes them.
        QQuickItem *under = findItem(screen, QStringLiteral("underButton"));
        click(under);
        EXPECT_TRUE(logged(window.get(), QStringLiteral("under")));
        screen->setProperty("busy", true);
        screen->setProperty("progress", 0.5);
        QQuickItem *overlay = findItem(screen, QStringLiteral("busyOverlay"));
        EXPECT_TRUE(overlay->isVisible());
        EXPECT_TRUE(findItem(overlay, QStringLiteral("busyProgress"))->isVisible());
        click(under);
        click(findItem(screen, QStringLiteral("openSheet")));
        EXPECT_EQ(log(window.get()), QStringList{QStringLiteral("under")});

        // Two requests run: the bar's spinner turns until both ended.
        {
            NetworkActivity::Request first;
            NetworkActivity::Request second;
            EXPECT_TRUE(spinner->isVisible());
            // Both spinners have faded in.
            for (QQuickItem *turning : {spinner, findItem(overlay, QStringLiteral("busyIndicator"))})
                EXPECT_TRUE(waitUntil([&] {
                    auto *drawn = turning->property("contentItem").value<QQuickItem *>();
                    return drawn && drawn->opacity() >= 1.0;
                }));
            grab(window.get(), QStringLiteral("componenti-attesa-%1").arg(QLatin1String(size.suffix)));
            first.reset();
            EXPECT_TRUE(spinner->isVisible());
            NetworkActivity::Request moved = std::move(second);
            second.reset();
            EXPECT_TRUE(spinner->isVisible());
        }
        EXPECT_FALSE(spinner->isVisible());
        EXPECT_EQ(NetworkActivity::instance()->count(), 0);

        screen->setProperty("busy", false);
        click(under);
        EXPECT_EQ(log(window.get()), (QStringList{QStringLiteral("under"), QStringLiteral("under")}));
    }
}

} // namespace
