/*
 * Builds the app's web addresses from the links section of the configuration, adding fixed paths
 * or a query to the configured values.
 */
#include "ui/common/AppLinks.h"

#include "core/AppConfig.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace {

QString linkText(const char *key)
{
    return AppConfig::instance().value(QStringLiteral("links"), QString::fromLatin1(key));
}

// `base` (without trailing slashes) followed by `path`.
QUrl under(QString base, const QString &path)
{
    // Every trailing slash is removed before appending, so a base ending in two slashes still
    // joins the path with a single one.
    while (base.endsWith('/'))
        base.chop(1);
    return QUrl(base + path);
}

// Replaces the whole path and clears the query and fragment, so only the server part of the
// configured address remains.
QUrl withPath(QUrl url, const QString &path)
{
    url.setPath(path);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

} // namespace

namespace AppLinks {

QUrl productSite() { return QUrl(linkText("product_site")); }
QUrl makerSite() { return QUrl(linkText("maker_site")); }
QUrl supportPage() { return withPath(makerSite(), QStringLiteral("/motorina_support/")); }
QUrl faqPage() { return under(linkText("product_site"), QStringLiteral("/faq")); }

QUrl sharePage()
{
    QUrl url = withPath(QUrl(linkText("share_url")), QStringLiteral("/sharer/sharer.php"));
    QUrlQuery query;
    // The query carries only the product site's host name, not its full address.
    query.addQueryItem(QStringLiteral("u"), productSite().host());
    url.setQuery(query);
    return url;
}

QUrl appStorePage() { return QUrl(linkText("app_store_url")); }
QUrl makerAppsPage() { return QUrl(linkText("maker_apps_url")); }
QUrl mailIcon() { return under(linkText("mail_images_base_url"), QStringLiteral("/motorina_icon.png")); }

QUrl makerAppPage(const QString &path)
{
    // Leading slashes are stripped and exactly one is added, so "//a" and "a" both become "/a"
    // under the base, and an empty path gives "/".
    return under(linkText("maker_apps_url"), '/' + QString(path).remove(QRegularExpression(QStringLiteral("^/+"))));
}

} // namespace AppLinks
