// The mail composer, the mail account screen, the calendar event editor, the photo picker and the
// map and telephone links, driven by clicks and keys in an offscreen window. Mail goes to the local
// SMTP server and is read back with Python's email parser; drafts and events are parsed as the mail
// and calendar programs would.

#include "PlatformTestSupport.h"
#include "ScreenTestSupport.h"
#include "TestSupport.h"

#include "core/AppConfig.h"
#include "platform/DesktopOpener.h"
#include "platform/MailAccount.h"
#include "platform/MailAvailability.h"
#include "platform/MailSender.h"
#include "store/CredentialStore.h"
#include "ui/common/UrlOpener.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace screentest;

namespace {

// The subject carries accented letters and a colon; the sent mail and the draft must both read
// back with exactly this Subject header, so non-ASCII text has to survive header encoding.
const QString kSubject = QStringLiteral("Lista scadenze - by Motorina: revisione è già là");
// The body links a picture on another host, which the composer's view must leave out, yet the HTML
// part of the sent mail and of the draft must equal this string exactly. It uses only single
// quotes because showComposer wraps it in double quotes inside a QML object literal.
const QString kHtml = QStringLiteral(
    "<html><body><img src='https://immagini.example/scadenze.png' /><span style='font-size:20px'><b>Lista scadenze</b></span><br>"
    "<span style='font-size:17px; color:#880000'><b>Revisione AB123CD</b></span><br> Scadenza: lunedì 12 gennaio 2026<br>"
    "</body></html>");
const QString kUser = QStringLiteral("mario.rossi");
// The password mixes a euro sign, a semicolon and a double quote. It is handed to the local server
// together with kUser and stored for the account, so the send only succeeds if it reaches the
// server unaltered.
const QString kPassword = QStringLiteral("Segreta€ 1;\"x");

// The platform log lines ("Result: sent", ...) seen while it lives.
class LogLines
{
public:
    // qInstallMessageHandler takes a plain function pointer, so the lambda captures nothing and
    // keeps its state in the static members. The counts therefore cover every message from any
    // thread while this object lives.
    LogLines()
    {
        // Clearing here makes a count start from the moment this object is built. In the cancel
        // test, each way builds a new LogLines, so each way's "Result: canceled" is counted on its
        // own.
        s_lines.clear();
        // The returned handler is the one in place before, which is forwarded to so messages still
        // reach the usual output.
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            s_lines << text;
            if (s_previous)
                s_previous(type, context, text);
        });
        // The static copy is what the captureless lambda can reach. It is set only after
        // installing, since the previous handler is known only then.
        s_previous = m_previous;
    }
    // Restores whatever was installed before, so messages after this point are neither recorded
    // nor counted.
    ~LogLines() { qInstallMessageHandler(m_previous); }
    // QStringList::count counts elements equal to the whole line, so "Result: sent" does not match
    // "Result: not sent".
    int count(const QString &line) const { return int(s_lines.count(line)); }

private:
    // Shared by every LogLines instance because the handler cannot capture one.
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
    // Kept per instance so the destructor can put it back.
    QtMessageHandler m_previous = nullptr;
};

// What the desktop was asked to open while it lives; `opens` says whether it manages.
class DesktopSpy
{
public:
    // The handler records each URL in this object and returns `opens` as the desktop's answer. The
    // spy must therefore outlive every request made while it is installed.
    explicit DesktopSpy(bool opens = true)
    {
        DesktopOpener::setHandler([this, opens](const QUrl &url) {
            opened << url;
            return opens;
        });
    }
    // Clears whatever handler is current at destruction, including one set by hand while the spy
    // lived, as the event test does with its handler that returns false.
    ~DesktopSpy() { DesktopOpener::setHandler({}); }
    // Every URL the desktop was asked to open, in request order.
    QList<QUrl> opened;
};

class PlatformScreensTest : public ::testing::Test
{
protected:
    // Builds the shared QML engine once before the first test, so each test's windows reuse it.
    static void SetUpTestSuite() { screentest::engine(); }
    // Releases the engine after the last test of the suite.
    static void TearDownTestSuite() { screentest::releaseEngine(); }

    void SetUp() override
    {
        // Each test starts with a fresh MemoryCredentialStore as the current store, and
        // storePassword and readPassword below go through it.
        CredentialStore::setCurrent(std::make_unique<MemoryCredentialStore>(true));
        // The ini file lives in m_config. The map_search_url value keeps its own query
        // "lingua=it", so every map URL expected in the link test begins with that base and
        // appends "&q=".
        loadTestConfig(m_config.filePath(QStringLiteral("motorina.ini")),
                       {QStringLiteral("tls/extra_ca_file=" MOTORINA_TLS_FIXTURES_DIR "/test-ca.pem"),
                        QStringLiteral("links/map_search_url=https://mappe.example/cerca?lingua=it")});
        // Mail is reported available during every test; TearDown removes the probe again.
        MailAvailability::setProbe([] { return true; });
    }
    // This runs before the members are destroyed, so AppConfig is reloaded while the temporary ini
    // folder still exists.
    void TearDown() override
    {
        MailAvailability::setProbe({});
        AppConfig::load(QString());
    }

    // The composer pushed over the information tab, as a screen would push it.
    std::unique_ptr<QObject> showComposer(int width = 390, int height = 780)
    {
        // The subject goes in single quotes and the body in double quotes. kSubject must not
        // contain a single quote, and kHtml must not contain a double quote, or the QML literal
        // breaks.
        const QString properties = QStringLiteral("{to: '', subject: '%1', htmlBody: \"%2\"}").arg(kSubject, kHtml);
        // The composer is pushed over the information screen as a second page, so depth 1 means
        // the composer has closed.
        auto window = showInWindow(QStringLiteral("qrc:/qml/ui/about/AboutVomelViewController.qml"),
                                   QStringLiteral("qrc:/qml/ui/common/MailComposerPage.qml"), properties, width, height);
        // Uses EXPECT rather than ASSERT because this method returns a value; a window that never
        // reaches depth 2 is still returned and the caller's lookups then fail.
        EXPECT_TRUE(waitForDepth(window.get(), 2));
        return window;
    }

    // Builds an account on loopback with STARTTLS and no password. Only the first test stores one,
    // and it does so separately through storePassword.
    static MailAccount account(quint16 port)
    {
        MailAccount a;
        a.host = QStringLiteral("127.0.0.1");
        a.port = port;
        a.security = MailAccount::Security::StartTls;
        a.senderAddress = QStringLiteral("mario.rossi@example.it");
        a.userName = kUser;
        return a;
    }

    // The alert of the screen on top (its objectName), once it is open.
    static QObject *openAlert(QObject *window, const char *name = "alertDialog")
    {
        // Polls for a child with the given objectName whose `opened` is true. If several are open,
        // the last one in findChildren order is kept.
        QObject *found = nullptr;
        // The result of waitUntil is ignored here, so on timeout nullptr is returned and each
        // caller asserts on it.
        waitUntil([&] {
            for (QObject *alert : window->findChildren<QObject *>(QString::fromLatin1(name)))
                if (alert->property("opened").toBool())
                    found = alert;
            return found != nullptr;
        });
        return found;
    }

    // The helper parses the file as a mail program would. Its JSON holds "headers", "parts" and
    // "defects", the keys read below.
    static QJsonObject readMail(const QString &path) { return runPythonHelper(QStringLiteral("read_mail.py"), {path}); }

    // Returns the text of the first text/html part, or an empty string if there is none, which
    // then fails any comparison with kHtml.
    static QString htmlPart(const QJsonObject &mail)
    {
        for (const QJsonValue &value : mail.value("parts").toArray())
            if (value.toObject().value("content_type").toString() == QLatin1String("text/html"))
                return value.toObject().value("text").toString();
        return {};
    }

    // Holds motorina.ini, written by loadTestConfig in SetUp.
    QTemporaryDir m_config;
    // Its path is the data folder scanned for the password in the account test.
    TestDataDir m_data;
};

} // namespace

// Typing a recipient and "Invia": the mail arrives at the SMTP server, with the subject and the HTML
// as the screen built them; the composer closes and logs the outcome. A wrong address is caught first.
TEST_F(PlatformScreensTest, ComposerSendsThroughTheAccount)
{
    // The server is given the user and the exact password, so a wrong or mangled password would
    // keep the message count at zero.
    LocalSmtpServer server(LocalSmtpServer::Mode::StartTls, QStringLiteral("server"), kUser, kPassword);
    ASSERT_TRUE(server.isRunning());
    // The account uses the port the server actually bound, read from the server once it is
    // running.
    const MailAccount a = account(server.port());
    ASSERT_TRUE(a.save());
    // The password goes into the current credential store, not into the saved account settings.
    ASSERT_EQ(a.storePassword(kPassword), CredentialStore::Status::Ok);
    // Created before the composer opens so that the "Result: sent" line is counted.
    LogLines log;

    auto window = showComposer();
    QQuickItem *page = currentScreen(window.get());
    ASSERT_TRUE(page);
    QQuickItem *to = findItem(page, QStringLiteral("mailToField"));
    QQuickItem *subject = findItem(page, QStringLiteral("mailSubjectField"));
    ASSERT_TRUE(to && subject);
    EXPECT_EQ(subject->property("text").toString(), kSubject);
    // The body is shown rendered, without the picture from another server.
    QQuickItem *body = findItem(page, QStringLiteral("mailBodyText"));
    ASSERT_TRUE(body);
    // The value 1 is Text.RichText, meaning the HTML is rendered rather than shown as markup.
    EXPECT_EQ(body->property("textFormat").toInt(), 1 /* Text.RichText */);
    EXPECT_TRUE(body->property("text").toString().contains(QStringLiteral("Revisione AB123CD")));
    // The other host's image URL must be gone from the displayed text, while the sent HTML still
    // contains it.
    EXPECT_FALSE(body->property("text").toString().contains(QStringLiteral("immagini.example")));
    // A height above 40 shows the rendered body actually took space in the layout.
    EXPECT_GT(body->height(), 40);
    const QImage empty = grab(window.get(), QStringLiteral("posta-nuovo-messaggio"));
    // The bar in the shared dark red.
    EXPECT_EQ(empty.pixelColor(empty.width() / 2, 3).rgb(), QColor::fromRgbF(0.5f, 0, 0).rgb());

    // "anna@" has no domain, so pressing send must raise the invalid-address alert, and the server
    // still holds no message afterwards.
    typeInto(to, QStringLiteral("anna@"));
    click(findItem(currentScreen(window.get()), QStringLiteral("navigationRightButton")));
    QObject *alert = openAlert(window.get());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->property("title").toString(), QStringLiteral("Indirizzo non valido"));
    grab(window.get(), QStringLiteral("posta-indirizzo-non-valido"));
    // Return confirms the alert, and the loop waits until it is hidden before typing again.
    pressKey(window.get(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !alert->property("visible").toBool(); }));
    EXPECT_EQ(server.messageCount(), 0);

    typeInto(to, QStringLiteral("example.it, luca@example.org"));
    EXPECT_EQ(to->property("text").toString(), QStringLiteral("anna@example.it, luca@example.org"));
    grab(window.get(), QStringLiteral("posta-destinatari"));
    click(findItem(currentScreen(window.get()), QStringLiteral("navigationRightButton")));
    // Allows up to 30000 ms for the TLS handshake, login and transfer to the local server.
    ASSERT_TRUE(waitUntil([&] { return server.messageCount() == 1; }, std::chrono::milliseconds(30000)));
    // Depth 1 means the composer page was popped after the send.
    ASSERT_TRUE(waitForDepth(window.get(), 1)) << "the composer closes once sent";
    EXPECT_EQ(log.count(QStringLiteral("Result: sent")), 1);

    // Messages are numbered from 1 in the server's store.
    const QJsonObject mail = readMail(server.messagePath(1));
    // An empty defects list means the parser found no structural problems in the message.
    EXPECT_TRUE(mail.value("defects").toArray().isEmpty());
    EXPECT_EQ(mail.value("headers").toObject().value("Subject").toString(), kSubject);
    EXPECT_EQ(mail.value("headers").toObject().value("To").toString(), QStringLiteral("anna@example.it, luca@example.org"));
    EXPECT_EQ(htmlPart(mail), kHtml);
    // The login recorded by the server is kUser, so the send authenticated with the stored
    // account.
    EXPECT_EQ(server.envelope(1).value("login").toString(), kUser);
}

// A send that fails (nothing listens on the server's port) shows the failure alert; the composer
// closes once it is confirmed, and the outcome is logged as not sent.
TEST_F(PlatformScreensTest, FailedSendShowsTheAlertThenCloses)
{
    // The probe binds a free loopback port and is destroyed at the end of the block. Nothing
    // listens there afterwards, so the connection is refused unless another process takes the port
    // in the meantime.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    // No password is stored here; the send fails at connection time, before any login.
    ASSERT_TRUE(account(closedPort).save());
    LogLines log;
    auto window = showComposer();
    QQuickItem *page = currentScreen(window.get());
    typeInto(findItem(page, QStringLiteral("mailToField")), QStringLiteral("anna@example.it"));
    click(findItem(currentScreen(window.get()), QStringLiteral("navigationRightButton")));
    QObject *alert = openAlert(window.get());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->property("title").toString(), QStringLiteral("Impossibile inviare l'email"));
    EXPECT_TRUE(alert->property("message").toString().startsWith(QStringLiteral("Si è verificato un errore durante l'invio della mail")));
    grab(window.get(), QStringLiteral("posta-invio-fallito"));
    // The composer stays pushed while the failure alert is up, and is popped only after the alert
    // is confirmed.
    EXPECT_EQ(stack(window.get())->property("depth").toInt(), 2) << "open while the alert is up";
    // The alert's button lives in its footer item, so it is looked up there rather than in the
    // page.
    click(findItem(alert->property("footer").value<QQuickItem *>(), QStringLiteral("alertButton")));
    EXPECT_TRUE(waitForDepth(window.get(), 1));
    EXPECT_EQ(log.count(QStringLiteral("Result: not sent")), 1);
}

// "Salva bozza…": the folder the user picks gets an .eml draft that the mail parser reads as a
// ready-to-send message; "Apri" hands it to the mail program and the composer closes.
TEST_F(PlatformScreensTest, DraftSavedInThePickedFolderAndOpened)
{
    QTemporaryDir folder;
    LogLines log;
    // The spy answers true, standing for a mail program that accepts the draft.
    DesktopSpy desktop;
    // Uses the wide size so the screenshot shows the desktop layout of the composer.
    auto window = showComposer(1000, 850);
    QQuickItem *page = currentScreen(window.get());
    typeInto(findItem(page, QStringLiteral("mailToField")), QStringLiteral("anna@example.it"));
    grab(window.get(), QStringLiteral("posta-nuovo-messaggio-largo"));
    click(findItem(page, QStringLiteral("mailSaveDraftButton")));
    // The folder dialog is a child of the composer page, and it only becomes visible after the
    // save button is clicked.
    QObject *dialog = page->findChild<QObject *>(QStringLiteral("draftFolderDialog"));
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(waitUntil([&] { return dialog->property("visible").toBool(); }));
    // The user chooses the folder in the dialog.
    dialog->setProperty("selectedFolder", QUrl::fromLocalFile(folder.path()));
    QMetaObject::invokeMethod(dialog, "accept");

    // The success alert has its own objectName, so openAlert is told to look for it instead of the
    // default name.
    QObject *saved = openAlert(window.get(), "draftSavedDialog");
    ASSERT_TRUE(saved);
    const QStringList drafts = QDir(folder.path()).entryList({QStringLiteral("*.eml")}, QDir::Files);
    // Exactly one .eml file must appear in the chosen folder.
    ASSERT_EQ(drafts.size(), 1);
    // The message names the folder with the platform's native separators.
    EXPECT_TRUE(saved->property("message").toString().contains(QDir::toNativeSeparators(folder.path())));
    grab(window.get(), QStringLiteral("posta-bozza-salvata"));
    EXPECT_EQ(log.count(QStringLiteral("Result: saved")), 1);
    // Saving alone must not open the draft; only the alert's button does.
    EXPECT_TRUE(desktop.opened.isEmpty()) << "opened only when the user asks";

    // The footer button of the saved alert opens the draft through the desktop and then closes the
    // composer.
    click(findItem(saved->property("footer").value<QQuickItem *>(), QStringLiteral("alertButton"))); // "Apri"
    ASSERT_EQ(desktop.opened.size(), 1);
    // The desktop receives a file URL pointing to the draft itself, not to its folder.
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(QDir(folder.path()).filePath(drafts[0])));
    EXPECT_TRUE(waitForDepth(window.get(), 1));

    const QJsonObject mail = readMail(QDir(folder.path()).filePath(drafts[0]));
    EXPECT_TRUE(mail.value("defects").toArray().isEmpty());
    const QJsonObject headers = mail.value("headers").toObject();
    // X-Unsent equal to 1 is the header that makes mail programs open the file as a message still
    // to be sent.
    EXPECT_EQ(headers.value("X-Unsent").toString(), QStringLiteral("1"));
    EXPECT_EQ(headers.value("Subject").toString(), kSubject);
    EXPECT_EQ(headers.value("To").toString(), QStringLiteral("anna@example.it"));
    EXPECT_EQ(htmlPart(mail), kHtml);
    // Closing the composer after "Apri" is not logged as a cancel.
    EXPECT_EQ(log.count(QStringLiteral("Result: canceled")), 0);
}

// A folder that cannot take the draft: the reason in an alert, the composer stays for another try.
TEST_F(PlatformScreensTest, DraftIntoAFolderThatCannotBeMade)
{
    QTemporaryDir folder;
    // A plain file named "file" makes "file/sotto" impossible to create as a folder, since one of
    // its path parts is a regular file.
    QFile blocker(folder.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto window = showComposer();
    QQuickItem *page = currentScreen(window.get());
    click(findItem(page, QStringLiteral("mailSaveDraftButton")));
    QObject *dialog = page->findChild<QObject *>(QStringLiteral("draftFolderDialog"));
    ASSERT_TRUE(dialog);
    dialog->setProperty("selectedFolder", QUrl::fromLocalFile(folder.filePath(QStringLiteral("file/sotto"))));
    QMetaObject::invokeMethod(dialog, "accept");
    QObject *alert = openAlert(window.get());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->property("title").toString(), QStringLiteral("Impossibile salvare la bozza"));
    pressKey(window.get(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !alert->property("visible").toBool(); }));
    // Lets any queued close run before checking that the composer is still on the stack.
    QCoreApplication::processEvents();
    EXPECT_EQ(stack(window.get())->property("depth").toInt(), 2);
}

// Leaving without sending, by "Annulla", by the back button or by Escape, logs one cancel and
// sends nothing.
TEST_F(PlatformScreensTest, LeavingWithoutSendingIsCanceled)
{
    // Each way closes the composer differently; all three must lead to the same outcome.
    const struct {
        const char *how;
        std::function<void(QObject *)> leave;
    } ways[] = {
        {"annulla", [](QObject *w) { click(findItem(w, QStringLiteral("mailCancelButton"))); }},
        {"indietro", [](QObject *w) { click(findItem(w, QStringLiteral("navigationBackButton"))); }},
        {"escape", [](QObject *w) { pressKey(w, Qt::Key_Escape); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        // A new LogLines per way clears the shared list, so each count starts at zero.
        LogLines log;
        auto window = showComposer();
        // The grab runs before leaving, so the composer has been shown and rendered before it is
        // closed.
        grab(window.get(), QStringLiteral("posta-prima-di-annullare")); // shown and settled
        way.leave(window.get());
        ASSERT_TRUE(waitForDepth(window.get(), 1));
        // Gives queued work after the pop a turn before the cancel line is counted.
        QCoreApplication::processEvents();
        EXPECT_EQ(log.count(QStringLiteral("Result: canceled")), 1);
    }
}

// The account screen from the Info tab: typed, saved, read back; the password only in the keyring.
TEST_F(PlatformScreensTest, MailSettingsFromTheInfoTab)
{
    // The information screen alone, with nothing pushed over it, so depth 1 is its resting state.
    auto window = showInWindow(QStringLiteral("qrc:/qml/ui/about/AboutVomelViewController.qml"), QString(), QStringLiteral("{}"), 390, 780);
    QQuickItem *list = findItem(window.get(), QStringLiteral("aboutList"));
    // Row 6 of the information list is the mail account row, which shows "Non configurato" before
    // any account is saved.
    QQuickItem *row = listRow(list, 6);
    ASSERT_TRUE(row);
    EXPECT_TRUE(visibleTexts(row).contains(QStringLiteral("Account di posta")));
    EXPECT_TRUE(visibleTexts(row).contains(QStringLiteral("Non configurato")));
    grab(window.get(), QStringLiteral("info-con-account-di-posta"));
    click(row);
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    QQuickItem *page = currentScreen(window.get());
    // The text field of a form row.
    const auto field = [&](const char *row) {
        // Each call looks up the screen on top again, so the lambda finds the fields of whichever
        // account page is currently shown, including the reopened one.
        return findItem(findItem(currentScreen(window.get()), QString::fromLatin1(row)), QStringLiteral("editableRowField"));
    };
    QQuickItem *port = field("mailPortRow");
    ASSERT_TRUE(port);
    // An empty account form starts with port 587.
    EXPECT_EQ(port->property("text").toString(), QStringLiteral("587"));
    grab(window.get(), QStringLiteral("posta-account-vuoto"));

    // A host with a space is refused: the alert appears and no settings file is written.
    typeInto(field("mailHostRow"), QStringLiteral("smtp posta.example"));
    click(findItem(currentScreen(window.get()), QStringLiteral("navigationRightButton")));
    QObject *alert = openAlert(window.get());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->property("title").toString(), QStringLiteral("Impostazioni non valide"));
    pressKey(window.get(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !alert->property("visible").toBool(); }));
    EXPECT_FALSE(QFile::exists(MailAccount::settingsPath()));

    QQuickItem *host = field("mailHostRow");
    // The text is cleared directly, because typeInto appends to what is already in the field.
    host->setProperty("text", QString()); // the user clears the field
    typeInto(host, QStringLiteral("smtp.posta.example"));
    // The second segment selects implicit TLS; this also switches the port to 465, and the saved
    // security is checked as Tls below.
    click(findItem(findItem(page, QStringLiteral("mailSecurity")), QStringLiteral("segment1")));
    EXPECT_EQ(port->property("text").toString(), QStringLiteral("465")) << "the usual port of SMTPS";
    typeInto(field("mailSenderRow"), QStringLiteral("mario.rossi@example.it"));
    typeInto(field("mailUserRow"), kUser);
    typeInto(field("mailPasswordRow"), QStringLiteral("Segreta 1;x"));
    grab(window.get(), QStringLiteral("posta-account-compilato"));
    click(findItem(currentScreen(window.get()), QStringLiteral("navigationRightButton")));
    alert = openAlert(window.get());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->property("title").toString(), QStringLiteral("Account salvato"));
    pressKey(window.get(), Qt::Key_Return);

    // Reads the account back from the settings file just written.
    const MailAccount saved = MailAccount::load();
    EXPECT_EQ(saved.host, QStringLiteral("smtp.posta.example"));
    EXPECT_EQ(saved.port, 465);
    EXPECT_EQ(saved.security, MailAccount::Security::Tls);
    EXPECT_EQ(saved.senderAddress, QStringLiteral("mario.rossi@example.it"));
    EXPECT_EQ(saved.userName, kUser);
    QString password;
    // The password comes back only through the current credential store.
    ASSERT_EQ(saved.readPassword(&password), CredentialStore::Status::Ok);
    EXPECT_EQ(password, QStringLiteral("Segreta 1;x"));
    // No file of the data folder holds the password.
    QDirIterator files(m_data.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int read = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains("Segreta")) << qPrintable(file.fileName());
        ++read;
    }
    // At least one file must have been read, so the check above cannot pass on an empty folder.
    EXPECT_GE(read, 1);

    // Back on the Info tab the row names the account; opened again, the screen shows it.
    pressKey(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitForDepth(window.get(), 1));
    // The row refreshes asynchronously, so the test waits until it shows the sender address.
    ASSERT_TRUE(waitUntil([&] { return visibleTexts(listRow(list, 6)).contains(QStringLiteral("mario.rossi@example.it")); }));
    click(listRow(list, 6));
    ASSERT_TRUE(waitForDepth(window.get(), 2));
    page = currentScreen(window.get());
    EXPECT_EQ(field("mailHostRow")->property("text").toString(), QStringLiteral("smtp.posta.example"));
    EXPECT_EQ(field("mailPortRow")->property("text").toString(), QStringLiteral("465"));
    QQuickItem *passwordField = field("mailPasswordRow");
    // The password is not loaded back into the form; the placeholder says it is in the keyring
    // instead.
    EXPECT_TRUE(passwordField->property("text").toString().isEmpty());
    EXPECT_EQ(passwordField->property("placeholderText").toString(), QStringLiteral("Salvata nel portachiavi"));
    grab(window.get(), QStringLiteral("posta-account-salvato"));
}

namespace {

// A window holding one of the shared pieces that live inside a screen (sheet, picker).
std::unique_ptr<QObject> showWithPiece(const QString &piece, int width = 390, int height = 780)
{
    // Wraps the piece's QML in an ApplicationWindow of the given size. The qrc URL is the
    // document's base URL and the name that shows up in errors.
    QQmlComponent component(&screentest::engine());
    component.setData(QStringLiteral("import QtQuick\nimport QtQuick.Controls\nimport Motorina.Common\n"
                                     "ApplicationWindow { width: %1; height: %2; visible: true\n %3 }")
                          .arg(width)
                          .arg(height)
                          .arg(piece)
                          .toUtf8(),
                      QUrl(QStringLiteral("qrc:/platformscreentest.qml")));
    // The caller owns the window. On a QML error, the error text is reported and a null pointer is
    // returned.
    std::unique_ptr<QObject> window(component.create());
    EXPECT_TRUE(window) << component.errorString().toStdString();
    return window;
}

// The text field of a form row.
QQuickItem *rowField(QObject *window, const char *row)
{
    // Same lookup as the account test's lambda, but usable on any window.
    return findItem(findItem(window, QString::fromLatin1(row)), QStringLiteral("editableRowField"));
}

// Selects everything in a field and types the new text over it.
void retype(QQuickItem *field, const QString &text)
{
    // ASSERT_TRUE in a void function returns early on a null field, skipping the typing.
    ASSERT_TRUE(field);
    click(field);
    // Ctrl+A then Delete empties the field first, so the typed text replaces the old text instead
    // of being appended to it.
    QTest::keyClick(field->window(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field->window(), Qt::Key_Delete);
    typeInto(field, text);
}

} // namespace

// A deadline's event in the editor: the user edits the title and the reminders and saves; the
// calendar program gets an iCalendar file with exactly what the editor showed. Wrong fields stop
// the save with an alert; a desktop without calendar program gives failed().
TEST_F(PlatformScreensTest, EventEditorWritesTheEventWithItsAlarms)
{
    QTemporaryDir folder;
    // The folder path is placed inside single quotes in QML, so it must not contain one.
    auto window = showWithPiece(QStringLiteral("EventEditorSheet { objectName: 'sheet'; eventFolder: '%1' }").arg(folder.path()));
    ASSERT_TRUE(window);
    QObject *sheet = window->findChild<QObject *>(QStringLiteral("sheet"));
    ASSERT_TRUE(sheet);
    // The spies use the string-based SIGNAL form because the sheet's signals are declared in QML.
    QSignalSpy saved(sheet, SIGNAL(saved(QString)));
    QSignalSpy failed(sheet, SIGNAL(failed(QString)));
    QSignalSpy canceled(sheet, SIGNAL(canceled()));

    const QDateTime start(QDate(2026, 3, 12), QTime(10, 30));
    // Alarm values are minutes before the start: 1440 is shown as "1 giorno prima" and 60 as "1
    // ora prima".
    const QVariantMap event{{"uid", "scadenza-7@motorina"},
                            {"title", "Revisione AB123CD"},
                            {"start", start},
                            {"end", start.addSecs(3600)},
                            {"notes", "Scadenza: giovedì 12 marzo 2026"},
                            {"alarms", QVariantList{1440, 60}}};
    // openEvent takes a single QVariant, so the map is wrapped in one.
    QMetaObject::invokeMethod(sheet, "openEvent", Q_ARG(QVariant, QVariant(event)));
    ASSERT_TRUE(waitUntil([&] { return sheet->property("opened").toBool(); }));
    QQuickItem *title = rowField(window.get(), "eventTitleRow");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Revisione AB123CD"));
    // The fields use dd/MM/yyyy HH:mm; the end 11:30 is the start plus 3600 s.
    EXPECT_EQ(rowField(window.get(), "eventStartRow")->property("text").toString(), QStringLiteral("12/03/2026 10:30"));
    EXPECT_EQ(rowField(window.get(), "eventEndRow")->property("text").toString(), QStringLiteral("12/03/2026 11:30"));
    // The reminders offered, the deadline's two checked.
    QStringList checked;
    // The editor offers six reminder rows, and a row counts as checked when its alarmCheck mark is
    // visible. The expected list follows row order.
    for (int i = 0; i < 6; ++i) {
        QQuickItem *row = findItem(window.get(), QStringLiteral("alarmRow%1").arg(i));
        ASSERT_TRUE(row) << i;
        if (findItem(row, QStringLiteral("alarmCheck"))->isVisible())
            checked << row->property("title").toString();
    }
    EXPECT_EQ(checked, (QStringList{QStringLiteral("1 ora prima"), QStringLiteral("1 giorno prima")}));
    grab(window.get(), QStringLiteral("evento-scadenza"));

    // An end before the start is refused.
    retype(rowField(window.get(), "eventEndRow"), QStringLiteral("12/03/2026 09:00"));
    click(findItem(window.get(), QStringLiteral("eventSaveButton")));
    QObject *alert = openAlert(window.get());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->property("message").toString(), QStringLiteral("La fine deve venire dopo l'inizio."));
    grab(window.get(), QStringLiteral("evento-fine-prima-di-inizio"));
    click(findItem(alert->property("footer").value<QQuickItem *>(), QStringLiteral("alertButton")));
    ASSERT_TRUE(waitUntil([&] { return !alert->property("visible").toBool(); }));
    EXPECT_TRUE(QDir(folder.path()).isEmpty());

    retype(rowField(window.get(), "eventEndRow"), QStringLiteral("12/03/2026 12:00"));
    retype(title, QStringLiteral("Revisione auto; portare il libretto"));
    // After these two clicks, the checked reminders are 15 minutes and 1 day, written as 900 and
    // 86400 seconds.
    click(findItem(window.get(), QStringLiteral("alarmRow1"))); // 15 minutes: on
    click(findItem(window.get(), QStringLiteral("alarmRow2"))); // 1 hour: off
    // The spy is installed just before the save, so it sees only this save's open request.
    DesktopSpy calendar;
    click(findItem(window.get(), QStringLiteral("eventSaveButton")));
    ASSERT_TRUE(waitUntil([&] { return saved.size() == 1; }));
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_TRUE(canceled.isEmpty());
    EXPECT_TRUE(waitUntil([&] { return !sheet->property("visible").toBool(); }));
    // The saved signal's first argument is the path of the .ics file written.
    const QString path = saved[0][0].toString();
    ASSERT_EQ(calendar.opened.size(), 1);
    EXPECT_EQ(calendar.opened[0], QUrl::fromLocalFile(path));

    const QJsonObject ics = runPythonHelper(QStringLiteral("read_ics.py"), {path});
    const QJsonArray events = ics.value("events").toArray();
    ASSERT_EQ(events.size(), 1);
    const QJsonObject written = events[0].toObject();
    EXPECT_EQ(written.value("uid").toString(), QStringLiteral("scadenza-7@motorina"));
    EXPECT_EQ(written.value("summary").toString(), QStringLiteral("Revisione auto; portare il libretto"));
    EXPECT_EQ(written.value("description").toString(), QStringLiteral("Scadenza: giovedì 12 marzo 2026"));
    // The file stores the times in UTC, so the local 10:30 start is compared after toUTC().
    EXPECT_EQ(written.value("start").toString(), start.toUTC().toString(Qt::ISODate));
    EXPECT_EQ(written.value("end").toString(), QDateTime(QDate(2026, 3, 12), QTime(12, 0)).toUTC().toString(Qt::ISODate));
    QList<int> alarms;
    for (const QJsonValue &a : written.value("alarms").toArray())
        alarms << a.toInt();
    // The order of the alarms in the file is not fixed, so they are sorted before comparing.
    std::sort(alarms.begin(), alarms.end());
    EXPECT_EQ(alarms, (QList<int>{900, 86400}));

    // Without a title; then a desktop without calendar program.
    QMetaObject::invokeMethod(sheet, "openEvent", Q_ARG(QVariant, QVariant(event)));
    ASSERT_TRUE(waitUntil([&] { return sheet->property("opened").toBool(); }));
    // An empty title is refused with the "Inserire un titolo" alert.
    retype(title, QString());
    click(findItem(window.get(), QStringLiteral("eventSaveButton")));
    alert = openAlert(window.get());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->property("message").toString(), QStringLiteral("Inserire un titolo"));
    click(findItem(alert->property("footer").value<QQuickItem *>(), QStringLiteral("alertButton")));
    ASSERT_TRUE(waitUntil([&] { return !alert->property("visible").toBool(); }));
    typeInto(title, QStringLiteral("Bollo"));
    // The new handler, which answers false, stands for a desktop without a calendar program.
    // failed() fires and saved keeps its single entry.
    DesktopOpener::setHandler([](const QUrl &) { return false; });
    click(findItem(window.get(), QStringLiteral("eventSaveButton")));
    ASSERT_TRUE(waitUntil([&] { return failed.size() == 1; }));
    EXPECT_TRUE(failed[0][0].toString().contains(QStringLiteral("nessun programma di calendario")));
    EXPECT_EQ(saved.size(), 1);

    // Escape closes the editor without writing.
    const QVariant other = QVariantMap{{"title", "Altro"}};
    // An event with only a title is enough to open the sheet; Escape then emits canceled() and
    // hides it.
    QMetaObject::invokeMethod(sheet, "openEvent", Q_ARG(QVariant, other));
    ASSERT_TRUE(waitUntil([&] { return sheet->property("opened").toBool(); }));
    pressKey(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return canceled.size() == 1; }));
    EXPECT_FALSE(sheet->property("visible").toBool());
}

// The photo picker's dialog is filtered to images; a readable image is handed over, anything else
// is told in an alert.
TEST_F(PlatformScreensTest, ImagePickerTakesOnlyImages)
{
    QTemporaryDir folder;
    // The upper-case .JPG extension matches one of the patterns the filter must contain.
    const QString photo = folder.filePath(QStringLiteral("IMG_0001.JPG"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(photo, "JPG"));
    // The file has a .png name but text content, so the picker has to reject it by its content
    // rather than by its extension.
    const QString fake = folder.filePath(QStringLiteral("finta.png"));
    QFile text(fake);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("non sono una foto");
    text.close();

    auto window = showWithPiece(QStringLiteral("ImagePicker { objectName: 'picker' }"));
    ASSERT_TRUE(window);
    QObject *picker = window->findChild<QObject *>(QStringLiteral("picker"));
    ASSERT_TRUE(picker);
    QSignalSpy picked(picker, SIGNAL(picked(QString)));
    QObject *dialog = picker->findChild<QObject *>(QStringLiteral("imageFileDialog"));
    ASSERT_TRUE(dialog);
    const QStringList filters = dialog->property("nameFilters").toStringList();
    ASSERT_FALSE(filters.isEmpty());
    // The first filter is the images filter; each listed pattern must appear within it.
    EXPECT_TRUE(filters[0].startsWith(QStringLiteral("Immagini (")));
    for (const char *pattern : {"*.jpg", "*.jpeg", "*.png", "*.JPG"})
        EXPECT_TRUE(filters[0].contains(QLatin1String(pattern))) << pattern;

    // The fake file goes first. After it, picked must still be empty; the photo then yields the
    // single pick checked at the end.
    for (const QString &file : {fake, photo}) {
        // The folder is set again on each pass, so the dialog opens where both files are.
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(folder.path()));
        QMetaObject::invokeMethod(picker, "open");
        ASSERT_TRUE(waitUntil([&] { return dialog->property("visible").toBool(); }));
        // The file's row in the dialog, double-clicked.
        QQuickItem *files = findItem(window.get(), QStringLiteral("fileDialogListView"));
        ASSERT_TRUE(files);
        QQuickItem *entry = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            // The dialog's row for the file is searched again until the listing shows it.
            for (int i = 0; !entry && i < files->property("count").toInt(); ++i)
                if (QQuickItem *row = listRow(files, i); row && row->property("file").toUrl() == QUrl::fromLocalFile(file))
                    entry = row;
            return entry != nullptr;
        }));
        grab(window.get(), file == fake ? QStringLiteral("foto-scelta-file") : QStringLiteral("foto-scelta-foto"));
        // Double-clicks the centre of the row, mapped to scene coordinates, as a user choosing the
        // file would.
        QTest::mouseDClick(quickWindow(window.get()), Qt::LeftButton, Qt::NoModifier,
                           entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2)).toPoint());
        QCoreApplication::processEvents();
        if (file == fake) {
            QObject *alert = openAlert(window.get());
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->property("title").toString(), QStringLiteral("Immagine non valida"));
            EXPECT_TRUE(picked.isEmpty());
            grab(window.get(), QStringLiteral("foto-non-valida"));
            pressKey(window.get(), Qt::Key_Return);
            ASSERT_TRUE(waitUntil([&] { return !alert->property("visible").toBool(); }));
        }
    }
    // The picked signal carries the local path, not a file URL.
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked[0][0].toString(), photo);
}

// Map searches and calls: the address the opener gets, and the alert texts when nothing opens them.
TEST_F(PlatformScreensTest, MapSearchAndTelephoneLinks)
{
    // Whitespace is trimmed and collapsed: "  MILANO   C.SO  Italia, 3 " becomes "MILANO C.SO
    // Italia, 3". ì is encoded as UTF-8 %C3%AC, and &, # and = are escaped so they stay inside q.
    // A blank address gives no URL.
    const struct {
        const char *address;
        const char *url;
    } maps[] = {
        {"ROMA VIA APPIA 1", "https://mappe.example/cerca?lingua=it&q=ROMA%20VIA%20APPIA%201"},
        {"  MILANO   C.SO  Italia, 3 ", "https://mappe.example/cerca?lingua=it&q=MILANO%20C.SO%20Italia%2C%203"},
        {"Forlì P.zza A&B #2 q=1", "https://mappe.example/cerca?lingua=it&q=Forl%C3%AC%20P.zza%20A%26B%20%232%20q%3D1"},
        {"   ", ""},
    };
    QList<QUrl> handed;
    // The handler records the URL, and false makes the opener report failure, so openMapSearch
    // returns false even when a URL was handed over.
    UrlOpener::setHandler([&](const QUrl &url) { handed << url; }, false);
    for (const auto &m : maps) {
        SCOPED_TRACE(m.address);
        handed.clear();
        EXPECT_EQ(UrlOpener::mapSearchUrl(QString::fromUtf8(m.address)).toString(QUrl::FullyEncoded), QString::fromLatin1(m.url));
        EXPECT_FALSE(UrlOpener::openMapSearch(QString::fromUtf8(m.address)));
        // A URL is handed over only when the address gives a non-empty URL.
        EXPECT_EQ(handed.size(), m.url[0] ? 1 : 0);
    }
    EXPECT_EQ(UrlOpener::mapFailureTitle(), QStringLiteral("Impossibile aprire la mappa"));
    // The failure message ends with the address trimmed and collapsed.
    EXPECT_TRUE(UrlOpener::mapFailureMessage(QStringLiteral(" ROMA  VIA APPIA 1")).endsWith(QStringLiteral("ROMA VIA APPIA 1")));

    // Spaces, brackets, dashes, dots and slashes are dropped, while a leading + and * are kept and
    // # becomes %23. A "?", letters, an inner + or an empty string give no URL.
    const struct {
        const char *number;
        const char *url;
    } phones[] = {
        {"06 1234 5678", "tel:0612345678"},
        {"+39 (06) 123-45.67", "tel:+39061234567"},
        {"800/123456", "tel:800123456"},
        {"*21#", "tel:*21%23"},
        {"06 1234?x=1", ""},
        {"chiamare ore ufficio", ""},
        {"3+3", ""},
        {"", ""},
    };
    for (const auto &p : phones) {
        SCOPED_TRACE(p.number);
        handed.clear();
        const QString expected = QString::fromLatin1(p.url);
        EXPECT_EQ(UrlOpener::telUrl(QString::fromUtf8(p.number)).toString(QUrl::FullyEncoded), expected);
        // Every call returns false here: either there is no URL, or the handler reports that
        // nothing took it.
        EXPECT_FALSE(UrlOpener::call(QString::fromUtf8(p.number)));
        ASSERT_EQ(handed.size(), expected.isEmpty() ? 0 : 1);
        if (!expected.isEmpty()) {
            EXPECT_EQ(handed[0].toString(QUrl::FullyEncoded), expected);
        }
        // Without a URL the message says the text is not a number; with one, it says no program
        // took the call.
        EXPECT_TRUE(UrlOpener::callFailureMessage(QString::fromUtf8(p.number))
                        .contains(expected.isEmpty() ? QStringLiteral("non è un numero") : QStringLiteral("Nessun programma")));
    }
    // A desktop that takes the link.
    UrlOpener::setHandler([&](const QUrl &url) { handed << url; }, true);
    // With the handler now answering true, both calls report success.
    EXPECT_TRUE(UrlOpener::call(QStringLiteral("06 1234 5678")));
    EXPECT_TRUE(UrlOpener::openMapSearch(QStringLiteral("ROMA VIA APPIA 1")));
    // Cleared so that later tests do not hand links to this lambda, whose captured list ends with
    // the test.
    UrlOpener::setHandler({});
}
