/*
 * Supplies the photo file dialog with its filters and start folder, and checks the chosen file
 * before emitting picked() with its absolute path.
 */
#include "ui/common/ImagePickerViewController.h"

#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>

ImagePickerViewController::ImagePickerViewController(QObject *parent)
    : QObject(parent)
{
}

QStringList ImagePickerViewController::nameFilters()
{
    QStringList patterns;
    for (const char *suffix : {"jpg", "jpeg", "png", "heic", "heif", "webp", "bmp", "gif", "tif", "tiff"}) {
        // Only suffixes for which this Qt has an image reader are offered. For example, without a
        // HEIC plugin, *.heic is left out.
        if (QImageReader::supportedImageFormats().contains(QByteArray(suffix)))
            patterns << QStringLiteral("*.%1").arg(QLatin1String(suffix));
    }
    // Uppercase names as cameras write them (IMG_0001.JPG).
    QStringList upper;
    for (const QString &pattern : std::as_const(patterns))
        upper << pattern.toUpper();
    // The lowercase patterns come first, then their uppercase copies, all in one filter string.
    return {QStringLiteral("Immagini (%1)").arg((patterns + upper).join(u' ')), QStringLiteral("Tutti i file (*)")};
}

QUrl ImagePickerViewController::startFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The pictures location may be unset or may not exist yet, and home is used in that case.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    return QUrl::fromLocalFile(folder);
}

void ImagePickerViewController::choose(const QUrl &file)
{
    const QString title = QStringLiteral("Immagine non valida");
    if (!file.isLocalFile()) {
        emit alert(title, QStringLiteral("Scegli una foto salvata su questo computer."));
        return;
    }
    const QString path = file.toLocalFile();
    QImageReader reader(path);
    // canRead() needs a reader that accepts the file, so an existing file that is not a readable
    // image is refused.
    if (!QFileInfo(path).isFile() || !reader.canRead()) {
        emit alert(title, QStringLiteral("Il file %1 non è un'immagine che si possa leggere.").arg(QFileInfo(path).fileName()));
        return;
    }
    emit picked(QFileInfo(path).absoluteFilePath());
}
