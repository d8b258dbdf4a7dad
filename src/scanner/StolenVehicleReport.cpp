/*
 * Builds the multipart upload of a sighting report, and checks both the server's answer and the
 * form's e-mail. multipartBody adds one part per value through the appendText overloads in a fixed
 * order, then the two photos as JPEG file parts through appendImage and jpegData. contentType is
 * built on the same boundary constant, so the header and the body agree.
 */
#include "scanner/StolenVehicleReport.h"

#include "web/HttpExchange.h"

#include <QBuffer>
#include <QImageWriter>
#include <QRegularExpression>
#include <QStringDecoder>

namespace StolenVehicleReportUpload {

namespace {

void appendText(HttpMultipartBody &body, const char *name, const QString &value)
{
    body.addField(name, value.toUtf8());
}

// An absent optional adds no part at all, while a present but empty text still adds an empty part.
void appendText(HttpMultipartBody &body, const char *name, const std::optional<QString> &value)
{
    if (value)
        appendText(body, name, *value);
}

void appendImage(HttpMultipartBody &body, const char *name, const QImage &image)
{
    // A null image adds no part. The field name becomes the file name, so "vehicle_image" is sent
    // as "vehicle_image.jpg" under the part name "attachment".
    if (image.isNull())
        return;
    body.addFile("attachment", name, QByteArray(name) + ".jpg", "application/octet-stream", jpegData(image));
}

} // namespace

QByteArray jpegData(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    writer.write(image);
    return bytes;
}

QByteArray contentType()
{
    return HttpMultipartBody(kBoundary).contentType();
}

QByteArray multipartBody(const StolenVehicleReport &report, const QString &hash, const QString &timezoneAbbreviation)
{
    HttpMultipartBody body(kBoundary);
    appendText(body, "udid", report.device);
    appendText(body, "hash", hash);
    appendText(body, "color", report.color);
    appendText(body, "plate", report.data.plate);
    appendText(body, "telaio", report.data.telaio);
    appendText(body, "model", report.data.model);
    appendText(body, "manufacturer", report.data.manufacturer);
    appendText(body, "type", report.data.type);
    appendText(body, "report", report.data.report);
    appendText(body, "is_user_near", QString::fromLatin1(report.wasNearVehicle ? "1" : "0"));
    appendText(body, "is_owner", QString::fromLatin1(report.isOwner ? "1" : "0"));
    appendText(body, "email", report.userEmail);
    appendText(body, "notes", report.comment);
    appendText(body, "notes_location", report.localizationComments);
    if (report.coordinate) {
        // "%f" writes six decimals, so a latitude of 45.5f is sent as "45.500000"; the two
        // coordinate parts appear only together.
        appendText(body, "latitude", QString::asprintf("%f", double(report.coordinate->latitude)));
        appendText(body, "longitude", QString::asprintf("%f", double(report.coordinate->longitude)));
    }
    if (report.date.isValid()) {
        // The capture time is written in the report's own time zone rather than the system one; an
        // invalid date sends no part.
        appendText(body, "capture_time",
                   report.date.toTimeZone(report.timezone).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    appendText(body, "timezone", timezoneAbbreviation);
    appendText(body, "user_type", report.userType);
    appendImage(body, "vehicle_image", report.photo);
    appendImage(body, "plate_image", report.platePhoto);
    return body.body();
}

bool isSuccessAnswer(const QByteArray &answer)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(answer);
    // An answer that is not valid UTF-8 counts as a failure even when it contains the marker.
    if (decoder.hasError())
        return false;
    return text.contains(QLatin1String("success\":true"));
}

bool isAcceptableEmail(const QString &email)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}")));
    const QString trimmed = email.trimmed();
    return trimmed.isEmpty() || pattern.match(trimmed).hasMatch();
}

} // namespace StolenVehicleReportUpload
