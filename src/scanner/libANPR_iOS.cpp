/*
 * Wraps the plate engine for the app. The constructor picks a model file, empties and recreates
 * the engine's working folders under the documents folder, and keeps the engine only if it loaded.
 * Each scanning call converts the QImage to a BGR matrix with MatFromUIImage and turns the
 * engine's optional text into a QString, where a missing reading becomes "(null)". Without an
 * engine, each call returns an empty or false result.
 */
#include "scanner/libANPR_iOS.h"

#include "anpr/XPlateEngine.h"
#include "core/AppResources.h"
#include "core/FSUtils.h"
#include "core/Logging.h"

#include <QDir>
#include <QFile>

#include <opencv2/imgproc.hpp>

namespace {

QString joined(const QString &folder, const QString &name)
{
    return QStringLiteral("%1/%2").arg(folder, name);
}

// A plate text as part of a file name: letters, digits and '?' stay, anything else (path
// separators included) becomes '_'.
QString fileNamePart(const QString &text)
{
    QString part;
    // Only ASCII letters and digits are kept, so "AB 12/C" becomes "AB_12_C" and accented letters
    // also become '_'.
    for (const QChar c : text)
        part += (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('?') ? c : QLatin1Char('_');
    return part;
}

QString plateText(const std::optional<std::string> &plate)
{
    return plate ? QString::fromStdString(*plate) : QStringLiteral("(null)");
}

} // namespace

libANPR_iOS::libANPR_iOS()
    : libANPR_iOS(QString())
{
}

libANPR_iOS::libANPR_iOS(const QString &modelPath)
{
    QString model = modelPath;
    if (model.isEmpty()) {
        model = AppResources::path(QStringLiteral("data.cnf"));
        // When the resources give no path either, the bare file name is passed to the engine.
        if (model.isEmpty())
            model = QStringLiteral("data.cnf");
    }
    m_documents = FSUtils::applicationDocumentsDirectory();
    prepareFolders();

    auto engine = std::make_unique<XPlateEngine>(model.toStdString(), m_documents.toStdString());
    if (!engine->ok()) {
        m_error = QString::fromStdString(engine->error()).trimmed();
        qCWarning(lcScanner).noquote() << m_error;
        return;
    }
    // The engine is stored only after it loaded, so isReady() and every other call see either a
    // working engine or none.
    anpr = std::move(engine);
}

libANPR_iOS::~libANPR_iOS() = default;

void libANPR_iOS::prepareFolders()
{
    if (m_documents.isEmpty())
        return;
    QDir(joined(m_documents, QStringLiteral("log"))).removeRecursively();
    for (const char *folder : {"log/blobs", "photos", "log/blobs_learning", "log/photos_wrong"})
        QDir().mkpath(joined(m_documents, QString::fromLatin1(folder)));
}

cv::Mat libANPR_iOS::MatFromUIImage(const QImage &image)
{
    if (image.isNull())
        return {};
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    // The view borrows rgba's pixels without copying, so rgba must outlive cvtColor; the returned
    // bgr holds its own pixels.
    const cv::Mat view(rgba.height(), rgba.width(), CV_8UC4, const_cast<uchar *>(rgba.constBits()),
                       static_cast<size_t>(rgba.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(view, bgr, cv::COLOR_RGBA2BGR);
    return bgr;
}

QString libANPR_iOS::scan(const QImage &image, bool *isValid, bool isSquare, float *minAccuracy, float *avgAccuracy)
{
    bool valid = false;
    float minAcc = 0.0f;
    float avgAcc = 0.0f;
    QString text;
    bool refused = true;
    if (anpr) {
        const std::optional<std::string> plate =
            anpr->scan(MatFromUIImage(image), isSquare, true, valid, minAcc, avgAcc);
        // A missing reading is a refusal: the accuracies then keep the caller's values, while
        // *isValid is still written.
        refused = !plate.has_value();
        text = plateText(plate);
    }
    if (isValid)
        *isValid = valid;
    if (!refused) {
        if (minAccuracy)
            *minAccuracy = minAcc;
        if (avgAccuracy)
            *avgAccuracy = avgAcc;
    }
    return text;
}

void libANPR_iOS::resetScan()
{
    if (anpr)
        anpr->reset();
}

QString libANPR_iOS::scanDebug(const QImage &image, bool isSquare, const QString &expectedPlate)
{
    if (!m_documents.isEmpty()) {
        const QString blobs = joined(m_documents, QStringLiteral("log/blobs"));
        // Each debug scan starts from an empty blobs folder, so what the engine leaves there
        // belongs to this frame only.
        QDir(blobs).removeRecursively();
        QDir().mkpath(blobs);
    }
    if (!anpr)
        return {};
    const QString result = plateText(anpr->scan_single(MatFromUIImage(image), isSquare));
    if (result == expectedPlate) {
        qCInfo(lcScanner) << "correct!!";
        return result;
    }
    // The file name pairs the expected text with the found text, e.g. "AB123" read as "AB12?"
    // gives "AB123.found_AB12?.png".
    const QString path = QStringLiteral("%1/%2.found_%3.png")
                             .arg(joined(m_documents, QStringLiteral("log/photos_wrong")), fileNamePart(expectedPlate),
                                  fileNamePart(result));
    qCInfo(lcScanner).noquote() << QStringLiteral("ERROR <--------------------------------- %1").arg(path);
    image.save(path, "PNG");
    return result;
}

bool libANPR_iOS::train(const QString &folder)
{
    return anpr && anpr->train(folder.toStdString());
}

void libANPR_iOS::generateBlobs(const QString &, const QImage &image)
{
    if (anpr)
        anpr->generate_blobs(MatFromUIImage(image));
}
