/*
 * End-to-end tests of the command-line tool's "stolen check" and "stolen report" commands. They
 * run the tool against a plain-HTTP archive server and an HTTPS collection server on 127.0.0.1.
 * The fixture writes an INI file that points the tool at both servers and at the test CA. It
 * records every archive query string and every upload body, and a test can change the JSON answer
 * the upload route returns. Exit code 0 means success, 1 means a server or lookup failure, and 2
 * means rejected input, and the tests check the exact texts written to stderr or to the "errore"
 * JSON field.
 */
#include "ScannerTestSupport.h"
#include "TestSupport.h"
#include "scanner/StolenVehicleManager.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QImage>
#include <QJsonObject>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

const QString kServerUnreachable = QStringLiteral("Server irragiungibile\nRiprovare più tardi");

// The archive on plain HTTP and the collection server on HTTPS (test certificate), with the
// command-line tool pointed at both through its configuration file.
class StolenCli : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The query is recorded still fully encoded, so tests can compare the exact bytes the tool
        // sent. The archive treats a vehicle as listed only for plate AB123CD or chassis
        // ZFA199000001234567, and any other input gets not_stolen.html.
        m_archive.server().route("/servpub/ver2/scar/ricerca_targa.asp", [this](const QHttpServerRequest &request) {
            m_queries.append(request.url().query(QUrl::FullyEncoded));
            const QUrlQuery query(request.url());
            const QString plate = query.queryItemValue("NumeroTarga", QUrl::FullyDecoded);
            const QString chassis = query.queryItemValue("NumeroTelaio", QUrl::FullyDecoded);
            const bool listed = plate == "AB123CD" || chassis == "ZFA199000001234567";
            return QHttpServerResponse("text/html", readFixture(listed ? "stolen.html" : "not_stolen.html"));
        });
        m_reports.server().route("/furti/submitPlate.php", [this](const QHttpServerRequest &request) {
            // The raw multipart body is recorded, and m_answer is read at request time, so a test
            // can change the answer between runs.
            m_uploads.append(request.body());
            return QHttpServerResponse("application/json", m_answer);
        });
        writeConfig(m_archive.baseUrl());
    }

    void writeConfig(const QUrl &archive)
    {
        QSettings settings(m_config, QSettings::IniFormat);
        // Clearing first makes each call replace the whole file. Only the archive URL varies,
        // while the reports URL, hash_text and extra CA file always point at this fixture's HTTPS
        // server and test CA.
        settings.clear();
        settings.setValue("stolen/base_url", archive.toString());
        settings.setValue("reports/base_url", m_reports.baseUrl().toString());
        settings.setValue("reports/hash_text", "1234");
        settings.setValue("tls/extra_ca_file", fixturePath("test-ca.pem"));
    }

    // Each run gets this fixture's config and temporary data directory ahead of the test's own
    // arguments.
    CliResult run(const QStringList &args) { return runCli(QStringList{"--config", m_config, "--data-dir", m_dir.path()} + args); }

    QTemporaryDir m_dir;
    // This initialiser reads m_dir, so m_dir must stay declared above it.
    QString m_config = m_dir.filePath("motorina.ini");
    LocalHttpServer m_archive;
    // The server certificate and key come from fixture files, and the tool trusts them through
    // tls/extra_ca_file.
    LocalHttpsServer m_reports{"server.pem", "server.key"};
    QStringList m_queries;
    QList<QByteArray> m_uploads;
    QByteArray m_answer = R"({"success":true})";
};

QByteArray part(const char *name, const QByteArray &value)
{
    // This builds one multipart form field exactly as the upload is expected to carry it, ending
    // in CRLF. For example, part("is_owner", "0") gives the disposition line, a blank line, 0 and
    // CRLF.
    return QByteArray("Content-Disposition: form-data; name=\"") + name + "\"\r\n\r\n" + value + "\r\n";
}

} // namespace

TEST_F(StolenCli, CheckPrintsTheArchiveRecordAsJson)
{
    // The plate is given with spaces and in lower case. The expected query shows it was trimmed
    // and upper-cased to AB123CD, with an empty NumeroTelaio still sent.
    const CliResult r = run({"stolen", "check", "--plate", " ab123cd ", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(m_queries, QStringList{"NumeroTarga=AB123CD&NumeroTelaio="});
    const QJsonObject o = r.json().object();
    EXPECT_EQ(o.value("isStolen").toBool(), true);
    // The plate is read back from the fixture page with spaces, not echoed from the input.
    EXPECT_EQ(o.value("plate").toString(), "AB 123 CD");
    EXPECT_EQ(o.value("telaio").toString(), "ZFA199000001234567");
    EXPECT_EQ(o.value("model").toString(), "PUNTO 1.2");
    EXPECT_EQ(o.value("manufacturer").toString(), "FIAT");
    EXPECT_EQ(o.value("type").toString(), "");
    EXPECT_EQ(o.value("report").toString(), "Denuncia di furto il 01/12/2026 presso la Questura di Forlì");
    EXPECT_EQ(o.value("datiPervenuti").toString(), "Dati pervenutifino al 12/12/2026");
    // Exactly eight keys show that no other fields are added to the JSON record.
    EXPECT_EQ(o.size(), 8);
}

TEST_F(StolenCli, CheckOfAVehicleNotListedAndOfAnUnreadablePage)
{
    CliResult r = run({"stolen", "check", "--chassis", "zfa0000000"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    // The chassis was upper-cased, and the plate key is still sent empty.
    EXPECT_EQ(m_queries, QStringList{"NumeroTarga=&NumeroTelaio=ZFA0000000"});
    EXPECT_TRUE(r.out.contains("Telaio: ZFA0000000\nNon risulta nell'archivio dei veicoli rubati\n")) << r.out.constData();

    // A page without the archive's structure: every text absent.
    LocalHttpServer foreign;
    foreign.server().route("/servpub/ver2/scar/ricerca_targa.asp", [](const QHttpServerRequest &) {
        return QHttpServerResponse("text/html", readFixture("no_result.html"));
    });
    writeConfig(foreign.baseUrl());
    r = run({"stolen", "check", "--plate", "XY987ZW", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonObject o = r.json().object();
    // The default of true means this passes only if the key exists and holds false.
    EXPECT_EQ(o.value("isStolen").toBool(true), false);
    for (const char *key : {"datiPervenuti", "plate", "telaio", "model", "manufacturer", "type", "report"})
        EXPECT_TRUE(o.value(key).isNull()) << key;
}

TEST_F(StolenCli, CheckFailsOnServerDownAndOnInputTooShort)
{
    quint16 closedPort = 0;
    {
        // Listening and then destroying the probe leaves a local port known to have nobody
        // listening on it.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    writeConfig(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort)));
    CliResult r = run({"stolen", "check", "--plate", "AB123CD"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(r.err).trimmed(), kServerUnreachable);
    r = run({"stolen", "check", "--plate", "AB123CD", "--json"});
    EXPECT_EQ(r.exitCode, 1);
    // With --json the same message goes into the "errore" field instead of plain stderr.
    EXPECT_EQ(r.json().object().value("errore").toString(), kServerUnreachable);

    writeConfig(m_archive.baseUrl());
    const struct {
        QStringList args;
        const char *message;
    } rejected[] = {
        {{"--plate", " AB1 "}, "Targa invalida"},
        {{"--chassis", "ZFA123456"}, "Telaio invalido"},
        {{"--plate", "AB123CD", "--chassis", "ZFA1234567"}, "Indicare --plate TARGA oppure --chassis TELAIO"},
        {{}, "Indicare --plate TARGA oppure --chassis TELAIO"},
    };
    for (const auto &c : rejected) {
        r = run(QStringList{"stolen", "check"} + c.args);
        EXPECT_EQ(r.exitCode, 2) << c.message;
        EXPECT_EQ(QString::fromUtf8(r.err).trimmed(), QString::fromUtf8(c.message));
    }
    // All of these cases fail before any network request.
    EXPECT_TRUE(m_queries.isEmpty());
}

TEST_F(StolenCli, ReportOfAListedVehicleIsUploadedOverHttps)
{
    QImage photo(40, 30, QImage::Format_RGB32);
    photo.fill(Qt::red);
    const QString photoPath = m_dir.filePath("veicolo.png");
    // The photo is a small solid-red image. The upload must carry it as vehicle_image under a .jpg
    // file name, whatever its source format.
    ASSERT_TRUE(photo.save(photoPath));

    const CliResult r = run({"stolen", "report", "--plate", "ab123cd", "--email", " mario@example.it ", "--notes",
                             "In sosta", "--location-notes", "Via Roma 1", "--near", "--color", "Rosso", "--lat",
                             "44.2226", "--lon", "12.0407", "--time", "2026-07-01T08:30:05Z", "--vehicle-photo",
                             photoPath});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(),
              "Dati inviati!\nI dati sono stati trasmessi con successo. Provvederemo a fornire statistiche quando "
              "saranno stati raccolti dati sufficienti.");
    ASSERT_EQ(m_uploads.size(), 1);
    const QByteArray &body = m_uploads.first();
    // Each expected field shows a conversion. The lower-case plate is uploaded as "AB 123 CD" with
    // the chassis taken from the archive record, and "Rosso" becomes FF0000. --near gives
    // is_user_near 1, and is_owner stays 0. The email is trimmed. Coordinates are printed with six
    // decimals, so 12.0407 becomes 12.040700 and 44.2226 is expected as 44.222599. The UTC capture
    // time is expected two hours later, written with a space and no zone.
    for (const QByteArray &expected :
         {part("udid", ""), part("hash", "81dc9bdb52d04dc20036dbd8313ed055"), part("color", "FF0000"),
          part("plate", "AB 123 CD"), part("telaio", "ZFA199000001234567"), part("is_user_near", "1"),
          part("is_owner", "0"), part("email", "mario@example.it"), part("notes", "In sosta"),
          part("notes_location", "Via Roma 1"), part("latitude", "44.222599"), part("longitude", "12.040700"),
          part("capture_time", "2026-07-01 10:30:05"), part("user_type", "MTR_iphone")}) {
        EXPECT_TRUE(body.contains(expected)) << expected.constData();
    }
    EXPECT_TRUE(body.contains("Content-Disposition: attachment; name=\"vehicle_image\"; filename=\"vehicle_image.jpg\""));
    // No plate photo was given, so no plate_image part may appear.
    EXPECT_FALSE(body.contains("plate_image"));
    // The body has to end with the closing boundary marker.
    EXPECT_TRUE(body.endsWith("--------boundary--abcd-------\r\n"));
}

TEST_F(StolenCli, ReportIsSentOnlyForAListedVehicleWithValidInput)
{
    const struct {
        QStringList args;
        int exitCode;
        const char *message;
    } cases[] = {
        {{"--plate", "XY987ZW"}, 1, "Non risulta nell'archivio dei veicoli rubati"},
        {{"--plate", "AB123CD", "--email", "mario@example"}, 2,
         "Email non valida\nSi prega di scrivere una email valida o lasciare il campo vuoto"},
        {{"--plate", "AB123CD", "--color", "Magenta"}, 2, "Colore sconosciuto: Magenta"},
        {{"--plate", "AB123CD", "--lat", "44.1"}, 2, "Indicare --lat, --lon e --time insieme"},
        {{"--plate", "AB123CD", "--plate-photo", "/nessuna/foto.jpg"}, 2,
         "Impossibile leggere la foto: /nessuna/foto.jpg"},
    };
    for (const auto &c : cases) {
        const CliResult r = run(QStringList{"stolen", "report"} + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.message;
        EXPECT_EQ(QString::fromUtf8(r.err).trimmed(), QString::fromUtf8(c.message));
    }
    EXPECT_EQ(m_queries.size(), 1); // only the complete request reached the archive
    EXPECT_TRUE(m_uploads.isEmpty());

    // The server answers without confirming.
    m_answer = R"({"success":false})";
    const CliResult r = run({"stolen", "report", "--chassis", "ZFA199000001234567", "--json"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.json().object().value("errore").toString(),
              "Errore server\nLa connessione è stata cancellata o il server non risponde. Si prega di riprovare più "
              "tardi");
    // The new upload is the only one in this test, because every earlier case stopped before
    // uploading.
    EXPECT_EQ(m_uploads.size(), 1);
}
