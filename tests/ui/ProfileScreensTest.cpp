// The profiles tab driven by clicks and keys in an offscreen window: adding a profile through the
// local portal (success, wrong password, a portal that never answers, going back during the
// login), the overview with each list and detail, the map and call links, the three mails
// through a local SMTP server, and deleting a profile. Pictures of every state at phone and
// desktop widths on the demo data.

#include "FakePortal.h"
#include "PlatformTestSupport.h"
#include "ScreenTestSupport.h"
#include "TestSupport.h"

#include "core/NotificationCenter.h"
#include "demo/DemoData.h"
#include "platform/MailAccount.h"
#include "platform/MailAvailability.h"
#include "portal/DriverInfoManager.h"
#include "portal/HttpGetter.h"
#include "store/CredentialStore.h"
#include "store/DbManager.h"
#include "store/DriverRecordsStore.h"
#include "ui/common/EmailHelper.h"
#include "ui/common/UrlOpener.h"
#include "ui/portal/DriverLicensePointsHistoryViewController.h"
#include "ui/portal/DriverRecordsMail.h"
#include "ui/portal/VehicleDetailsViewController.h"
#include "ui/portal/VehiclesListViewController.h"
#include "core/FSUtils.h"
#include "records/BolloByPlatePageData.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace screentest;

namespace {

// Runs the profile screens as real QML pages in an offscreen window and checks them against a
// FakePortal that serves recorded pages and can answer late or never. SetUp gives every test the
// same ground: an in-memory credential store, a config that points the portal at the fake, a URL
// opener that only records, and a mail probe that reports no mail program. The helpers below find
// the visible alert, the screen on top of the stack and its named items. Each test is then a run
// of clicks and keys, waits on stack depth, and checks of visible texts, stored data and the
// requests the fake portal counted.
const QString kList = QStringLiteral("qrc:/qml/ui/portal/UserListViewController.qml");
const QString kOverview = QStringLiteral("qrc:/qml/ui/portal/UserDetailsMainViewController.qml");

// The folder comes from the build definition MOTORINA_PORTAL_FIXTURES_DIR. SetUp uses this to fill
// the fake portal's overview and statement pages.
QByteArray portalFixture(const char *name)
{
    return readFixtureFile(QStringLiteral(MOTORINA_PORTAL_FIXTURES_DIR), QString::fromLatin1(name));
}

// The alert open over the window, if any.
QObject *openAlert(QObject *window)
{
    // Alerts are looked up by object name among all children of the window, so there can be more
    // than one at a time. Only a visible one counts, and the first visible one in the search order
    // is returned.
    const QList<QObject *> alerts = window->findChildren<QObject *>(QStringLiteral("alertDialog"));
    for (QObject *alert : alerts)
        if (alert->property("visible").toBool())
            return alert;
    return nullptr;
}

QObject *waitForAlert(QObject *window)
{
    QObject *alert = nullptr;
    // The lambda stores each lookup in `alert`, so what is returned is the last lookup. An alert
    // counts as ready only when it is also `opened`, so callers read texts or press Enter on a
    // dialog that has finished opening. On timeout the result may be null or an alert that is not
    // yet open, which is why every caller asserts on it.
    waitUntil([&] { return (alert = openAlert(window)) != nullptr && alert->property("opened").toBool(); });
    return alert;
}

// Closes the open alert with Enter, as the user would.
void dismissAlert(QObject *window)
{
    // The key goes to the window and relies on the open alert taking Enter as its accept action.
    // The wait then proves that no visible alert is left behind.
    pressKey(window, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return openAlert(window) == nullptr; }));
}

// An item of the screen on top of the stack.
QQuickItem *onTop(QObject *window, const QString &objectName)
{
    QQuickItem *screen = nullptr;
    // Right after a push, or while the window starts, the stack can have no current screen yet, so
    // this waits for one first. The search then runs only inside that screen, so items with the
    // same name on screens lower in the stack are never returned.
    waitUntil([&] { return (screen = currentScreen(window)) != nullptr; });
    return findItem(screen, objectName);
}

QString text(QQuickItem *item)
{
    // A missing item gives an empty string instead of a null dereference, so a failed lookup shows
    // up as a failed text comparison.
    return item ? item->property("text").toString() : QString();
}

QStringList rowTexts(QObject *window, const QString &row)
{
    // The visible texts of one named row on the top screen, in the order visibleTexts collects
    // them. Callers index into it with value(), which gives an empty string past the end.
    return visibleTexts(onTop(window, row));
}

// The visible texts below `item` that are cut short (elided or beyond their line count).
QStringList cutTexts(QQuickItem *item)
{
    QStringList cut;
    // A hidden item ends the walk for its whole subtree, since a truncated label that the user
    // cannot see is not a fault.
    if (!item || !item->isVisible())
        return cut;
    // Only Qt Quick Text items carry `truncated`. inherits() matches by class name, so QML Text
    // elements of any derived type are included.
    if (item->inherits("QQuickText") && item->property("truncated").toBool())
        cut << item->property("text").toString();
    // The recursion walks every child item, so labels nested at any depth in layouts and delegates
    // are checked.
    for (QQuickItem *child : item->childItems())
        cut << cutTexts(child);
    return cut;
}

class ProfileScreensTest : public ::testing::Test
{
protected:
    // One QML engine is shared by every test of the suite: it is created before the first test and
    // released after the last.
    static void SetUpTestSuite() { engine(); }
    static void TearDownTestSuite() { releaseEngine(); }

    void SetUp() override
    {
        // Each test gets a fresh in-memory credential store, set before the config and database
        // are used, so passwords saved by a login do not carry over between tests.
        CredentialStore::setCurrent(std::make_unique<MemoryCredentialStore>(true));
        // Every test's portal answers with these recorded pages. The login and refresh tests
        // expect 18 points from them.
        portal.overviewPage = portalFixture("session_overview.html");
        portal.statementPage = portalFixture("history_full.html");
        // Loads the config with no extras, so that all portal traffic goes to this test's fake
        // portal.
        configure({});
        // Because this is an ASSERT inside SetUp, the test body is skipped when the database did
        // not open.
        ASSERT_TRUE(DbManager::instance()->isOpen());
        // Links are collected instead of launched, so the map and call rows can be checked without
        // a browser or dialer.
        UrlOpener::setHandler([this](const QUrl &url) { openedUrls << url; });
        // With the probe saying false, whether mail can be sent depends only on a saved mail
        // account. The last test relies on this to get its alert.
        MailAvailability::setProbe([] { return false; });
    }
    void TearDown() override
    {
        // Undoes every swap made in SetUp, in reverse order.
        UrlOpener::setHandler({});
        MailAvailability::setProbe({});
        CredentialStore::setCurrent(nullptr);
        // Reloads the config with no portal entries, so the next test starts from a config without
        // this fixture's fake portal.
        loadTestConfig(data.filePath(QStringLiteral("config.ini")), {});
    }

    void configure(const QStringList &extra)
    {
        // Each call loads the portal's own entries followed by `extra`. A test that adds settings
        // such as tax URLs or a CA file therefore keeps the portal settings.
        loadTestConfig(data.filePath(QStringLiteral("config.ini")), portal.configEntries() + extra);
    }

    void seedDemo()
    {
        DemoData::Summary summary;
        QString error;
        // The demo data is dated today, so its deadlines and last-update times are relative to the
        // day the test runs. On failure the reason returned by seed is printed.
        ASSERT_TRUE(DemoData::seed(*DbManager::instance(), QDate::currentDate(), &summary, &error))
            << error.toStdString();
    }

    // Opens the new-profile screen from the list and logs in with these texts.
    std::unique_ptr<QObject> startLogin(const QString &user, const QString &password, int width = 390,
                                        int height = 780)
    {
        // The list is the only page, so the depth is 1. menuRow0 opens the new-profile screen,
        // which makes the depth 2. The defaults are a phone-sized window.
        std::unique_ptr<QObject> window = showInWindow(kList, {}, QStringLiteral("{}"), width, height);
        click(onTop(window.get(), QStringLiteral("menuRow0")));
        EXPECT_TRUE(waitForDepth(window.get(), 2));
        typeInto(onTop(window.get(), QStringLiteral("userNameField")), user);
        typeInto(onTop(window.get(), QStringLiteral("passwordField")), password);
        // Returns right after the click without waiting for any outcome, so callers can see the
        // in-progress state, the success, or an alert.
        click(onTop(window.get(), QStringLiteral("loginButton")));
        return window;
    }

    // Temporary folder that holds the config.ini loaded by configure() and TearDown.
    TestDataDir data;
    // The fake portal that answers this test's requests. It holds the user name and password it
    // accepts, and it counts requests per page.
    FakePortal portal;
    // Filled by the URL handler installed in SetUp, in click order.
    QList<QUrl> openedUrls;
};

} // namespace

TEST_F(ProfileScreensTest, AddingAProfileByLogin)
{
    // The overview page comes late, so that the progress can be seen.
    portal.setBehaviour(FakePortal::Page::Overview, {FakePortal::Mode::Normal, 2000});
    // The overview answer is delayed by 2000 ms, so the screen stays in its busy state long enough
    // for the checks below.
    std::unique_ptr<QObject> window = startLogin(portal.userName, portal.password);
    QQuickItem *login = onTop(window.get(), QStringLiteral("loginButton"));
    // While a login runs, the login button turns into the cancel button, and the fields, the
    // register button and the back button are locked.
    EXPECT_EQ(text(login), QStringLiteral("Annulla"));
    EXPECT_FALSE(onTop(window.get(), QStringLiteral("userNameField"))->isEnabled());
    EXPECT_FALSE(onTop(window.get(), QStringLiteral("registerButton"))->isEnabled());
    EXPECT_FALSE(onTop(window.get(), QStringLiteral("navigationBackButton"))->isVisible());
    EXPECT_TRUE(onTop(window.get(), QStringLiteral("networkActivityIndicator"))->isVisible());
    QQuickItem *feedback = onTop(window.get(), QStringLiteral("feedbackLabel"));
    // Progress is shown in steps out of six. Step 2 means the login answer has arrived and the
    // overview is still pending.
    EXPECT_TRUE(waitUntil([&] { return text(feedback).contains(QStringLiteral("2/6 - Login effettuato...")); }));
    EXPECT_TRUE(text(feedback).startsWith(QStringLiteral("Download informazioni in corso:\n")));
    // The feedback label fades in. Waiting for full opacity makes the picture show it fully drawn.
    EXPECT_TRUE(waitUntil([&] { return feedback->opacity() == 1.0; }));
    grab(window.get(), QStringLiteral("profili-nuovo-in-corso"));

    // Success: back to the list, which shows the new profile with its points.
    ASSERT_TRUE(waitForDepth(window.get(), 1));
    EXPECT_EQ(openAlert(window.get()), nullptr);
    EXPECT_FALSE(onTop(window.get(), QStringLiteral("networkActivityIndicator"))->isVisible());
    EXPECT_TRUE(DbManager::instance()->isUserStored(portal.userName));
    // The password is stored together with the user in the database, not only in the credential
    // store.
    EXPECT_EQ(DbManager::instance()->getPasswordForUser(portal.userName), portal.password);
    const QStringList row = rowTexts(window.get(), QStringLiteral("profileRow0"));
    ASSERT_FALSE(row.isEmpty());
    // The joined row is searched so the points text is found whichever label holds it. On failure
    // the row is printed with | between its texts.
    EXPECT_TRUE(row.join('\n').contains(QStringLiteral("Punti: 18"))) << row.join('|').toStdString();
    grab(window.get(), QStringLiteral("profili-lista-nuovo"));

    // The same user name again, with blanks around it: refused without a request.
    const int logins = portal.count(FakePortal::Page::Login);
    // startLogin builds the new window before the assignment destroys the old one, so both exist
    // during the click. The helpers search only the window they are given. The blanks around the
    // name must be trimmed before it is compared with the stored users.
    window = startLogin(QStringLiteral("  ") + portal.userName + QStringLiteral(" "), portal.password);
    QObject *alert = waitForAlert(window.get());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->property("message").toString(), QStringLiteral("Utente già presente."));
    // The duplicate is refused locally, so the portal saw no new login request.
    EXPECT_EQ(portal.count(FakePortal::Page::Login), logins);
    dismissAlert(window.get());

    // Empty password.
    window = startLogin(QStringLiteral("altro.utente"), QString());
    alert = waitForAlert(window.get());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->property("message").toString(),
              QStringLiteral("Nome Utente e Password devono essere inseriti prima di poter effettuare il login."));
}

TEST_F(ProfileScreensTest, WrongPasswordShowsTheLoginAlertAndStoresNothing)
{
    // The fake portal refuses any password other than its own, so the login answer is a failure.
    std::unique_ptr<QObject> window = startLogin(portal.userName, QStringLiteral("sbagliata"));
    QObject *alert = waitForAlert(window.get());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->property("title").toString(), QStringLiteral("Attenzione"));
    EXPECT_EQ(alert->property("message").toString(),
              QStringLiteral("Impossibile eseguire il login sul portale dell'automobilista.\n Controllare i campi Nome "
                             "Utente e Password e riprovare."));
    grab(window.get(), QStringLiteral("profili-nuovo-login-errato"));
    dismissAlert(window.get());
    // Exactly one login request was made: a refused login is not retried.
    EXPECT_EQ(portal.count(FakePortal::Page::Login), 1) << "no retry after a refused login";
    EXPECT_FALSE(DbManager::instance()->isUserStored(portal.userName));
    // Nothing at all is stored, not just this user.
    EXPECT_TRUE(DbManager::instance()->getUsersList().isEmpty());
    // The screen is usable again.
    EXPECT_EQ(text(onTop(window.get(), QStringLiteral("loginButton"))), QStringLiteral("Login"));
    EXPECT_TRUE(onTop(window.get(), QStringLiteral("userNameField"))->isEnabled());
    EXPECT_TRUE(onTop(window.get(), QStringLiteral("navigationBackButton"))->isVisible());
    // The screen stays in place at depth 2, ready for another try.
    EXPECT_EQ(stack(window.get())->property("depth").toInt(), 2);
}

TEST_F(ProfileScreensTest, SilentPortalShowsTheSlowNoticeThenTheNetworkError)
{
    // The three shortened timeouts bring both the slow notice and the network error within the
    // reach of the waits below.
    ShortTimeouts timeouts(std::chrono::milliseconds(50), std::chrono::milliseconds(1500),
                           std::chrono::milliseconds(1500));
    // The login request never gets an answer, so only the timeouts can end the attempt.
    portal.setBehaviour(FakePortal::Page::Login, {FakePortal::Mode::Silent, 0});
    std::unique_ptr<QObject> window = startLogin(portal.userName, portal.password);
    QQuickItem *feedback = onTop(window.get(), QStringLiteral("feedbackLabel"));
    // The slow notice fades into the feedback label first, while the login keeps waiting.
    ASSERT_TRUE(waitUntil([&] { return feedback->opacity() == 1.0; }));
    EXPECT_EQ(text(feedback), QStringLiteral("Il portale tarda a rispondere,\nl'applicazione continua ad attendere una "
                                             "risposta.\nSe non si desidera attendere, riprovare in un'altra fascia "
                                             "oraria."));
    // At the slow notice there is no alert yet: the notice alone does not end the login.
    EXPECT_EQ(openAlert(window.get()), nullptr);
    grab(window.get(), QStringLiteral("profili-nuovo-portale-lento"));

    // The network error comes later, as an alert, once the longer timeout has run out.
    QObject *alert = waitForAlert(window.get());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->property("message").toString(),
              QStringLiteral("Impossibile ottenere le informazioni, a causa di un problema di rete. Controllare lo "
                             "stato della connessione e riprovare."));
    grab(window.get(), QStringLiteral("profili-nuovo-errore-rete"));
    dismissAlert(window.get());
    // After the alert is dismissed, the button is back to Login and the screen can be used again.
    EXPECT_EQ(text(onTop(window.get(), QStringLiteral("loginButton"))), QStringLiteral("Login"));
    EXPECT_FALSE(DbManager::instance()->isUserStored(portal.userName));
}

TEST_F(ProfileScreensTest, GoingBackOrCancellingStopsTheLogin)
{
    portal.setBehaviour(FakePortal::Page::Overview, {FakePortal::Mode::Silent, 0});
    // Counts the observers of the four outcome notifications in the default center. A login in
    // progress adds them, and a stopped login must remove them all again, so the count returns to
    // its value from before.
    const auto outcomeObservers = [] {
        int n = 0;
        for (const QString &name : {DriverNotifications::driverDataUpdated, DriverNotifications::loginError,
                                    DriverNotifications::connectionError, DriverNotifications::driverDataError})
            n += NotificationCenter::defaultCenter().observerCount(name);
        return n;
    };
    const int observersBefore = outcomeObservers();

    // "Annulla" on the login button.
    std::unique_ptr<QObject> window = startLogin(portal.userName, portal.password);
    // The overview never answers, so waiting for its first request leaves the login stuck after
    // step 2.
    ASSERT_TRUE(waitUntil([&] { return portal.count(FakePortal::Page::Overview) == 1; }));
    // A second click on the same button, which now reads Annulla, cancels the login.
    click(onTop(window.get(), QStringLiteral("loginButton")));
    EXPECT_EQ(text(onTop(window.get(), QStringLiteral("loginButton"))), QStringLiteral("Login"));
    EXPECT_EQ(outcomeObservers(), observersBefore);

    // Escape (back) while the login runs: the screen goes and the login with it.
    click(onTop(window.get(), QStringLiteral("loginButton")));
    ASSERT_TRUE(waitUntil([&] { return portal.count(FakePortal::Page::Overview) == 2; }));
    EXPECT_EQ(text(onTop(window.get(), QStringLiteral("loginButton"))), QStringLiteral("Annulla"));
    // Escape pops the screen while the login is still running.
    pressKey(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitForDepth(window.get(), 1));
    EXPECT_EQ(outcomeObservers(), observersBefore);
    // An outcome for that user arriving now shows nothing anywhere.
    NotificationCenter::defaultCenter().post(DriverNotifications::connectionError, DriverInfoManager::instance(),
                                             {{PortalKeys::userNameDataKey, portal.userName}});
    QCoreApplication::processEvents();
    EXPECT_EQ(openAlert(window.get()), nullptr);
    EXPECT_FALSE(DbManager::instance()->isUserStored(portal.userName));
}

TEST_F(ProfileScreensTest, OverviewListsAndDetailsByClicks)
{
    // Demo data gives one stored profile with vehicles, centres and history.
    seedDemo();
    const QString user = QString::fromLatin1(DemoData::kUserName);
    std::unique_ptr<QObject> window = showInWindow(kList, {}, QStringLiteral("{}"), 390, 780);
    const QStringList profile = rowTexts(window.get(), QStringLiteral("profileRow0"));
    // The first text of the profile row is the holder's name from the demo data, not the user
    // name.
    EXPECT_EQ(profile.value(0), QStringLiteral("Rossi Mario"));
    grab(window.get(), QStringLiteral("profili-lista"));

    click(onTop(window.get(), QStringLiteral("profileRow0")));
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    // The expected values are read from the database rather than written out, so the test follows
    // the demo data. The dereference expects general data to exist for the demo user.
    const GeneralInfoPageData general = *DbManager::instance()->getGeneralDataForUser(user);
    EXPECT_EQ(text(onTop(window.get(), QStringLiteral("pointsLabel"))), QString::number(general.driverLicensePoints));
    const DriverLicenseHistoryPageData history = DbManager::instance()->getDriverLicenseHistoryForUser(user);
    const QString holder = rowTexts(window.get(), QStringLiteral("overviewRow1")).join('\n');
    // The holder row shows both the licence number and its expiry, each after its label.
    EXPECT_TRUE(holder.contains(QStringLiteral("Patente n. ") + *history.additionalDriverData->driverLicenseNumber));
    EXPECT_TRUE(holder.contains(QStringLiteral("Scadenza: ") + *history.additionalDriverData->licenseExpirationDate));
    // Each overview row shows its title and a count followed by a noun, for example "3 Veicoli"
    // for three vehicles.
    EXPECT_EQ(rowTexts(window.get(), QStringLiteral("overviewRow2")),
              QStringList({"Veicoli intestati", QStringLiteral("%1 Veicoli").arg(general.vehicles().size())}));
    EXPECT_EQ(rowTexts(window.get(), QStringLiteral("overviewRow3")),
              QStringList({"Centri revisione", QStringLiteral("%1 Centri").arg(general.assistanceCenters().size())}));
    EXPECT_EQ(rowTexts(window.get(), QStringLiteral("overviewRow4")),
              QStringList({"Cronologia punti", QStringLiteral("%1 Variazioni").arg(history.events().size())}));
    EXPECT_TRUE(text(onTop(window.get(), QStringLiteral("footerLabel"))).startsWith(QStringLiteral("Ultimo aggiornamento: ")));
    grab(window.get(), QStringLiteral("profili-panoramica"));

    // Vehicles, then the first vehicle's detail.
    click(onTop(window.get(), QStringLiteral("overviewRow2")));
    ASSERT_TRUE(waitForDepth(window.get(), 3));
    QQuickItem *vehicles = onTop(window.get(), QStringLiteral("recordList"));
    // The list shows one row per stored vehicle, and its first row starts with that vehicle's
    // plate.
    EXPECT_EQ(vehicles->property("count").toInt(), general.vehicles().size());
    EXPECT_EQ(visibleTexts(listRow(vehicles, 0)).value(0), *general.vehicles().at(0).plateNumber);
    grab(window.get(), QStringLiteral("profili-veicoli"));
    click(listRow(vehicles, 0));
    ASSERT_TRUE(waitForDepth(window.get(), 4));
    QQuickItem *fields = onTop(window.get(), QStringLiteral("fieldList"));
    // The vehicle detail always has ten fields. Rows 0, 6, 7 and 8 are checked as value followed
    // by label.
    ASSERT_EQ(fields->property("count").toInt(), 10);
    const VehicleData &car = general.vehicles().at(0);
    EXPECT_EQ(visibleTexts(listRow(fields, 0)), QStringList({*car.plateNumber, "Targa"}));
    // Powers are stored as floats and shown with one decimal, for example 55 becomes 55.0.
    EXPECT_EQ(visibleTexts(listRow(fields, 6)),
              QStringList({QString::number(car.powerKwFloat, 'f', 1), "Potenza (Kw)"}));
    EXPECT_EQ(visibleTexts(listRow(fields, 7)),
              QStringList({QString::number(car.powerCvFloat, 'f', 1), "Potenza (Cv)"}));
    EXPECT_EQ(visibleTexts(listRow(fields, 8)), QStringList({*car.revisionExpirationDate, "Scadenza revisione"}));
    // The link row leads to the tax information for this vehicle.
    EXPECT_EQ(rowTexts(window.get(), QStringLiteral("linkRow0")), QStringList({"Informazioni bollo", "Dettagli"}));
    grab(window.get(), QStringLiteral("profili-veicolo"));
    // Two Escapes step back to the overview, one level each, at depths 3 and then 2.
    pressKey(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitForDepth(window.get(), 3));
    pressKey(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitForDepth(window.get(), 2));

    // Centres, a centre's detail and its map and call rows.
    click(onTop(window.get(), QStringLiteral("overviewRow3")));
    ASSERT_TRUE(waitForDepth(window.get(), 3));
    QQuickItem *centres = onTop(window.get(), QStringLiteral("recordList"));
    EXPECT_EQ(centres->property("count").toInt(), general.assistanceCenters().size());
    grab(window.get(), QStringLiteral("profili-centri"));
    click(listRow(centres, 0));
    ASSERT_TRUE(waitForDepth(window.get(), 4));
    const AssistanceCenterData &centre = general.assistanceCenters().at(0);
    QQuickItem *centreFields = onTop(window.get(), QStringLiteral("fieldList"));
    EXPECT_EQ(visibleTexts(listRow(centreFields, 3)), QStringList({*centre.address, "Indirizzo"}));
    grab(window.get(), QStringLiteral("profili-centro"));
    // The first action row opens a map search. Its q parameter is the city, a space and the
    // address, decoded in full for the comparison.
    click(onTop(window.get(), QStringLiteral("actionRow0")));
    ASSERT_EQ(openedUrls.size(), 1);
    EXPECT_EQ(openedUrls.at(0).host(), QStringLiteral("nominatim.openstreetmap.org"));
    EXPECT_EQ(QUrlQuery(openedUrls.at(0)).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
              *centre.city + QLatin1Char(' ') + *centre.address);
    click(onTop(window.get(), QStringLiteral("actionRow1")));
    ASSERT_EQ(openedUrls.size(), 2);
    EXPECT_EQ(openedUrls.at(1).scheme(), QStringLiteral("tel"));
    // The call row opens a tel: URL with the spaces taken out of the stored number, so "06 123"
    // would become "06123".
    EXPECT_EQ(openedUrls.at(1).path(), QString(*centre.phoneNumber).remove(QLatin1Char(' ')));
    pressKey(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitForDepth(window.get(), 3));
    pressKey(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitForDepth(window.get(), 2));

    // History: one row per event, deltas coloured by sign.
    click(onTop(window.get(), QStringLiteral("overviewRow4")));
    ASSERT_TRUE(waitForDepth(window.get(), 3));
    QQuickItem *events = onTop(window.get(), QStringLiteral("recordList"));
    ASSERT_EQ(events->property("count").toInt(), history.events().size());
    for (int i = 0; i < history.events().size(); ++i) {
        const int delta = history.events().at(i).pointsDelta;
        QQuickItem *points = findItem(listRow(events, i), QStringLiteral("pointsDeltaLabel"));
        // A negative delta is shown as it is, for example -3. Zero and positive deltas get a plus
        // sign, for example +0 and +2.
        EXPECT_EQ(text(points), delta < 0 ? QString::number(delta) : QStringLiteral("+%1").arg(delta));
        // name() gives the #rrggbb form, so the label colour is compared at 8-bit precision: red
        // for a loss, green otherwise.
        EXPECT_EQ(points->property("color").value<QColor>(), delta < 0 ? QColor::fromRgbF(0.8f, 0.1f, 0.1f).name()
                                                                       : QColor::fromRgbF(0.1f, 0.8f, 0.1f).name());
    }
    grab(window.get(), QStringLiteral("profili-cronologia"));
}

TEST_F(ProfileScreensTest, OverviewRefreshesStaleDataOnceAndStopsWhenLeft)
{
    // Stored two days ago, with fewer points than the portal now shows.
    DriverDataSet old;
    // An old record with 5 points and an empty licence history, so the refresh is expected to
    // change the points to 18.
    old.generalInfoData = GeneralInfoPageData{};
    old.generalInfoData->driverLicensePoints = 5;
    old.driverLicenseHistoryData = DriverLicenseHistoryPageData{};
    DbManager *db = DbManager::instance();
    ASSERT_TRUE(db->storeData(old, portal.userName, portal.password));
    // LastUpdateDate is moved back two days (2 × 86400 seconds), which makes the stored data stale
    // enough for the overview to start an update by itself when it is shown.
    ASSERT_TRUE(db->execBatch(QStringLiteral("UPDATE Users SET LastUpdateDate = ? WHERE Username = ?"),
                              {double(QDateTime::currentSecsSinceEpoch() - 2 * 86400), portal.userName}));
    // Late enough for the progress to be seen once the window is up.
    portal.setBehaviour(FakePortal::Page::Overview, {FakePortal::Mode::Normal, 2000});

    std::unique_ptr<QObject> window =
        showInWindow(kList, kOverview, QStringLiteral("{userName: '%1'}").arg(portal.userName), 390, 780);
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    EXPECT_EQ(text(onTop(window.get(), QStringLiteral("pointsLabel"))), QStringLiteral("5"));
    // With no holder data stored yet, the holder row falls back to the user name and "ND" as the
    // licence number.
    EXPECT_EQ(rowTexts(window.get(), QStringLiteral("overviewRow1")), QStringList({portal.userName, "Patente n. ND"}))
        << "no holder data yet";
    QQuickItem *footer = onTop(window.get(), QStringLiteral("footerLabel"));
    // The progress is added to the footer as an extra line after the last-update text.
    ASSERT_TRUE(waitUntil([&] { return text(footer).endsWith(QStringLiteral("\n2/6 - Login effettuato...")); }))
        << text(footer).toStdString();
    // The refresh button stays disabled while the automatic update runs.
    EXPECT_FALSE(onTop(window.get(), QStringLiteral("navigationRightButton"))->isEnabled()) << "no second update meanwhile";
    grab(window.get(), QStringLiteral("profili-panoramica-aggiornamento"));

    // A record list pushed meanwhile: the update goes on and its alert shows over the list.
    click(onTop(window.get(), QStringLiteral("overviewRow2")));
    ASSERT_TRUE(waitForDepth(window.get(), 3));
    QObject *alert = waitForAlert(window.get());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->property("title").toString(), QStringLiteral("Dati modificati"));
    EXPECT_EQ(alert->property("message").toString(),
              QStringLiteral("Alcuni dati sono stati modificati dall'ultimo aggiornamento."));
    grab(window.get(), QStringLiteral("profili-veicoli-dati-modificati"));
    dismissAlert(window.get());
    pressKey(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    // Back on the overview the refreshed data is shown: 18 points, and the singular "1 Veicolo"
    // for a single vehicle.
    EXPECT_EQ(text(onTop(window.get(), QStringLiteral("pointsLabel"))), QStringLiteral("18"));
    EXPECT_TRUE(text(footer).endsWith(QStringLiteral("\nAlcuni dati modificati dall'ultimo aggiornamento")));
    EXPECT_EQ(rowTexts(window.get(), QStringLiteral("overviewRow2")).value(1), QStringLiteral("1 Veicolo"));
    // Still one login: showing the overview again with fresh data does not start another update.
    EXPECT_EQ(portal.count(FakePortal::Page::Login), 1) << "shown again, the overview does not update again";

    // The refresh button: a second update by hand.
    portal.setBehaviour(FakePortal::Page::Overview, {FakePortal::Mode::Normal, 0});
    // A manual refresh with the portal answering right away. The wait on the re-enabled button
    // marks its end.
    click(onTop(window.get(), QStringLiteral("navigationRightButton")));
    ASSERT_TRUE(waitUntil([&] { return portal.count(FakePortal::Page::Login) == 2; }));
    ASSERT_TRUE(waitUntil([&] { return onTop(window.get(), QStringLiteral("navigationRightButton"))->isEnabled(); }));
    EXPECT_TRUE(text(footer).contains(QStringLiteral("dall'ultimo aggiornamento"))) << text(footer).toStdString();

    // Back during an update: it is cancelled and its outcome shows nowhere.
    portal.setBehaviour(FakePortal::Page::Overview, {FakePortal::Mode::Silent, 0});
    const int overviews = portal.count(FakePortal::Page::Overview);
    click(onTop(window.get(), QStringLiteral("navigationRightButton")));
    // The update is known to be in flight once its overview request has reached the portal.
    ASSERT_TRUE(waitUntil([&] { return portal.count(FakePortal::Page::Overview) == overviews + 1; }));
    pressKey(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitForDepth(window.get(), 1));
    // Leaving the overview removed its connection-error observer, so the outcome posted below
    // reaches no one.
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(DriverNotifications::connectionError), 0);
    NotificationCenter::defaultCenter().post(DriverNotifications::connectionError, DriverInfoManager::instance(),
                                             {{PortalKeys::userNameDataKey, portal.userName}});
    QCoreApplication::processEvents();
    EXPECT_EQ(openAlert(window.get()), nullptr);
}

// Every screen on the demo data at a phone's and a desktop's width: the title in the bar, the
// texts whole (no label cut short with an ellipsis), a picture of each.
TEST_F(ProfileScreensTest, EveryScreenOnTheDemoDataAtBothWidths)
{
    seedDemo();
    // A profile page pushed over the list gets the user name as a property.
    const QString user = QStringLiteral("{userName: '%1'}").arg(QString::fromLatin1(DemoData::kUserName));
    // arg() fills only %1 here and leaves %2 for later. For example, .arg("vehicleIndex") then
    // gives "{userName: '<demo user>', vehicleIndex: 0}", which opens the first record.
    const QString indexed = QStringLiteral("{userName: '%1', %2: 0}").arg(QString::fromLatin1(DemoData::kUserName));
    const QString portalPage = QStringLiteral("qrc:/qml/ui/portal/%1.qml");
    const struct {
        const char *name;
        const char *page;
        QString properties;
        const char *title;
    } screens[] = {
        {"lista", "UserListViewController", {}, "Patente"},
        {"nuovo", "UserNewViewController", {}, "Accesso al Portale"},
        {"panoramica", "UserDetailsMainViewController", user, "Patente"},
        {"veicoli", "VehiclesListViewController", user, "Veicoli"},
        {"veicolo", "VehicleDetailsViewController", indexed.arg(QStringLiteral("vehicleIndex")), "Dettagli Veicolo"},
        {"centri", "AssistanceCentersListViewController", user, "Centri Revisione"},
        {"centro", "AssistanceCenterDetailsViewController", indexed.arg(QStringLiteral("centreIndex")), "Dettagli"},
        {"cronologia", "DriverLicensePointsHistoryViewController", user, "Punti patente"},
    };
    // Each screen is shown at a phone size and at a desktop size.
    for (const QSize size : {QSize(390, 780), QSize(1000, 850)}) {
        for (const auto &s : screens) {
            SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(size.width()));
            const QString page = portalPage.arg(QString::fromLatin1(s.page));
            // An entry without properties is shown as the only page. The others are pushed over
            // the list with their properties.
            std::unique_ptr<QObject> window =
                s.properties.isEmpty() ? showInWindow(page, {}, QStringLiteral("{}"), size.width(), size.height())
                                       : showInWindow(kList, page, s.properties, size.width(), size.height());
            QQuickItem *screen = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (screen = currentScreen(window.get())) != nullptr; }));
            const QStringList texts = visibleTexts(screen);
            // The expected title must be among the visible texts of the screen. Titles are UTF-8.
            EXPECT_TRUE(texts.contains(QString::fromUtf8(s.title))) << texts.join('|').toStdString();
            grab(window.get(), QStringLiteral("profili-%1-%2").arg(QString::fromLatin1(s.name)).arg(size.width()));
            EXPECT_EQ(openAlert(window.get()), nullptr);
            // Each cut label is reported as its own failure, so one run lists every label that was
            // cut.
            for (const QString &cut : cutTexts(screen))
                ADD_FAILURE() << "cut text: " << cut.toStdString();
        }
    }
}

// The picture of a vehicle row: the cost log's photo when the file exists, else by the plate's
// stored tax category, cycling through the pictures of that kind by row.
TEST_F(ProfileScreensTest, VehiclePictureByPhotoOrTaxCategory)
{
    // Stores a tax record that gives this plate a vehicle category. The ASSERT inside the lambda
    // only ends the lambda, not the test.
    const auto withCategory = [](const QString &plate, const QString &category) {
        BolloByPlatePageData tax;
        tax.plate = plate;
        tax.vehicleType = category;
        ASSERT_TRUE(DbManager::instance()->storeBolloInfosByPlate(tax));
    };
    withCategory(QStringLiteral("MT00001"), QStringLiteral("02-motoveicolo"));
    withCategory(QStringLiteral("RM00001"), QStringLiteral("03-rimorchio"));
    withCategory(QStringLiteral("AU00001"), QStringLiteral("01-autoveicolo"));
    // A vehicle with only its plate set, which is all imageForVehicle is given here.
    const auto vehicle = [](const char *plate) {
        VehicleData v;
        v.plateNumber = QString::fromLatin1(plate);
        return v;
    };
    const struct {
        const char *plate;
        int index;
        const char *image;
    } cases[] = {
        {"MT00001", 2, "moto_3.png"}, {"MT00001", 3, "moto_1.png"},     {"RM00001", 0, "truck_1.png"},
        {"RM00001", 4, "truck_2.png"}, {"AU00001", 6, "vehicle_7.png"}, {"NOTAX01", 7, "vehicle_1.png"},
    };
    // Each case pairs a plate and a row index with the picture expected. The row picks a picture
    // within the category and wraps around: for example, without a category, row 6 gives vehicle_7
    // and row 7 gives vehicle_1.
    for (const auto &c : cases)
        EXPECT_EQ(VehiclesListViewController::imageForVehicle(vehicle(c.plate), c.index), QString::fromLatin1(c.image))
            << c.plate << " row " << c.index;

    // A photo of the cost log wins over the category; a plate that would step out of the folder
    // names no file.
    const QString photo = FSUtils::applicationDataDirectory() + QStringLiteral("/MT00001.png");
    QImage(4, 4, QImage::Format_RGB32).save(photo);
    // The photo is returned as a file URL and wins over the motorcycle category of the same plate.
    EXPECT_EQ(VehiclesListViewController::imageForVehicle(vehicle("MT00001"), 2),
              QUrl::fromLocalFile(photo).toString());
    // A picture is placed in the documents folder. The plate "../FUORI" must not reach it as a
    // path, so the result is the plain fallback for row 0.
    QImage(4, 4, QImage::Format_RGB32).save(FSUtils::applicationDocumentsDirectory() + QStringLiteral("/FUORI.png"));
    EXPECT_EQ(VehiclesListViewController::imageForVehicle(vehicle("../FUORI"), 0), QStringLiteral("vehicle_1.png"));
}

// The vehicle detail while a tax lookup of its plate fails: the slow notice in the tax row, then
// two more lookups with categories 1 and 2, then the alert and no further lookup.
TEST_F(ProfileScreensTest, VehicleDetailRetriesTheTaxLookupWithTheNextCategories)
{
    LocalHttpServer tax;
    QStringList bodies;
    // Every request is recorded by its body and gets a page that holds no tax data, so each lookup
    // ends in an error.
    tax.server().route("/<arg>", [&bodies](const QUrl &, const QHttpServerRequest &request) {
        bodies << QString::fromUtf8(request.body());
        return QHttpServerResponse(QByteArrayLiteral("text/html"), QByteArrayLiteral("<html><body>?</body></html>"));
    });
    // Both the tax form URL and the submit URL point at the local server.
    configure({QStringLiteral("tax/form_base_url=") + tax.baseUrl().toString(),
               QStringLiteral("tax/submit_base_url=") + tax.baseUrl().toString()});
    // With no delay the retries run at once. The delay is set back to 100 ms at the end of the
    // test.
    VehicleDetailsViewController::setRetryDelay(std::chrono::milliseconds(0));
    seedDemo();
    std::unique_ptr<QObject> window = showInWindow(
        kList, QStringLiteral("qrc:/qml/ui/portal/VehicleDetailsViewController.qml"),
        QStringLiteral("{userName: '%1', vehicleIndex: 0}").arg(QString::fromLatin1(DemoData::kUserName)), 390, 780);
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    const QString plate = QString::fromLatin1(DemoData::kCarPlate);

    NotificationCenter &center = NotificationCenter::defaultCenter();
    // The slow notice is posted by hand, and the tax row shows it in place of its detail text.
    center.post(DriverNotifications::serverSlowToAnswer, DriverInfoManager::instance());
    EXPECT_TRUE(waitUntil([&] {
        return rowTexts(window.get(), QStringLiteral("linkRow0")).value(1) == QStringLiteral("Il portale tarda a rispondere");
    }));
    // The first lookup (started from the tax screen) could not read the answer.
    center.post(QStringLiteral("bolloByPlateDataError"), DriverInfoManager::instance(), {{"plateDataKey", plate}});
    QObject *alert = waitForAlert(window.get());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->property("message").toString(),
              QStringLiteral("Non è stato possibile calcolare il bollo per questa targa.\nRiprovare in un'altra fascia "
                             "oraria."));
    // Both retries have reached the server by the time the alert is open, and each body carries
    // the plate.
    ASSERT_EQ(bodies.size(), 2);
    for (const QString &body : bodies)
        EXPECT_TRUE(body.contains(plate)) << body.toStdString();
    EXPECT_NE(bodies.at(0), bodies.at(1)) << "each retry asks with another category";
    dismissAlert(window.get());
    // processEvents gives any retry still queued a chance to start, so an unchanged count proves
    // that there are no more retries.
    QCoreApplication::processEvents();
    EXPECT_EQ(bodies.size(), 2) << "no lookup after the alert";
    VehicleDetailsViewController::setRetryDelay(std::chrono::milliseconds(100));
}

// Deadlines rebuilt from a profile's licence and its vehicles' inspections.
static QStringList driverDeadlines()
{
    // Keeps only the deadlines built from profile data: those the user did not set and that are
    // not tax deadlines, meaning the licence and inspection deadlines.
    QStringList found;
    for (const Expiration &e : DbManager::instance()->getUnfinishedExpirations())
        if (!e.setByUser() && !e.description().startsWith(QStringLiteral("Scadenza bollo")))
            found << e.description();
    return found;
}

TEST_F(ProfileScreensTest, DeletingAProfileRemovesItsRecordsAndDeadlines)
{
    seedDemo();
    const QString demo = QString::fromLatin1(DemoData::kUserName);
    // A second profile with points but no holder data, vehicles or history, so it adds no
    // deadlines.
    DriverDataSet other;
    other.generalInfoData = GeneralInfoPageData{};
    other.generalInfoData->driverLicensePoints = 20;
    other.driverLicenseHistoryData = DriverLicenseHistoryPageData{};
    ASSERT_TRUE(DbManager::instance()->storeData(other, QStringLiteral("zeta.bianchi"), QStringLiteral("pw")));
    ASSERT_FALSE(driverDeadlines().isEmpty()) << "the demo profile has licence and inspection deadlines";

    std::unique_ptr<QObject> window = showInWindow(kList, {}, QStringLiteral("{}"), 390, 780);
    QQuickItem *edit = onTop(window.get(), QStringLiteral("navigationRightButton"));
    EXPECT_TRUE(edit->isEnabled());
    QQuickItem *list = onTop(window.get(), QStringLiteral("profileList"));
    // Both profiles are listed. The demo profile is in row 0, which the deletes below rely on.
    ASSERT_EQ(list->property("count").toInt(), 2);
    EXPECT_EQ(rowTexts(window.get(), QStringLiteral("profileRow1")).value(0), QStringLiteral("zeta.bianchi"))
        << "a profile without holder data shows its user name";
    // Editing turns the right button into Fatto and shows a delete button on each row.
    click(edit);
    EXPECT_TRUE(visibleTexts(edit).contains(QStringLiteral("Fatto")));
    grab(window.get(), QStringLiteral("profili-lista-modifica"));
    EXPECT_EQ(cutTexts(list), QStringList()) << "the delete buttons leave the texts whole";

    // Deleting the demo profile removes its user, its records, its history and the deadlines built
    // from them.
    click(findItem(listRow(list, 0), QStringLiteral("deleteButton")));
    EXPECT_TRUE(waitUntil([&] { return list->property("count").toInt() == 1; }));
    EXPECT_FALSE(DbManager::instance()->isUserStored(demo));
    EXPECT_FALSE(DbManager::instance()->getGeneralDataForUser(demo).has_value());
    EXPECT_TRUE(DbManager::instance()->getDriverLicenseHistoryForUser(demo).events().isEmpty());
    EXPECT_EQ(driverDeadlines(), QStringList()) << "the other profile has no vehicles and no licence data";
    EXPECT_TRUE(DbManager::instance()->isUserStored(QStringLiteral("zeta.bianchi")));
    // With a profile left, the list stays in edit mode.
    EXPECT_TRUE(visibleTexts(edit).contains(QStringLiteral("Fatto"))) << "editing goes on while profiles remain";

    // The last one: editing ends and the button is disabled.
    click(findItem(listRow(list, 0), QStringLiteral("deleteButton")));
    EXPECT_TRUE(waitUntil([&] { return list->property("count").toInt() == 0; }));
    EXPECT_TRUE(DbManager::instance()->getUsersList().isEmpty());
    EXPECT_TRUE(visibleTexts(edit).contains(QStringLiteral("Modifica")));
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_TRUE(text(onTop(window.get(), QStringLiteral("profilesFooter"))).isEmpty());
    grab(window.get(), QStringLiteral("profili-lista-vuota"));
}

// Each list's mail button sends the list, between the common header and footer, to the local
// SMTP server, with every record value escaped.
TEST_F(ProfileScreensTest, MailsOfTheThreeListsReachTheServer)
{
    // The local SMTP server upgrades with STARTTLS. The extra CA file lets the app accept the test
    // certificate.
    LocalSmtpServer server(LocalSmtpServer::Mode::StartTls);
    ASSERT_TRUE(server.isRunning());
    configure({QStringLiteral("tls/extra_ca_file=" MOTORINA_TLS_FIXTURES_DIR "/test-ca.pem")});
    // A saved mail account with a host, port and sender is enough to enable the mail buttons, even
    // though the probe reports no mail program.
    MailAccount account;
    account.host = QStringLiteral("127.0.0.1");
    account.port = server.port();
    account.security = MailAccount::Security::StartTls;
    account.senderAddress = QStringLiteral("mario.rossi@example.it");
    ASSERT_TRUE(account.save());
    // The OS text in the mail footer contains angle brackets, so its escaping can be checked
    // below.
    EmailHelper::setOperatingSystemTextForTesting(QStringLiteral("Debian <12>"));

    DriverDataSet set;
    set.generalInfoData = GeneralInfoPageData{};
    // Values with <, >, & and quotes, so that every escape in the three mails can be checked.
    set.generalInfoData->addVehicleWithType(QStringLiteral("Auto <Sport>"), QStringLiteral("Uso \"Proprio\""),
                                            QStringLiteral("Benzina"), QStringLiteral("Euro 6"),
                                            QStringLiteral("Iniezione"), QStringLiteral("55"),
                                            QStringLiteral("31/12/2030"), QStringLiteral("No"), QStringLiteral("AB123CD"));
    set.generalInfoData->addAssistanceCenterWithName(QStringLiteral("Neri & <Figli>"), QStringLiteral("Rm"),
                                                     QStringLiteral("ROMA"), QStringLiteral("VIA APPIA 1"),
                                                     QStringLiteral("06 123"), QStringLiteral("Autoveicoli"));
    set.driverLicenseHistoryData = DriverLicenseHistoryPageData{};
    set.driverLicenseHistoryData->addEventWithDate(QStringLiteral("01/02/2024"), 0, QStringLiteral("Verifica <b>"),
                                                   QStringLiteral(""));
    set.driverLicenseHistoryData->addEventWithDate(QStringLiteral("03/04/2025"), -3, QStringLiteral("Violazione"),
                                                   QStringLiteral("Velocità > 10 km/h"));
    ASSERT_TRUE(DbManager::instance()->storeData(set, QStringLiteral("posta"), QStringLiteral("pw")));

    // For each list page: the subject expected in the composer and in the mail, the HTML pieces
    // that must appear, and the raw text that would be there if a value were not escaped.
    const struct {
        const char *page;
        const char *subject;
        QStringList expected;   // pieces of the HTML part
        QStringList forbidden;  // what an unescaped value would write
    } mails[] = {
        {"VehiclesListViewController.qml", "Lista dei veicoli - by Motorina per iPhone",
         {"<b>Targa: AB123CD</b>", "<b>Tipo</b>: Auto &lt;Sport&gt;<br>", "<b>Destinazione</b>: Uso &quot;Proprio&quot;<br>",
          "<b>Potenza (Kw)</b>: 55.0<br>", "<b>Potenza (Cv)</b>: 74.7<br>", "<b>Scadenza Revisione</b>: 31/12/2030<br>"},
         {"<Sport>", "Dispositivo"}},
        {"AssistanceCentersListViewController.qml", "Lista dei centri di revisione - by Motorina per iPhone",
         {"<b>Centro di assistenza</b></span>: Neri &amp; &lt;Figli&gt;<br>", "<b>Città</b>: ROMA<br>",
          "<b>Numero di telefono</b>: 06 123<br>"},
         {"<Figli>"}},
        {"DriverLicensePointsHistoryViewController.qml", "Storia punti patente - by Motorina per iPhone",
         {"<span style='font-size:17px'><b>Verifica &lt;b&gt;</b></span><br><div style='padding-left:15px'>01/02/2024<br>",
          "color:#008800'><b>+0</b>", "Velocità &gt; 10 km/h<br>03/04/2025<br>", "color:#880000'><b>-3</b>"},
         {"Verifica <b>"}},
    };
    // Counts the mails sent so far. The server's message count must reach it, and
    // messagePath(number) reads the newest mail.
    int number = 0;
    for (const auto &m : mails) {
        SCOPED_TRACE(m.page);
        // The overview is the bottom page with the list pushed over it. The list's mail button
        // opens the composer, which makes the depth 3.
        std::unique_ptr<QObject> window =
            showInWindow(kOverview, QStringLiteral("qrc:/qml/ui/portal/") + QString::fromLatin1(m.page),
                         QStringLiteral("{userName: 'posta'}"), 390, 780);
        ASSERT_TRUE(waitForDepth(window.get(), 2));
        click(onTop(window.get(), QStringLiteral("navigationRightButton")));
        // The composer with the list's subject: the user writes the address and sends.
        ASSERT_TRUE(waitForDepth(window.get(), 3));
        EXPECT_EQ(text(onTop(window.get(), QStringLiteral("mailSubjectField"))), QString::fromUtf8(m.subject));
        typeInto(onTop(window.get(), QStringLiteral("mailToField")), QStringLiteral("anna@example.it"));
        grab(window.get(), QStringLiteral("profili-mail-") + QString::fromLatin1(m.page).remove(QStringLiteral("ViewController.qml")));
        click(onTop(window.get(), QStringLiteral("navigationRightButton")));
        ++number;
        // The generous wait allows for the TLS handshake and delivery to the local server.
        ASSERT_TRUE(waitUntil([&] { return server.messageCount() == number; }, std::chrono::milliseconds(20000)));
        // A Python helper parses the stored message into JSON with headers and parts. The loop
        // below keeps the last text/html part.
        const QJsonObject mail = runPythonHelper(QStringLiteral("read_mail.py"), {server.messagePath(number)});
        EXPECT_EQ(mail.value("headers").toObject().value("Subject").toString(), QString::fromUtf8(m.subject));
        EXPECT_EQ(mail.value("headers").toObject().value("To").toString(), QStringLiteral("anna@example.it"));
        QString html;
        for (const QJsonValue &part : mail.value("parts").toArray())
            if (part.toObject().value("content_type").toString() == QLatin1String("text/html"))
                html = part.toObject().value("text").toString();
        ASSERT_FALSE(html.isEmpty());
        // The HTML body is framed by EmailHelper's header at the start and its footer at the end,
        // with trailing blanks ignored.
        EXPECT_TRUE(html.startsWith(EmailHelper::getHeader())) << html.left(300).toStdString();
        EXPECT_TRUE(html.trimmed().endsWith(EmailHelper::getFooter().trimmed()));
        EXPECT_TRUE(html.contains(QStringLiteral("Debian &lt;12&gt;")));
        for (const QString &piece : m.expected)
            EXPECT_TRUE(html.contains(piece)) << piece.toStdString();
        for (const QString &piece : m.forbidden)
            EXPECT_FALSE(html.contains(piece)) << piece.toStdString();
        // After sending, the composer pops itself back to the list.
        EXPECT_TRUE(waitForDepth(window.get(), 2)) << "the composer closes after sending";
    }
    // Clears the OS text so the next test sees the real one.
    EmailHelper::setOperatingSystemTextForTesting({});
}

// Without any way of mailing, the mail button explains why.
TEST_F(ProfileScreensTest, MailButtonWithoutAccountOrMailProgram)
{
    // No mail account is saved and the probe from SetUp reports no mail program, so the mail
    // button can only explain why it cannot send.
    seedDemo();
    std::unique_ptr<QObject> window =
        showInWindow(kOverview, QStringLiteral("qrc:/qml/ui/portal/DriverLicensePointsHistoryViewController.qml"),
                     QStringLiteral("{userName: '%1'}").arg(QString::fromLatin1(DemoData::kUserName)), 390, 780);
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    click(onTop(window.get(), QStringLiteral("navigationRightButton")));
    QObject *alert = waitForAlert(window.get());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->property("title").toString(), QStringLiteral("Impossibile inviare e-mail"));
    EXPECT_EQ(alert->property("message").toString(),
              QStringLiteral("Al momento non puoi inviare i dati tramite e-mail. Probabilmente non ci sono account di "
                             "posta configurati sul telefono."));
}

