// The deadlines tab driven by clicks and keys in an offscreen window over a temporary data folder
// seeded with the demo data: lists and urgency bands, completion (with the tax estimate), the
// user's own deadlines with the subscribed calendar file, the calendar copy, the badge, the mail
// body and the update of every stale profile against a local portal.

#include "LocalPortal.h"
#include "ScreenTestSupport.h"
#include "TestSupport.h"

#include "app/GuidabookAppDelegate.h"
#include "demo/DemoData.h"
#include "portal/DriverInfoManager.h"
#include "platform/DeadlineBadge.h"
#include "platform/DeadlineCalendarFeed.h"
#include "platform/DesktopOpener.h"
#include "platform/MailAvailability.h"
#include "store/CredentialStore.h"
#include "store/DbManager.h"
#include "ui/common/EmailHelper.h"
#include "ui/deadlines/ScadenzeViewController.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using screentest::click;
using screentest::findItem;
using screentest::grab;
using screentest::listRow;
using screentest::pressKey;
using screentest::showInWindow;
using screentest::visibleTexts;

namespace {

// The QML page every window test opens as its root screen; later screens such as details, editors
// and the composer are pushed above it, so stack depth 1 means the list is showing.
const QString kListPage = QStringLiteral("qrc:/qml/ui/deadlines/ScadenzeViewController.qml");
// Prefix of an automatic tax deadline's description. The list row for a plate reads this prefix,
// one space, then the plate, and the tax test matches rows on exactly that string.
const QString kTaxDescription = QStringLiteral("Scadenza bollo per il veicolo targato");

// A missing or unreadable file reads as an empty string, so a "does not contain" check also passes
// once the calendar file is gone.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The urgency class a deadline must have, worked out from its date alone.
int expectedClass(const QDateTime &when, bool completed)
{
    // A completed deadline is class 4 whatever its date, so a past completed one is not counted as
    // overdue.
    if (completed)
        return 4;
    // Seconds from now to the deadline. The value is negative once the deadline has passed, and it
    // is measured at the moment of the call.
    const qint64 ahead = QDateTime::currentDateTime().secsTo(when);
    // Example: a deadline set two days back gives about -172800 seconds, which is class 3,
    // overdue.
    if (ahead < 0)
        return 3;
    // 30 days is 2592000 seconds. A deadline 10 days ahead (864000 s) or 21 days ahead (1814400 s)
    // lands in class 2, urgent.
    if (ahead < 30 * 86400)
        return 2;
    // 60 days is 5184000 seconds. A deadline 40 days ahead (3456000 s) is class 1; one 70 or 90
    // days ahead falls through to class 0.
    if (ahead < 60 * 86400)
        return 1;
    return 0;
}

// Maps an urgency class to the band image a row must show: index 0 is no warning, 1 warning, 2
// urgent, 3 overdue, 4 completed. `status` must lie in 0..4, the range expectedClass returns.
QString expectedBand(int status)
{
    static const char *bands[] = {"exp_cell_footer_nowarning.png", "exp_cell_footer_warning.png",
                                  "exp_cell_footer_urgent.png", "exp_cell_footer_expired_2.png",
                                  "exp_cell_footer_expired.png"};
    return QString::fromLatin1(bands[status]);
}

// Each test builds its own state on one shared engine: an in-memory credential store, an opener
// that records paths instead of launching anything, and a calendar feed writing into the test's
// own data folder.
class DeadlineScreensTest : public ::testing::Test
{
protected:
    // The QML engine is created once for the suite and released after its last test. Each test
    // opens and drops its own windows on that engine.
    static void SetUpTestSuite() { screentest::engine(); }
    static void TearDownTestSuite() { screentest::releaseEngine(); }

    void SetUp() override
    {
        // The credential store is installed before any screen is shown, so no screen can reach a
        // store left over from another test.
        CredentialStore::setCurrent(std::make_unique<MemoryCredentialStore>(true));
        // Every URL the app asks to open is recorded as a local path and reported as opened. The
        // calendar and mail tests read or count these paths instead of seeing a program start.
        DesktopOpener::setHandler([this](const QUrl &url) {
            opened << url.toLocalFile();
            return true;
        });
        // An ASSERT in SetUp ends the test before its body runs, so no test works on a closed
        // database.
        ASSERT_TRUE(DbManager::instance()->isOpen());
        // The feed writes its calendar file inside the test's data folder. The own-deadline test
        // reads that file back after each add, edit and delete.
        feed = std::make_unique<DeadlineCalendarFeed>(m_data.filePath(QStringLiteral("Scadenze.ics")));
        feed->start();
    }
    void TearDown() override
    {
        // Teardown runs in reverse order of setup: the feed goes first, then the opener handler
        // and the store are cleared.
        feed.reset();
        DesktopOpener::setHandler({});
        CredentialStore::setCurrent(nullptr);
    }

    void seedDemo()
    {
        // `summary` is not read further. `error` is printed only when seeding fails.
        DemoData::Summary summary;
        QString error;
        // The demo data is dated from today, so the urgency classes and bands the tests expect
        // shift with the date the suite runs. An ASSERT failing inside this helper only returns
        // from the helper.
        ASSERT_TRUE(DemoData::seed(*DbManager::instance(), QDate::currentDate(), &summary, &error)) << qPrintable(error);
    }
    // A deadline of the user's own `days` from today; returns its Id.
    int addOwn(const QString &description, int days)
    {
        // A negative `days` gives a past date. For example, -2 yields an overdue deadline of class
        // 3.
        const QDate day = QDate::currentDate().addDays(days);
        DbManager *db = DbManager::instance();
        // EXPECT is used rather than ASSERT because ASSERT cannot return from a function that
        // returns an int.
        EXPECT_TRUE(db->addUserSetExpirationWithDate(Expiration::userDeadlineDate(day), description,
                                                     Expiration::userDeadlineAction(day)));
        // The id is read as the table's current primary key right after the insert, so it names
        // the row just added.
        return db->getCurrentPrimaryKeyFromTable(QStringLiteral("Expirations"));
    }
    void confirmFirstUse()
    {
        // Marks the first visit as done, so the list opens without the one-time notice dialog that
        // the first test covers.
        DbManager::instance()->checkHasEnteredRodidariFlag();
    }
    // Every stored profile was last downloaded two days ago.
    void makeProfilesStale()
    {
        // Now minus 172800 seconds. Formatted with 'f' and no decimals, the SQL receives a plain
        // integer instead of the exponent notation a large double would print as.
        const double twoDaysAgo = double(QDateTime::currentSecsSinceEpoch() - 2 * 86400);
        // There is no WHERE clause, so every row of Users becomes stale at once.
        ASSERT_TRUE(DbManager::instance()->execBatch(QStringLiteral("UPDATE Users SET LastUpdateDate = %1").arg(twoDaysAgo, 0, 'f', 0)));
    }

    // The question or alert on screen: its texts, then a click on its button `button`.
    QStringList answerDialog(QObject *window, int button)
    {
        // Returns an empty list when the button is absent or hidden. A comparison with the
        // expected texts then fails instead of silently clicking nothing.
        QQuickItem *dialogButton = findItem(window, QStringLiteral("dialogButton%1").arg(button));
        if (!dialogButton || !dialogButton->isVisible())
            return {};
        QQuickItem *message = findItem(window, QStringLiteral("questionMessage"));
        // The message is read before the click, because answering closes or replaces the dialog.
        QStringList texts{message ? message->property("text").toString() : QString()};
        // The buttons' row lays out its new labels first.
        dialogButton->parentItem()->ensurePolished();
        click(dialogButton);
        // Lets the click's effects run, such as closing the dialog or starting the update, before
        // the caller checks them.
        QCoreApplication::processEvents();
        return texts;
    }
    bool dialogOpen(QObject *window)
    {
        // The dialog is looked up by object name. It counts as open only while its "opened"
        // property is true; a dialog that exists but is closed returns false.
        auto *dialog = window->findChild<QObject *>(QStringLiteral("questionDialog"));
        return dialog && dialog->property("opened").toBool();
    }
    // An alert of the screen on top (it may hold several: its own and those of its sheets).
    QQuickItem *shownAlert(QObject *window, const QString &text = QString())
    {
        // Searches only the top screen. The first visible alert is returned, either any alert when
        // `text` is empty or the one whose text matches exactly.
        for (QQuickItem *message : screentest::currentScreen(window)->findChildren<QQuickItem *>(QStringLiteral("alertMessage")))
            if (message->isVisible() && (text.isEmpty() || message->property("text").toString() == text))
                return message;
        return nullptr;
    }
    bool alertShows(QObject *window, const QString &text)
    {
        // Polls until a matching alert is visible or the default wait runs out.
        return waitUntil([&] { return shownAlert(window, text) != nullptr; });
    }
    void closeAlert(QObject *window)
    {
        // The alert on top is taken before the key press, so the wait below follows that same item
        // as it hides.
        QQuickItem *message = shownAlert(window);
        ASSERT_TRUE(message);
        pressKey(window, Qt::Key_Return); // the alert's default button
        // Waiting on visibility, not on the object's destruction, lets the caller go on as soon as
        // the alert has left the screen.
        ASSERT_TRUE(waitUntil([&] { return !message->isVisible(); }));
    }

    // The list is looked up by object name on every call, so a list rebuilt after a segment change
    // is still found.
    QQuickItem *list(QObject *window) { return findItem(window, QStringLiteral("expirationList")); }
    // Returns -1 while the list is not yet there, so any wait comparing the count with a real size
    // keeps polling instead of failing early.
    int rowCount(QObject *window) { return list(window) ? list(window)->property("count").toInt() : -1; }
    // The cell data of list row `index` (row 0 is "Nuova scadenza").
    QVariantMap rowData(QObject *window, int index)
    {
        // Rows are read through the model's invokable get(int), which returns the cell data as a
        // map with keys such as description, band, tip, identifier and setByUser.
        QObject *model = list(window)->property("model").value<QObject *>();
        QVariantMap row;
        QMetaObject::invokeMethod(model, "get", Q_RETURN_ARG(QVariantMap, row), Q_ARG(int, index));
        return row;
    }
    int rowOf(QObject *window, const std::function<bool(const QVariantMap &)> &match)
    {
        // Starts at 1 to skip the "Nuova scadenza" row. The count is read again on each pass, so a
        // list shrinking meanwhile does not read past its end. Returns -1 when no row matches.
        for (int i = 1; i < rowCount(window); ++i)
            if (match(rowData(window, i)))
                return i;
        return -1;
    }
    void clickRow(QObject *window, int index)
    {
        // listRow may find no item for a row that has not been created, so this fails loudly
        // instead of clicking a null item.
        QQuickItem *row = listRow(list(window), index);
        ASSERT_TRUE(row);
        // Row 0 is clicked on its "new" element, which opens the editor; any other row is clicked
        // on its cell, which opens that deadline's actions.
        QQuickItem *target = index == 0 ? findItem(row, QStringLiteral("newExpirationRow"))
                                        : findItem(row, QStringLiteral("expirationCell"));
        ASSERT_TRUE(target);
        click(target);
    }
    // Clicks a segment. Its buttons are made again when their texts change, so a click may meet
    // one on its way out: clicked again until the list follows.
    void chooseSegment(QObject *window, int index)
    {
        // The controller's segment() confirms the switch: 0 is pending and 1 is completed.
        auto *controller = screentest::currentScreen(window)->findChild<ScadenzeViewController *>();
        ASSERT_TRUE(controller);
        ASSERT_TRUE(waitUntil([&] {
            // Deletes the buttons queued for deletion first, so findItem cannot return one of
            // them.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (QQuickItem *button = findItem(window, QStringLiteral("segment%1").arg(index)); button && button->isVisible())
                click(button);
            return controller->segment() == index;
        }));
    }
    QString segmentText(QObject *window, int segment)
    {
        // Same flush as in chooseSegment, so the text is read from the live button and not from
        // one on its way out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QQuickItem *button = findItem(window, QStringLiteral("segment%1").arg(segment));
        // The visible labels are joined with no separator. The pending segment, for example, reads
        // "In corso (7)".
        return button ? visibleTexts(button).join(QString()) : QString();
    }
    void clickAction(QObject *window, const QString &action)
    {
        // Action rows are named "action_" plus a key, for example action_toggle, action_calendar,
        // action_edit or action_delete.
        QQuickItem *row = findItem(screentest::currentScreen(window), QStringLiteral("action_") + action);
        ASSERT_TRUE(row) << qPrintable(action);
        click(row);
        // Lets the action's result arrive, such as a push, a pop, a sheet or a database change,
        // before the caller looks.
        QCoreApplication::processEvents();
    }
    QStringList actionTitles(QObject *window)
    {
        QStringList titles;
        // Returns an empty list until the action list exists, so the waits on its size keep
        // polling.
        QQuickItem *actions = findItem(screentest::currentScreen(window), QStringLiteral("actionList"));
        if (!actions)
            return titles;
        QObject *model = actions->property("model").value<QObject *>();
        // Titles are read in model order, so callers compare the whole ordered list.
        for (int i = 0; i < model->property("count").toInt(); ++i) {
            QVariantMap row;
            QMetaObject::invokeMethod(model, "get", Q_RETURN_ARG(QVariantMap, row), Q_ARG(int, i));
            titles << row.value(QStringLiteral("title")).toString();
        }
        return titles;
    }
    void goBack(QObject *window, int depth)
    {
        // Escape pops the top screen; the caller passes the depth expected afterwards.
        pressKey(window, Qt::Key_Escape);
        ASSERT_TRUE(screentest::waitForDepth(window, depth));
        // Clicks reach the uncovered screen once its transition has ended.
        ASSERT_TRUE(waitUntil([&] { return screentest::currentScreen(window)->property("shownToUser").toBool(); }));
    }

    // A per-test temporary folder. The calendar feed file, the Eventi folder of the calendar copy
    // and config.ini are all taken from it.
    TestDataDir m_data;
    std::unique_ptr<DeadlineCalendarFeed> feed;
    // Local paths handed to the opener handler, in order.
    QStringList opened;
};

TEST_F(DeadlineScreensTest, FirstVisitShowsTheNoticeOnceThenTheListsWithTheirBands)
{
    seedDemo();
    // One deadline of every pending class besides the demo's own.
    addOwn(QStringLiteral("Tagliando moto"), 10);
    addOwn(QStringLiteral("Rinnovo assicurazione"), 40);
    addOwn(QStringLiteral("Cambio gomme"), 90);
    addOwn(QStringLiteral("Multa da pagare"), -2);
    // Before the page opens, the first-use flag is still set; only answering the notice clears it.
    ASSERT_TRUE(DbManager::instance()->isFirstTimeInNewRodidari());

    // Arguments: the page, no second page pushed above it, empty properties, and a 390x780 window.
    auto window = showInWindow(kListPage, QString(), QStringLiteral("{}"), 390, 780);
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitUntil([&] { return dialogOpen(window.get()); }));
    grab(window.get(), QStringLiteral("deadlines_first_use"));
    // Button 0 dismisses the notice. The check right after shows that dismissing also clears the
    // first-use flag in the store.
    EXPECT_EQ(answerDialog(window.get(), 0),
              QStringList{"Tutte le scadenze sono create come 'in corso'. Puoi segnarle come 'completate' nei dettagli."});
    EXPECT_FALSE(DbManager::instance()->isFirstTimeInNewRodidari());

    // Pending list: the store's pending deadlines in date order, each with its class's band.
    const QList<Expiration> pending = DbManager::instance()->getUnfinishedExpirations();
    // The count is the pending deadlines plus one for the "Nuova scadenza" row at index 0.
    ASSERT_TRUE(waitUntil([&] { return rowCount(window.get()) == pending.size() + 1; }));
    EXPECT_FALSE(dialogOpen(window.get()));
    QSet<int> classes;
    for (int i = 0; i < pending.size(); ++i) {
        const QVariantMap row = rowData(window.get(), i + 1);
        EXPECT_EQ(row.value("description").toString(), pending[i].description());
        const int status = expectedClass(pending[i].when(), false);
        classes.insert(status);
        EXPECT_EQ(row.value("band").toString(), expectedBand(status)) << qPrintable(pending[i].description());
        // Deadlines set by the user carry no tip. Automatic ones carry the "cannot modify" tip.
        EXPECT_EQ(row.value("tip").toString(),
                  pending[i].setByUser() ? QString() : QStringLiteral("Non puoi modificare questa scadenza"));
    }
    // Checks that all four pending classes, 0 to 3, were met across the rows.
    EXPECT_EQ(classes, QSet<int>({0, 1, 2, 3}));
    EXPECT_EQ(segmentText(window.get(), 0), QStringLiteral("In corso (%1)").arg(pending.size()));
    QQuickItem *firstCell = listRow(list(window.get()), 1);
    ASSERT_TRUE(firstCell);
    EXPECT_TRUE(visibleTexts(firstCell).contains(pending.first().description()));
    screentest::waitForImages(window.get());
    grab(window.get(), QStringLiteral("deadlines_pending"));

    // Completed list: grey bands, latest first.
    chooseSegment(window.get(), 1);
    const QList<Expiration> completed = DbManager::instance()->getFinishedExpirations();
    ASSERT_FALSE(completed.isEmpty());
    // Once the completed segment is shown, the model holds only completed deadlines, again after
    // the new row.
    ASSERT_TRUE(waitUntil([&] { return rowCount(window.get()) == completed.size() + 1; }));
    for (int i = 0; i < completed.size(); ++i) {
        EXPECT_EQ(rowData(window.get(), i + 1).value("description").toString(), completed[i].description());
        // Every completed row shows the band for class 4, whatever its date.
        EXPECT_EQ(rowData(window.get(), i + 1).value("band").toString(), expectedBand(4));
    }
    EXPECT_EQ(segmentText(window.get(), 1), QStringLiteral("Completate (%1)").arg(completed.size()));
    screentest::waitForImages(window.get());
    grab(window.get(), QStringLiteral("deadlines_completed"));
    // The first window is closed before a second is opened, so the second visit starts from a
    // freshly loaded page.
    window.reset();

    // The notice does not come back.
    auto again = showInWindow(kListPage);
    ASSERT_TRUE(waitUntil([&] { return rowCount(again.get()) == pending.size() + 1; }));
    // The flag was cleared on the first visit, so the list loads and no dialog opens.
    EXPECT_FALSE(dialogOpen(again.get()));
}

TEST_F(DeadlineScreensTest, CompletingATaxDeadlineShowsItsEstimateAndReopeningMovesItBack)
{
    seedDemo();
    confirmFirstUse();
    auto window = showInWindow(kListPage, QString(), QStringLiteral("{}"), 390, 780);
    ASSERT_TRUE(waitUntil([&] { return rowCount(window.get()) > 1; }));
    // The demo's late tax deadline (the second car's), overdue.
    const QString plate = QString::fromLatin1(DemoData::kSecondCarPlate);
    // Matches the prefix, a space and the second car's plate, the form automatic tax rows take.
    const int taxRow = rowOf(window.get(), [&](const QVariantMap &row) {
        return row.value("description").toString() == kTaxDescription + QLatin1Char(' ') + plate;
    });
    ASSERT_GT(taxRow, 0);
    // The row's "identifier" is the deadline's id in the store; it is used below to follow this
    // deadline across both lists.
    const int taxId = rowData(window.get(), taxRow).value("identifier").toInt();
    const std::optional<Expiration> tax = DbManager::instance()->getExpirationWithId(taxId);
    ASSERT_TRUE(tax);
    // The pending tax deadlines of that plate, by date.
    const auto pendingTax = [&] {
        QList<QDateTime> dates;
        for (const Expiration &e : DbManager::instance()->getUnfinishedExpirations())
            if (e.description() == tax->description())
                dates << e.when();
        return dates;
    };
    // Before the test acts, exactly one pending tax deadline exists for this plate.
    ASSERT_EQ(pendingTax(), QList<QDateTime>{tax->when()});

    clickRow(window.get(), taxRow);
    ASSERT_TRUE(screentest::waitForDepth(window.get(), 2));
    // An automatic deadline has only two actions, its status and the calendar. Own deadlines also
    // get edit and delete, as the next test shows.
    ASSERT_TRUE(waitUntil([&] { return actionTitles(window.get()).size() == 2; }));
    EXPECT_EQ(actionTitles(window.get()), QStringList({"Scadenza in corso.", "Calendario"}));
    // The tip shows on this screen because the deadline is automatic.
    QQuickItem *tip = findItem(screentest::currentScreen(window.get()), QStringLiteral("expirationTip"));
    ASSERT_TRUE(tip);
    EXPECT_TRUE(tip->isVisible());
    screentest::waitForImages(window.get());
    grab(window.get(), QStringLiteral("deadline_actions_pending"));

    clickAction(window.get(), QStringLiteral("toggle"));
    // Once completed, the action list shrinks to the status line alone.
    ASSERT_TRUE(waitUntil([&] { return actionTitles(window.get()) == QStringList{"Scadenza completata."}; }));
    // The estimated next payment comes at once, a year on (the demo records are valid 12 months).
    EXPECT_EQ(pendingTax(), QList<QDateTime>{tax->when().addMonths(12)});
    grab(window.get(), QStringLiteral("deadline_actions_completed"));

    goBack(window.get(), 1);
    // The completed deadline leaves the pending list, found here by id.
    ASSERT_TRUE(waitUntil([&] {
        return rowOf(window.get(), [&](const QVariantMap &r) { return r.value("identifier").toInt() == taxId; }) < 0;
    }));
    // The estimate appears under the same description with the band of class 0.
    EXPECT_GT(rowOf(window.get(), [&](const QVariantMap &r) {
                  return r.value("description").toString() == tax->description()
                      && r.value("band").toString() == expectedBand(0);
              }), 0);
    chooseSegment(window.get(), 1);
    int completedRow = -1;
    // The completed deadline is found by id in the completed list.
    ASSERT_TRUE(waitUntil([&] {
        completedRow = rowOf(window.get(), [&](const QVariantMap &r) { return r.value("identifier").toInt() == taxId; });
        return completedRow > 0;
    }));
    EXPECT_EQ(rowData(window.get(), completedRow).value("band").toString(), expectedBand(4));

    // Pending again: back among the pending ones, the estimate gone.
    clickRow(window.get(), completedRow);
    ASSERT_TRUE(screentest::waitForDepth(window.get(), 2));
    // The same screen shows "Scadenza completata." as long as the deadline is completed.
    ASSERT_TRUE(waitUntil([&] { return actionTitles(window.get()) == QStringList{"Scadenza completata."}; }));
    clickAction(window.get(), QStringLiteral("toggle"));
    // Only the first title is checked; after reopening, the screen may offer more actions than the
    // completed one did.
    ASSERT_TRUE(waitUntil([&] { return actionTitles(window.get()).value(0) == QStringLiteral("Scadenza in corso."); }));
    // Reopening removes the estimate again, leaving the original date alone.
    EXPECT_EQ(pendingTax(), QList<QDateTime>{tax->when()}) << "the estimate goes with the payment";
    goBack(window.get(), 1);
    // The completed segment is still showing, so the reopened deadline must disappear from it.
    ASSERT_TRUE(waitUntil([&] {
        return rowOf(window.get(), [&](const QVariantMap &r) { return r.value("description").toString() == tax->description(); }) < 0;
    }));
    chooseSegment(window.get(), 0);
    EXPECT_TRUE(waitUntil([&] {
        return rowOf(window.get(), [&](const QVariantMap &r) { return r.value("description").toString() == tax->description(); }) > 0;
    }));
}

TEST_F(DeadlineScreensTest, OwnDeadlineIsAddedEditedAndDeletedByClicksAndTheCalendarFileFollows)
{
    seedDemo();
    confirmFirstUse();
    auto window = showInWindow(kListPage, QString(), QStringLiteral("{}"), 390, 780);
    ASSERT_TRUE(waitUntil([&] { return rowCount(window.get()) > 1; }));
    // Path of the feed file, read after each change made by clicks.
    const QString ics = feed->path();

    // New: an empty description is refused, then a description and a day 20 days ahead.
    clickRow(window.get(), 0);
    ASSERT_TRUE(screentest::waitForDepth(window.get(), 2));
    QQuickItem *screen = screentest::currentScreen(window.get());
    ASSERT_EQ(screen->property("navigationTitle").toString(), QStringLiteral("Nuova Scadenza"));
    QQuickItem *save = findItem(screen, QStringLiteral("saveButton"));
    ASSERT_TRUE(save);
    // Saving with an empty description is refused with an alert and writes nothing.
    click(save);
    ASSERT_TRUE(alertShows(window.get(), QStringLiteral("Inserire una descrizione")));
    grab(window.get(), QStringLiteral("deadline_new_empty_description"));
    closeAlert(window.get());
    // Closing the alert leaves the editor open, so the user can still fill it in.
    EXPECT_EQ(screentest::stack(window.get())->property("depth").toInt(), 2);

    screentest::typeInto(findItem(screen, QStringLiteral("descriptionField")), QStringLiteral("Pagare il garage"));
    pressKey(window.get(), Qt::Key_Return); // ends typing: on to the date, not into the text
    QQuickItem *dateField = findItem(screen, QStringLiteral("dateField"));
    // Return moved focus from the description to the date field; the wait confirms the move before
    // the date is set.
    ASSERT_TRUE(waitUntil([&] { return dateField->hasActiveFocus(); }));
    const QDate day = QDate::currentDate().addDays(20);
    // The field takes dates as dd/MM/yyyy; for example, today plus 20 days.
    dateField->setProperty("text", day.toString(QStringLiteral("dd/MM/yyyy")));
    pressKey(window.get(), Qt::Key_Up); // one day later
    // Key_Up moved the date one day on, so the deadline saved is 21 days ahead.
    const QDate picked = day.addDays(1);
    EXPECT_EQ(dateField->property("text").toString(), picked.toString(QStringLiteral("dd/MM/yyyy")));
    grab(window.get(), QStringLiteral("deadline_new_filled"));
    click(save);
    // Saving pops back to the list.
    ASSERT_TRUE(screentest::waitForDepth(window.get(), 1));

    DbManager *db = DbManager::instance();
    // The newest key in Expirations is the one just saved.
    const int id = db->getCurrentPrimaryKeyFromTable(QStringLiteral("Expirations"));
    std::optional<Expiration> stored = db->getExpirationWithId(id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->description(), QStringLiteral("Pagare il garage"));
    // Date and action are stored as the Expiration helpers derive them from the picked day, the
    // same helpers that addOwn uses.
    EXPECT_EQ(stored->when(), Expiration::userDeadlineDate(picked));
    EXPECT_EQ(stored->action(), Expiration::userDeadlineAction(picked));
    EXPECT_TRUE(stored->setByUser());
    // Checked at once after the save, with no wait, so the feed file must already hold the new
    // event.
    EXPECT_TRUE(readText(ics).contains(QStringLiteral("SUMMARY:Pagare il garage")));
    int row = -1;
    ASSERT_TRUE(waitUntil([&] {
        row = rowOf(window.get(), [&](const QVariantMap &r) { return r.value("identifier").toInt() == id; });
        return row > 0;
    }));
    // 21 days ahead is under the 30-day limit, so the row is class 2, urgent.
    EXPECT_EQ(rowData(window.get(), row).value("band").toString(), expectedBand(2));

    // Edit through the actions screen.
    clickRow(window.get(), row);
    ASSERT_TRUE(screentest::waitForDepth(window.get(), 2));
    // Own deadlines get four actions, including edit and delete.
    ASSERT_TRUE(waitUntil([&] { return actionTitles(window.get()).size() == 4; }));
    EXPECT_EQ(actionTitles(window.get()), QStringList({"Scadenza in corso.", "Calendario", "Modifica", "Elimina"}));
    clickAction(window.get(), QStringLiteral("edit"));
    ASSERT_TRUE(screentest::waitForDepth(window.get(), 3));
    screen = screentest::currentScreen(window.get());
    EXPECT_EQ(screen->property("navigationTitle").toString(), QStringLiteral("Modifica"));
    QQuickItem *description = findItem(screen, QStringLiteral("descriptionField"));
    EXPECT_EQ(description->property("text").toString(), QStringLiteral("Pagare il garage"));
    // Cleared first so the field ends up holding only the new description.
    description->setProperty("text", QString());
    screentest::typeInto(description, QStringLiteral("Pagare il box"));
    // Moves the deadline to 70 days ahead, which is class 0.
    findItem(screen, QStringLiteral("dateField"))->setProperty("text", QDate::currentDate().addDays(70).toString(QStringLiteral("dd/MM/yyyy")));
    grab(window.get(), QStringLiteral("deadline_edit"));
    click(findItem(screen, QStringLiteral("saveButton")));
    // Saving the edit returns to the actions screen, not to the list.
    ASSERT_TRUE(screentest::waitForDepth(window.get(), 2));
    stored = db->getExpirationWithId(id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->description(), QStringLiteral("Pagare il box"));
    EXPECT_EQ(stored->when(), Expiration::userDeadlineDate(QDate::currentDate().addDays(70)));
    // The feed drops the old summary and writes the new one.
    EXPECT_FALSE(readText(ics).contains(QStringLiteral("Pagare il garage")));
    EXPECT_TRUE(readText(ics).contains(QStringLiteral("SUMMARY:Pagare il box")));
    // The actions screen reads the record again.
    QQuickItem *cell = findItem(screentest::currentScreen(window.get()), QStringLiteral("expirationDescription"));
    ASSERT_TRUE(waitUntil([&] { return cell->property("text").toString() == QStringLiteral("Pagare il box"); }));

    // Delete.
    clickAction(window.get(), QStringLiteral("delete"));
    ASSERT_TRUE(screentest::waitForDepth(window.get(), 1));
    EXPECT_FALSE(db->getExpirationWithId(id));
    EXPECT_FALSE(readText(ics).contains(QStringLiteral("Pagare il box")));
    EXPECT_TRUE(waitUntil([&] {
        return rowOf(window.get(), [&](const QVariantMap &r) { return r.value("identifier").toInt() == id; }) < 0;
    }));
}

TEST_F(DeadlineScreensTest, EditingModeDeletesOnlyOwnDeadlines)
{
    seedDemo();
    confirmFirstUse();
    const int own = addOwn(QStringLiteral("Rinnovo abbonamento parcheggio"), 5);
    // A wide 1000x850 window is used for this test's screenshot.
    auto window = showInWindow(kListPage, QString(), QStringLiteral("{}"), 1000, 850);
    ASSERT_TRUE(waitUntil([&] { return rowCount(window.get()) > 1; }));
    const int pendingBefore = int(DbManager::instance()->getUnfinishedExpirations().size());
    // The left navigation button switches editing mode on and off; its label turns from "Modifica"
    // to "Fatto".
    QQuickItem *edit = findItem(window.get(), QStringLiteral("navigationLeftButton"));
    ASSERT_TRUE(edit);
    EXPECT_EQ(visibleTexts(edit).join(QString()), QStringLiteral("Modifica"));
    click(edit);
    ASSERT_TRUE(waitUntil([&] { return visibleTexts(edit).join(QString()) == QStringLiteral("Fatto"); }));

    // Every automatic row shows the tip and no delete button; the own row has one.
    int ownRow = -1;
    for (int i = 1; i < rowCount(window.get()); ++i) {
        QQuickItem *row = listRow(list(window.get()), i);
        ASSERT_TRUE(row);
        QQuickItem *button = findItem(row, QStringLiteral("deleteButton"));
        const bool setByUser = rowData(window.get(), i).value("setByUser").toBool();
        // A delete button is visible exactly on the rows set by the user.
        EXPECT_EQ(button && button->isVisible(), setByUser) << i;
        // The tip is visible exactly on the automatic rows.
        EXPECT_EQ(findItem(row, QStringLiteral("expirationTip"))->isVisible(), !setByUser) << i;
        if (rowData(window.get(), i).value("identifier").toInt() == own)
            ownRow = i;
    }
    ASSERT_GT(ownRow, 0);
    // Scrolls back to the top before the screenshot, since the loop may have scrolled the list.
    list(window.get())->setProperty("contentY", 0);
    screentest::waitForImages(window.get());
    grab(window.get(), QStringLiteral("deadlines_editing_wide"));
    click(findItem(listRow(list(window.get()), ownRow), QStringLiteral("deleteButton")));
    // Checked at once after the click: deleting from the list takes effect with no confirmation.
    EXPECT_FALSE(DbManager::instance()->getExpirationWithId(own));
    // The pending segment's count drops by one.
    EXPECT_TRUE(waitUntil([&] { return segmentText(window.get(), 0) == QStringLiteral("In corso (%1)").arg(pendingBefore - 1); }));
}

TEST_F(DeadlineScreensTest, CalendarCopyWritesTheEventWithTwoReminders)
{
    seedDemo();
    confirmFirstUse();
    const int id = addOwn(QStringLiteral("Revisione caldaia"), 12);
    // Opens the list with the actions page for this deadline pushed above it, passed as its
    // expirationId property.
    auto window = showInWindow(kListPage, QStringLiteral("qrc:/qml/ui/deadlines/ExpirationActionsViewController.qml"),
                               QStringLiteral("{expirationId: %1}").arg(id), 390, 780);
    ASSERT_TRUE(screentest::waitForDepth(window.get(), 2));
    ASSERT_TRUE(waitUntil([&] { return actionTitles(window.get()).contains(QStringLiteral("Calendario")); }));
    // The event editor opens with the deadline's event and its two reminders; "Salva" writes it.
    clickAction(window.get(), QStringLiteral("calendar"));
    QQuickItem *sheet = findItem(window.get(), QStringLiteral("eventEditorSheet"));
    QQuickItem *saveEvent = findItem(window.get(), QStringLiteral("eventSaveButton"));
    ASSERT_TRUE(saveEvent);
    ASSERT_TRUE(waitUntil([&] { return saveEvent->isVisible(); }));
    // The editor shows the deadline's description somewhere in the window; on failure all visible
    // texts are printed.
    EXPECT_TRUE(visibleTexts(screentest::quickWindow(window.get())->contentItem()).join('|').contains(QStringLiteral("Revisione caldaia")))
        << qPrintable(visibleTexts(screentest::quickWindow(window.get())->contentItem()).join('|'));
    (void)sheet;
    grab(window.get(), QStringLiteral("deadline_event_editor"));
    click(saveEvent);
    ASSERT_TRUE(alertShows(window.get(), QStringLiteral("La scadenza è stata aggiunta al calendario.")));
    grab(window.get(), QStringLiteral("deadline_calendar_saved"));
    closeAlert(window.get());

    // Saving the event hands exactly one file to the opener, and it lies in the Eventi folder of
    // the test's data folder.
    ASSERT_EQ(opened.size(), 1);
    const QString folder = m_data.filePath(QStringLiteral("Eventi"));
    EXPECT_TRUE(opened.first().startsWith(folder)) << qPrintable(opened.first());
    const QString event = readText(opened.first());
    const Expiration e = *DbManager::instance()->getExpirationWithId(id);
    EXPECT_TRUE(event.contains(QStringLiteral("SUMMARY:Revisione caldaia")));
    // Only the first 20 characters of the action text are compared after DESCRIPTION:.
    EXPECT_TRUE(event.contains(QStringLiteral("DESCRIPTION:") + e.action().left(20)));
    // The event holds two alarms, one a day before and one an hour before, written as iCalendar
    // durations -P1D and -PT1H.
    EXPECT_EQ(event.count(QStringLiteral("BEGIN:VALARM")), 2);
    EXPECT_TRUE(event.contains(QStringLiteral("TRIGGER:-P1D")));
    EXPECT_TRUE(event.contains(QStringLiteral("TRIGGER:-PT1H")));
    // The start time is accepted either as a UTC stamp ending in Z or as a local time with no
    // zone.
    const auto stamp = [](const QDateTime &t) { return t.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")); };
    const auto local = [](const QDateTime &t) { return t.toString(QStringLiteral("yyyyMMdd'T'HHmmss")); };
    EXPECT_TRUE(event.contains(stamp(e.when())) || event.contains(local(e.when()))) << qPrintable(event);
    // The event ends one hour after its start.
    EXPECT_TRUE(event.contains(stamp(e.when().addSecs(3600))) || event.contains(local(e.when().addSecs(3600))));

    // A folder that cannot be written: the failure alert.
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    clickAction(window.get(), QStringLiteral("calendar"));
    ASSERT_TRUE(waitUntil([&] { return saveEvent->isVisible(); }));
    click(saveEvent);
    EXPECT_TRUE(alertShows(window.get(), QStringLiteral("Non è stato possibile salvare la scadenza nel calendario.")));
}

TEST_F(DeadlineScreensTest, BadgeCountsUrgentAndOverduePendingDeadlinesOnly)
{
    // No demo data is seeded: only the four deadlines below exist, so the counts follow from them
    // alone.
    confirmFirstUse();
    DeadlineBadge::instance()->start();
    // The app shell's tabBadges() is checked alongside the controller's own badge text.
    GuidabookAppDelegate shell(nullptr);
    // Days 10, 40, -1 and 20 give classes 2, 1, 3 and 2. Classes 2 and 3 count, which makes 3.
    addOwn(QStringLiteral("Fra dieci giorni"), 10);    // counts
    addOwn(QStringLiteral("Fra quaranta giorni"), 40); // does not
    const int overdue = addOwn(QStringLiteral("Scaduta ieri"), -1); // counts while pending
    const int urgent = addOwn(QStringLiteral("Fra venti giorni"), 20);
    auto window = showInWindow(kListPage);
    // Four deadlines plus the new row make 5 rows.
    ASSERT_TRUE(waitUntil([&] { return rowCount(window.get()) == 5; }));
    auto *controller = screentest::currentScreen(window.get())->findChild<ScadenzeViewController *>();
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->badgeText(), QStringLiteral("3"));
    EXPECT_EQ(shell.tabBadges().value(QStringLiteral("ScadenzeViewController")).toString(), QStringLiteral("3"));

    // Completing the overdue one counts at once (no rebuild in between); with nothing urgent
    // left the tab has no badge at all.
    ASSERT_TRUE(DbManager::instance()->updateExpirationWithId(overdue, true));
    EXPECT_EQ(controller->badgeText(), QStringLiteral("2"));
    // Deleting the 20-day deadline leaves only the 10-day one, so the count is 1.
    ASSERT_TRUE(DbManager::instance()->deleteUserSetExpirationWithId(urgent));
    EXPECT_EQ(shell.tabBadges().value(QStringLiteral("ScadenzeViewController")).toString(), QStringLiteral("1"));
    // The four keys were given in insertion order one apart, so urgent minus 3 is the 10-day
    // deadline, the last one counted.
    ASSERT_TRUE(DbManager::instance()->deleteUserSetExpirationWithId(urgent - 3));
    // At zero the badge text is empty, and the tab's entry is removed from tabBadges entirely.
    EXPECT_EQ(controller->badgeText(), QString());
    EXPECT_FALSE(shell.tabBadges().contains(QStringLiteral("ScadenzeViewController")));
}

TEST_F(DeadlineScreensTest, MailOfTheListColoursEachClassAndEscapesTheTexts)
{
    const QDateTime now = QDateTime::currentDateTime();
    // One entry per class: 90, 45 and 10 days ahead, 3 days overdue, and an overdue one marked
    // completed.
    const QList<Expiration> list{
        Expiration(now.addDays(90), QStringLiteral("Lontana"), QStringLiteral("Scadenza: presto"), true, {}, false, 1),
        Expiration(now.addDays(45), QStringLiteral("Vicina"), QString(), true, {}, false, 2),
        Expiration(now.addDays(10), QStringLiteral("Urgente <b>&amp;</b>"), QStringLiteral("Paga <subito>"), true, {}, false, 3),
        Expiration(now.addDays(-3), QStringLiteral("Scaduta"), QStringLiteral("x"), true, {}, false, 4),
        Expiration(now.addDays(-3), QStringLiteral("Fatta"), QStringLiteral("y"), true, {}, true, 5),
    };
    const QString html = ScadenzeViewController::mailHtml(list);
    EXPECT_TRUE(html.startsWith(EmailHelper::getHeader()));
    EXPECT_TRUE(html.endsWith(EmailHelper::getFooter()));
    EXPECT_TRUE(html.contains(QStringLiteral("<span style='font-size:20px'><b>Lista scadenze</b></span>")));
    // Colours run green, yellow, dark red, red and grey by class. Overdue titles gain " !!!". An
    // empty action writes no action line. Texts are HTML-escaped, so "&amp;" becomes "&amp;amp;".
    const QStringList expected{
        "<span style='font-size:17px; color:#008800'><b>Lontana</b></span><br> Scadenza: presto<br><br>",
        "<span style='font-size:17px; color:#AAAA00'><b>Vicina</b></span><br><br>",
        "<span style='font-size:17px; color:#880000'><b>Urgente &lt;b&gt;&amp;amp;&lt;/b&gt;</b></span><br> Paga &lt;subito&gt;<br><br>",
        "<span style='font-size:17px; color:#DD0000'><b>Scaduta !!!</b></span><br> x<br><br>",
        "<span style='font-size:17px; color:#888888'><b>Fatta</b></span><br> y<br><br>",
    };
    // Each piece must be found at or after the previous one, which checks the order as well. On a
    // miss `at` stays put, so the later pieces are still checked.
    qsizetype at = 0;
    for (const QString &piece : expected) {
        const qsizetype found = html.indexOf(piece, at);
        EXPECT_GE(found, at) << qPrintable(piece);
        at = found < 0 ? at : found;
    }
    // The raw tag from the action text never reaches the body.
    EXPECT_FALSE(html.contains(QStringLiteral("<subito>")));
    EXPECT_EQ(ScadenzeViewController::mailSubject(), QStringLiteral("Lista scadenze - by Motorina per iPhone"));
}

TEST_F(DeadlineScreensTest, MailButtonOpensTheComposerWithTheShownListOrSaysWhyNot)
{
    seedDemo();
    confirmFirstUse();
    auto window = showInWindow(kListPage, QString(), QStringLiteral("{}"), 390, 780);
    ASSERT_TRUE(waitUntil([&] { return rowCount(window.get()) > 1; }));
    QQuickItem *mail = findItem(window.get(), QStringLiteral("navigationRightButton"));
    ASSERT_TRUE(mail);

    // The probe reports no mail program, so the button answers with the explanation dialog.
    MailAvailability::setProbe([] { return false; });
    click(mail);
    ASSERT_TRUE(waitUntil([&] { return dialogOpen(window.get()); }));
    grab(window.get(), QStringLiteral("deadlines_mail_unavailable"));
    EXPECT_EQ(answerDialog(window.get(), 0),
              QStringList{"Al momento non puoi inviare i dati tramite e-mail. Probabilmente non ci sono account di posta "
                          "configurati sul telefono."});
    // No composer or file is opened when mail is unavailable.
    EXPECT_TRUE(opened.isEmpty());

    // With a mail program: the composer gets the completed list, every entry in grey.
    MailAvailability::setProbe([] { return true; });
    // The completed segment is chosen so the composer is expected to carry that list, not the
    // pending one.
    chooseSegment(window.get(), 1);
    ASSERT_TRUE(waitUntil([&] { return rowCount(window.get()) == DbManager::instance()->getFinishedExpirations().size() + 1; }));
    click(mail);
    ASSERT_TRUE(screentest::waitForDepth(window.get(), 2));
    // The probe is reset as soon as the composer is open, so later tests do not see it.
    MailAvailability::setProbe({});
    QQuickItem *composer = screentest::currentScreen(window.get());
    EXPECT_EQ(composer->property("subject").toString(), QStringLiteral("Lista scadenze - by Motorina per iPhone"));
    const QString html = composer->property("htmlBody").toString();
    // The body is exactly the mail built from the list showing.
    EXPECT_EQ(html, ScadenzeViewController::mailHtml(DbManager::instance()->getFinishedExpirations()));
    // Completed entries are all grey, so the colour occurs once per entry.
    EXPECT_EQ(html.count(QStringLiteral("color:#888888")), DbManager::instance()->getFinishedExpirations().size());
    screentest::waitForImages(window.get());
    grab(window.get(), QStringLiteral("deadlines_mail_composer"));
}

// A profile whose login fails is reported and the next one still updates; then the list is back.
TEST_F(DeadlineScreensTest, UpdateOfEveryStaleProfileReportsEachOutcome)
{
    confirmFirstUse();
    // Shortened timeouts for the portal requests made during this test.
    ShortTimeouts timeouts{std::chrono::milliseconds(2000), std::chrono::milliseconds(2000), std::chrono::milliseconds(4000)};
    // A local portal that accepts only the mario.rossi login with its password.
    LocalPortal portal{QStringLiteral("mario.rossi"), QStringLiteral("segreto")};
    // Points the app's configuration at the local portal; it is cleared again at the end of the
    // test.
    loadTestConfig(m_data.filePath(QStringLiteral("config.ini")), portal.configEntries());
    portal.setOverview(readFixtureFile(QStringLiteral(PORTAL_FIXTURES_DIR), QStringLiteral("overview_full.html")));
    portal.setStatement(readFixtureFile(QStringLiteral(PORTAL_FIXTURES_DIR), QStringLiteral("history_full.html")));
    DbManager *db = DbManager::instance();
    // Both stale; the first has a password the portal refuses.
    ASSERT_TRUE(db->storeUserWithName(QStringLiteral("anna.bianchi"), QStringLiteral("sbagliata"), 0));
    ASSERT_TRUE(db->storeUserWithName(QStringLiteral("mario.rossi"), QStringLiteral("segreto"), 0));
    makeProfilesStale();

    auto window = showInWindow(kListPage, QString(), QStringLiteral("{}"), 390, 780);
    // Stale profiles make the page ask whether to update before listing anything.
    ASSERT_TRUE(waitUntil([&] { return dialogOpen(window.get()); }));
    grab(window.get(), QStringLiteral("deadlines_update_question"));
    // Button 1 is the "yes" answer, which starts the update of every stale profile.
    QStringList question = answerDialog(window.get(), 1); // "Si"
    ASSERT_EQ(question.size(), 1);
    EXPECT_TRUE(question.first().startsWith(QStringLiteral("Alcuni dei dati sulle scadenze potrebbero non essere aggiornati.")));

    auto *controller = screentest::currentScreen(window.get())->findChild<ScadenzeViewController *>();
    ASSERT_TRUE(controller);
    // While updating, the title changes and the tab bar is locked.
    EXPECT_TRUE(controller->updatingInformations());
    EXPECT_EQ(screentest::currentScreen(window.get())->property("navigationTitle").toString(), QStringLiteral("Aggiornamento..."));
    EXPECT_TRUE(screentest::currentScreen(window.get())->property("locksTabBar").toBool());
    // During the run the list shows one row per profile, two here.
    ASSERT_EQ(rowCount(window.get()), 2);
    grab(window.get(), QStringLiteral("deadlines_update_running"));

    // The run ends with the partial-failure alert over the list.
    QStringList details;
    // While the run lasts, the rows' details are sampled on each poll, so the last values seen are
    // kept; the run is over once the outcome dialog opens. Up to 15 seconds are allowed.
    ASSERT_TRUE(waitUntil([&] {
        if (controller->updatingInformations()) {
            details = {rowData(window.get(), 0).value("detail").toString(), rowData(window.get(), 1).value("detail").toString()};
            return false;
        }
        return dialogOpen(window.get());
    }, std::chrono::milliseconds(15000)));
    // The first profile's row reports the login error.
    EXPECT_EQ(details.value(0), QStringLiteral("Errore di accesso"));
    // The failed profile still needs an update; the other has a fresh update date.
    EXPECT_TRUE(DriverInfoManager::instance()->needDataUpdateForUser(QStringLiteral("anna.bianchi")));
    ASSERT_TRUE(db->getLastUpdateDateForUser(QStringLiteral("mario.rossi")));
    EXPECT_FALSE(DriverInfoManager::instance()->needDataUpdateForUser(QStringLiteral("mario.rossi")));
    grab(window.get(), QStringLiteral("deadlines_update_partial_failure"));
    EXPECT_EQ(answerDialog(window.get(), 0), QStringList{"Non è stato possibile aggiornare alcune informazioni."});
    // After the alert the title returns to "Scadenze" and the tab bar is unlocked.
    EXPECT_EQ(screentest::currentScreen(window.get())->property("navigationTitle").toString(), QStringLiteral("Scadenze"));
    EXPECT_FALSE(screentest::currentScreen(window.get())->property("locksTabBar").toBool());
    // The refreshed data's deadlines are listed.
    const QList<Expiration> pending = db->getUnfinishedExpirations();
    ASSERT_FALSE(pending.isEmpty());
    EXPECT_TRUE(waitUntil([&] { return rowCount(window.get()) == pending.size() + 1; }));
    // Empties the configuration again, so no later test points at this portal.
    loadTestConfig(m_data.filePath(QStringLiteral("config.ini")), {});
}

TEST_F(DeadlineScreensTest, StaleTaxRecordsBringTheReminderAtTheFirstLoadAndEveryTenthAfter)
{
    confirmFirstUse();
    // A tax record whose last update is 0, so it counts as stale.
    ASSERT_TRUE(DbManager::instance()->execBatch(
        QStringLiteral("INSERT INTO InfoBolloByPlate(VehicleType, PlateNumber, Expiration, ValidForMonths, LastUpdateDate) "
                       "VALUES('01-autoveicolo', 'AB123CD', '31/01/2030', '12', 0)")));
    // The controller is used with no window. Each viewDidAppear and viewDidDisappear pair stands
    // for one visit.
    ScadenzeViewController controller;
    QList<int> reminders;
    for (int load = 1; load <= 21; ++load) {
        controller.viewDidAppear();
        if (controller.dialog().value("tag").toString() == QLatin1String("taxReminder")) {
            reminders << load;
            EXPECT_EQ(controller.dialog().value("message").toString(),
                      QStringLiteral("Per aggiornare le scadenze del bollo,\noccorre passare dal tab \"Bollo\""));
            // Answering closes the reminder, so the dialog check below holds on every load.
            controller.answerDialog(0);
        }
        EXPECT_TRUE(controller.dialog().isEmpty()) << load;
        controller.viewDidDisappear();
    }
    // Over 21 loads the reminder comes at loads 1, 11 and 21.
    EXPECT_EQ(reminders, QList<int>({1, 11, 21}));
}

TEST_F(DeadlineScreensTest, NoToTheQuestionShowsTheListAndAsksAgainNextTime)
{
    confirmFirstUse();
    addOwn(QStringLiteral("Bollo camper"), 15);
    // A stale profile makes each visit ask the update question.
    ASSERT_TRUE(DbManager::instance()->storeUserWithName(QStringLiteral("mario.rossi"), QStringLiteral("segreto"), 0));
    makeProfilesStale();
    for (int visit = 0; visit < 2; ++visit) {
        auto window = showInWindow(kListPage);
        ASSERT_TRUE(waitUntil([&] { return dialogOpen(window.get()); }));
        // While the question is open, the list stays empty.
        EXPECT_EQ(rowCount(window.get()), 0) << "the list waits for the answer";
        // Button 0 is the "no" answer.
        answerDialog(window.get(), 0); // "No"
        // After "no", the list shows the new row and the own deadline. Since the profile stays
        // stale, the next visit asks again.
        EXPECT_TRUE(waitUntil([&] { return rowCount(window.get()) == 2; }));
        EXPECT_TRUE(waitUntil([&] { return !dialogOpen(window.get()); }));
    }
}

} // namespace
