// Sending through a local SMTP server (aiosmtpd) with STARTTLS and SMTPS, certificates of the
// test authority trusted through [tls] extra_ca_file; what arrives is read back with Python's
// email parser. Failures: closed port, no STARTTLS, untrusted certificate, wrong password,
// silence, and cancelling.

#include "PlatformTestSupport.h"
#include "TestSupport.h"

#include "platform/MailAccount.h"
#include "platform/MailComposer.h"
#include "platform/MailSender.h"
#include "store/CredentialStore.h"

#include <QElapsedTimer>
#include <QTest>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The subject's non-ASCII characters must survive header encoding over SMTP, just as they do in
// drafts.
const QString kSubject = QStringLiteral("Dettagli bollo e veicolo: 120,50 € entro lunedì — perché è già tardi");
// The text alternative is checked for "Compatibilità ambientale: EURO 6", which comes from the
// "<b>…</b>: EURO 6<br>" line of this HTML.
const QString kHtml = QStringLiteral(
    "<html><body><span style='font-size:20px'><b>Lista dei veicoli</b></span><br><br><br>"
    "<div style='padding-left:15px'><b>Numero di targa</b>: AB123CD<br><b>Compatibilità ambientale</b>: EURO 6<br>"
    "<b>Importo</b>: 120,50 €<br><br></div></body></html>");
const QString kUser = QStringLiteral("mario.rossi");
// The password contains €, a space, ; and ". The login case passes only if these reach the server
// unchanged.
const QString kPassword = QStringLiteral("Segreta€ 1;\"x");

class MailSend : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts with an empty in-memory credential store, so passwords stored in one
        // test are not seen by the next.
        CredentialStore::setCurrent(std::make_unique<MemoryCredentialStore>(true));
        // The configuration written here trusts the test CA through extra_ca_file. Servers using
        // certificates that this CA did not sign must be refused.
        loadTestConfig(config.filePath(QStringLiteral("motorina.ini")),
                       {QStringLiteral("tls/extra_ca_file=" MOTORINA_TLS_FIXTURES_DIR "/test-ca.pem")});
    }

    static MailAccount account(quint16 port, MailAccount::Security security = MailAccount::Security::StartTls,
                               const QString &user = kUser)
    {
        MailAccount a;
        a.host = QStringLiteral("127.0.0.1");
        a.port = port;
        a.security = security;
        a.senderAddress = QStringLiteral("mario.rossi@example.it");
        a.userName = user;
        return a;
    }

    // Sends and waits for the outcome.
    static std::pair<MailSender::Result, QString> sendAndWait(const MailAccount &a, const MailMessage &message)
    {
        MailSender sender;
        sender.setAccount(a);
        QSignalSpy finished(&sender, &MailSender::finished);
        // send only starts the work. isSending stays true until finished is emitted, which the
        // check after the wait confirms.
        EXPECT_TRUE(sender.send(message));
        EXPECT_TRUE(sender.isSending());
        EXPECT_TRUE(finished.wait(30000));
        EXPECT_EQ(finished.size(), 1);
        EXPECT_FALSE(sender.isSending());
        // If no signal arrived, the pair holds Canceled with "no outcome", so the caller's Sent or
        // Failed check fails instead of reading an empty spy.
        if (finished.isEmpty())
            return {MailSender::Result::Canceled, QStringLiteral("no outcome")};
        return {finished[0][0].value<MailSender::Result>(), finished[0][1].toString()};
    }

    // Checks a received message: headers, the HTML part exactly, a text alternative.
    static void expectReceived(const LocalSmtpServer &server, int number, const QStringList &to)
    {
        const QJsonObject envelope = server.envelope(number);
        // The server marks each message as encrypted or not. Every message expected here must have
        // arrived over TLS.
        EXPECT_TRUE(envelope.value("encrypted").toBool()) << "sent over TLS";
        EXPECT_EQ(envelope.value("mail_from").toString(), QStringLiteral("mario.rossi@example.it"));
        QStringList recipients;
        for (const QJsonValue &r : envelope.value("rcpt_tos").toArray())
            recipients << r.toString();
        // The RCPT TO addresses must match the To list in the same order.
        EXPECT_EQ(recipients, to);

        const QJsonObject mail = runPythonHelper(QStringLiteral("read_mail.py"), {server.messagePath(number)});
        EXPECT_TRUE(mail.value("defects").toArray().isEmpty()) << QJsonDocument(mail).toJson().constData();
        const QJsonObject headers = mail.value("headers").toObject();
        EXPECT_EQ(headers.value("Subject").toString(), kSubject);
        EXPECT_EQ(headers.value("From").toString(), QStringLiteral("mario.rossi@example.it"));
        EXPECT_EQ(headers.value("To").toString(), to.join(QStringLiteral(", ")));
        EXPECT_EQ(headers.value("MIME-Version").toString(), QStringLiteral("1.0"));
        EXPECT_FALSE(headers.value("Date").toString().isEmpty());
        EXPECT_FALSE(headers.value("Message-ID").toString().isEmpty());
        QString html;
        QString text;
        // Every part must be UTF-8. The HTML and the text alternative are picked out by content
        // type.
        for (const QJsonValue &value : mail.value("parts").toArray()) {
            const QJsonObject part = value.toObject();
            EXPECT_EQ(part.value("charset").toString(), QStringLiteral("utf-8"));
            if (part.value("content_type").toString() == QLatin1String("text/html"))
                html = part.value("text").toString();
            else if (part.value("content_type").toString() == QLatin1String("text/plain"))
                text = part.value("text").toString();
        }
        EXPECT_EQ(html, kHtml);
        // The text alternative flattens the markup, so "<b>X</b>: Y" becomes "X: Y".
        EXPECT_TRUE(text.contains(QStringLiteral("Compatibilità ambientale: EURO 6"))) << qPrintable(text);
        EXPECT_TRUE(text.contains(QStringLiteral("120,50 €"))) << qPrintable(text);
    }

    QTemporaryDir config;
};

} // namespace

TEST_F(MailSend, StartTlsWithLoginDeliversTheItalianHtmlMail)
{
    // The second argument picks the server's certificate; "server" is the one the configured CA
    // accepts. The user and password make the server require this login.
    LocalSmtpServer server(LocalSmtpServer::Mode::StartTls, QStringLiteral("server"), kUser, kPassword);
    ASSERT_TRUE(server.isRunning());
    const MailAccount a = account(server.port());
    // The sender looks the password up by account, so it must be stored before sending.
    ASSERT_EQ(a.storePassword(kPassword), CredentialStore::Status::Ok);

    const QStringList to{QStringLiteral("anna@example.it"), QStringLiteral("luca@example.org")};
    const auto [result, error] = sendAndWait(a, {to, kSubject, kHtml});
    ASSERT_EQ(result, MailSender::Result::Sent) << qPrintable(error);
    EXPECT_TRUE(error.isEmpty());
    ASSERT_EQ(server.messageCount(), 1);
    expectReceived(server, 1, to);
    EXPECT_EQ(server.envelope(1).value("login").toString(), kUser);
}

TEST_F(MailSend, SmtpsThroughTheComposer)
{
    LocalSmtpServer server(LocalSmtpServer::Mode::Smtps);
    ASSERT_TRUE(server.isRunning());
    MailComposer composer;
    composer.setAccount(account(server.port(), MailAccount::Security::Tls, QString()));
    // A configured account is enough for canSendMail; no user or password is needed.
    EXPECT_TRUE(composer.canSendMail());
    QSignalSpy finished(&composer, &MailComposer::finished);
    QTemporaryDir drafts;
    ASSERT_TRUE(composer.compose({{QStringLiteral("anna@example.it")}, kSubject, kHtml}, drafts.path()));
    EXPECT_TRUE(composer.isBusy());
    // While a send is under way, a second compose is refused.
    EXPECT_FALSE(composer.compose({{QStringLiteral("anna@example.it")}, kSubject, kHtml}, drafts.path()))
        << "one send at a time";
    ASSERT_TRUE(finished.wait(30000));
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].value<MailComposer::Result>(), MailComposer::Result::Sent) << qPrintable(finished[0][1].toString());
    // A mail that was sent leaves no draft, and the drafts folder stays empty.
    EXPECT_TRUE(composer.lastDraftPath().isEmpty()) << "sent, not saved";
    EXPECT_TRUE(QDir(drafts.path()).isEmpty());
    ASSERT_EQ(server.messageCount(), 1);
    expectReceived(server, 1, {QStringLiteral("anna@example.it")});
    // With an empty user, no AUTH is attempted, so the server records no login.
    EXPECT_TRUE(server.envelope(1).value("login").isNull());
}

TEST_F(MailSend, FailuresAreReportedInItalianAndNothingUnsafeIsSent)
{
    // A port that nobody listens on.
    quint16 closedPort = 0;
    {
        // The listener is closed at the end of this block, leaving a port number that was just
        // free and now has no listener.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    LocalSmtpServer plain(LocalSmtpServer::Mode::Plain);
    LocalSmtpServer untrusted(LocalSmtpServer::Mode::StartTls, QStringLiteral("untrusted"));
    LocalSmtpServer untrustedSmtps(LocalSmtpServer::Mode::Smtps, QStringLiteral("untrusted"));
    LocalSmtpServer login(LocalSmtpServer::Mode::StartTls, QStringLiteral("server"), kUser, kPassword);
    ASSERT_TRUE(plain.isRunning() && untrusted.isRunning() && untrustedSmtps.isRunning() && login.isRunning());

    MailAccount wrongPassword = account(login.port());
    ASSERT_EQ(wrongPassword.storePassword(QStringLiteral("sbagliata")), CredentialStore::Status::Ok);
    // This user has no stored password, so the send stops with "Manca la password".
    const MailAccount noPassword = account(login.port(), MailAccount::Security::StartTls, QStringLiteral("senza.password"));
    MailAccount notConfigured = account(login.port());
    notConfigured.senderAddress.clear();
    // The plain server offers no STARTTLS; with StartTls requested, the send must stop instead of
    // continuing without encryption.
    MailAccount plainServer = account(plain.port(), MailAccount::Security::StartTls, QString());
    const MailAccount closed = account(closedPort, MailAccount::Security::StartTls, QString());

    const QStringList to{QStringLiteral("anna@example.it")};
    const struct {
        const char *name;
        MailAccount account;
        QStringList to;
        const char *errorStart;
        // For each case that names a server, that server must have received no message.
        const LocalSmtpServer *server; // must have received nothing
    } cases[] = {
        {"closed port", closed, to, "Impossibile collegarsi al server di posta 127.0.0.1", nullptr},
        {"no STARTTLS", plainServer, to, "Il server di posta 127.0.0.1 non offre una connessione cifrata", &plain},
        {"untrusted STARTTLS", account(untrusted.port(), MailAccount::Security::StartTls, QString()), to,
         "Connessione sicura con il server di posta 127.0.0.1 non riuscita", &untrusted},
        {"untrusted SMTPS", account(untrustedSmtps.port(), MailAccount::Security::Tls, QString()), to,
         "Connessione sicura con il server di posta 127.0.0.1 non riuscita", &untrustedSmtps},
        {"wrong password", wrongPassword, to, "Il server di posta 127.0.0.1 ha rifiutato il nome utente o la password", &login},
        {"no password", noPassword, to, "Manca la password del server di posta", &login},
        {"not configured", notConfigured, to, "L'account di posta non è configurato", &login},
        {"no recipient", account(login.port()), {}, "Nessun destinatario", &login},
        {"injected recipient", account(login.port()), {QStringLiteral("anna@example.it>\r\nRCPT TO:<spia@example.it")},
         "Indirizzo e-mail non valido", &login},
    };
    for (const auto &c : cases) {
        const auto [result, error] = sendAndWait(c.account, {c.to, kSubject, kHtml});
        EXPECT_EQ(result, MailSender::Result::Failed) << c.name;
        // Every error starts with Italian text that, where relevant, names the host the account
        // points at.
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.errorStart))) << c.name << ": " << qPrintable(error);
        if (c.server) {
            EXPECT_EQ(c.server->messageCount(), 0) << c.name;
        }
    }
}

TEST_F(MailSend, SilentServerTimesOutAndCancelStopsAtOnce)
{
    // Accepts connections and never says a word.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QList<QTcpSocket *> held;
    // Accepted sockets are kept in held so the connections stay open and the client keeps waiting
    // for a greeting that never comes.
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = silent.nextPendingConnection())
            held << socket;
    });
    const MailAccount a = account(silent.serverPort(), MailAccount::Security::StartTls, QString());
    const MailMessage message{{QStringLiteral("anna@example.it")}, kSubject, kHtml};

    {
        // current() returns the shared settings by reference. The total limit is lowered to 1.5 s
        // and restored right after the send, so later sends use the normal values.
        MailSender::Timeouts &timeouts = MailSender::Timeouts::current();
        const MailSender::Timeouts saved = timeouts;
        timeouts.total = std::chrono::milliseconds(1500);
        QElapsedTimer clock;
        clock.start();
        const auto [result, error] = sendAndWait(a, message);
        timeouts = saved;
        EXPECT_EQ(result, MailSender::Result::Failed);
        EXPECT_TRUE(error.startsWith(QStringLiteral("Il server di posta 127.0.0.1 non ha risposto in tempo"))) << qPrintable(error);
        // 10 s is well under sendAndWait's 30 s wait, so the outcome must come from the lowered
        // limit, not from the spy timing out.
        EXPECT_LT(clock.elapsed(), 10000);
    }

    // Cancelling a send under way.
    MailSender sender;
    sender.setAccount(a);
    QSignalSpy finished(&sender, &MailSender::finished);
    ASSERT_TRUE(sender.send(message));
    // Cancel is only called after the server has accepted the connection, so it interrupts a send
    // under way.
    ASSERT_TRUE(waitUntil([&] { return !held.isEmpty(); }));
    QElapsedTimer clock;
    clock.start();
    sender.cancel();
    ASSERT_TRUE(finished.wait(5000));
    // Cancel must end the send within 3 s rather than waiting for a timeout, and it reports
    // Canceled with no error text.
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(finished[0][0].value<MailSender::Result>(), MailSender::Result::Canceled);
    EXPECT_TRUE(finished[0][1].toString().isEmpty());

    // A sender destroyed while sending stops its thread and reports nothing afterwards.
    {
        auto doomed = std::make_unique<MailSender>();
        doomed->setAccount(a);
        ASSERT_TRUE(doomed->send(message));
        // The short wait lets the send start before the sender is destroyed.
        QTest::qWait(100);
        clock.restart();
        // Destroying a sender in mid-send must return within 3 s.
        doomed.reset();
        EXPECT_LT(clock.elapsed(), 3000);
    }
    // Running the event loop briefly lets anything queued by the destroyed sender be delivered
    // before the held sockets are deleted.
    QTest::qWait(100);
    qDeleteAll(held);
}
