// The cost tab driven by clicks and keys in an offscreen window over a fresh data folder:
// vehicles, the cost list and editor with their pickers, the CSV transfer, the charts (figures
// read from the chart series) and the fuel consumption with its comparison.

#include "ScreenTestSupport.h"
#include "TestSupport.h"

#include "core/FSUtils.h"
#include "costs/CostLog.h"
#include "demo/DemoData.h"
#include "records/MaintenanceVehicle.h"
#include "store/DbManager.h"
#include "ui/costs/EditMaintenanceTaskViewController.h"
#include "ui/costs/EditMaintenanceVehicle.h"

#include <gtest/gtest.h>

#include <QAbstractSeries>
#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

#include <sqlite3.h>

#include <cmath>
#include <memory>

using namespace screentest;

// Readable QString values in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Each page is a QML file loaded from the resources. showInWindow takes a base page, an optional
// page pushed on top of it, the pushed page's properties as a QML object literal, and the window
// size; the stack depth is 1 without a pushed page and 2 with one.
const QString kVehicles = QStringLiteral("qrc:/qml/ui/costs/MaintenanceVehiclesViewController.qml");
const QString kCostList = QStringLiteral("qrc:/qml/ui/costs/MaintenanceListViewController.qml");
const QString kPie = QStringLiteral("qrc:/qml/ui/costs/PieViewController.qml");
const QString kBar = QStringLiteral("qrc:/qml/ui/costs/BarViewController.qml");
const QString kFuel = QStringLiteral("qrc:/qml/ui/costs/FuelAnalysisViewController.qml");
const QString kGraphs = QStringLiteral("qrc:/qml/ui/costs/GraphListViewController.qml");
const QString kCsv = QStringLiteral("qrc:/qml/ui/costs/MaintenanceCsvViewController.qml");
const QString kEditor = QStringLiteral("qrc:/qml/ui/costs/EditMaintenanceTaskViewController.qml");

// Seconds since 1970 of a local day at noon.
double noonOf(int year, int month, int day)
{
    // Noon rather than midnight keeps the same calendar day when the seconds are read back as a
    // local date-time, even across a one-hour daylight saving shift. The last test relies on this
    // when it compares the stored date with a QDate.
    return double(QDateTime(QDate(year, month, day), QTime(12, 0)).toSecsSinceEpoch());
}

// Builds an entry in memory only; the tests store it with setMaintenanceTask. The price per unit
// defaults to 1.6 and the full-tank flag to false, so non-fuel costs can be written as cost(plate,
// category, date, kms, amount).
MaintenanceTask cost(const QString &plate, int category, double date, qint64 kms, double amount, double price = 1.6,
                     bool full = false)
{
    MaintenanceTask t;
    t.vehiclePlate = plate;
    t.taskTypeId = category;
    t._date = date;
    t.kms = kms;
    t.cost = amount;
    t.costPerUnit = price;
    t.isFull = full;
    return t;
}

void addVehicle(const QString &plate, const QString &name, int type)
{
    MaintenanceVehicle v;
    v.plate = plate;
    v.name = name;
    v.type = type;
    // ASSERT_TRUE inside a void helper returns only from the helper. A refused insert marks the
    // test as failed, but the caller carries on with its next line.
    ASSERT_TRUE(DbManager::instance()->createMaintenanceVehicle(v));
}

QString textOf(QObject *root, const QString &objectName)
{
    QQuickItem *item = findItem(root, objectName);
    // A missing item gives a placeholder that names it rather than an empty string. A failed text
    // comparison then shows which item was absent instead of looking like an empty label.
    return item ? item->property("text").toString() : QStringLiteral("<%1 missing>").arg(objectName);
}

// The open alert as "title|message"; empty when none is open.
QString openAlert(QObject *window)
{
    // A dialog counts as open when either flag is set, so a dialog that is still opening or
    // closing is reported too; the first such dialog wins.
    for (QObject *dialog : window->findChildren<QObject *>(QStringLiteral("alertDialog")))
        if (dialog->property("opened").toBool() || dialog->property("visible").toBool())
            return dialog->property("title").toString() + u'|' + dialog->property("message").toString();
    return {};
}

bool waitForAlert(QObject *window)
{
    // Polls for up to three seconds; false means no alert appeared in that time, and callers wrap
    // it in ASSERT_TRUE.
    return waitUntil([&] { return !openAlert(window).isEmpty(); }, std::chrono::milliseconds(3000));
}

void closeAlert(QObject *window)
{
    // Escape closes the top dialog. The wait keeps the next click from landing on a dialog that is
    // still closing; its result is ignored, so a dialog that stays open shows up in a later check
    // instead.
    pressKey(window, Qt::Key_Escape);
    waitUntil([&] { return openAlert(window).isEmpty(); }, std::chrono::milliseconds(3000));
}

// Empties a field and types `text` into it key by key; Tab ends the editing.
// A click on `item` once the window has laid out its items (a page just pushed positions its
// rows on the next frame).
void tap(QQuickItem *item)
{
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->window());
    // grabWindow renders a frame synchronously, which completes pending layout. Without it a click
    // right after a push could hit a row whose position is not yet set.
    item->window()->grabWindow();
    click(item);
}

void retype(QQuickItem *field, const QString &text)
{
    ASSERT_TRUE(field);
    QQuickWindow *window = field->window();
    ASSERT_TRUE(window);
    // The click gives the field focus; the wait makes sure Ctrl+A and Backspace go to this field
    // and not to the one edited before.
    tap(field);
    ASSERT_TRUE(waitUntil([&] { return field->hasActiveFocus(); }, std::chrono::milliseconds(1000)));
    // Select-all then Backspace clears whatever the field held, such as the "12,5" an editor loads
    // for a stored cost, so `text` replaces it rather than being appended.
    pressKey(window, Qt::Key_A, Qt::ControlModifier);
    pressKey(window, Qt::Key_Backspace);
    typeInto(field, text);
}

void clickRow(QObject *window, const QString &list, int row)
{
    // Rows are counted over all delegates of the list on the current screen, including fixed rows
    // such as the add row at index 0.
    QQuickItem *item = listRow(findItem(currentScreen(window), list), row);
    ASSERT_TRUE(item) << list.toStdString() << " row " << row;
    tap(item);
}

// Series `index` of the chart `chartName` on the current screen.
QAbstractSeries *chartSeries(QObject *window, const QString &chartName, int index = 0)
{
    // series(int) is invoked on the QML chart item by name. `found` stays null when the chart is
    // missing or the call yields nothing, and callers assert on that.
    QQuickItem *chart = findItem(currentScreen(window), chartName);
    QAbstractSeries *found = nullptr;
    if (chart)
        QMetaObject::invokeMethod(chart, "series", Q_RETURN_ARG(QAbstractSeries *, found), Q_ARG(int, index));
    return found;
}

// The first bar set of the chart's first series.
QBarSet *barSet(QObject *window, const QString &chartName)
{
    auto *bars = qobject_cast<QAbstractBarSeries *>(chartSeries(window, chartName));
    // Null when there is no bar series or it has no sets, so tests can ASSERT_TRUE on the result
    // before reading values.
    return bars && !bars->barSets().isEmpty() ? bars->barSets().first() : nullptr;
}

// The point of the chart `chartName` that shows value `value` of `s` (chart's own coordinates
// turned into the window's).
QPointF chartPoint(QObject *window, const QString &chartName, QAbstractSeries *s, QPointF value)
{
    QQuickItem *chart = findItem(currentScreen(window), chartName);
    QPointF local;
    // mapToPosition turns a value in the series' axis units into pixels of the chart item;
    // mapToScene then turns those into window coordinates for click(). For example, QPointF(0, 45)
    // means the first category at height 45.
    QMetaObject::invokeMethod(chart, "mapToPosition", Q_RETURN_ARG(QPointF, local), Q_ARG(QPointF, value),
                              Q_ARG(QAbstractSeries *, s));
    return chart->mapToScene(local);
}

class CostsScreensTest : public ::testing::Test
{
protected:
    // One QML engine serves the whole suite; it is created before the first test and released
    // after the last.
    static void SetUpTestSuite() { engine(); }
    static void TearDownTestSuite() { releaseEngine(); }

    // A new data folder for every test, made before the body runs. The CSV test swaps it for a
    // second empty one to import into a clean store.
    std::unique_ptr<TestDataDir> m_data = std::make_unique<TestDataDir>();
};

} // namespace

// A new user adds a vehicle, then costs of two categories by typing and picking, edits one and
// deletes one; the list, its total and the store follow each step.
TEST_F(CostsScreensTest, VehicleAndCostsByClicks)
{
    // A narrow 390 x 780 window with only the vehicle list. A count of 1 with nothing stored means
    // the list holds just the add row.
    auto window = showInWindow(kVehicles, QString(), QStringLiteral("{}"), 390, 780);
    ASSERT_TRUE(window);
    QQuickItem *list = findItem(currentScreen(window.get()), QStringLiteral("vehicleList"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->property("count").toInt(), 1);
    grab(window.get(), QStringLiteral("costi-veicoli-vuoto"));

    // "Aggiungi Veicolo": the editor; a plate too short is refused with the message.
    clickRow(window.get(), QStringLiteral("vehicleList"), 0);
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    QQuickItem *editor = currentScreen(window.get());
    // A two-letter plate is refused at save time, with an alert and nothing stored.
    retype(findItem(editor, QStringLiteral("plateField")), QStringLiteral("ab"));
    tap(findItem(editor, QStringLiteral("saveButton")));
    ASSERT_TRUE(waitForAlert(window.get()));
    EXPECT_EQ(openAlert(window.get()), QStringLiteral("Attenzione|Per favore inserisci una targa valida."));
    closeAlert(window.get());
    EXPECT_TRUE(DbManager::instance()->getMaintenanceVehicles().isEmpty());

    // A leading space and lower case in the plate, and a trailing space in the name; the checks
    // below expect the plate trimmed and upper-cased as "AB123CD", and the name trimmed.
    retype(findItem(editor, QStringLiteral("plateField")), QStringLiteral(" ab123cd"));
    retype(findItem(editor, QStringLiteral("nameField")), QStringLiteral("Panda di Chiara "));
    tap(findItem(editor, QStringLiteral("vehicleTypeRow")));
    ASSERT_TRUE(waitForDepth(window.get(), 3));
    // Row 1 of the type picker shows as "Motoveicolo" in the editor and is stored as type 1.
    clickRow(window.get(), QStringLiteral("vehicleTypeList"), 1);
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    EXPECT_TRUE(visibleTexts(editor).contains(QStringLiteral("Motoveicolo")));
    grab(window.get(), QStringLiteral("costi-veicolo-nuovo"));
    tap(findItem(editor, QStringLiteral("saveButton")));
    // A successful save pops the editor back to the vehicle list.
    ASSERT_TRUE(waitForDepth(window.get(), 1));

    const QList<MaintenanceVehicle> vehicles = DbManager::instance()->getMaintenanceVehicles();
    ASSERT_EQ(vehicles.size(), 1);
    EXPECT_EQ(vehicles[0].plate, "AB123CD");
    EXPECT_EQ(vehicles[0].name, QStringLiteral("Panda di Chiara"));
    EXPECT_EQ(vehicles[0].type, 1);
    // The list refreshes after the pop: the add row plus the new vehicle gives 2.
    ASSERT_TRUE(waitUntil([&] { return list->property("count").toInt() == 2; }));
    EXPECT_TRUE(visibleTexts(listRow(list, 1)).contains(QStringLiteral("Panda di Chiara")));

    // The cost list, then a fuel cost: km, cost, price per litre and the full tank.
    clickRow(window.get(), QStringLiteral("vehicleList"), 1);
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    EXPECT_EQ(textOf(currentScreen(window.get()), QStringLiteral("costTotal")), QStringLiteral("Nessun costo registrato."));
    // Row 0 of the cost list opens a new cost, which starts in the fuel category, so the fuel
    // fields are shown.
    clickRow(window.get(), QStringLiteral("costList"), 0);
    ASSERT_TRUE(waitForDepth(window.get(), 3));
    editor = currentScreen(window.get());
    EXPECT_TRUE(visibleTexts(editor).contains(QStringLiteral("Carburante")));
    retype(findItem(editor, QStringLiteral("kmField")), QStringLiteral("10500"));
    retype(findItem(editor, QStringLiteral("costField")), QStringLiteral("40"));
    // The comma is the decimal separator typed here, stored as 1.6.
    retype(findItem(editor, QStringLiteral("costPerUnitField")), QStringLiteral("1,6"));
    // One tap turns the full-tank switch on; the stored entry is checked for isFull below.
    tap(findItem(editor, QStringLiteral("fullSwitch")));
    // Notes with an apostrophe and double quotes are checked later to come back from the store
    // unchanged.
    retype(findItem(editor, QStringLiteral("notesField")), QStringLiteral("Pieno all'autostrada \"A1\""));
    grab(window.get(), QStringLiteral("costi-editor-carburante"));
    tap(findItem(editor, QStringLiteral("saveButton")));
    ASSERT_TRUE(waitForDepth(window.get(), 2));

    // A parking cost: the category picker hides the fuel rows; "12,5" is twelve and a half.
    clickRow(window.get(), QStringLiteral("costList"), 0);
    ASSERT_TRUE(waitForDepth(window.get(), 3));
    editor = currentScreen(window.get());
    tap(findItem(editor, QStringLiteral("categoryRow")));
    ASSERT_TRUE(waitForDepth(window.get(), 4));
    // Row 4 of the category picker is the parking category, as the editor text checked next shows.
    clickRow(window.get(), QStringLiteral("taskTypeList"), 4);
    ASSERT_TRUE(waitForDepth(window.get(), 3));
    EXPECT_TRUE(visibleTexts(editor).contains(QStringLiteral("Parcheggio")));
    // With a non-fuel category the price per litre and the full-tank switch are hidden.
    EXPECT_FALSE(findItem(editor, QStringLiteral("costPerUnitField"))->isVisible());
    EXPECT_FALSE(findItem(editor, QStringLiteral("fullSwitch"))->isVisible());
    retype(findItem(editor, QStringLiteral("costField")), QStringLiteral("12,5"));
    grab(window.get(), QStringLiteral("costi-editor-parcheggio"));
    tap(findItem(editor, QStringLiteral("saveButton")));
    ASSERT_TRUE(waitForDepth(window.get(), 2));

    // Two costs on the same day, listed newest first, so index 0 is the parking cost saved second.
    QList<MaintenanceTask> tasks = DbManager::instance()->getMaintenanceTasksForVehicle("AB123CD");
    ASSERT_EQ(tasks.size(), 2);
    // Newest first: the parking cost.
    EXPECT_EQ(tasks[0].taskTypeName, "Parcheggio");
    EXPECT_DOUBLE_EQ(*tasks[0].cost, 12.5);
    EXPECT_EQ(tasks[0].kms, 10500); // the highest reading so far is the new cost's default
    EXPECT_EQ(tasks[1].taskTypeName, "Carburante");
    EXPECT_DOUBLE_EQ(*tasks[1].cost, 40.0);
    EXPECT_NEAR(*tasks[1].costPerUnit, 1.6, 1e-9);
    EXPECT_TRUE(*tasks[1].isFull);
    EXPECT_EQ(DbManager::instance()->getMaintenanceTask(*tasks[1]._id).notes, QStringLiteral("Pieno all'autostrada \"A1\""));

    QQuickItem *costList = findItem(currentScreen(window.get()), QStringLiteral("costList"));
    // Six rows: four fixed rows before the costs plus the two costs. The costs therefore sit at
    // rows 4 and 5, newest first.
    ASSERT_TRUE(waitUntil([&] { return costList->property("count").toInt() == 6; }));
    const QString today = QLocale(QLocale::Italian).toString(QDate::currentDate(), QStringLiteral("d MMM yyyy"));
    // A row shows the date, km and amount; 12.5 shows as "12€", and the full refill gets a
    // trailing " - P".
    EXPECT_TRUE(visibleTexts(listRow(costList, 4)).contains(today + QStringLiteral(" - 10500km - 12€")));
    EXPECT_TRUE(visibleTexts(listRow(costList, 5)).contains(today + QStringLiteral(" - 10500km - 40€ - P")));
    // The total adds 12.5 and 40 into 52,50 with an Italian decimal comma, and uses the plural
    // "costi" for two entries.
    EXPECT_EQ(textOf(currentScreen(window.get()), QStringLiteral("costTotal")), QStringLiteral("Totale: 52,50 € in 2 costi"));
    grab(window.get(), QStringLiteral("costi-lista"));

    // Editing the parking cost: the editor shows it, a new amount is stored in place.
    clickRow(window.get(), QStringLiteral("costList"), 4);
    ASSERT_TRUE(waitForDepth(window.get(), 3));
    editor = currentScreen(window.get());
    // The editor loads the stored 12.5 back in the Italian form "12,5".
    EXPECT_EQ(findItem(editor, QStringLiteral("costField"))->property("text").toString(), QStringLiteral("12,5"));
    // The new amount replaces the old one in the same entry; the store still holds two costs
    // afterwards.
    retype(findItem(editor, QStringLiteral("costField")), QStringLiteral("15,25"));
    tap(findItem(editor, QStringLiteral("saveButton")));
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    tasks = DbManager::instance()->getMaintenanceTasksForVehicle("AB123CD");
    ASSERT_EQ(tasks.size(), 2);
    EXPECT_DOUBLE_EQ(*tasks[0].cost, 15.25);
    // The total text refreshes after the pop, so the test polls for it: 15.25 + 40 = 55.25.
    ASSERT_TRUE(waitUntil([&] {
        return textOf(currentScreen(window.get()), QStringLiteral("costTotal")) == QStringLiteral("Totale: 55,25 € in 2 costi");
    }));

    // Deleting the fuel cost in edit mode.
    tap(findItem(currentScreen(window.get()), QStringLiteral("navigationRightButton")));
    // Row 5 is the older entry, the fuel cost, so deleting it leaves only the parking cost.
    QQuickItem *deleteButton = findItem(listRow(costList, 5), QStringLiteral("deleteRowButton"));
    ASSERT_TRUE(deleteButton);
    ASSERT_TRUE(waitUntil([&] { return deleteButton->isVisible(); }));
    grab(window.get(), QStringLiteral("costi-lista-modifica"));
    tap(deleteButton);
    ASSERT_TRUE(waitUntil([&] { return costList->property("count").toInt() == 5; }));
    tasks = DbManager::instance()->getMaintenanceTasksForVehicle("AB123CD");
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_EQ(tasks[0].taskTypeName, "Parcheggio");
    // With one entry left the total uses the singular "costo".
    EXPECT_EQ(textOf(currentScreen(window.get()), QStringLiteral("costTotal")), QStringLiteral("Totale: 15,25 € in 1 costo"));
}

// Keys that would not leave a number are refused where they are typed; a date before the earliest
// one allowed is moved up to it; a write the store refuses keeps the editor open with the message.
TEST_F(CostsScreensTest, BadAmountsDatesAndWritesStoreNothing)
{
    addVehicle("AB123CD", "Panda", 0);
    // taskId 0 opens the editor for a new entry on an existing vehicle, as the single stored cost
    // at the end shows.
    auto window = showInWindow(kCostList, kEditor, QStringLiteral("{vehiclePlate: 'AB123CD', taskId: 0}"), 390, 780);
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    QQuickItem *editor = currentScreen(window.get());

    // Each case clears the field, types `typed` key by key, and expects `kept` as the field's
    // text. Keys the field refuses are dropped, and the rest are kept in order.
    const struct {
        const char *typed;
        const char *kept;
    } cases[] = {
        {"12a", "12"},       // a letter after digits
        {"-5", "5"},         // no sign
        {"1.5", "15"},       // the dot is not the Italian decimal separator
        {"3,2,1", "3,21"},   // one separator only
        {"1e5", "15"},       // no exponent
        {",5", ",5"},        // a leading separator reads as 0,5
        {"7,", "7,"},        // the separator while the decimals are typed
        {"1000000000000000000000000000000000000000000", "100000000000000000000000000000000000000"}, // single precision
    };
    QQuickItem *costField = findItem(editor, QStringLiteral("costField"));
    for (const auto &c : cases) {
        retype(costField, QString::fromLatin1(c.typed));
        EXPECT_EQ(costField->property("text").toString(), QString::fromLatin1(c.kept)) << c.typed;
    }
    // A valid amount for the saves at the end of this test.
    retype(costField, QStringLiteral("7,5"));

    // The date picker: going below the earliest day shows and hands over the earliest day.
    tap(findItem(editor, QStringLiteral("dateRow")));
    ASSERT_TRUE(waitForDepth(window.get(), 3));
    QQuickItem *yearSpin = findItem(currentScreen(window.get()), QStringLiteral("yearSpin"));
    QQuickItem *monthSpin = findItem(currentScreen(window.get()), QStringLiteral("monthSpin"));
    QQuickItem *daySpin = findItem(currentScreen(window.get()), QStringLiteral("daySpin"));
    ASSERT_TRUE(yearSpin && monthSpin && daySpin);
    const QDate earliest = EditMaintenanceTaskViewController::earliestDate();
    // Twelve Down presses on the year and on the month, and 31 on the day, move each spin
    // downward; the expectations require all three to end on the earliest allowed date.
    tap(yearSpin);
    for (int i = 0; i < 12; ++i)
        pressKey(window.get(), Qt::Key_Down);
    tap(monthSpin);
    for (int i = 0; i < 12; ++i)
        pressKey(window.get(), Qt::Key_Down);
    tap(daySpin);
    for (int i = 0; i < 31; ++i)
        pressKey(window.get(), Qt::Key_Down);
    EXPECT_EQ(yearSpin->property("value").toInt(), earliest.year());
    EXPECT_EQ(monthSpin->property("value").toInt(), earliest.month());
    EXPECT_EQ(daySpin->property("value").toInt(), earliest.day());
    grab(window.get(), QStringLiteral("costi-data"));
    // Escape closes the picker and hands the date back; the editor then shows it in the "d MMM
    // yyyy" Italian format.
    pressKey(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    EXPECT_TRUE(visibleTexts(editor).contains(QLocale(QLocale::Italian).toString(earliest, QStringLiteral("d MMM yyyy"))));

    // Another program holds the database: the write fails, the message shows, nothing is stored.
    sqlite3 *other = nullptr;
    // A second SQLite connection opened straight on the store's file, outside DbManager.
    ASSERT_EQ(sqlite3_open(DbManager::instance()->databasePath().toUtf8().constData(), &other), SQLITE_OK);
    // BEGIN EXCLUSIVE makes this connection hold an exclusive lock, so the app's next write cannot
    // get the database.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // A zero busy timeout, taken up by the new instance after the reset, makes the blocked write
    // fail at once instead of waiting for the lock.
    DbManager::setBusyTimeout(0);
    DbManager::resetInstance();
    tap(findItem(editor, QStringLiteral("saveButton")));
    ASSERT_TRUE(waitForAlert(window.get()));
    EXPECT_EQ(openAlert(window.get()), QStringLiteral("Attenzione|E' impossibile salvare questo costo..."));
    closeAlert(window.get());
    // A failed write leaves the editor on top with the values entered, so the same entry can be
    // saved again.
    EXPECT_EQ(currentScreen(window.get()), editor);
    // The lock is released and the normal timeout is restored, followed by another reset, so the
    // reads and the save below use a connection with the usual waiting.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    DbManager::setBusyTimeout(5000);
    DbManager::resetInstance();
    EXPECT_TRUE(DbManager::instance()->getMaintenanceTasksForVehicle("AB123CD").isEmpty());

    // With the database free again the same entry is stored with the amount and day chosen.
    tap(findItem(editor, QStringLiteral("saveButton")));
    // The successful save pops the editor, leaving only the cost list at depth 1.
    ASSERT_TRUE(waitForDepth(window.get(), 1));
    const QList<MaintenanceTask> tasks = DbManager::instance()->getMaintenanceTasksForVehicle("AB123CD");
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_DOUBLE_EQ(*tasks[0].cost, 7.5);
    // The date comes back as seconds and is read as a local date; it must be the earliest day
    // picked above.
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(qint64(*tasks[0]._date)).date(), earliest);
}

// A cost editor opened without a vehicle stores nothing; one opened for a plate without a
// cost-log vehicle creates that vehicle, without category, on its first cost.
TEST_F(CostsScreensTest, EditorVehicleRules)
{
    // An empty plate means the editor has no vehicle; the save is refused with an alert.
    auto window = showInWindow(kCostList, kEditor, QStringLiteral("{vehiclePlate: '', taskId: 0}"), 390, 780);
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    tap(findItem(currentScreen(window.get()), QStringLiteral("saveButton")));
    ASSERT_TRUE(waitForAlert(window.get()));
    EXPECT_EQ(openAlert(window.get()), QStringLiteral("Attenzione|Veicolo inesistente."));
    closeAlert(window.get());

    // Assigning a new window destroys the previous one. This plate has no vehicle in the store
    // yet.
    window = showInWindow(kCostList, kEditor, QStringLiteral("{vehiclePlate: 'EF456GH', taskId: 0}"), 390, 780);
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    retype(findItem(currentScreen(window.get()), QStringLiteral("costField")), QStringLiteral("20"));
    tap(findItem(currentScreen(window.get()), QStringLiteral("saveButton")));
    ASSERT_TRUE(waitForDepth(window.get(), 1));
    // The first cost creates the vehicle, named after its plate, with type -1.
    const MaintenanceVehicle created = DbManager::instance()->getMaintenanceVehicle("EF456GH");
    EXPECT_EQ(created.plate, "EF456GH");
    EXPECT_EQ(created.name, "EF456GH");
    EXPECT_EQ(created.type, -1);

    // An entry that is not in the store cannot be saved.
    window = showInWindow(kCostList, kEditor, QStringLiteral("{vehiclePlate: 'EF456GH', taskId: 999}"), 390, 780);
    ASSERT_TRUE(waitForAlert(window.get()));
    EXPECT_EQ(openAlert(window.get()), QStringLiteral("Attenzione|Questo costo non è valido..."));
    closeAlert(window.get());
    QQuickItem *save = findItem(currentScreen(window.get()), QStringLiteral("saveButton"));
    // After that alert the save button is disabled and its text changes, so nothing can be written
    // for that id.
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(save->property("text").toString(), QStringLiteral("Non modificabile"));
}

// A vehicle with costs stays, with the message; one without costs goes, with its photo file.
TEST_F(CostsScreensTest, VehicleDeletionRule)
{
    addVehicle("AB123CD", "Panda", 0);
    addVehicle("ZZ999ZZ", "Vecchia", 2);
    // One cost for the first vehicle, so that vehicle cannot be deleted.
    ASSERT_TRUE(DbManager::instance()->setMaintenanceTask(cost("AB123CD", 5, noonOf(2012, 3, 10), 100, 10)));
    // An 8 x 8 picture written at the second vehicle's photo path, so the test can check that
    // deleting the vehicle removes the file.
    const QString photo = MaintenanceVehicle::photoPath("ZZ999ZZ");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(photo));

    auto window = showInWindow(kVehicles, QString(), QStringLiteral("{}"), 390, 780);
    QQuickItem *list = findItem(currentScreen(window.get()), QStringLiteral("vehicleList"));
    // Three rows: the add row plus the two vehicles.
    ASSERT_TRUE(waitUntil([&] { return list->property("count").toInt() == 3; }));
    // On the vehicle list the left navigation button turns on the delete buttons of the rows.
    tap(findItem(currentScreen(window.get()), QStringLiteral("navigationLeftButton")));
    // Row 1 is the vehicle with a cost: the delete is refused with the alert and both vehicles
    // stay stored.
    tap(findItem(listRow(list, 1), QStringLiteral("deleteRowButton")));
    ASSERT_TRUE(waitForAlert(window.get()));
    EXPECT_EQ(openAlert(window.get()),
              QStringLiteral("Attenzione|Non puoi cancellare questo veicolo,\ncancella prima tutti i costi associati."));
    grab(window.get(), QStringLiteral("costi-veicolo-non-cancellabile"));
    closeAlert(window.get());
    EXPECT_EQ(DbManager::instance()->getMaintenanceVehicles().size(), 2);

    // Row 2 is the vehicle without costs. Its row goes, the store no longer has it, and its photo
    // file is gone.
    tap(findItem(listRow(list, 2), QStringLiteral("deleteRowButton")));
    ASSERT_TRUE(waitUntil([&] { return list->property("count").toInt() == 2; }));
    EXPECT_EQ(DbManager::instance()->checkMaintenanceVehicleExists("ZZ999ZZ"), 0);
    EXPECT_FALSE(QFile::exists(photo));

    // The detail button opens the editor of the vehicle left, with its plate fixed.
    tap(findItem(currentScreen(window.get()), QStringLiteral("navigationLeftButton")));
    // The detail button of row 1 opens the editor of the vehicle that is left, with its stored
    // plate shown and its plate field disabled.
    tap(findItem(listRow(list, 1), QStringLiteral("vehicleDetailButton")));
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    QQuickItem *plate = findItem(currentScreen(window.get()), QStringLiteral("plateField"));
    EXPECT_EQ(plate->property("text").toString(), "AB123CD");
    EXPECT_FALSE(plate->isEnabled());
}

// The photo picked for a vehicle is written at 160 x 120 beside the data; cleared, the file goes.
// A new vehicle with the plate of a stored one updates that one.
TEST_F(CostsScreensTest, VehiclePhotoAndExistingPlate)
{
    addVehicle("AB123CD", "Panda", 0);
    QTemporaryDir files;
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString picked = files.filePath(QStringLiteral("foto.jpg"));
    ASSERT_TRUE(picture.save(picked));

    // The vehicle editor is driven directly from C++, without any screen.
    EditMaintenanceVehicle editor;
    // An empty vehicle plate starts a new vehicle; the typed plate, once trimmed and upper-cased,
    // matches the stored one, so the save updates that vehicle and the count stays 1.
    editor.setVehiclePlate(QString());
    editor.setPlateText(QStringLiteral(" ab123cd "));
    editor.setNameText(QString());
    editor.changeSelectedVehicleType(2);
    // A file that does not exist is refused with false, and the earlier state is kept for the
    // valid file picked next.
    EXPECT_FALSE(editor.setPhotoFile(files.filePath(QStringLiteral("manca.png"))));
    // A 640 x 480 picture; the check below expects the stored copy at 160 x 120.
    ASSERT_TRUE(editor.setPhotoFile(picked));
    editor.save();
    const QList<MaintenanceVehicle> vehicles = DbManager::instance()->getMaintenanceVehicles();
    ASSERT_EQ(vehicles.size(), 1);
    EXPECT_EQ(vehicles[0].name, "AB123CD"); // an empty name becomes the plate
    EXPECT_EQ(vehicles[0].type, 2);
    const QImage stored(MaintenanceVehicle::photoPath("AB123CD"));
    EXPECT_EQ(stored.size(), QSize(160, 120));

    // A second editor opened for the stored plate sees the photo written by the first one.
    EditMaintenanceVehicle again;
    again.setVehiclePlate(QStringLiteral("AB123CD"));
    EXPECT_TRUE(again.hasPhoto());
    // Clearing the photo takes effect on save, which deletes the file.
    again.clearPhoto();
    again.save();
    EXPECT_FALSE(QFile::exists(MaintenanceVehicle::photoPath("AB123CD")));
}

// Fuel 90 € in March and parking 10 € in May: the pie's slices and labels, the table, the
// overlay of a tapped slice; three monthly bars with April at 0 and the overlay of March.
TEST_F(CostsScreensTest, ChartsShowTheStoreFigures)
{
    addVehicle("AB123CD", "Panda", 0);
    DbManager *db = DbManager::instance();
    // 90 € fuel in March (category 1) and 10 € in May (category 5): slices 0 and 4 of the pie, and
    // March and May of the monthly bars.
    ASSERT_TRUE(db->setMaintenanceTask(cost("AB123CD", 1, noonOf(2012, 3, 10), 1000, 90, 1.5, true)));
    ASSERT_TRUE(db->setMaintenanceTask(cost("AB123CD", 5, noonOf(2012, 5, 10), 1500, 10)));

    auto window = showInWindow(kCostList, kGraphs, QStringLiteral("{licensePlate: 'AB123CD'}"), 390, 780);
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    grab(window.get(), QStringLiteral("costi-grafici"));
    // Row 0 of the chart list opens the pie, at depth 3.
    clickRow(window.get(), QStringLiteral("graphList"), 0);
    ASSERT_TRUE(waitForDepth(window.get(), 3));

    auto *pie = qobject_cast<QPieSeries *>(chartSeries(window.get(), QStringLiteral("pieChart")));
    ASSERT_TRUE(pie);
    // One slice for each of the seven categories, empty ones included, with labels shown only on
    // slices with a value.
    ASSERT_EQ(pie->count(), 7);
    for (int i = 0; i < 7; ++i) {
        QPieSlice *slice = pie->slices().at(i);
        const double expected = i == 0 ? 90 : i == 4 ? 10 : 0;
        EXPECT_DOUBLE_EQ(slice->value(), expected) << i;
        EXPECT_EQ(slice->isLabelVisible(), expected > 0) << i;
    }
    // Labels are shares of the total: 90 of 100 gives "90%", and 10 of 100 gives "10%".
    EXPECT_EQ(pie->slices().at(0)->label(), "90%");
    EXPECT_EQ(pie->slices().at(4)->label(), "10%");
    EXPECT_EQ(pie->slices().at(4)->color(), QColor(205, 209, 218));
    const QStringList table = visibleTexts(currentScreen(window.get()));
    // The table uses a dot and two decimals ("90.00€"), unlike the comma used on the cost list.
    EXPECT_TRUE(table.contains(QStringLiteral("90.00€")));
    EXPECT_TRUE(table.contains(QStringLiteral("10.00€")));
    EXPECT_TRUE(table.contains(QStringLiteral("TOTALE:")));
    EXPECT_TRUE(table.contains(QStringLiteral("100.00€")));

    // A click inside the fuel slice, opposite the parking one.
    QQuickItem *chart = findItem(currentScreen(window.get()), QStringLiteral("pieChart"));
    const QRectF area = chart->property("plotArea").toRectF();
    // The pie radius is half of the plot area's shorter side, scaled by the series' pie size.
    const double radius = std::min(area.width(), area.height()) / 2 * pie->pieSize();
    const double angle = 243.0 * M_PI / 180.0;
    // A point at 60% of the radius, at 243 degrees clockwise from the top: sin gives x and minus
    // cos gives y, because screen y grows downward.
    const QPointF inFuel = area.center() + QPointF(std::sin(angle), -std::cos(angle)) * radius * 0.6;
    click(quickWindow(window.get()), chart->mapToScene(inFuel));
    EXPECT_TRUE(waitUntil([&] {
        // The overlay shows the category name, its amount and its share with one decimal, on three
        // lines.
        return textOf(currentScreen(window.get()), QStringLiteral("pieOverlayText")) == QStringLiteral("Carburante\n90.00€\n90.0%");
    })) << textOf(currentScreen(window.get()), QStringLiteral("pieOverlayText")).toStdString();
    // The test waits until the overlay reports fullyShown, so the grabbed picture shows it
    // complete.
    EXPECT_TRUE(waitUntil([&] { return findItem(currentScreen(window.get()), QStringLiteral("pieOverlay"))->property("fullyShown").toBool(); }));
    grab(window.get(), QStringLiteral("costi-torta"));

    // Escape closes the pie and goes back to the chart list at depth 2; row 1 opens the monthly
    // bars.
    pressKey(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    clickRow(window.get(), QStringLiteral("graphList"), 1);
    ASSERT_TRUE(waitForDepth(window.get(), 3));
    auto *bars = barSet(window.get(), QStringLiteral("barChart"));
    ASSERT_TRUE(bars);
    // Three bars, March to May: April has no costs but still gets a bar at 0.
    ASSERT_EQ(bars->count(), 3);
    EXPECT_DOUBLE_EQ(bars->at(0), 90);
    EXPECT_DOUBLE_EQ(bars->at(1), 0);
    EXPECT_DOUBLE_EQ(bars->at(2), 10);
    auto *barSeries = chartSeries(window.get(), QStringLiteral("barChart"));
    ASSERT_TRUE(barSeries);
    const auto axes = barSeries->attachedAxes();
    QStringList categories;
    double yMax = 0;
    for (QAbstractAxis *axis : axes) {
        if (auto *c = qobject_cast<QBarCategoryAxis *>(axis))
            categories = c->categories();
        if (auto *v = qobject_cast<QValueAxis *>(axis))
            yMax = v->max();
    }
    // Month categories use Italian short names.
    EXPECT_EQ(categories, QStringList({"Mar", "Apr", "Mag"}));
    // The expected axis top of 91.8 is the 90 € March bar times 1.02.
    EXPECT_NEAR(yMax, 91.8, 1e-9);

    // Value (0, 45) is halfway up the March bar, so the click lands inside it.
    click(quickWindow(window.get()), chartPoint(window.get(), QStringLiteral("barChart"), barSeries, QPointF(0, 45)));
    EXPECT_TRUE(waitUntil([&] {
        return textOf(currentScreen(window.get()), QStringLiteral("barOverlayTitle")) == QStringLiteral("Costi di Marzo 2012");
    }));
    const QString body = textOf(currentScreen(window.get()), QStringLiteral("barOverlayBody"));
    // The overlay body lists every category from fuel to "Altro", with a separate total line.
    EXPECT_TRUE(body.startsWith(QStringLiteral("Carburante: 90.00€\n"))) << body.toStdString();
    EXPECT_TRUE(body.endsWith(QStringLiteral("Altro: 0.00€"))) << body.toStdString();
    EXPECT_EQ(textOf(currentScreen(window.get()), QStringLiteral("barOverlayTotal")), QStringLiteral("TOTALE: 90.00€"));
    EXPECT_TRUE(waitUntil([&] { return findItem(currentScreen(window.get()), QStringLiteral("barOverlay"))->property("fullyShown").toBool(); }));
    grab(window.get(), QStringLiteral("costi-mensili"));
}

// A vehicle without costs: every slice empty, totals at 0, no bars and the empty text.
TEST_F(CostsScreensTest, ChartsOfAVehicleWithoutCosts)
{
    addVehicle("AB123CD", "Panda", 0);
    auto window = showInWindow(kCostList, kPie, QStringLiteral("{licensePlate: 'AB123CD'}"), 390, 780);
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    auto *pie = qobject_cast<QPieSeries *>(chartSeries(window.get(), QStringLiteral("pieChart")));
    ASSERT_TRUE(pie);
    // A vehicle without costs still gets a pie series, whose sum is 0.
    EXPECT_DOUBLE_EQ(pie->sum(), 0);
    const QStringList texts = visibleTexts(currentScreen(window.get()));
    // Each "0.00€" text is counted, so all eight must be visible at once.
    EXPECT_EQ(texts.count(QStringLiteral("0.00€")), 8); // seven categories and the total
    window = showInWindow(kCostList, kBar, QStringLiteral("{licensePlate: 'AB123CD'}"), 390, 780);
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    auto *bars = barSet(window.get(), QStringLiteral("barChart"));
    ASSERT_TRUE(bars);
    // The bar set exists but is empty when there are no months to show.
    EXPECT_EQ(bars->count(), 0);
    EXPECT_TRUE(visibleTexts(currentScreen(window.get())).contains(QStringLiteral("Nessun costo registrato per questo veicolo.")));
}

// Two full refills with a partial between: 35 L over 500 km; compared with a reference vehicle
// and cleared by choosing it again; another vehicle without data gives the alert.
TEST_F(CostsScreensTest, FuelConsumptionAndComparison)
{
    addVehicle("AB123CD", "Panda", 0);
    addVehicle("ZZ999ZZ", "Vecchia", 0);
    DbManager *db = DbManager::instance();
    // Full refill at 10000 km (30 € at 1.5 = 20 L), partial at 10200 (16 € at 1.6 = 10 L), full at
    // 10500 (40 € at 1.6 = 25 L). Fuel after the first full tank is 10 + 25 = 35 L over 500 km.
    ASSERT_TRUE(db->setMaintenanceTask(cost("AB123CD", 1, noonOf(2012, 3, 1), 10000, 30, 1.5, true)));
    ASSERT_TRUE(db->setMaintenanceTask(cost("AB123CD", 1, noonOf(2012, 3, 5), 10200, 16, 1.6, false)));
    ASSERT_TRUE(db->setMaintenanceTask(cost("AB123CD", 1, noonOf(2012, 3, 10), 10500, 40, 1.6, true)));
    // The second vehicle has a single full refill, which is too few for its own figures.
    ASSERT_TRUE(db->setMaintenanceTask(cost("ZZ999ZZ", 1, noonOf(2012, 3, 10), 500, 40, 1.6, true)));

    auto window = showInWindow(kCostList, kFuel, QStringLiteral("{licensePlate: 'AB123CD'}"), 390, 780);
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    QQuickItem *screen = currentScreen(window.get());
    // Two full refills are enough, so the screen opens without an alert.
    EXPECT_TRUE(openAlert(window.get()).isEmpty());
    // 35 L over 500 km is 7.0 L/100km; 500 / 35 = 14.29 shows as 14.3 km/L.
    ASSERT_TRUE(waitUntil([&] { return textOf(screen, QStringLiteral("litresPer100KmLabel")) == "7.0 L/100km"; }));
    EXPECT_EQ(textOf(screen, QStringLiteral("kmsPerLitreLabel")), "14.3 km/L");
    // Spend after the first full tank is 16 + 40 = 56 €; over 500 km that is 0.112, shown as 0.1
    // €/km.
    EXPECT_EQ(textOf(screen, QStringLiteral("eurPerKmLabel")), QStringLiteral("0.1 €/km"));
    auto *bars = barSet(window.get(), QStringLiteral("fuelChart"));
    ASSERT_TRUE(bars);
    // One bar for the one interval between the two full refills.
    ASSERT_EQ(bars->count(), 1);
    EXPECT_NEAR(bars->at(0), 7.0, 1e-5);

    auto *barSeries = chartSeries(window.get(), QStringLiteral("fuelChart"));
    // 6.99 is just under the 7.0 bar top, so the click falls inside the bar.
    click(quickWindow(window.get()), chartPoint(window.get(), QStringLiteral("fuelChart"), barSeries, QPointF(0, 6.99)));
    ASSERT_TRUE(waitUntil([&] { return textOf(screen, QStringLiteral("fuelOverlayTitle")) == QStringLiteral("Ultimo rifornimento: 10 mar"); }));
    // The body lists the last and first full refills with their amounts, and the partial refills
    // in between summed into one line.
    EXPECT_EQ(textOf(screen, QStringLiteral("fuelOverlayBody")),
              QStringLiteral("Calcoli basati sui seguenti rifornimenti:\n10 mar - 40.00€ - Pieno\n16€  - Parziali\n01 mar - 30.00€ - Pieno"));
    // The totals line repeats the 500 km and 35 L from the worked figures.
    EXPECT_EQ(textOf(screen, QStringLiteral("fuelOverlayTotal")), QStringLiteral("Totale: 500km per 35.0L di combustibile"));
    EXPECT_TRUE(waitUntil([&] { return findItem(screen, QStringLiteral("fuelOverlay"))->property("fullyShown").toBool(); }));
    grab(window.get(), QStringLiteral("consumi"));

    // The comparison list: the other vehicle, then the six reference vehicles.
    tap(findItem(screen, QStringLiteral("compareButton")));
    ASSERT_TRUE(waitForDepth(window.get(), 3));
    QQuickItem *compareList = findItem(currentScreen(window.get()), QStringLiteral("compareList"));
    ASSERT_TRUE(waitUntil([&] { return compareList->property("count").toInt() == 7; }));
    EXPECT_TRUE(visibleTexts(listRow(compareList, 0)).contains(QStringLiteral("Vecchia")));
    grab(window.get(), QStringLiteral("consumi-confronta"));
    clickRow(window.get(), QStringLiteral("compareList"), 3); // Ferrari F12
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    EXPECT_EQ(textOf(screen, QStringLiteral("compareLabel")), QStringLiteral("Confronta con Ferrari F12"));
    // Series 1 of the fuel chart is the comparison line; it stays in the chart with no points
    // while nothing is compared.
    auto *line = qobject_cast<QLineSeries *>(chartSeries(window.get(), QStringLiteral("fuelChart"), 1));
    ASSERT_TRUE(line);
    ASSERT_TRUE(waitUntil([&] { return line->count() == 2; }));
    // Both points share the reference value, so the line is horizontal across the chart.
    EXPECT_NEAR(line->at(0).y(), 14.7, 1e-5);
    EXPECT_NEAR(line->at(1).y(), 14.7, 1e-5);
    EXPECT_TRUE(line->isVisible());
    double yMin = 0, yMax = 0;
    for (QAbstractAxis *axis : line->attachedAxes())
        if (auto *v = qobject_cast<QValueAxis *>(axis)) {
            yMin = v->min();
            yMax = v->max();
        }
    // The value axis stretches to hold both the 7.0 bar and the 14.7 line.
    EXPECT_LT(yMin, 7.0);
    EXPECT_GT(yMax, 14.7);
    grab(window.get(), QStringLiteral("consumi-confronto"));

    // The same row again clears the comparison; its check mark showed it as chosen.
    tap(findItem(screen, QStringLiteral("compareButton")));
    ASSERT_TRUE(waitForDepth(window.get(), 3));
    compareList = findItem(currentScreen(window.get()), QStringLiteral("compareList"));
    ASSERT_TRUE(waitUntil([&] { return compareList->property("count").toInt() == 7; }));
    // Picking the row that is already chosen clears the comparison: the label goes back to its
    // default text and the line is emptied.
    clickRow(window.get(), QStringLiteral("compareList"), 3);
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    EXPECT_EQ(textOf(screen, QStringLiteral("compareLabel")), QStringLiteral("Confronta consumi"));
    EXPECT_TRUE(waitUntil([&] { return line->count() == 0; }));

    // The other vehicle has a single full refill: the alert, no line.
    tap(findItem(screen, QStringLiteral("compareButton")));
    ASSERT_TRUE(waitForDepth(window.get(), 3));
    // Row 0 is the other stored vehicle. Picking it closes the list, and the alert follows on the
    // fuel screen.
    clickRow(window.get(), QStringLiteral("compareList"), 0);
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    ASSERT_TRUE(waitForAlert(window.get()));
    EXPECT_TRUE(openAlert(window.get()).startsWith(QStringLiteral("Dati insufficienti|")));
    // The label names the vehicle picked even though it has no data, and the line gets no points.
    EXPECT_EQ(textOf(screen, QStringLiteral("compareLabel")), QStringLiteral("Confronta con Vecchia"));
    EXPECT_EQ(line->count(), 0);
}

// Fewer than two full refills: the alert, zero figures and no comparison.
TEST_F(CostsScreensTest, FuelWithTooFewFullRefills)
{
    addVehicle("AB123CD", "Panda", 0);
    DbManager *db = DbManager::instance();
    // Only one full refill plus a partial, so no interval between two full tanks exists.
    ASSERT_TRUE(db->setMaintenanceTask(cost("AB123CD", 1, noonOf(2012, 3, 1), 10000, 30, 1.5, true)));
    ASSERT_TRUE(db->setMaintenanceTask(cost("AB123CD", 1, noonOf(2012, 3, 5), 10200, 16, 1.6, false)));

    auto window = showInWindow(kCostList, kFuel, QStringLiteral("{licensePlate: 'AB123CD'}"), 390, 780);
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    // The alert shows as soon as the screen opens, without any tap.
    ASSERT_TRUE(waitForAlert(window.get()));
    EXPECT_TRUE(openAlert(window.get()).startsWith(QStringLiteral("Dati insufficienti|Per calcolare correttamente il consumo")));
    grab(window.get(), QStringLiteral("consumi-insufficienti"));
    closeAlert(window.get());
    QQuickItem *screen = currentScreen(window.get());
    EXPECT_EQ(textOf(screen, QStringLiteral("litresPer100KmLabel")), "0.0 L/100km");
    EXPECT_EQ(textOf(screen, QStringLiteral("kmsPerLitreLabel")), "0.0 km/L");
    EXPECT_EQ(textOf(screen, QStringLiteral("eurPerKmLabel")), QStringLiteral("0.0 €/km"));
    // Without figures of its own the vehicle cannot be compared, so the compare button is
    // disabled.
    EXPECT_FALSE(findItem(screen, QStringLiteral("compareButton"))->isEnabled());
    auto *bars = barSet(window.get(), QStringLiteral("fuelChart"));
    ASSERT_TRUE(bars);
    EXPECT_EQ(bars->count(), 0);
}

// Export from the screen, import into an empty data folder: the same list. A file with a bad
// line imports nothing and the message names the line.
TEST_F(CostsScreensTest, CsvExportThenImportFromTheScreen)
{
    addVehicle("AB123CD", "Panda", 0);
    DbManager *db = DbManager::instance();
    ASSERT_TRUE(db->setMaintenanceTask(cost("AB123CD", 1, noonOf(2012, 3, 1), 10000, 30, 1.5, true)));
    // Notes with a comma, double quotes and a line break must survive the round trip through the
    // file.
    MaintenanceTask noted = cost("AB123CD", 7, noonOf(2012, 4, 2), 10100, 12.35);
    noted.notes = QStringLiteral("Tergicristalli, \"anteriori\"\ne posteriori");
    ASSERT_TRUE(db->setMaintenanceTask(noted));
    ASSERT_TRUE(db->setMaintenanceTask(cost("AB123CD", 5, noonOf(2012, 4, 3), 10150, 2)));
    // The stored list, newest first, is kept to compare with what the import brings back.
    const QList<MaintenanceTask> before = DbManager::instance()->getMaintenanceTasksForVehicle("AB123CD");
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("costi.csv"));

    auto window = showInWindow(kCostList, kCsv, QStringLiteral("{licensePlate: 'AB123CD'}"), 390, 780);
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    retype(findItem(currentScreen(window.get()), QStringLiteral("csvPathField")), path);
    tap(findItem(currentScreen(window.get()), QStringLiteral("csvExportButton")));
    ASSERT_TRUE(waitForAlert(window.get()));
    // The export message counts the costs written and names the file path.
    EXPECT_EQ(openAlert(window.get()), QStringLiteral("Esportazione|3 costi scritti in %1.").arg(path));
    grab(window.get(), QStringLiteral("costi-csv-esportato"));
    closeAlert(window.get());
    // The window goes before the data folder, then a new empty folder replaces the old one; the
    // assertion checks the store starts with no vehicles.
    window.reset();

    m_data.reset();
    m_data = std::make_unique<TestDataDir>();
    ASSERT_TRUE(DbManager::instance()->getMaintenanceVehicles().isEmpty());
    // From the vehicle's cost list, by its CSV row.
    window = showInWindow(kVehicles, kCostList, QStringLiteral("{licensePlate: 'AB123CD'}"), 390, 780);
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    QQuickItem *costList = findItem(currentScreen(window.get()), QStringLiteral("costList"));
    ASSERT_TRUE(waitUntil([&] { return costList->property("count").toInt() == 4; }));
    clickRow(window.get(), QStringLiteral("costList"), 3);
    ASSERT_TRUE(waitForDepth(window.get(), 3));
    retype(findItem(currentScreen(window.get()), QStringLiteral("csvPathField")), path);
    tap(findItem(currentScreen(window.get()), QStringLiteral("csvImportButton")));
    ASSERT_TRUE(waitForAlert(window.get()));
    EXPECT_EQ(openAlert(window.get()), QStringLiteral("Importazione|3 costi importati."));
    closeAlert(window.get());
    const QList<MaintenanceTask> after = DbManager::instance()->getMaintenanceTasksForVehicle("AB123CD");
    ASSERT_EQ(after.size(), before.size());
    // Same order as before: Apr 3 parking (index 0), Apr 2 with notes (index 1), Mar 1 fuel (index
    // 2). So only index 1 must carry notes.
    for (int i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].taskTypeName, before[i].taskTypeName) << i;
        EXPECT_EQ(after[i].kms, before[i].kms) << i;
        EXPECT_EQ(after[i]._date, before[i]._date) << i;
        EXPECT_EQ(after[i].cost, before[i].cost) << i;
        EXPECT_EQ(after[i].isFull, before[i].isFull) << i;
        EXPECT_EQ(DbManager::instance()->getMaintenanceTask(*after[i]._id).notes,
                  i == 1 ? noted.notes : QString()) << i;
    }

    // Back in the list the imported costs show; then a file whose third line is wrong.
    pressKey(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    // The list refreshes after the pop: four fixed rows plus the three imported costs.
    ASSERT_TRUE(waitUntil([&] { return costList->property("count").toInt() == 7; }));

    QFile bad(files.filePath(QStringLiteral("errata.csv")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("data,categoria,km,costo,prezzo_litro,pieno,note\n"
              "2012-05-01,Parcheggio,10200,3,,0,\n"
              "2012-05-02,Parcheggio,10210,tre,,0,\n");
    bad.close();
    clickRow(window.get(), QStringLiteral("costList"), 3);
    ASSERT_TRUE(waitForDepth(window.get(), 3));
    retype(findItem(currentScreen(window.get()), QStringLiteral("csvPathField")), bad.fileName());
    tap(findItem(currentScreen(window.get()), QStringLiteral("csvImportButton")));
    ASSERT_TRUE(waitForAlert(window.get()));
    EXPECT_TRUE(openAlert(window.get()).startsWith(QStringLiteral("Attenzione|Riga 3:"))) << openAlert(window.get()).toStdString();
    grab(window.get(), QStringLiteral("costi-csv-errore"));
    closeAlert(window.get());
    // Still three costs: the valid line before the bad one was not stored either, so a bad line
    // refuses the whole file.
    EXPECT_EQ(DbManager::instance()->getMaintenanceTasksForVehicle("AB123CD").size(), 3);
}

// Every screen on the sample data, narrow and wide, for the pictures.
TEST_F(CostsScreensTest, ScreensOnTheSampleData)
{
    DemoData::Summary summary;
    QString error;
    // Sample data is seeded relative to today, so the pictures show recent dates.
    ASSERT_TRUE(DemoData::seed(*DbManager::instance(), QDate::currentDate(), &summary, &error)) << error.toStdString();
    const QString plate = QString::fromLatin1(DemoData::kCarPlate);
    const QString props = QStringLiteral("{licensePlate: '%1'}").arg(plate);
    // The first entry of the sample car, or 0 if it has no id, feeds the editor screen.
    int taskId = DbManager::instance()->getMaintenanceTasksForVehicle(plate).first()._id.value_or(0);
    const struct {
        const char *name;
        QString page;
        QString pushed;
        QString properties;
    } screens[] = {
        {"demo-veicoli", kVehicles, QString(), QStringLiteral("{}")},
        {"demo-lista", kVehicles, kCostList, props},
        {"demo-editor", kCostList, kEditor, QStringLiteral("{vehiclePlate: '%1', taskId: %2}").arg(plate).arg(taskId)},
        {"demo-grafici", kCostList, kGraphs, props},
        {"demo-torta", kGraphs, kPie, props},
        {"demo-mensile", kGraphs, kBar, props},
        {"demo-consumi", kCostList, kFuel, props},
        {"demo-csv", kCostList, kCsv, props},
    };
    // Every screen at the narrow size, then at 1000 x 850.
    for (const QSize size : {QSize(390, 780), QSize(1000, 850)}) {
        for (const auto &s : screens) {
            auto window = showInWindow(s.page, s.pushed, s.properties, size.width(), size.height());
            ASSERT_TRUE(window) << s.name;
            // Depth 1 for a page shown alone, 2 when a page is pushed on top of it.
            ASSERT_TRUE(waitForDepth(window.get(), s.pushed.isEmpty() ? 1 : 2)) << s.name;
            // Pictures are waited for before the grab, so the image does not show them half
            // loaded.
            waitForImages(window.get());
            EXPECT_TRUE(openAlert(window.get()).isEmpty()) << s.name << ": " << openAlert(window.get()).toStdString();
            // The picture name adds the window width to the screen name, so both sizes are kept.
            const QImage image = grab(window.get(), QStringLiteral("%1-%2").arg(QString::fromLatin1(s.name)).arg(size.width()));
            ASSERT_FALSE(image.isNull()) << s.name;
        }
    }
}
