/*
 * Tests the stolen-vehicle report upload: the multipart body built by multipartBody, the success
 * and email checks, the MD5 helpers, the colour list, and StolenVehicleManager's upload against
 * local servers. Expected bodies are rebuilt byte by byte from textPart, imagePart and kClosing,
 * so part order, boundary and line endings are fixed by the test rather than taken from the code.
 * The ReportUpload fixture points the configuration at test servers and records the bodies they
 * receive and the notifications the manager posts. The manager is one shared instance, so every
 * test expects it to end Idle.
 */
#include "ScannerTestSupport.h"
#include "TestSupport.h"
#include "core/AppConfig.h"
#include "core/NetworkAccess.h"
#include "scanner/Color.h"
#include "scanner/StolenVehicleManager.h"

#include <QBuffer>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace StolenVehicleReportUpload;

// The expected wire form, written out independently of the code under test.
QByteArray textPart(const char *name, const QByteArray &value)
{
    // Every part opens with the delimiter line and ends with CR LF after its value. An empty value
    // still keeps the blank separator line.
    return QByteArray("--------boundary--abcd-----\r\nContent-Disposition: form-data; name=\"") + name
           + "\"\r\n\r\n" + value + "\r\n";
}

QByteArray imagePart(const char *name, const QByteArray &jpeg)
{
    // Image parts are attachments whose filename is the field name plus ".jpg", sent with the
    // generic octet-stream type.
    return QByteArray("--------boundary--abcd-----\r\nContent-Disposition: attachment; name=\"") + name
           + "\"; filename=\"" + name + ".jpg\"\r\nContent-Type: application/octet-stream\r\n\r\n" + jpeg + "\r\n";
}

// The Content-Type boundary has six leading dashes. Each delimiter adds the two dashes multipart
// requires, and the closing delimiter adds two more at its end.
const QByteArray kClosing = "--------boundary--abcd-------\r\n";

// The body can only compare equal if the same image is encoded here at the same quality, 85, as
// the code under test uses.
QByteArray jpegAt85(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

// A record with every field set and isStolen true.
StolenVehiclePageData listedVehicle()
{
    StolenVehiclePageData d;
    d.datiPervenuti = "Dati pervenuti fino al 12/12/2026";
    d.plate = "AB123CD";
    d.telaio = "ZFA1990000012345";
    d.model = "PUNTO";
    d.manufacturer = "FIAT";
    d.type = "AUTOVETTURA";
    d.report = "Denuncia di furto presso la Questura di Forlì";
    d.isStolen = true;
    return d;
}

// No coordinate, date or photos, so this is the manual-search form. The zone is UTC.
StolenVehicleReport manualReport()
{
    StolenVehicleReport r;
    r.data = listedVehicle();
    r.color = "FF0000";
    r.userEmail = "mario.rossi@example.it";
    r.comment = "Parcheggiata da due giorni";
    r.localizationComments = "Via Roma 1, Forlì";
    r.wasNearVehicle = true;
    r.isOwner = false;
    r.timezone = QTimeZone::utc();
    return r;
}

QByteArray expectedTextParts(const QByteArray &hash)
{
    // The udid part is always present and empty. Non-ASCII text goes out as its UTF-8 bytes, as
    // the escaped accented letter shows.
    return textPart("udid", "") + textPart("hash", hash) + textPart("color", "FF0000") + textPart("plate", "AB123CD")
           + textPart("telaio", "ZFA1990000012345") + textPart("model", "PUNTO") + textPart("manufacturer", "FIAT")
           + textPart("type", "AUTOVETTURA")
           + textPart("report", "Denuncia di furto presso la Questura di Forl\xc3\xac") + textPart("is_user_near", "1")
           + textPart("is_owner", "0") + textPart("email", "mario.rossi@example.it")
           + textPart("notes", "Parcheggiata da due giorni") + textPart("notes_location", "Via Roma 1, Forl\xc3\xac");
}

QImage filledImage(int w, int h, Qt::GlobalColor color)
{
    // A solid-colour image, so the JPEG bytes depend only on size and colour.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

} // namespace

TEST(StolenVehicleReportBody, ManualSearchHasOnlyTextPartsAndTheClosingLine)
{
    // The hash and the zone name are passed in and written as given.
    const QByteArray body = multipartBody(manualReport(), "d41d8cd98f00b204e9800998ecf8427e", "UTC");
    const QByteArray expected = expectedTextParts("d41d8cd98f00b204e9800998ecf8427e") + textPart("timezone", "UTC")
                                + textPart("user_type", "MTR_iphone") + kClosing;
    EXPECT_EQ(body, expected);
    // Without a coordinate and a date, the position and capture-time parts are left out entirely,
    // not sent empty.
    EXPECT_FALSE(body.contains("latitude"));
    EXPECT_FALSE(body.contains("capture_time"));
}

TEST(StolenVehicleReportBody, ScannerReportCarriesPositionTimeAndBothPhotosLast)
{
    StolenVehicleReport report = manualReport();
    report.coordinate = ReportCoordinate{44.2226f, 12.0407f};
    report.timezone = QTimeZone("Europe/Rome");
    // The capture time is given in UTC but written in the report's zone: 08:30:05 UTC becomes
    // 10:30:05 at the summer offset of +2 hours.
    report.date = QDateTime(QDate(2026, 7, 1), QTime(8, 30, 5), QTimeZone::utc());
    report.photo = filledImage(16, 12, Qt::red);
    report.platePhoto = filledImage(8, 4, Qt::blue);

    // The timezone part takes the name passed here ("CEST"), not the name of the QTimeZone.
    const QByteArray body = multipartBody(report, "hash", "CEST");
    // The single-precision values as "%f" prints them.
    const QByteArray expected = expectedTextParts("hash") + textPart("latitude", "44.222599")
                                + textPart("longitude", "12.040700")
                                + textPart("capture_time", "2026-07-01 10:30:05") + textPart("timezone", "CEST")
                                + textPart("user_type", "MTR_iphone")
                                + imagePart("vehicle_image", jpegAt85(report.photo))
                                + imagePart("plate_image", jpegAt85(report.platePhoto)) + kClosing;
    EXPECT_EQ(body, expected);
    // Both images come after the text parts, and the single closing line ends the body.
    EXPECT_EQ(body.count(kClosing), 1);
    EXPECT_TRUE(body.endsWith(kClosing));

    // The photo part decodes back to the photo.
    const QByteArray jpeg = jpegData(report.photo);
    // The bytes begin with the JPEG start-of-image marker and decode back at the original 16×12
    // size.
    EXPECT_TRUE(jpeg.startsWith("\xff\xd8"));
    EXPECT_EQ(QImage::fromData(jpeg, "JPG").size(), QSize(16, 12));
}

TEST(StolenVehicleReportBody, AbsentRecordTextsAreLeftOutEmptyOnesAreSent)
{
    StolenVehicleReport report = manualReport();
    // A reset optional leaves its part out. An empty string, and an empty colour, are still sent
    // as parts with empty values.
    report.data.model.reset();
    report.data.report = "";
    report.color.clear();
    const QByteArray body = multipartBody(report, "h", "UTC");
    EXPECT_FALSE(body.contains("name=\"model\""));
    EXPECT_TRUE(body.contains(textPart("report", "")));
    EXPECT_TRUE(body.contains(textPart("color", "")));
}

TEST(StolenVehicleReportChecks, SuccessMarker)
{
    const struct {
        QByteArray answer;
        bool ok;
    } cases[] = {
        {R"({"success":true})", true},
        {R"({"id":12,"success":true,"message":"ok"})", true},
        {R"({"success": true})", false},
        {R"({"success":false})", false},
        {R"({"Success":true})", false},
        {"", false},
        {"<html>500 Internal Server Error</html>", false},
        {QByteArray(R"({"success":true,"x":")") + "\xff\xfe\"}", false}, // not UTF-8
        {QByteArray(R"({"success":true,"citta":"Forl)") + "\xc3\xac\"}", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isSuccessAnswer(c.answer), c.ok) << c.answer.constData();
}

TEST(StolenVehicleReportChecks, EmailPattern)
{
    const struct {
        const char *email;
        bool ok;
    } cases[] = {
        {"mario.rossi@example.it", true},
        {"  mario_rossi+furti@posta.example.info \n", true},
        {"M.R%1-2@sub.dominio.COM", true},
        {"", true},
        {"    ", true},
        {"mario@example", false},
        {"mario@", false},
        {"@example.it", false},
        {"mario@example.italia", false},
        {"mario@example.i", false},
        {"mario rossi@example.it", false},
        {"mario@example.it altro", false},
        {"mariò@example.it", false},
        {"a@b.it\nb@c.it", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isAcceptableEmail(QString::fromUtf8(c.email)), c.ok) << c.email;
}

TEST(StolenVehicleReportChecks, Md5AndReportHash)
{
    // md5 returns the hash as lowercase hex.
    EXPECT_EQ(StolenVehicleManager::md5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(StolenVehicleManager::md5("1234"), "81dc9bdb52d04dc20036dbd8313ed055");
    EXPECT_EQ(StolenVehicleManager::md5("The quick brown fox jumps over the lazy dog"),
              "9e107d9d372bb6826bd81d3542a419d6");
    EXPECT_EQ(StolenVehicleManager::md5("è"), "0a35e149dbbb2d10d744bf675c7744b1");

    // With no configuration loaded, reportHash("") equals md5 of the empty text. With
    // hash_text=1234 it equals md5("1234"), so an empty argument hashes the configured text alone.
    AppConfig::load(QString());
    EXPECT_EQ(StolenVehicleManager::reportHash(""), "d41d8cd98f00b204e9800998ecf8427e");
    QTemporaryDir dir;
    loadTestConfig(dir.filePath("motorina.ini"), {"reports/hash_text=1234"});
    EXPECT_EQ(StolenVehicleManager::reportHash(""), "81dc9bdb52d04dc20036dbd8313ed055");
    // Unloads the test configuration so later tests start without one.
    AppConfig::load(QString());
}

TEST(ColorList, SeventeenColoursRoundTripThroughTheirHexCodes)
{
    const QList<Color> &colors = Color::colorList();
    ASSERT_EQ(colors.size(), 17);
    EXPECT_EQ(colors.first(), Color("Arancione", "FF9600", 1));
    EXPECT_EQ(colors.last(), Color("Viola", "B400FF", 17));
    // Ids run 1 to 17 in list order, and every hex code survives a trip through QColor.
    for (int i = 0; i < colors.size(); ++i) {
        const Color &c = colors.at(i);
        EXPECT_EQ(c.Id(), i + 1);
        EXPECT_EQ(Color::hexStringFromColor(Color::colorWithHexString(c.hexCode())), c.hexCode()) << qPrintable(c.name());
    }
    // "rosso" in lower case finds its entry, so lookup by name ignores case; an unknown name gives
    // nullptr.
    EXPECT_EQ(Color::colorNamed("rosso")->hexCode(), "FF0000");
    EXPECT_EQ(Color::colorNamed("Magenta"), nullptr);
}

TEST(ColorList, HexStringParsing)
{
    const struct {
        const char *text;
        QColor color;
    } cases[] = {
        {"  0xff9600 ", QColor(0xFF, 0x96, 0x00)},
        {"0XFF9600", QColor(0xFF, 0x96, 0x00)},
        {"790404", QColor(0x79, 0x04, 0x04)},
        {"FFF", QColor(Qt::white)},
        {"0x123", QColor(Qt::white)},
        {"1234567", QColor(Qt::white)},
        {"", QColor(Qt::white)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Color::colorWithHexString(c.text).rgba(), c.color.rgba()) << c.text;
    EXPECT_EQ(Color::hexStringFromColor(QColor(Qt::white)), "FFFFFF");
    // Components outside 0..1 come out as 00 or FF, and 0.5 becomes 7F.
    EXPECT_EQ(Color::hexStringFromColor(QColor::fromRgbF(1.5f, -0.2f, 0.5f)), "FF007F");
}

namespace {

class ReportUpload : public ::testing::Test
{
protected:
    // Trusting the test authority once per suite lets the certificate of server.pem verify;
    // untrusted.pem is not covered by it.
    static void SetUpTestSuite() { trustTestCertificateAuthority(); }
    // pointAt writes a configuration, so each test unloads it afterwards.
    void TearDown() override { AppConfig::load(QString()); }

    // The archive address defaults to a local port that no test here serves; only the query test
    // passes a real one.
    void pointAt(const QUrl &reports, const QUrl &archive = QUrl("http://127.0.0.1:9"))
    {
        loadTestConfig(m_dir.filePath("motorina.ini"),
                       {"reports/base_url=" + reports.toString(), "reports/hash_text=1234",
                        "stolen/base_url=" + archive.toString()});
    }

    void serveUploads(LocalHttpsServer &server, const QByteArray &answer)
    {
        // Each request's body and Content-Type are recorded before the fixed JSON answer is
        // returned.
        server.server().route("/furti/submitPlate.php", [this, answer](const QHttpServerRequest &request) {
            m_bodies.append(request.body());
            m_contentTypes.append(request.value("Content-Type"));
            return QHttpServerResponse("application/json", answer);
        });
    }

    QTemporaryDir m_dir;
    QList<QByteArray> m_bodies;
    QList<QByteArray> m_contentTypes;
    // Records, in order, every one of the four names the manager posts.
    NotificationRecorder m_recorder{{"dataOK", "dataFailure", "postOK", "postFAIL"}};
    StolenVehicleManager *m_manager = StolenVehicleManager::instance();
};

} // namespace

TEST_F(ReportUpload, SendsTheBodyOverVerifiedTlsAndReadsTheSuccessMarker)
{
    LocalHttpsServer server("server.pem", "server.key");
    serveUploads(server, R"({"id":7,"success":true})");
    pointAt(server.baseUrl());

    m_manager->sendStolenVehicleWithData(manualReport());
    // The state switches to ReportUpload as soon as the send call returns.
    EXPECT_EQ(m_manager->connectionType(), StolenVehicleManager::ReportUpload);
    ASSERT_TRUE(waitUntil([&] { return m_recorder.count() == 1; }));
    EXPECT_EQ(m_recorder.names(), QStringList{"postOK"});
    EXPECT_EQ(m_manager->connectionType(), StolenVehicleManager::Idle);
    ASSERT_EQ(m_bodies.size(), 1);
    // The header carries the boundary without the two leading dashes that each delimiter line
    // adds.
    EXPECT_EQ(m_contentTypes.first(), "multipart/form-data; boundary=------boundary--abcd-----");
    // The hash part is md5("1234"), that is reportHash with the configured text and no further
    // input.
    EXPECT_EQ(m_bodies.first(), expectedTextParts("81dc9bdb52d04dc20036dbd8313ed055") + textPart("timezone", "UTC")
                                    + textPart("user_type", "MTR_iphone") + kClosing);

    StolenVehicleReport withPhotos = manualReport();
    withPhotos.photo = filledImage(32, 24, Qt::green);
    withPhotos.platePhoto = filledImage(20, 5, Qt::black);
    m_manager->sendStolenVehicleWithData(withPhotos);
    ASSERT_TRUE(waitUntil([&] { return m_recorder.count() == 2; }));
    EXPECT_EQ(m_recorder.names().last(), "postOK");
    ASSERT_EQ(m_bodies.size(), 2);
    // The photos form the tail of the body, vehicle image first.
    EXPECT_TRUE(m_bodies.last().endsWith(imagePart("vehicle_image", jpegAt85(withPhotos.photo))
                                         + imagePart("plate_image", jpegAt85(withPhotos.platePhoto)) + kClosing));
}

TEST_F(ReportUpload, AnswerWithoutTheExactMarkerIsAFailure)
{
    LocalHttpsServer server("server.pem", "server.key");
    // The request reaches the server, but the space in the answer fails the exact marker.
    serveUploads(server, R"({"success": true})");
    pointAt(server.baseUrl());
    m_manager->sendStolenVehicleWithData(manualReport());
    ASSERT_TRUE(waitUntil([&] { return m_recorder.count() == 1; }));
    EXPECT_EQ(m_recorder.names(), QStringList{"postFAIL"});
    EXPECT_EQ(m_bodies.size(), 1);
}

TEST_F(ReportUpload, ServerWithAnUntrustedCertificateIsRefused)
{
    LocalHttpsServer server("untrusted.pem", "untrusted.key");
    serveUploads(server, R"({"success":true})");
    pointAt(server.baseUrl());
    m_manager->sendStolenVehicleWithData(manualReport());
    ASSERT_TRUE(waitUntil([&] { return m_recorder.count() == 1; }));
    EXPECT_EQ(m_recorder.names(), QStringList{"postFAIL"});
    // Certificate verification fails before any request is sent, so the server records no body.
    EXPECT_TRUE(m_bodies.isEmpty());
}

TEST_F(ReportUpload, CancelTimeOutAndNoConnectivityEndInPostFail)
{
    // Cancelling with nothing running still posts postFAIL.
    m_manager->cancelSendVehicleInfoRequest(); // nothing running
    EXPECT_EQ(m_recorder.names(), QStringList{"postFAIL"});

    HeldHttpServer held;
    pointAt(held.baseUrl());
    m_manager->sendStolenVehicleWithData(manualReport());
    // Waiting for the request head to arrive makes sure the cancel hits an upload that has reached
    // the server.
    ASSERT_TRUE(waitUntil([&] { return held.requestCount() == 1 && !held.requestHead(0).isEmpty(); }));
    EXPECT_TRUE(held.requestHead(0).startsWith("POST /furti/submitPlate.php HTTP/1.1"));
    m_manager->cancelSendVehicleInfoRequest();
    // The cancel posts postFAIL at once and returns the manager to Idle.
    EXPECT_EQ(m_recorder.names(), QStringList({"postFAIL", "postFAIL"}));
    EXPECT_EQ(m_manager->connectionType(), StolenVehicleManager::Idle);
    // The connection on the held server closes after the cancel.
    ASSERT_TRUE(waitUntil([&] { return !held.isOpen(0); }));

    const auto saved = NetworkTimeouts::current().uploadTimeout;
    // The shared timeout is shortened to 200 ms so this upload ends by timeout, then put back for
    // later tests.
    NetworkTimeouts::current().uploadTimeout = std::chrono::milliseconds(200);
    m_manager->sendStolenVehicleWithData(manualReport());
    ASSERT_TRUE(waitUntil([&] { return m_recorder.count() == 3; }));
    NetworkTimeouts::current().uploadTimeout = saved;
    EXPECT_EQ(m_recorder.names().last(), "postFAIL");
    EXPECT_EQ(held.requestCount(), 2);

    // With connectivity forced off, the failure is posted before the send returns, since the count
    // is checked without waiting and no request is made.
    ConnectivityOverride offline(false);
    m_manager->sendStolenVehicleWithData(manualReport());
    EXPECT_EQ(m_recorder.count(), 4);
    EXPECT_EQ(m_recorder.names().last(), "postFAIL");
    EXPECT_EQ(held.requestCount(), 2);
}

TEST_F(ReportUpload, QueryStartedDuringAnUploadEndsTheUploadWithItsFailure)
{
    HeldHttpServer held;
    LocalHttpServer archive;
    archive.server().route("/servpub/ver2/scar/ricerca_targa.asp", [](const QHttpServerRequest &) {
        return QHttpServerResponse("text/html", readFixture("not_stolen.html"));
    });
    pointAt(held.baseUrl(), archive.baseUrl());
    m_manager->sendStolenVehicleWithData(manualReport());
    ASSERT_TRUE(waitUntil([&] { return held.requestCount() == 1; }));
    // A query started during an upload ends the upload with postFAIL before the call returns, and
    // the query then answers with dataOK.
    m_manager->getStolenInfoForVehicleAsyncronous("AB123CD", "");
    EXPECT_EQ(m_recorder.names(), QStringList{"postFAIL"});
    ASSERT_TRUE(waitUntil([&] { return m_recorder.count() == 2; }));
    EXPECT_EQ(m_recorder.names(), QStringList({"postFAIL", "dataOK"}));
    // A query cancel leaves a running upload alone.
    m_manager->sendStolenVehicleWithData(manualReport());
    // This cancel posts dataFailure even with no query running, and leaves the upload in progress.
    m_manager->cancelStolenInfoForVehicleRequest();
    EXPECT_EQ(m_manager->connectionType(), StolenVehicleManager::ReportUpload);
    m_manager->cancelSendVehicleInfoRequest();
    EXPECT_EQ(m_recorder.names(), QStringList({"postFAIL", "dataOK", "dataFailure", "postFAIL"}));
}
