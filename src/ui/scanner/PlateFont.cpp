/*
 * Returns the plate family at plateSize points when the font database lists it (matched regardless
 * of case); otherwise it logs and returns the fallback family at fallbackSize points.
 */
#include "ui/scanner/PlateFont.h"

#include "core/Logging.h"

#include <QFontDatabase>

namespace PlateFont {

QFont font(int plateSize, int fallbackSize)
{
    const QString family = QString::fromLatin1(kPlateFamily);
    if (QFontDatabase::families().contains(family, Qt::CaseInsensitive)) {
        QFont f(family);
        f.setPointSize(plateSize);
        return f;
    }
    qCInfo(lcUi, "Font defaulted to Helvetica");
    QFont f(QString::fromLatin1(kFallbackFamily));
    f.setPointSize(fallbackSize);
    return f;
}

} // namespace PlateFont
