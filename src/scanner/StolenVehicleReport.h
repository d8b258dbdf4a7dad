#pragma once

#include "scanner/StolenVehiclePageData.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QTimeZone>

#include <optional>

// Where the reporting device was when the vehicle was seen.
struct ReportCoordinate {
    float latitude = 0;
    float longitude = 0;
};

// One sighting report of a listed vehicle, as the report form fills it.
struct StolenVehicleReport {
    StolenVehiclePageData data;           // the archive record shown to the user
    QString color;                        // six-digit colour code, or empty
    QImage photo;                         // the vehicle photo; null when there is none
    QImage platePhoto;                    // the plate photo; null when there is none
    QString device;                       // always empty
    QString userEmail;                    // already trimmed; may be empty
    QString comment;
    QString localizationComments;         // where the vehicle was seen
    std::optional<ReportCoordinate> coordinate; // none after a manual search
    bool wasNearVehicle = false;
    bool isOwner = false;
    QDateTime date;                       // when the position was taken; invalid when there is none
    QTimeZone timezone = QTimeZone::systemTimeZone();
    QString userType = QStringLiteral("MTR_iphone");
};

namespace StolenVehicleReportUpload {

// The boundary between the parts of the upload body.
inline constexpr char kBoundary[] = "------boundary--abcd-----";
// The path of the collection server's upload.
inline constexpr char kSubmitPath[] = "/furti/submitPlate.php";
// JPEG quality of the photos, in percent.
inline constexpr int kJpegQuality = 85;

// The multipart body of a report: one part per present value, in the server's order, then the
// closing boundary line. `hash` goes into the "hash" part, `timezoneAbbreviation` into "timezone".
QByteArray multipartBody(const StolenVehicleReport &report, const QString &hash, const QString &timezoneAbbreviation);
// The upload's Content-Type header value, with the boundary.
QByteArray contentType();

// The photo as the upload sends it.
QByteArray jpegData(const QImage &image);

// True when the server's answer is UTF-8 text containing success":true (no blank allowed).
bool isSuccessAnswer(const QByteArray &answer);

// The report form's e-mail check: the trimmed text is empty or a whole address of the form
// name@domain.suffix with a suffix of two to four letters.
bool isAcceptableEmail(const QString &email);

} // namespace StolenVehicleReportUpload
