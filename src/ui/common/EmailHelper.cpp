/*
 * Produces the HTML header and footer for composed mails: the product name and version, the host
 * operating system, the product icon, and links to the product, maker, store, support and sharing
 * pages. Every text or address is HTML-escaped before it is inserted. The operating-system text
 * can be overridden for tests through a function-local static.
 */
#include "ui/common/EmailHelper.h"

#include "ui/common/AppLinks.h"

#include <QSysInfo>
#include <QUrl>

#ifndef MOTORINA_PRODUCT_VERSION
// Builds that do not define the version get "0".
#define MOTORINA_PRODUCT_VERSION "0"
#endif

namespace {

// A function-local static created on first use. Empty means no override is set.
QString &osOverride()
{
    static QString text;
    return text;
}

QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

QString escUrl(const QUrl &url)
{
    // The URL is percent-encoded first and then HTML-escaped, so an ampersand in a query becomes
    // &amp; inside the href attribute.
    return url.toString(QUrl::FullyEncoded).toHtmlEscaped();
}

QString iconCell()
{
    return QStringLiteral("<td><a href=\"%1\"><img src=\"%2\" width=\"57\" height=\"57\" alt=\"Motorina\"></a></td>")
        .arg(escUrl(AppLinks::productSite()), escUrl(AppLinks::mailIcon()));
}

} // namespace

QString EmailHelper::productVersion()
{
    return QStringLiteral(MOTORINA_PRODUCT_VERSION);
}

QString EmailHelper::operatingSystemText()
{
    if (!osOverride().isEmpty())
        return osOverride();
    const QString pretty = QSysInfo::prettyProductName();
    // When the pretty name is empty, the product type and version are joined with a space instead.
    return pretty.isEmpty() ? QSysInfo::productType() + ' ' + QSysInfo::productVersion() : pretty;
}

void EmailHelper::setOperatingSystemTextForTesting(const QString &text)
{
    osOverride() = text;
}

QString EmailHelper::getHeader()
{
    const QString name = QStringLiteral("Motorina %1").arg(productVersion());
    const QString sentFrom = QStringLiteral("Spedito da un computer con %1").arg(operatingSystemText());
    return QStringLiteral("<table align=\"center\"><tr>") + iconCell()
           + QStringLiteral("<td width=\"10\"></td>")
           + QStringLiteral("<td><b style=\"font-size:30px\">%1</b><br><span style=\"font-size:14px\">%2</span></td>")
                 .arg(esc(name), esc(sentFrom))
           + QStringLiteral("</tr></table><hr><br>");
}

QString EmailHelper::getFooter()
{
    const QString name = QStringLiteral("Motorina %1").arg(productVersion());
    const QString line = QStringLiteral("<br><span style=\"font-size:12px;color:#2f2f2f\">%1</span>");
    QString text;
    text += QStringLiteral("<br><hr><table align=\"center\"><tr>") + iconCell() + QStringLiteral("<td width=\"10\"></td><td>");
    text += QStringLiteral("<b><a href=\"%1\">%2</a> by <a href=\"%3\">Vomel Mobile</a></b>")
                .arg(escUrl(AppLinks::productSite()), esc(name), escUrl(AppLinks::makerSite()));
    // The literal text already holds escaped quotes as markup. Only the inserted address is
    // escaped.
    text += line.arg(QStringLiteral("Se l'applicazione ti è piaciuta, per favore, lascia un commento o un "
                                    "&quot;5 stelle&quot; su <a href=\"%1\">AppStore</a>")
                         .arg(escUrl(AppLinks::appStorePage())));
    text += line.arg(QStringLiteral("Se invece hai trovato un difetto, non esitare a contattare il "
                                    "<a href=\"%1\">supporto</a> Vomel Mobile.")
                         .arg(escUrl(AppLinks::supportPage())));
    text += line.arg(QStringLiteral("Condividi Motorina su <a href=\"%1\">Facebook</a>").arg(escUrl(AppLinks::sharePage())));
    text += line.arg(QStringLiteral("e dai un'occhiata alle <a href=\"%1\">altre applicazioni</a> Vomel Mobile!")
                         .arg(escUrl(AppLinks::makerAppsPage())));
    text += QStringLiteral("</td></tr></table>");
    return text;
}
