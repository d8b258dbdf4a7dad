/*
 * Saves the shutter's pictures and builds the locked plate's thumbnail. savePhotos() uses the
 * valid crop and its frame when a valid crop exists, otherwise the last unread crop and its frame.
 * It draws one identifier for both files and writes each picture through writePng(). writePng()
 * uses QSaveFile, so a failed write leaves no partial file. createUniqueIdentifier() reseeds the C
 * generator with the given seconds on every call.
 */
#include "scanner/ScannerPhotos.h"

#include "core/Logging.h"

#include <QDir>
#include <QSaveFile>

#include <cstdlib>

namespace ScannerPhotos {

namespace {

const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Letters and digits of the plate text only: nothing else can reach a file name.
QString namePart(const QString &plate)
{
    QString part;
    for (const QChar c : plate) {
        // Only ASCII letters and digits are kept. For example, "AB 123-CD" becomes "AB123CD", and
        // a text of symbols only gives an empty part.
        if (c.unicode() < 128 && c.isLetterOrNumber())
            part += c;
    }
    return part;
}

// Writes the picture whole or not at all; the path on success, else empty.
QString writePng(const QImage &image, const QString &path)
{
    QSaveFile file(path);
    // Short-circuit order matters here: save runs only on an open file, and commit only after a
    // successful save. Without a commit, QSaveFile discards its temporary file.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        qCWarning(lcScanner, "Could not write %s", qPrintable(path));
        return {};
    }
    return path;
}

} // namespace

QString createUniqueIdentifier(const QString &prefix, int count, std::time_t seconds)
{
    QString id = prefix.isEmpty() ? QString() : prefix + QLatin1Char('-');
    // Because the generator is reseeded, the letters depend only on the seconds value and the
    // count: the same two inputs give the same identifier.
    std::srand(static_cast<unsigned>(seconds));
    for (int i = 0; i < count; ++i)
        id += QLatin1Char(kLetters[std::rand() % 26]);
    return id;
}

Saved savePhotos(const QString &documentsFolder, const QString &plate, const QImage &scannedImage,
                 const QImage &veicoloImage, const QImage &lastCroppedImage, const QImage &lastFullImage)
{
    QString id;
    QString label;
    const QImage *crop = nullptr;
    const QImage *frame = nullptr;
    if (!scannedImage.isNull()) {
        id = createUniqueIdentifier(QStringLiteral("photoOK"), 12);
        label = namePart(plate);
        crop = &scannedImage;
        frame = &veicoloImage;
        qCInfo(lcScanner, "saveScannedPhoto: scannedImage used");
    } else if (!lastCroppedImage.isNull()) {
        qCInfo(lcScanner, "saveScannedPhoto: lastCroppedImage used");
        id = createUniqueIdentifier(QStringLiteral("photoNO"), 12);
        // This label is used as it is, not passed through namePart(), so it keeps its space and
        // parentheses.
        label = QStringLiteral("(NO PLATE)");
        crop = &lastCroppedImage;
        frame = &lastFullImage;
    } else {
        return {};
    }

    const QString folder = documentsFolder + QStringLiteral("/photos");
    if (!QDir().mkpath(folder)) {
        qCWarning(lcScanner, "Could not create %s", qPrintable(folder));
        return {};
    }
    Saved saved;
    saved.platePath = writePng(*crop, QStringLiteral("%1/%2-%3.png").arg(folder, id, label));
    // A null full frame is skipped; framePath then stays empty while platePath may still be set.
    if (!frame->isNull())
        saved.framePath = writePng(*frame, QStringLiteral("%1/%2_full-%3.png").arg(folder, id, label));
    return saved;
}

QImage greenMonochrome(const QImage &crop)
{
    if (crop.isNull())
        return {};
    // Converting to ARGB32 lets each scan line be read as QRgb words.
    QImage out = crop.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            // For example, red 100, green 200 and blue 50 give 15 + 118 + 11 = 144, so the green
            // channel becomes 144 * 4 / 5 = 115.
            const int gray = int(0.3 * qBlue(p) + 0.59 * qGreen(p) + 0.11 * qRed(p));
            line[x] = qRgba(0, gray * 4 / 5, 0, qAlpha(p));
        }
    }
    return out;
}

} // namespace ScannerPhotos
