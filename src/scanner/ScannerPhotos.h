#pragma once

#include <QImage>
#include <QString>

#include <ctime>

// The scanner's saved pictures and the thumbnail of the locked plate.
namespace ScannerPhotos {

// Prefix "" → 12 letters; "photoOK" → "photoOK-" followed by `count` letters A-Z drawn from the
// standard generator seeded with `seconds` (the current time by default).
QString createUniqueIdentifier(const QString &prefix, int count, std::time_t seconds = std::time(nullptr));

struct Saved {
    QString platePath;   // empty when nothing was written
    QString framePath;
};

// Writes the shutter's pictures under <documents>/photos, each file whole (atomically):
//  - with a plate crop: "<id>-<plate>.png" and "<id>_full-<plate>.png", id from "photoOK";
//  - else with an unread crop: "<id>-(NO PLATE).png" and "<id>_full-(NO PLATE).png", id from "photoNO";
//  - else nothing. The plate text is reduced to letters and digits before it becomes part of a name.
Saved savePhotos(const QString &documentsFolder, const QString &plate, const QImage &scannedImage,
                 const QImage &veicoloImage, const QImage &lastCroppedImage, const QImage &lastFullImage);

// The locked plate's thumbnail: per pixel blue = red = 0 and green = 4/5 of
// int(0.3 * blue + 0.59 * green + 0.11 * red), alpha kept.
QImage greenMonochrome(const QImage &crop);

} // namespace ScannerPhotos
