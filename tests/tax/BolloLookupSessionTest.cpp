// A lookup with its image check against a local agency: form page, image, post, the agency's
// own messages and three attempts for unreadable answers.

#include "TestSupport.h"

#include "core/NetworkAccess.h"
#include "core/NotificationCenter.h"
#include "store/DbManager.h"
#include "portal/BolloLookupSession.h"
#include "records/BolloByPlatePageData.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The agency: every form page load sets a new session cookie; the answers to the posts are
// given in order (the last one repeats).
class LocalAgency
{
public:
    // Registers the three agency routes on a loopback server and points both tax base URLs at it.
    explicit LocalAgency(QList<QByteArray> answers)
        : m_answers(std::move(answers))
    {
        server.server().route("/servizi/bollo/calcolo/RichiestaPagamentoSemplice.htm", [this](const QHttpServerRequest &) {
            // The counter names the cookie, so the first form load sets JSESSIONID=s1, the second
            // s2.
            ++formLoads;
            QHttpServerResponse response("text/html", readFixture("richiesta_pagamento.html"));
            response.addHeader("Set-Cookie", "JSESSIONID=s" + QByteArray::number(formLoads) + "; Path=/");
            return response;
        });
        server.server().route("/servizi/bollo/calcolo/captcha.php", [this](const QHttpServerRequest &r) {
            // The Cookie header of each image request shows which form load's session it belongs
            // to.
            captchaCookies << r.value("Cookie");
            return QHttpServerResponse("image/png", readFixture("captcha.png"));
        });
        server.server().route("/servizi/bollo/calcolo/propostapagamentosemplice.htm", [this](const QHttpServerRequest &r) {
            posts << r.body();
            // posts already holds this request, so the first post gets answer 0. qMin caps the
            // index, so with three answers a fourth post gets index 2 again, and with one answer
            // every post gets it.
            return QHttpServerResponse("text/html", m_answers.at(qMin(posts.size(), m_answers.size()) - 1));
        });
        loadTestConfig(m_config.filePath("motorina.ini"), {"tax/form_base_url=" + server.baseUrl().toString(),
                                                           "tax/submit_base_url=" + server.baseUrl().toString()});
    }
    // Loading an empty configuration keeps later tests from reaching this server after it is
    // destroyed.
    ~LocalAgency() { loadTestConfig(m_config.filePath("empty.ini"), {}); }

    LocalHttpServer server;
    int formLoads = 0;
    QList<QByteArray> captchaCookies;
    QList<QByteArray> posts;

private:
    QTemporaryDir m_config;
    QList<QByteArray> m_answers;
};

// Drives a session like a user who types "abc<attempt>" for every image.
struct SessionRun {
    QList<int> attempts;
    QStringList notices;
    QStringList failures;
    QList<bool> successes;
    QStringList taxNotifications;
    // context receives every connection and observer callback. Declared last, it is destroyed
    // first, which ends the signal connections before the lists their lambdas append to are gone.
    QObject context;

    explicit SessionRun(BolloLookupSession &session)
    {
        QObject::connect(&session, &BolloLookupSession::captchaReady, &context,
                         [this, &session](const QByteArray &, const QString &, int attempt) {
                             attempts << attempt;
                             // The queued call runs submitCaptcha after the captchaReady emission
                             // returns, instead of re-entering the session from inside its own
                             // signal.
                             QMetaObject::invokeMethod(
                                 &context, [&session, attempt] { session.submitCaptcha("abc" + QString::number(attempt)); },
                                 Qt::QueuedConnection);
                         });
        QObject::connect(&session, &BolloLookupSession::retryNotice, &context,
                         [this](const QString &note, const QString &message) { notices << note + " | " + message; });
        QObject::connect(&session, &BolloLookupSession::failed, &context,
                         [this](const QString &title, const QString &message) { failures << title + " | " + message; });
        QObject::connect(&session, &BolloLookupSession::succeeded, &context, [this](bool changed) { successes << changed; });
        // Only these notification names are recorded, in the order they are posted.
        for (const char *name : {"bolloInfoChanged", "bolloInfoNotChanged", "bolloByPlateDataError",
                                 "bolloInfoByPlateAvailable", "connectionErrorNotification"})
            NotificationCenter::defaultCenter().addObserver(&context, QString::fromLatin1(name),
                                                            [this](const Notification &n) { taxNotifications << n.name; });
    }
    // A single success or failure ends the run.
    bool finished() const { return !failures.isEmpty() || !successes.isEmpty(); }
};

} // namespace

TEST(BolloLookupSession, WrongCharactersTwiceThenRight)
{
    TestDataDir dir;
    // Clearing the shared cookies keeps a session cookie from an earlier test away from this
    // agency.
    NetworkAccess::clearCookies();
    // These waits are long enough that neither the slow-answer notice nor a limit fires.
    ShortTimeouts timeouts(5s, 5s, 10s);
    const QByteArray formAgain = readFixture("richiesta_pagamento.html");
    // The first two posts get the form page back, which counts as wrong characters; the third gets
    // a real answer.
    LocalAgency agency({formAgain, formAgain, readFixture("risposta_bollo.html")});

    BolloLookupSession session("AB123CD", 0);
    SessionRun run(session);
    session.start();
    ASSERT_TRUE(waitUntil([&] { return run.finished(); }));

    EXPECT_EQ(run.successes, QList<bool>{true});
    EXPECT_TRUE(run.failures.isEmpty());
    // Attempts are numbered from 1, one per image shown.
    EXPECT_EQ(run.attempts, (QList<int>{1, 2, 3}));
    EXPECT_EQ(run.notices,
              (QStringList{"Tentativo n.2 per targa: AB123CD | Inserire il Codice di Sicurezza visualizzato nell'immagine.",
                           "Tentativo n.3 per targa: AB123CD | Inserire il Codice di Sicurezza visualizzato nell'immagine."}));
    // Each attempt reloads the form page, giving three loads for three images.
    EXPECT_EQ(agency.formLoads, 3);
    ASSERT_EQ(agency.posts.size(), 3);
    // The third post carries "abc3", the text typed for attempt 3.
    EXPECT_TRUE(agency.posts.at(2).contains("&inCaptchaChars=abc3&"));
    // Each image comes with the session of the form page just loaded.
    EXPECT_EQ(agency.captchaCookies, (QList<QByteArray>{"JSESSIONID=s1", "JSESSIONID=s2", "JSESSIONID=s3"}));
    // Each rejected attempt posts bolloByPlateDataError; the success posts bolloInfoChanged and
    // then bolloInfoByPlateAvailable.
    EXPECT_EQ(run.taxNotifications, (QStringList{"bolloByPlateDataError", "bolloByPlateDataError", "bolloInfoChanged",
                                                 "bolloInfoByPlateAvailable"}));
    EXPECT_TRUE(DbManager::instance()->isBolloDataPresentForPlate("AB123CD"));
}

TEST(BolloLookupSession, ThreeWrongAttemptsEndTheLookup)
{
    TestDataDir dir;
    NetworkAccess::clearCookies();
    ShortTimeouts timeouts(5s, 5s, 10s);
    // The single answer repeats, so every post gets the form page back.
    LocalAgency agency({readFixture("richiesta_pagamento.html")});

    BolloLookupSession session("AB123CD", 1);
    SessionRun run(session);
    session.start();
    ASSERT_TRUE(waitUntil([&] { return run.finished(); }));
    EXPECT_EQ(run.failures,
              QStringList{"Errore | Tre tentativi incorretti,\n il server può avere problemi.\nRiprovare più tardi."});
    EXPECT_EQ(agency.posts.size(), 3);
    EXPECT_EQ(agency.formLoads, 3); // no fourth image
    // Notices come only before attempts 2 and 3.
    EXPECT_EQ(run.notices.size(), 2);
    EXPECT_FALSE(DbManager::instance()->isBolloDataPresentForPlate("AB123CD"));
}

// The agency's own messages end the lookup at once, use no attempt and store nothing.
TEST(BolloLookupSession, AgencyMessagesEndTheLookup)
{
    const struct {
        const char *page;
        const char *expected;
    } cases[] = {
        {"<html><body><p class='errore'>Targa non trovata</p></body></html>",
         "Errore | Targa o categoria di veicolo\nnon corretti."},
        {"<html><head><meta charset='utf-8'></head><body>Il servizio è disponibile dal lunedì alla domenica dalle ore "
         "7.00 alle ore 24.00</body></html>",
         "Attenzione | Il server è attivo solo\ndal lunedì alla domenica,\ndalle ore 7 alle ore 24."},
        {"<html><body>Attenzione: operazione non consentita</body></html>", "Errore | Operazione non consentita."},
    };
    for (const auto &c : cases) {
        // Each case gets its own folder, cookies and agency, all destroyed at the end of the
        // iteration, so cases share no state.
        TestDataDir dir;
        NetworkAccess::clearCookies();
        ShortTimeouts timeouts(5s, 5s, 10s);
        LocalAgency agency({QByteArray(c.page)});
        BolloLookupSession session("AB123CD", 0);
        SessionRun run(session);
        session.start();
        ASSERT_TRUE(waitUntil([&] { return run.finished(); })) << c.expected;
        EXPECT_EQ(run.failures, QStringList{QString::fromUtf8(c.expected)});
        // One post and one form load: the message ends the lookup with no further attempt.
        EXPECT_EQ(agency.posts.size(), 1);
        EXPECT_EQ(agency.formLoads, 1);
        EXPECT_TRUE(run.taxNotifications.isEmpty());
        EXPECT_FALSE(DbManager::instance()->isBolloDataPresentForPlate("AB123CD"));
    }
}

// The service-hours message has accented letters: it is recognised whatever character set the
// agency's page is written in, declared or not.
TEST(BolloLookupSession, ServiceHoursMessageInEveryCharacterSet)
{
    const QString text = QString::fromUtf8("Il servizio è disponibile dal lunedì alla domenica dalle ore 7.00 alle ore 24.00");
    // Both accented letters exist in Latin-1, so toLatin1 loses nothing here.
    const QByteArray latin1 = text.toLatin1();
    const QByteArray utf8 = text.toUtf8();
    const struct {
        const char *name;
        QByteArray page;
    } cases[] = {
        {"utf-8 declared", "<html><head><meta charset='utf-8'></head><body>" + utf8 + "</body></html>"},
        {"utf-8 undeclared", "<html><body>" + utf8 + "</body></html>"},
        {"iso-8859-1 declared",
         "<html><head><meta http-equiv='Content-Type' content='text/html; charset=ISO-8859-1'></head><body>" + latin1
             + "</body></html>"},
        {"windows-1252 declared", "<html><head><meta charset=\"windows-1252\"></head><body>" + latin1 + "</body></html>"},
        {"latin-1 undeclared", "<html><body>" + latin1 + "</body></html>"},
    };
    for (const auto &c : cases) {
        // answerPageMessage returns the title and the message, or an empty list when the page
        // holds no agency message, as with the real answer page below.
        EXPECT_EQ(BolloLookupSession::answerPageMessage(c.page),
                  (QStringList{"Attenzione", QString::fromUtf8("Il server è attivo solo\ndal lunedì alla domenica,\ndalle ore 7 alle ore 24.")}))
            << c.name;
    }
    EXPECT_TRUE(BolloLookupSession::answerPageMessage(readFixture("risposta_bollo.html")).isEmpty());
}

TEST(BolloLookupSession, SilentAgencyIsAConnectionError)
{
    TestDataDir dir;
    QTemporaryDir config;
    // The server listens but nothing ever answers the connection.
    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost, 0);
    loadTestConfig(config.filePath("motorina.ini"),
                   {QStringLiteral("tax/form_base_url=http://127.0.0.1:%1").arg(silent.serverPort())});
    // The 200 ms requestLimit ends the lookup; the 10 s requestTimeout never comes into play.
    ShortTimeouts timeouts(50ms, 10s, 200ms);
    BolloLookupSession session("AB123CD", 0);
    SessionRun run(session);
    session.start();
    ASSERT_TRUE(waitUntil([&] { return run.finished(); }));
    EXPECT_EQ(run.failures.size(), 1);
    // The form page never arrived, so no image was offered.
    EXPECT_TRUE(run.attempts.isEmpty());
    loadTestConfig(config.filePath("empty.ini"), {});
}

// A page saved from the browser keeps the agency's character set and its declaration (or has
// none); what it holds is stored as the page shows it, and the outcome names the record's plate.
TEST(BolloLookupSession, SavedAnswerPageInItsCharacterSet)
{
    // One folder serves every case: the first import stores the record (bolloInfoChanged), and the
    // later ones find the same data already there (bolloInfoNotChanged).
    TestDataDir dir;
    const struct {
        const char *charset;
        QByteArray region; // "FORLÌ-CESENA" in that character set
        const char *outcome;
    } cases[] = {
        {"iso-8859-1", QByteArray("FORL\xCC-CESENA"), "bolloInfoChanged"},
        {"windows-1252", QByteArray("FORL\xCC-CESENA"), "bolloInfoNotChanged"},
        {"utf-8", QString::fromUtf8("FORLÌ-CESENA").toUtf8(), "bolloInfoNotChanged"},
        {nullptr, QByteArray("FORL\xCC-CESENA"), "bolloInfoNotChanged"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.charset ? c.charset : "no declaration");
        QByteArray page = readFixture("risposta_bollo.html");
        // Only the declaration changes; the region bytes are set per case below.
        if (c.charset)
            page.replace("charset=utf-8", QByteArray("charset=") + c.charset);
        else
            page.replace("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />", "");
        page.replace(">LOMBARDIA<", ">" + c.region + "<");

        // The plate is passed in lower case. A stored result reports it upper-cased, while the
        // failed import below reports it as given.
        const BolloLookupResult result = BolloLookupSession::importAnswerPage("ab123cd", 0, page);
        EXPECT_EQ(result.notification, c.outcome);
        EXPECT_EQ(result.plate, "AB123CD");
        EXPECT_TRUE(result.isStored());
        const std::optional<BolloByPlatePageData> stored = DbManager::instance()->getBolloInfoByPlate("AB123CD");
        ASSERT_TRUE(stored);
        // Every encoding decodes to the same recased region.
        EXPECT_EQ(stored->region, QString::fromUtf8("Forlì-cesena"));
    }

    QByteArray broken = readFixture("risposta_bollo.html");
    // Removing the last result span leaves 17, which the parser rejects.
    broken.replace("<span class=\"out4\">31/01/2013</span>", "");
    const BolloLookupResult result = BolloLookupSession::importAnswerPage("ab123cd", 0, broken);
    EXPECT_EQ(result.notification, "bolloByPlateDataError");
    EXPECT_EQ(result.plate, "ab123cd");
    EXPECT_FALSE(result.isStored());
    EXPECT_FALSE(result.changed());
}
