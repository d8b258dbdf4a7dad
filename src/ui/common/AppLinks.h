#pragma once

#include <QUrl>

// The web addresses the screens and mails link to. The sites come from the [links] section of the
// configuration; the paths and the query key below are fixed.
namespace AppLinks {

QUrl productSite();   // links/product_site
QUrl makerSite();     // links/maker_site
QUrl supportPage();   // "/motorina_support/" on the maker's server
QUrl faqPage();       // "/faq" of the product site
QUrl sharePage();     // "/sharer/sharer.php?u=<product site host>" on links/share_url
QUrl appStorePage();  // links/app_store_url
QUrl makerAppsPage(); // links/maker_apps_url
QUrl mailIcon();      // the product icon used in mails, under links/mail_images_base_url
// A page under the maker's app list (links/maker_apps_url + "/" + path).
QUrl makerAppPage(const QString &path);

} // namespace AppLinks
