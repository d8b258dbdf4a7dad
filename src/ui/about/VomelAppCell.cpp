/*
 * Builds the map that one list row reads. The icon is a file name under the bundled images, and
 * linkURL is the key that selectRow() reads back.
 */
#include "ui/about/VomelAppCell.h"

QVariantMap VomelAppCell::CreateCustomAppCellWithTitle(const QString &title, const QString &subtitle,
                                                       const QString &icon, const QUrl &link, bool isFree)
{
    return {{"title", title},
            {"subtitle", subtitle},
            {"icon", QStringLiteral("qrc:/images/") + icon},
            {"linkURL", link},
            {"isFree", isFree}};
}
