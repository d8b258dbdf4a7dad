/*
 * Builds the row maps, fallback texts and registration address that the profile screens share. No
 * function keeps state; holderName reads the store, registrationPage reads the app configuration
 * and firstExistingPage checks the bundled resources on every call.
 */
#include "ui/portal/PortalRows.h"

#include "records/TextRules.h"
#include "core/AppConfig.h"
#include "store/DbManager.h"
#include "ui/common/UrlOpener.h"

#include <QFile>

namespace PortalRows {

QString textOrND(const OptionalText &text)
{
    // A missing value and an empty string both give "ND"; a value made only of spaces is returned
    // as it is.
    return text && !text->isEmpty() ? *text : QStringLiteral("ND");
}

QString holderName(const QString &userName)
{
    const std::optional<AdditionalDriverData> holder = DbManager::instance()->getAdditionalDataForUserByUsername(userName);
    // A holder name of only whitespace counts as no name, so the user name is shown instead; a
    // real name goes through TextRules::capitalized first.
    if (holder && holder->driverName && !holder->driverName->trimmed().isEmpty())
        return TextRules::capitalized(*holder->driverName);
    return userName;
}

QVariantMap row(const QString &title, const QString &detail, const QString &image, bool disclosure, bool selectable)
{
    // "centred" is always false here; emptyRow switches it on afterwards, so both kinds of row
    // carry the same keys.
    return {{"title", title},
            {"detail", detail},
            {"image", image},
            {"accessory", disclosure ? QStringLiteral("disclosure") : QString()},
            {"selectable", selectable},
            {"centred", false}};
}

QVariantMap emptyRow(const QString &title, const QString &detail)
{
    QVariantMap map = row(title, detail, {}, false, false);
    map.insert("centred", true);
    return map;
}

QUrl registrationPage()
{
    QUrl url = AppConfig::instance().url(QStringLiteral("portal"), QStringLiteral("registration_url"));
    // The path of the configured address is replaced; its scheme, host and any query are kept.
    url.setPath(QStringLiteral("/reg/app"));
    return url;
}

bool openRegistrationPage(QString *alertTitle, QString *alertMessage)
{
    const QUrl url = registrationPage();
    if (UrlOpener::open(url))
        return true;
    *alertTitle = UrlOpener::failureTitle();
    *alertMessage = UrlOpener::failureMessage(url);
    return false;
}

QString firstExistingPage(const QStringList &pages)
{
    for (const QString &page : pages) {
        // QFile cannot read "qrc:/" addresses, so each one is checked through its ":/" resource
        // path, while the page is returned in its original qrc form.
        if (QFile::exists(QString(page).replace(QLatin1String("qrc:/"), QLatin1String(":/"))))
            return page;
    }
    return {};
}

} // namespace PortalRows
