// The tax tab driven by clicks and keys in a window: the list of looked-up plates, the new
// lookup, the image check through the web view (and without it), the details of a late and of a
// paid record, deletion, and the mail of a record. The agency is a local server.

#include "ScreenTestSupport.h"
#include "TestSupport.h"

#include "core/ConnectivityManager.h"
#include "core/FSUtils.h"
#include "core/NetworkAccess.h"
#include "demo/DemoData.h"
#include "demo/DemoDates.h"
#include "platform/MailAvailability.h"
#include "portal/DriverInfoManager.h"
#include "records/BolloByPlatePageData.h"
#include "store/DbManager.h"
#include "ui/tax/BolloDetailsViewController.h"
#include "ui/tax/CaptchaViewController.h"
#include "ui/tax/CaptchaViewControllerDelegate.h"
#include "ui/common/EmailHelper.h"

#include <QApplication>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <gtest/gtest.h>

// Texts in failure messages as text.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

using namespace std::chrono_literals;
using screentest::click;
using screentest::currentScreen;
using screentest::findItem;
using screentest::grab;
using screentest::listRow;
using screentest::showInWindow;
using screentest::visibleTexts;
using screentest::waitForDepth;

namespace {

const QString kListPage = QStringLiteral("qrc:/qml/ui/tax/BolloListViewController.qml");
const QString kCarPlate = QString::fromLatin1(DemoData::kCarPlate);             // paid
const QString kSecondCarPlate = QString::fromLatin1(DemoData::kSecondCarPlate); // late

QByteArray taxFixture(const char *name)
{
    return readFixtureFile(QStringLiteral(MOTORINA_TAX_FIXTURES_DIR), QString::fromLatin1(name));
}

// The agency: the form page (every load starts a new session cookie), its image check, and the
// answers to the form posts in order (the last one repeats). The form posts to this server.
class LocalAgency
{
public:
    explicit LocalAgency(QList<QByteArray> answers, const QStringList &extraConfig = {})
        : m_answers(std::move(answers))
    {
        server.server().route("/servizi/bollo/calcolo/RichiestaPagamentoSemplice.htm", [this](const QHttpServerRequest &) {
            ++formLoads;
            QByteArray page = taxFixture("richiesta_pagamento.html");
            page.replace("https://servizi1.agenziaentrate.gov.it", "");
            QHttpServerResponse response("text/html; charset=utf-8", page);
            response.addHeader("Set-Cookie", "JSESSIONID=s" + QByteArray::number(formLoads) + "; Path=/");
            return response;
        });
        server.server().route("/servizi/bollo/calcolo/captcha.php", [this](const QHttpServerRequest &r) {
            // The form page's own image, loaded by the web view, is not the app's download.
            if (r.value("User-Agent").contains("QtWebEngine"))
                ++webViewCaptchaLoads;
            else
                captchaCookies << r.value("Cookie");
            return QHttpServerResponse("image/png", taxFixture("captcha.png"));
        });
        server.server().route("/servizi/bollo/calcolo/propostapagamentosemplice.htm", [this](const QHttpServerRequest &r) {
            posts << r.body();
            postCookies << r.value("Cookie");
            return QHttpServerResponse("text/html; charset=utf-8", m_answers.at(qMin(posts.size(), m_answers.size()) - 1));
        });
        QStringList config{"tax/form_base_url=" + server.baseUrl().toString(),
                           "tax/submit_base_url=" + server.baseUrl().toString()};
        loadTestConfig(m_config.filePath("motorina.ini"), config + extraConfig);
    }
    ~LocalAgency() { loadTestConfig(m_config.filePath("empty.ini"), {}); }

    int requests() const { return formLoads + int(captchaCookies.size() + posts.size()); }

    LocalHttpServer server;
    int formLoads = 0;
    QList<QByteArray> captchaCookies; // the app's image downloads
    int webViewCaptchaLoads = 0;
    QList<QByteArray> posts;
    QList<QByteArray> postCookies;

private:
    QTemporaryDir m_config;
    QList<QByteArray> m_answers;
};

QString text(QQuickItem *item)
{
    return item ? item->property("text").toString() : QString();
}

// The visible item of this name (every screen on the stack has its own alert).
QQuickItem *visibleItem(QObject *window, const QString &name, std::chrono::milliseconds wait = 10s)
{
    QQuickItem *found = nullptr;
    waitUntil([&] {
        for (QQuickItem *item : window->findChildren<QQuickItem *>(name))
            if (item->isVisible())
                found = item;
        return found != nullptr;
    }, wait);
    return found;
}

QQuickItem *alertMessage(QObject *window)
{
    return visibleItem(window, "alertMessage");
}

// Closes the alert that shows (by its button).
void dismissAlert(QObject *window)
{
    QQuickItem *button = visibleItem(window, "alertButton");
    ASSERT_TRUE(button);
    click(button);
    ASSERT_TRUE(waitUntil([&] { return !button->isVisible(); }, 3s));
}

// The texts of the rows "paymentRow0..." or "vehicleRow0...": value | caption.
QStringList valueRows(QQuickItem *screen, const char *prefix, int count)
{
    QStringList rows;
    for (int i = 0; i < count; ++i) {
        QQuickItem *row = findItem(screen, QString::fromLatin1(prefix) + QString::number(i));
        if (!row)
            break;
        rows << visibleTexts(row).join(" | ");
    }
    return rows;
}

class TaxScreensTest : public ::testing::Test
{
protected:
    static void TearDownTestSuite() { screentest::releaseEngine(); }

    void SetUp() override
    {
        NetworkAccess::clearCookies();
        screentest::engine();
    }
    void TearDown() override
    {
        ConnectivityManager::instance()->updateConnectivityStatus({NetworkStatus::ReachableViaWiFi, false});
    }

    void seedDemo()
    {
        DemoData::Summary summary;
        QString error;
        ASSERT_TRUE(DemoData::seed(*DbManager::instance(), QDate::currentDate(), &summary, &error))
            << error.toStdString();
    }

    // From the list: the new-lookup screen, a plate typed, "Ottieni informazioni": the image check.
    QQuickItem *openCaptchaFromList(QObject *window, const QString &plate)
    {
        click(findItem(window, "newLookupRow"));
        if (!waitForDepth(window, 2))
            return nullptr;
        QQuickItem *field = findItem(currentScreen(window), "plateText");
        screentest::typeInto(field, plate);
        click(findItem(currentScreen(window), "computeButton"));
        if (!waitForDepth(window, 3))
            return nullptr;
        return currentScreen(window);
    }

    // Waits for the image of the current attempt and types `characters` with Return.
    bool answerCaptcha(QObject *window, const QString &characters)
    {
        QQuickItem *screen = currentScreen(window);
        QQuickItem *field = findItem(screen, "captchaText");
        if (!field || !waitUntil([&] { return field->isEnabled() && findItem(screen, "captchaImage")->property("status").toInt() == 1; }, 15s))
            return false;
        screentest::typeInto(field, characters);
        screentest::pressKey(window, Qt::Key_Return);
        return true;
    }

    TestDataDir m_data;
};

} // namespace

// The demo data: one record still to pay with interest and penalties, one paid (its deadline
// completed) showing the estimate; then both plates deleted with their deadlines.
TEST_F(TaxScreensTest, ListDetailsAndDeletionOnTheDemoData)
{
    seedDemo();
    const QDate today = QDate::currentDate();
    // The car has a photo in the cost log: its row shows it, the other row the tax icon.
    QImage photo(59, 49, QImage::Format_RGB32);
    photo.fill(Qt::darkBlue);
    ASSERT_TRUE(photo.save(FSUtils::applicationDataDirectory() + "/" + kCarPlate + ".png"));
    for (const auto &[width, height, suffix] : {std::tuple{390, 780, ""}, std::tuple{1000, 850, "-largo"}}) {
        std::unique_ptr<QObject> window = showInWindow(kListPage, QString(), "{}", width, height);
        QQuickItem *list = findItem(window.get(), "plateList");
        ASSERT_TRUE(list);
        ASSERT_TRUE(waitUntil([&] { return list->property("count").toInt() == 2; }));
        const QStringList first = visibleTexts(listRow(list, 0));
        const QStringList second = visibleTexts(listRow(list, 1));
        EXPECT_TRUE(first.contains(kCarPlate) || second.contains(kCarPlate));
        const QStringList late = first.contains(kSecondCarPlate) ? first : second;
        QQuickItem *carRow = listRow(list, first.contains(kCarPlate) ? 0 : 1);
        QQuickItem *lateRow = listRow(list, first.contains(kCarPlate) ? 1 : 0);
        EXPECT_TRUE(carRow->property("image").toUrl().toLocalFile().endsWith("/" + kCarPlate + ".png"));
        EXPECT_EQ(lateRow->property("image").toUrl(), QUrl("qrc:/images/bollo.png"));
        EXPECT_TRUE(late.contains("Scadenza: " + DemoDates::lateTaxDeadline(today).toString("dd/MM/yyyy"))) << late.join(',').toStdString();
        QQuickItem *edit = findItem(window.get(), "navigationLeftButton");
        EXPECT_TRUE(edit->isEnabled());
        EXPECT_TRUE(visibleTexts(edit).contains("Modifica"));
        grab(window.get(), QStringLiteral("bollo-elenco%1").arg(suffix));

        // The late record.
        click(listRow(list, first.contains(kSecondCarPlate) ? 0 : 1));
        ASSERT_TRUE(waitForDepth(window.get(), 2));
        QQuickItem *details = currentScreen(window.get());
        const QStringList payment = valueRows(details, "paymentRow", 8);
        EXPECT_EQ(payment.join('\n'), (QStringList{DemoDates::lateTaxDeadline(today).toString("dd/MM/yyyy") + " | Termine Pagamento Bollo Ufficiale",
                                        "12 | Valido per mesi", "219,30 € | Da pagare",
                                        "1,37 € | Interessi (In caso di pagamento ritardato)",
                                        "8,22 € | Sanzioni (In caso di pagamento ritardato)",
                                        "228,89 € | Totale (In caso di pagamento ritardato)"}).join('\n'));
        // Interest and penalties in red, the amount to pay in black.
        auto valueColour = [&](int row) {
            QQuickItem *item = findItem(details, "paymentRow" + QString::number(row));
            for (QQuickItem *label : item->findChildren<QQuickItem *>())
                if (label->inherits("QQuickText") && !text(label).isEmpty())
                    return label->property("color").value<QColor>();
            return QColor();
        };
        EXPECT_EQ(valueColour(2), QColor(Qt::black));
        EXPECT_EQ(valueColour(3), QColor(Qt::red));
        EXPECT_EQ(valueColour(4), QColor(Qt::red));
        EXPECT_FALSE(findItem(details, "paidNote")->isVisible());
        const QStringList vehicle = valueRows(details, "vehicleRow", 20);
        ASSERT_EQ(vehicle.size(), 16);
        ASSERT_EQ(vehicle.size(), 16) << vehicle.join('\n').toStdString();
        EXPECT_EQ(vehicle.at(0), kSecondCarPlate + " | Targa");
        EXPECT_EQ(vehicle.at(4), "Euro 6 | Direttiva ambientale");
        EXPECT_EQ(vehicle.at(7), "ND | Cavalli Fiscali");
        EXPECT_TRUE(text(findItem(details, "lastUpdate")).startsWith("Ultimo aggiornamento: "));
        grab(window.get(), QStringLiteral("bollo-dettagli-ritardo%1").arg(suffix));
        QQuickItem *flick = findItem(details, "detailsFlick");
        flick->setProperty("contentY", flick->property("contentHeight").toDouble() - flick->height());
        grab(window.get(), QStringLiteral("bollo-dettagli-ritardo-veicolo%1").arg(suffix));
        screentest::pressKey(window.get(), Qt::Key_Escape);
        ASSERT_TRUE(waitForDepth(window.get(), 1));

        // The paid record: the estimate one validity period after the official deadline.
        click(listRow(list, first.contains(kCarPlate) ? 0 : 1));
        ASSERT_TRUE(waitForDepth(window.get(), 2));
        details = currentScreen(window.get());
        EXPECT_TRUE(findItem(details, "paidNote")->isVisible());
        EXPECT_EQ(valueRows(details, "paymentRow", 8).join('\n'),
                  (QStringList{DemoDates::paidTaxDeadline(today).addMonths(12).toString("dd/MM/yyyy")
                                   + " | Prossimo pagamento, stima Motorina",
                               "131,58 € | Valore ipotizzato a scadenza."}).join('\n'));
        EXPECT_TRUE(text(findItem(details, "paymentFooter")).startsWith("Dati estrapolati dal Ministero delle Entrate."));
        grab(window.get(), QStringLiteral("bollo-dettagli-pagato%1").arg(suffix));
        screentest::pressKey(window.get(), Qt::Key_Escape);
        ASSERT_TRUE(waitForDepth(window.get(), 1));
    }

    // Deleting: "Modifica", the row's delete button; the plate's pending deadline goes with it.
    DbManager *db = DbManager::instance();
    auto taxDeadlines = [&](const QString &plate) {
        int n = 0;
        for (const Expiration &e : db->getUnfinishedExpirations())
            n += !e.setByUser() && e.plate() == plate && e.description().startsWith("Scadenza bollo");
        return n;
    };
    ASSERT_EQ(taxDeadlines(kSecondCarPlate), 1);
    std::unique_ptr<QObject> window = showInWindow(kListPage, QString(), "{}", 390, 780);
    QQuickItem *list = findItem(window.get(), "plateList");
    ASSERT_TRUE(waitUntil([&] { return list->property("count").toInt() == 2; }));
    QQuickItem *edit = findItem(window.get(), "navigationLeftButton");
    click(edit);
    const int lateRow = visibleTexts(listRow(list, 0)).contains(kSecondCarPlate) ? 0 : 1;
    QQuickItem *remove = findItem(listRow(list, lateRow), "deleteButton" + QString::number(lateRow));
    ASSERT_TRUE(remove && remove->isVisible());
    grab(window.get(), QStringLiteral("bollo-elenco-modifica"));
    click(remove);
    ASSERT_TRUE(waitUntil([&] { return list->property("count").toInt() == 1; }));
    EXPECT_FALSE(db->isBolloDataPresentForPlate(kSecondCarPlate));
    EXPECT_EQ(taxDeadlines(kSecondCarPlate), 0);
    EXPECT_TRUE(db->isBolloDataPresentForPlate(kCarPlate));
    EXPECT_TRUE(edit->isEnabled());

    // The last plate: editing ends, the button is back to "Modifica" and disabled.
    click(findItem(listRow(list, 0), "deleteButton0"));
    ASSERT_TRUE(waitUntil([&] { return list->property("count").toInt() == 0; }));
    EXPECT_TRUE(db->getAllStoredPlatesInBolloData().isEmpty());
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_TRUE(visibleTexts(edit).contains("Modifica"));
    EXPECT_FALSE(findItem(window.get(), "platesHeader")->isVisible());
    grab(window.get(), QStringLiteral("bollo-elenco-vuoto"));
}

// The new-lookup screen refuses a plate of three characters before any request; letters turn
// upper case as they are typed; the category check mark follows the click.
TEST_F(TaxScreensTest, NewLookupRefusesAShortPlate)
{
    LocalAgency agency({taxFixture("risposta_bollo.html")}, {"tax/lookup_route=direct"});
    std::unique_ptr<QObject> window = showInWindow(kListPage, QString(), "{}", 390, 780);
    grab(window.get(), QStringLiteral("bollo-elenco-senza-ricerche"));
    EXPECT_FALSE(findItem(window.get(), "navigationLeftButton")->isEnabled());
    EXPECT_TRUE(findItem(window.get(), "emptyState")->isVisible());
    // Enter on the list opens the new lookup, its first row.
    screentest::pressKey(window.get(), Qt::Key_Return);
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    QQuickItem *screen = currentScreen(window.get());
    QQuickItem *field = findItem(screen, "plateText");
    screentest::typeInto(field, "ab1");
    EXPECT_EQ(text(field), "AB1");
    EXPECT_EQ(findItem(screen, "scannerButton"), nullptr);
    click(findItem(screen, "categoryRow1"));
    EXPECT_EQ(findItem(screen, "categoryRow1")->property("accessory").toString(), "checkmark");
    EXPECT_EQ(findItem(screen, "categoryRow0")->property("accessory").toString(), "none");
    grab(window.get(), QStringLiteral("bollo-nuovo"));
    screentest::quickWindow(window.get())->resize(1000, 850);
    grab(window.get(), QStringLiteral("bollo-nuovo-largo"));

    click(findItem(screen, "computeButton"));
    QQuickItem *message = alertMessage(window.get());
    ASSERT_TRUE(message);
    EXPECT_EQ(text(message), "Inserire la targa.");
    grab(window.get(), QStringLiteral("bollo-nuovo-targa-mancante"));
    dismissAlert(window.get());
    EXPECT_EQ(agency.requests(), 0);
    EXPECT_TRUE(waitForDepth(window.get(), 2));
}

// Without the web view: the lookup session loads the form page and the image, the answer typed
// with Return posts the form with the chosen category; the record is stored and both lookup
// screens close onto the list, where the plate's details open.
TEST_F(TaxScreensTest, LookupThroughTheDirectRoute)
{
    ShortTimeouts timeouts(5s, 10s, 20s);
    LocalAgency agency({taxFixture("risposta_bollo.html")}, {"tax/lookup_route=direct"});
    // The wide window of the desktop.
    std::unique_ptr<QObject> window = showInWindow(kListPage, QString(), "{}", 1000, 850);
    QQuickItem *captcha = openCaptchaFromList(window.get(), "ab123cd");
    ASSERT_TRUE(captcha);
    EXPECT_FALSE(captcha->property("controller").value<QObject *>()->property("webRoute").toBool());
    ASSERT_TRUE(answerCaptcha(window.get(), "k7x2p"));
    grab(window.get(), QStringLiteral("bollo-verifica-immagine-diretta-largo"));
    ASSERT_TRUE(waitForDepth(window.get(), 1));
    ASSERT_EQ(agency.posts.size(), 1);
    EXPECT_TRUE(agency.posts.at(0).startsWith("categoria=01-autoveicolo&targa=AB123CD&lang=it&inCaptchaChars=k7x2p&"))
        << agency.posts.at(0).toStdString();
    const std::optional<BolloByPlatePageData> stored = DbManager::instance()->getBolloInfoByPlate("AB123CD");
    ASSERT_TRUE(stored);
    QQuickItem *list = findItem(window.get(), "plateList");
    ASSERT_TRUE(waitUntil([&] { return list->property("count").toInt() == 1; }));
    click(listRow(list, 0));
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    EXPECT_EQ(valueRows(currentScreen(window.get()), "vehicleRow", 1), QStringList{"AB123CD | Targa"});
}

// The web view: the form page loads in it and starts the session, the image arrives with the
// web view's cookie, the answer is filled into the page's form and submitted there. A first
// wrong answer brings the retry notice with a new image; the second one stores the record.
TEST_F(TaxScreensTest, LookupThroughTheWebViewWithOneRetry)
{
    ShortTimeouts timeouts(5s, 10s, 20s);
    QByteArray formAgain = taxFixture("richiesta_pagamento.html");
    LocalAgency agency({formAgain, taxFixture("risposta_bollo.html")});
    std::unique_ptr<QObject> window = showInWindow(kListPage, QString(), "{}", 390, 780);
    QQuickItem *captcha = openCaptchaFromList(window.get(), "AB123CD");
    ASSERT_TRUE(captcha);
    ASSERT_TRUE(captcha->property("controller").value<QObject *>()->property("webRoute").toBool());
    ASSERT_TRUE(answerCaptcha(window.get(), "wrong"));
    grab(window.get(), QStringLiteral("bollo-verifica-immagine"));

    QQuickItem *message = alertMessage(window.get());
    ASSERT_TRUE(message);
    EXPECT_EQ(text(message), "Inserire il Codice di Sicurezza visualizzato nell'immagine.");
    EXPECT_EQ(text(findItem(captcha, "captchaNote")), "Tentativo n.2 per targa: AB123CD");
    grab(window.get(), QStringLiteral("bollo-verifica-immagine-nuovo-tentativo"));
    dismissAlert(window.get());
    ASSERT_TRUE(answerCaptcha(window.get(), "right"));
    ASSERT_TRUE(waitForDepth(window.get(), 1));

    EXPECT_EQ(agency.formLoads, 2);
    // Each image was fetched in the session the web view's form page had just started, and the
    // form went out from the web view with the same session.
    EXPECT_EQ(agency.captchaCookies, (QList<QByteArray>{"JSESSIONID=s1", "JSESSIONID=s2"}));
    ASSERT_EQ(agency.posts.size(), 2);
    EXPECT_EQ(agency.postCookies.at(1), "JSESSIONID=s2");
    EXPECT_TRUE(agency.posts.at(1).contains("inCaptchaChars=right")) << agency.posts.at(1).toStdString();
    EXPECT_TRUE(agency.posts.at(1).contains("targa=AB123CD"));
    EXPECT_TRUE(DbManager::instance()->isBolloDataPresentForPlate("AB123CD"));
}

// The agency's service-hours page and a missing network: their alerts, then the screen closes
// without storing anything.
TEST_F(TaxScreensTest, ServiceHoursAndNoConnectivity)
{
    ShortTimeouts timeouts(5s, 10s, 20s);
    const QByteArray hours =
        "<html><body><div>Il servizio è disponibile dal lunedì alla domenica dalle ore 7.00 alle ore 24.00</div></body></html>";
    LocalAgency agency({hours});
    std::unique_ptr<QObject> window = showInWindow(kListPage, QString(), "{}", 390, 780);
    ASSERT_TRUE(openCaptchaFromList(window.get(), "AB123CD"));
    ASSERT_TRUE(answerCaptcha(window.get(), "k7x2p"));
    QQuickItem *message = alertMessage(window.get());
    ASSERT_TRUE(message);
    EXPECT_EQ(text(message), "Il server è attivo solo\ndal lunedì alla domenica,\ndalle ore 7 alle ore 24.");
    grab(window.get(), QStringLiteral("bollo-verifica-orari-servizio"));
    dismissAlert(window.get());
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    EXPECT_FALSE(DbManager::instance()->isBolloDataPresentForPlate("AB123CD"));

    ConnectivityManager::instance()->updateConnectivityStatus({NetworkStatus::NotReachable, false});
    const int before = agency.requests();
    click(findItem(currentScreen(window.get()), "computeButton"));
    ASSERT_TRUE(waitForDepth(window.get(), 3));
    message = alertMessage(window.get());
    ASSERT_TRUE(message);
    EXPECT_EQ(text(message), "E' necessaria una connessione ad internet per recuperare le informazioni.");
    grab(window.get(), QStringLiteral("bollo-verifica-senza-rete"));
    dismissAlert(window.get());
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    EXPECT_EQ(agency.requests(), before);
}

// A new lookup from the details screen: only the image check closes; a changed record brings
// the "Dati modificati" alert and the new rows, an equal one only the footer's message. The
// lookup keeps the stored record's category. Mail without a way to send it: its alert.
TEST_F(TaxScreensTest, DetailsLookupAgainAndMailWithoutAccount)
{
    ShortTimeouts timeouts(5s, 10s, 20s);
    LocalAgency agency({taxFixture("risposta_bollo.html")}, {"tax/lookup_route=direct"});
    BolloByPlatePageData old;
    old.vehicleType = "02-motoveicolo";
    old.plate = "AB123CD";
    old.scadenza = "31/01/2013";
    old.tassaDovuta = "99,00";
    ASSERT_TRUE(DbManager::instance()->storeBolloInfosByPlate(old));

    std::unique_ptr<QObject> window = showInWindow(kListPage, QStringLiteral("qrc:/qml/ui/tax/BolloDetailsViewController.qml"),
                                                   QStringLiteral("{ plate: \"AB123CD\" }"), 390, 780);
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    QQuickItem *details = currentScreen(window.get());
    EXPECT_EQ(valueRows(details, "paymentRow", 3).value(2), "99,00 € | Da pagare");

    for (const bool changed : {true, false}) {
        SCOPED_TRACE(changed);
        click(findItem(details, "reloadButton"));
        ASSERT_TRUE(waitForDepth(window.get(), 3));
        ASSERT_TRUE(answerCaptcha(window.get(), "k7x2p"));
        ASSERT_TRUE(waitForDepth(window.get(), 2));
        EXPECT_EQ(currentScreen(window.get()), details);
        const QString footer = text(findItem(details, "lastUpdate"));
        if (changed) {
            QQuickItem *message = alertMessage(window.get());
            ASSERT_TRUE(message);
            EXPECT_EQ(text(message), "Alcuni dati relativi al Bollo sono stati modificati dall'ultimo aggiornamento.");
            grab(window.get(), QStringLiteral("bollo-dettagli-dati-modificati"));
            dismissAlert(window.get());
            EXPECT_TRUE(footer.endsWith("\nAlcuni dati modificati dall'ultimo aggiornamento")) << footer.toStdString();
            EXPECT_NE(valueRows(details, "paymentRow", 3).value(2), "99,00 € | Da pagare");
        } else {
            EXPECT_EQ(visibleItem(window.get(), "alertMessage", 300ms), nullptr);
            EXPECT_TRUE(footer.endsWith("\nNessuna modifica dall'ultimo aggiornamento")) << footer.toStdString();
            QQuickItem *flick = findItem(details, "detailsFlick");
            flick->setProperty("contentY", flick->property("contentHeight").toDouble() - flick->height());
            grab(window.get(), QStringLiteral("bollo-dettagli-nessuna-modifica"));
        }
    }
    ASSERT_EQ(agency.posts.size(), 2);
    EXPECT_TRUE(agency.posts.at(0).startsWith("categoria=02-motoveicolo&targa=AB123CD&"));

    MailAvailability::setProbe([] { return false; });
    click(findItem(details, "mailButton"));
    QQuickItem *message = alertMessage(window.get());
    ASSERT_TRUE(message);
    EXPECT_EQ(text(message), "Al momento non puoi inviare i dati tramite e-mail. Probabilmente non ci sono account di "
                             "posta configurati sul telefono.");
    grab(window.get(), QStringLiteral("bollo-dettagli-mail-non-disponibile"));
    dismissAlert(window.get());

    // With a mail program: the composer with the record's mail.
    MailAvailability::setProbe([] { return true; });
    click(findItem(details, "mailButton"));
    ASSERT_TRUE(waitForDepth(window.get(), 3));
    QQuickItem *composer = currentScreen(window.get());
    EXPECT_EQ(composer->property("subject").toString(), "Dettagli bollo e veicolo - by Motorina per iPhone");
    const QString body = composer->property("htmlBody").toString();
    EXPECT_TRUE(body.contains("<span style='font-size:30px'><b>AB123CD</b></span>"));
    EXPECT_TRUE(body.contains("<b>Regione</b>: Lombardia<br>"));
    grab(window.get(), QStringLiteral("bollo-dettagli-mail"));
    screentest::pressKey(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(waitForDepth(window.get(), 2));
    MailAvailability::setProbe({});
}

namespace {
// The opener of an image check: hands the answer page to the manager, as the lookup screens do.
class OpenerScreen : public QObject, public CaptchaViewControllerDelegate
{
    Q_OBJECT
    Q_INTERFACES(CaptchaViewControllerDelegate)
public:
    void captchaHTMLReceived(const QString &html) override
    {
        ++pages;
        DriverInfoManager::instance()->updateBolloDataForPlateWithHTML("AB123CD", 0, html);
    }
    void dataReceived(bool changed) override { outcomes << changed; }
    int pages = 0;
    QList<bool> outcomes;
};
} // namespace

// The web-form route's bookkeeping, with the web view's reports played by hand: a page of two
// frames is acted upon once, after its last load; the scripts carry the values as string
// literals; three unreadable answers end the lookup without a fourth form page.
TEST_F(TaxScreensTest, WebRouteCountsLoadsAndAttempts)
{
    ShortTimeouts timeouts(5s, 10s, 20s);
    LocalAgency agency({});
    OpenerScreen opener;
    CaptchaViewController captcha;
    ASSERT_TRUE(captcha.webRoute());
    captcha.setPlate("AB\"1\\");
    captcha.setDelegateObject(&opener);
    QSignalSpy loads(&captcha, &CaptchaViewController::loadPageRequested);
    QSignalSpy scripts(&captcha, &CaptchaViewController::runScriptRequested);
    QSignalSpy reads(&captcha, &CaptchaViewController::readAnswerPageRequested);
    QSignalSpy alerts(&captcha, &CaptchaViewController::showAlert);
    QSignalSpy closes(&captcha, &CaptchaViewController::closeScreen);

    captcha.viewDidLoad();
    ASSERT_EQ(loads.size(), 1);
    EXPECT_EQ(loads.at(0).at(0).toUrl(), agency.server.baseUrl().resolved(QUrl("/servizi/bollo/calcolo/RichiestaPagamentoSemplice.htm")));
    EXPECT_EQ(captcha.state(), 1);
    captcha.webLoadStarted();
    captcha.webLoadStarted();
    captcha.webLoadFinished(false);
    captcha.webLoadFinished(true); // the view still loads something
    captcha.webLoadStarted();
    captcha.webLoadFailed();
    EXPECT_EQ(captcha.state(), 1);
    captcha.webLoadStarted();
    captcha.webLoadFinished(false);
    ASSERT_TRUE(waitUntil([&] { return captcha.inputEnabled(); }));
    EXPECT_EQ(agency.captchaCookies.size(), 1);
    EXPECT_TRUE(captcha.captchaImage().startsWith("data:image/png;base64,"));

    captcha.submit("x\"y");
    EXPECT_EQ(captcha.state(), 2);
    QStringList sent;
    for (const QList<QVariant> &call : scripts)
        sent << call.at(0).toString();
    EXPECT_EQ(sent, (QStringList{"document.getElementById(\"targ\").value = \"AB\\\"1\\\\\";",
                                 "document.getElementById(\"tipoVeic\").value = \"01-autoveicolo\";",
                                 "document.getElementById(\"inCaptchaChars\").value = \"x\\\"y\";",
                                 "eleDiv = document.getElementById(\"contenitore_gen\"); eleForms = "
                                 "eleDiv.getElementsByTagName(\"form\");  eleForms[0].submit(); "}));
    captcha.submit("again"); // nothing while an answer is awaited
    EXPECT_EQ(scripts.size(), 4);

    const QString formPage = QString::fromUtf8(taxFixture("richiesta_pagamento.html"));
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        if (attempt > 1) {
            // A new form page, its image, then the retry notice.
            ASSERT_EQ(loads.size(), attempt);
            captcha.webLoadStarted();
            captcha.webLoadFinished(false);
            ASSERT_TRUE(waitUntil([&] { return captcha.inputEnabled(); }));
            ASSERT_EQ(alerts.size(), attempt - 1);
            EXPECT_EQ(alerts.last().at(1).toString(), "Inserire il Codice di Sicurezza visualizzato nell'immagine.");
            EXPECT_FALSE(alerts.last().at(2).toBool());
            EXPECT_EQ(captcha.note(), QStringLiteral("Tentativo n.%1 per targa: AB\"1\\").arg(attempt));
            captcha.submit("abc");
        }
        captcha.webLoadStarted();
        captcha.webLoadFinished(false);
        ASSERT_EQ(reads.size(), attempt);
        captcha.answerPageRead(formPage);
    }
    EXPECT_EQ(opener.pages, 3);
    EXPECT_TRUE(opener.outcomes.isEmpty());
    EXPECT_EQ(loads.size(), 3);
    EXPECT_EQ(agency.captchaCookies.size(), 3);
    ASSERT_EQ(alerts.size(), 3);
    EXPECT_EQ(alerts.last().at(1).toString(), "Tre tentativi incorretti,\n il server può avere problemi.\nRiprovare più tardi.");
    EXPECT_TRUE(alerts.last().at(2).toBool());
    EXPECT_TRUE(closes.isEmpty()); // closed once the alert is dismissed
    EXPECT_FALSE(captcha.inputEnabled());
}

// The mail of a record: header, plate, the tax lines of its state, the vehicle lines, footer;
// every value escaped; a paid record whose deadline is not a full date leaves the estimate out.
TEST_F(TaxScreensTest, MailOfARecord)
{
    EmailHelper::setOperatingSystemTextForTesting("Debian");
    BolloByPlatePageData data;
    data.vehicleType = "01-autoveicolo";
    data.plate = "AB123CD";
    data.region = "Emilia <Romagna> & co";
    data.scadenza = "31/01/2013";
    data.mesiValidita = "12";
    data.tassaDovuta = "131,58";
    data.interessi = "1,50";
    data.sanzioni = "0";
    data.totale = "133,08";
    ASSERT_TRUE(DbManager::instance()->storeBolloInfosByPlate(data));

    BolloDetailsViewController late;
    late.setPlate("AB123CD");
    late.load();
    const QString html = late.mailHtml();
    EXPECT_TRUE(html.startsWith(EmailHelper::getHeader()));
    EXPECT_TRUE(html.endsWith("</div>" + EmailHelper::getFooter()));
    EXPECT_TRUE(html.contains("<span style='font-size:30px'><b>AB123CD</b></span>"));
    EXPECT_TRUE(html.contains("<b>Termine Pagamento Bollo Ufficiale</b>: 31/01/2013<br>"
                              "<b>Valido per mesi</b>: 12<br><b>Da pagare</b>: 131,58 €<br><br>"
                              "<b>Interessi</b>: 1,50 €<br><b>Sanzioni</b>: 0 €<br><b>Totale</b>: 133,08 €<br><br>"
                              "(Sanzioni e Interessi si applicano solo in caso di pagamento ritardato)<br><br></div>"));
    EXPECT_TRUE(html.contains("<b>Regione</b>: Emilia &lt;Romagna&gt; &amp; co<br><b>Cilindrata</b>: "));
    EXPECT_FALSE(html.contains("<Romagna>"));
    EXPECT_FALSE(html.contains("Segnato come pagato"));

    // Paid: the deadline completed; with a deadline of month and year only, no estimate line.
    for (const auto &[deadline, estimate] : {std::pair{"31/01/2013", true}, std::pair{"01/2013", false}}) {
        data.scadenza = deadline;
        ASSERT_TRUE(DbManager::instance()->storeBolloInfosByPlate(data));
        ASSERT_TRUE(DbManager::instance()->updateExpirations());
        for (const Expiration &e : DbManager::instance()->getUnfinishedExpirations()) {
            if (e.plate() == "AB123CD") {
                ASSERT_TRUE(DbManager::instance()->updateExpirationWithId(e.identifier(), true));
            }
        }
        BolloDetailsViewController paid;
        paid.setPlate("AB123CD");
        paid.load();
        const QString mail = paid.mailHtml();
        SCOPED_TRACE(deadline);
        if (!estimate) {
            // A deadline that gives no date gives no tax deadline either: not paid, no estimate.
            EXPECT_FALSE(paid.paid());
            EXPECT_FALSE(mail.contains("Prossimo pagamento"));
            continue;
        }
        ASSERT_TRUE(paid.paid());
        EXPECT_TRUE(mail.contains("<div style='padding-left:15px'><b>Segnato come pagato</b><br>"
                                  "<b>Prossimo pagamento, stima Motorina</b>: 31/01/2014<br>"
                                  "<b>Valore ipotizzato a scadenza</b>: 131,58 €<br><br></div>"));
        EXPECT_FALSE(mail.contains("Interessi"));
    }
    EmailHelper::setOperatingSystemTextForTesting(QString());
}

int main(int argc, char **argv)
{
    // The web engine starts before the application object, as in the app.
    QtWebEngineQuick::initialize();
    CaptchaViewController::setWebViewAvailable(true);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("motorina-tests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "TaxScreensTest.moc"
