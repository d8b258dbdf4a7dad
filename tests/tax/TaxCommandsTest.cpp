// motorina-cli tax commands end to end: import of a saved answer page, the tax deadline it
// brings, completion and the estimated next deadline, show/list/remove, and a lookup against a
// local server.

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fixture for driving the command-line tool: gtest builds a new one for each test, so each test
// has its own temporary directory holding the data store and the copied pages.
class TaxCli : public ::testing::Test
{
protected:
    // SetUp copies the plain answer page once, as "pagina-0.html", and keeps its path in m_page
    // for the tests that import it unchanged.
    void SetUp() override
    {
        // If the temporary directory cannot be created, the test stops here, before any file is
        // written into it.
        ASSERT_TRUE(m_dir.isValid());
        m_page = writeFixture("risposta_bollo.html");
    }

    // Copies a fixture into the temporary directory and returns the copy's path.
    // QByteArray::replace swaps every occurrence of replaceFrom for replaceTo, and an empty
    // replaceFrom leaves the bytes as they are. m_files numbers the copies, so the SetUp copy is
    // "pagina-0.html", the next is "pagina-1.html", and no copy overwrites another. EXPECT rather
    // than ASSERT is used because gtest's ASSERT macros only work in functions returning void.
    QString writeFixture(const QString &name, const QByteArray &replaceFrom = {}, const QByteArray &replaceTo = {})
    {
        QByteArray bytes = readFixture(name);
        if (!replaceFrom.isEmpty())
            bytes.replace(replaceFrom, replaceTo);
        const QString path = m_dir.filePath("pagina-" + QString::number(m_files++) + ".html");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Runs the tool against this test's own store. With m_config empty, cli({"tax","list"}) runs
    // "--data-dir <tmp>/data tax list". Once m_config is set it runs "--config <ini> --data-dir
    // <tmp>/data tax list". The path is prepended before "--data-dir" so that the flag ends up
    // first. The input bytes are handed to runCli and stand for what the user types.
    CliResult cli(QStringList args, const QByteArray &input = {})
    {
        args.prepend(m_dir.filePath("data"));
        args.prepend("--data-dir");
        if (!m_config.isEmpty())
            args = QStringList{"--config", m_config} + args;
        return runCli(args, input);
    }

    // Tax deadlines of a plate: pending or completed.
    QList<QJsonObject> deadlines(const QString &plate, bool completed)
    {
        // Lists the deadlines as JSON, and "--completed" switches to the completed ones. The plate
        // is filtered here, on the "plate" field of each entry.
        QStringList args{"--json", "deadlines", "list"};
        if (completed)
            args << "--completed";
        const CliResult r = cli(args);
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        QList<QJsonObject> list;
        for (const QJsonValue &v : r.json().array()) {
            const QJsonObject o = v.toObject();
            if (o.value("plate").toString() == plate)
                list << o;
        }
        return list;
    }

    QTemporaryDir m_dir;
    QString m_page;
    // Empty until a test sets it; while it stays empty, cli passes no --config.
    QString m_config;
    int m_files = 0;
};

} // namespace

TEST_F(TaxCli, ImportCompleteAndImportAgain)
{
    CliResult r = cli({"tax", "import", "AB123CD", "--category", "0", "--html", m_page});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.out.contains("AB123CD")) << r.out.constData();

    QList<QJsonObject> pending = deadlines("AB123CD", false);
    ASSERT_EQ(pending.size(), 1);
    // Only the first 19 characters are compared, so whatever follows the seconds in "whenLocal" is
    // ignored. The deadline lands at 10:30 on the page's due date.
    EXPECT_EQ(pending.first().value("whenLocal").toString().left(19), "2013-01-31T10:30:00");
    EXPECT_EQ(pending.first().value("description").toString(), "Scadenza bollo per il veicolo targato AB123CD");
    EXPECT_EQ(pending.first().value("action").toString(), "Pagare il Bollo entro il 31/01/2013");

    // The deadline is completed by its numeric identifier, taken from the JSON listing.
    r = cli({"deadlines", "complete", QString::number(pending.first().value("identifier").toInt())});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();

    // Importing again (twice) brings the estimated next deadline exactly once.
    for (int round = 0; round < 2; ++round) {
        r = cli({"--json", "tax", "import", "AB123CD", "--category", "0", "--html", m_page});
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        EXPECT_EQ(r.json().object().value("esito").toString(), "bolloInfoNotChanged");
        pending = deadlines("AB123CD", false);
        ASSERT_EQ(pending.size(), 1) << "round " << round;
        EXPECT_EQ(pending.first().value("action").toString(), "Pagare il Bollo entro il 31/01/2014");
        EXPECT_EQ(pending.first().value("whenLocal").toString().left(19), "2014-01-31T10:30:00");
        EXPECT_EQ(deadlines("AB123CD", true).size(), 1);
    }

    // The plate is typed in lower case on purpose: show still finds the record and returns the
    // plate in upper case.
    r = cli({"--json", "tax", "show", "ab123cd"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonObject shown = r.json().object();
    EXPECT_EQ(shown.value("plate").toString(), "AB123CD");
    EXPECT_EQ(shown.value("region").toString(), "Lombardia");
    // "scadenza" keeps the page's own date, while the estimate sits in "nextPaymentEstimate".
    EXPECT_EQ(shown.value("scadenza").toString(), "31/01/2013");
    EXPECT_EQ(shown.value("carryingWeight").toString(), "ND");
    EXPECT_EQ(shown.value("totale").toString(), "180,76");
    EXPECT_TRUE(shown.value("isBolloPaid").toBool());
    EXPECT_EQ(shown.value("nextPaymentEstimate").toString(), "31/01/2014");
    // The update time is in seconds since the epoch and is only checked against a lower bound,
    // because it is the time of the run.
    EXPECT_GT(shown.value("lastUpdateDate").toDouble(), 1.6e9);
    // These fields are checked for presence only; their values are not pinned.
    for (const char *field : {"vehicleType", "scadenza_next", "mesiValidita", "tassaDovuta", "interessi", "sanzioni"})
        EXPECT_TRUE(shown.contains(field)) << field;

    r = cli({"--json", "tax", "list"});
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.json().array().size(), 1);
    // In the list, "scadenza_next" carries the page's date, not the estimate that show reports.
    EXPECT_EQ(r.json().array().first().toObject().value("scadenza_next").toString(), "31/01/2013");

    // Removing the record takes its pending estimate with it; the completed deadline stays.
    r = cli({"tax", "remove", "AB123CD"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(deadlines("AB123CD", false).isEmpty());
    EXPECT_EQ(deadlines("AB123CD", true).size(), 1);
    // After removal, both show and a second remove fail with a nonzero exit code.
    EXPECT_NE(cli({"tax", "show", "AB123CD"}).exitCode, 0);
    EXPECT_NE(cli({"tax", "remove", "AB123CD"}).exitCode, 0);
}

TEST_F(TaxCli, UnpaidRecordAndFailures)
{
    const QString late = writeFixture("risposta_bollo_ritardo.html");
    CliResult r = cli({"tax", "import", "XY12345", "--category", "1", "--html", late});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    r = cli({"--json", "tax", "show", "XY12345"});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_FALSE(r.json().object().value("isBolloPaid").toBool());
    // The late page has a different record, category 1, and its "interessi" is kept as the page's
    // text.
    EXPECT_TRUE(r.json().object().value("nextPaymentEstimate").isNull()); // "05/2012" is not a full date
    EXPECT_EQ(r.json().object().value("interessi").toString(), "1,50");

    // Deleting the due-date span makes the page unreadable. The import exits with 1 and reports
    // "bolloByPlateDataError" in its JSON.
    const QString broken = writeFixture("risposta_bollo.html", "<span class=\"out4\">31/01/2013</span>", "");
    r = cli({"--json", "tax", "import", "AB123CD", "--category", "0", "--html", broken});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.json().object().value("esito").toString(), "bolloByPlateDataError");
    // An out-of-range category gives exit code 2, which is different from the data error's 1.
    EXPECT_EQ(cli({"tax", "import", "AB123CD", "--category", "7", "--html", m_page}).exitCode, 2);
    // No --category is given here; the missing file alone has to make the import fail.
    EXPECT_NE(cli({"tax", "import", "AB123CD", "--html", m_dir.filePath("missing.html")}).exitCode, 0);

    r = cli({"--json", "tax", "list"});
    // None of the failed imports above stored anything.
    ASSERT_EQ(r.json().array().size(), 1); // only XY12345
}

// A page saved from the browser keeps the agency's own character set and its declaration.
TEST_F(TaxCli, ImportReadsAPageInItsCharacterSet)
{
    const struct {
        const char *charset;
        QByteArray region; // "FORLÌ-CESENA" in that character set
    } cases[] = {
        {"iso-8859-1", QByteArray("FORL\xCC-CESENA")},
        {"windows-1252", QByteArray("FORL\xCC-CESENA")},
        {"utf-8", QString::fromUtf8("FORLÌ-CESENA").toUtf8()},
        {nullptr, QByteArray("FORL\xCC-CESENA")}, // no declaration at all
    };
    for (const auto &c : cases) {
        QByteArray bytes = readFixture("risposta_bollo.html");
        // Both replacements depend on the fixture's exact declaration text; if it did not match,
        // replace would change nothing and the case would silently test UTF-8.
        if (c.charset)
            bytes.replace("charset=utf-8", QByteArray("charset=") + c.charset);
        else
            bytes.replace("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />", "");
        // The region text is replaced by the bytes of this case. The expected display,
        // "Forlì-cesena", shows the same capitalising as "LOMBARDIA" → "Lombardia".
        bytes.replace(">LOMBARDIA<", ">" + c.region + "<");
        const QString name = c.charset ? QString::fromLatin1(c.charset) : QStringLiteral("senza-dichiarazione");
        // Each character set gets its own file name. The same plate is imported each time, so each
        // case checks the region that its own import wrote.
        const QString path = m_dir.filePath(QStringLiteral("pagina-%1.html").arg(name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The file is closed before the tool runs, so that every byte is on disk when it reads the
        // page.
        file.close();

        CliResult r = cli({"tax", "import", "AB123CD", "--category", "0", "--html", path});
        ASSERT_EQ(r.exitCode, 0) << qPrintable(name) << " " << r.err.constData();
        r = cli({"--json", "tax", "show", "AB123CD"});
        ASSERT_EQ(r.exitCode, 0) << qPrintable(name);
        EXPECT_EQ(r.json().object().value("region").toString(), QString::fromUtf8("Forlì-cesena")) << qPrintable(name);
    }
}

TEST_F(TaxCli, LookupSavesTheImageAndPostsTheTypedCharacters)
{
    LocalHttpServer server;
    QByteArray posted;
    QByteArray cookieOnPost;
    // The form page sets a session cookie. The checks below require that same cookie to come back
    // on the post.
    server.server().route("/servizi/bollo/calcolo/RichiestaPagamentoSemplice.htm", [](const QHttpServerRequest &) {
        QHttpServerResponse response("text/html", readFixture("richiesta_pagamento.html"));
        response.addHeader("Set-Cookie", "JSESSIONID=cli42; Path=/");
        return response;
    });
    // The tool has to save these exact bytes at the --captcha-file path.
    server.server().route("/servizi/bollo/calcolo/captcha.php", [](const QHttpServerRequest &) {
        return QHttpServerResponse("image/png", readFixture("captcha.png"));
    });
    int posts = 0;
    // Keeps the body and cookie of the latest post only, so after two posts they describe the
    // second.
    server.server().route("/servizi/bollo/calcolo/propostapagamentosemplice.htm", [&](const QHttpServerRequest &r) {
        posted = r.body();
        cookieOnPost = r.value("Cookie");
        // The first characters typed are wrong: the form page comes back.
        return QHttpServerResponse("text/html", readFixture(++posts == 1 ? "richiesta_pagamento.html" : "risposta_bollo.html"));
    });
    // From here on, cli passes this file; both base URLs point at the local server.
    m_config = m_dir.filePath("motorina.ini");
    loadTestConfig(m_config, {"tax/form_base_url=" + server.baseUrl().toString(),
                              "tax/submit_base_url=" + server.baseUrl().toString()});

    const QString imagePath = m_dir.filePath("codice.png");
    // The first typed line, "wr0ng", is rejected, and the loop uses "h4Xk" for the second attempt.
    // That gives 2 posts, the "Tentativo n.2" line, and a body carrying "h4Xk". The lower-case
    // plate is posted upper case, and category 0 is posted as "01-autoveicolo".
    CliResult r = cli({"tax", "lookup", "ab123cd", "--category", "0", "--captcha-file", imagePath}, "wr0ng\nh4Xk\n");
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(posts, 2);
    EXPECT_TRUE(r.err.contains("Tentativo n.2 per targa: AB123CD")) << r.err.constData();
    // The output names the saved image with the platform's path separators.
    EXPECT_TRUE(r.out.contains(QDir::toNativeSeparators(imagePath).toUtf8())) << r.out.constData();
    QFile image(imagePath);
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    EXPECT_EQ(image.readAll(), readFixture("captcha.png"));
    // Only the start of the body is pinned; the fields after the last "&" are not.
    EXPECT_TRUE(posted.startsWith("categoria=01-autoveicolo&targa=AB123CD&lang=it&inCaptchaChars=h4Xk&"))
        << posted.constData();
    EXPECT_EQ(cookieOnPost, "JSESSIONID=cli42");

    r = cli({"--json", "tax", "show", "AB123CD"});
    EXPECT_EQ(r.exitCode, 0);

    // No characters typed: no post.
    posted.clear();
    // Setting the counter past 1 means that any post would now get the answer page. An empty body
    // therefore proves that no post was made, rather than that a post failed.
    posts = 10;
    // A lone newline types no characters; this run also gives no --category.
    r = cli({"tax", "lookup", "AB123CD", "--captcha-file", imagePath}, "\n");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(posted.isEmpty());
    // An empty configuration is loaded at the end, so the server addresses set above are not left
    // in place once the server is gone.
    loadTestConfig(m_dir.filePath("empty.ini"), {});
}

// A page of another plate is refused; the first import says it is new; the text display speaks
// Italian with the page's white space collapsed.
TEST_F(TaxCli, ImportChecksThePlateAndShowSpeaksItalian)
{
    // The saved page belongs to AB123CD. The refusal has to name that plate, and the empty list
    // afterwards shows that nothing was stored.
    CliResult r = cli({"tax", "import", "ZZ999ZZ", "--html", m_page});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("AB123CD")) << r.err.constData();
    r = cli({"--json", "tax", "list"});
    EXPECT_TRUE(r.json().array().isEmpty()) << r.out.constData();

    r = cli({"tax", "import", "ab123cd", "--html", m_page});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    // The first import of a plate says "prima ricerca" and the repeat says "nessuna modifica",
    // which are the Italian forms of the changed and unchanged results.
    EXPECT_TRUE(r.out.contains("prima ricerca")) << r.out.constData();
    r = cli({"tax", "import", "AB123CD", "--html", m_page});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.out.contains("nessuna modifica")) << r.out.constData();

    r = cli({"tax", "show", "AB123CD"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QString text = QString::fromUtf8(r.out);
    // Lines are matched together with their two-space indent. "Euro 4\n" also pins the end of that
    // line, so nothing from the page may trail it.
    for (const char *line : {"Dettagli Bollo", "  Termine Pagamento Bollo Ufficiale: 31/01/2013", "  Da pagare: 180,76 €",
                             "Dettagli Veicolo", "  Targa: AB123CD", "  Regione: Lombardia", "  Portata: ND", "  Direttiva ambientale: Euro 4\n",
                             "Ultimo aggiornamento: "})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("  Uso: Proprio Privato\n"))) << text.toStdString();
    // Internal key names must not leak into the text display.
    for (const char *key : {"vehicleType", "horses", "axis", "mesiValidita"})
        EXPECT_FALSE(text.contains(QString::fromLatin1(key))) << key;
}

// A group typed alone lists its own commands; the status lists the cost categories by id.
TEST_F(TaxCli, GroupAloneAndStatusCategories)
{
    // Each group typed alone exits with 2 and prints, on stdout, a "Comandi di <group>:" header
    // and at least one "  <group> " command line. The absence of "sconosciuto" on stderr shows
    // that the group is not treated as an unknown command.
    for (const char *group : {"tax", "costs", "deadlines", "profile", "plate", "stolen", "db", "violations"}) {
        const CliResult r = cli({group});
        EXPECT_EQ(r.exitCode, 2) << group;
        EXPECT_TRUE(r.out.startsWith(QByteArray("Comandi di ") + group + ":\n")) << r.out.constData();
        EXPECT_TRUE(r.out.contains(QByteArray("  ") + group + " ")) << r.out.constData();
        EXPECT_FALSE(r.err.contains("sconosciuto")) << r.err.constData();
    }
    const CliResult r = cli({"db", "status"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    // The status prints the category count and then one line per id; only the first and last lines
    // are pinned here.
    EXPECT_TRUE(r.out.contains("Categorie di spesa: 7\n  1 Carburante\n")) << r.out.constData();
    EXPECT_TRUE(r.out.contains("  7 Altro\n")) << r.out.constData();
}
