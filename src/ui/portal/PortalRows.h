#pragma once

#include "records/DriverRecords.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

// Pieces shared by the profile screens: row maps in the form the pages' delegates read, the
// "ND" of a missing value and the addresses of the screens of other tabs.
namespace PortalRows {

// The text shown for a record value: "ND" when it is absent or empty.
QString textOrND(const OptionalText &text);
// The licence holder's name as the lists show it ("Mario Rossi"), or the user name when the
// profile has no holder data.
QString holderName(const QString &userName);

// A row: title, detail, image, accessory ("disclosure" or ""), selectable.
QVariantMap row(const QString &title, const QString &detail, const QString &image = {}, bool disclosure = false,
                bool selectable = true);
// The row of an empty list: centred text, not selectable.
QVariantMap emptyRow(const QString &title, const QString &detail = {});

// The portal's registration page ("/reg/app" on the configured registration host).
QUrl registrationPage();
// Opens it in the browser; false, with the alert to show, when nothing opened it.
bool openRegistrationPage(QString *alertTitle, QString *alertMessage);

// The first of these QML pages that the app carries (qrc addresses); empty when none is.
QString firstExistingPage(const QStringList &pages);

} // namespace PortalRows
