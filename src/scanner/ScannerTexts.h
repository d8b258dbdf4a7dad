/*
 * Builds the scanner's Italian messages for the user as fixed literals. The variants for a path or
 * a folder put their argument into the %1 placeholder between guillemets with QString::arg.
 */
#pragma once

#include <QString>

// The scanner's messages for the user.
namespace ScannerTexts {

inline QString noCamera()
{
    return QStringLiteral("Nessuna fotocamera disponibile.");
}
inline QString cameraUnusable()
{
    return QStringLiteral("Impossibile usare la fotocamera.");
}
inline QString unreadableVideo(const QString &path)
{
    return QStringLiteral("Impossibile leggere il video «%1».").arg(path);
}
inline QString noImages(const QString &folder)
{
    return QStringLiteral("Nessuna immagine leggibile nella cartella «%1».").arg(folder);
}
inline QString missingPath(const QString &path)
{
    return QStringLiteral("«%1» non esiste.").arg(path);
}

} // namespace ScannerTexts
