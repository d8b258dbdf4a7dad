/*
 * Turns the portal overview page into a GeneralInfoPageData by reading table cells by position
 * through XPath queries. parse() resets the record, then reads vehicles, points balance and
 * inspection centres in that order. Only the points and centre steps can reject the page. A cell
 * with no text becomes "ND". The static link reader lets the session find the points-statement
 * address in the same page.
 */
#include "portal/GeneralInfoPage.h"

#include "core/Logging.h"
#include "records/TextRules.h"

namespace {

// Placeholder for a cell that has no text.
const QString kNotAvailable = QStringLiteral("ND");

QString cellText(const QList<HtmlElement> &cells, int i)
{
    return cells.at(i).text.value_or(kNotAvailable);
}

QString capitalizedCell(const QList<HtmlElement> &cells, int i)
{
    const std::optional<QString> &text = cells.at(i).text;
    return text ? TextRules::capitalized(*text) : kNotAvailable;
}

} // namespace

std::optional<GeneralInfoPageData> GeneralInfoPage::parse()
{
    m_pageData = GeneralInfoPageData();
    // The vehicle list may stop early; that alone does not make the page unreadable.
    parseVehicleInfos();
    if (!parseDriverLicenseInfos())
        return std::nullopt;
    if (!parseAssistanceCenters())
        return std::nullopt;
    return m_pageData;
}

bool GeneralInfoPage::parseVehicleInfos()
{
    // Row -1 is the first vehicle, whose id has no suffix; the rest are _0, _1 and so on. With
    // three vehicles, the query for _2 finds no cells and ends the loop.
    for (int row = -1;; ++row) {
        const QString xpath = row < 0
            ? QStringLiteral("//table/tr[@id='datiSintesiVeicoliTableBody']/td")
            : QStringLiteral("//table/tr[@id='datiSintesiVeicoliTableBody_%1']/td").arg(row);
        const QList<HtmlElement> cells = eval(xpath);
        if (cells.isEmpty())
            return true;
        // A short row ends the list but keeps the vehicles already added.
        if (cells.size() < 10) {
            qCInfo(lcPortal, "Vehicle row with %d cells, vehicle list ends here", int(cells.size()));
            return false;
        }
        // Column 1 is passed last, and columns 1 and 6 are kept uncapitalized; column 9 is not
        // read.
        m_pageData.addVehicleWithType(capitalizedCell(cells, 0), capitalizedCell(cells, 2), capitalizedCell(cells, 3),
                                      capitalizedCell(cells, 4), capitalizedCell(cells, 5), cellText(cells, 6),
                                      capitalizedCell(cells, 7), capitalizedCell(cells, 8), cellText(cells, 1));
    }
}

bool GeneralInfoPage::parseDriverLicenseInfos()
{
    const QList<HtmlElement> cells = eval(QStringLiteral("//table[@summary='Saldo punti patente']/tr/td"));
    if (cells.size() < 3) {
        qCInfo(lcPortal, "Points table not found");
        return false;
    }
    const int points = TextRules::leadingInt(cells.at(2).text.value_or(QString()));
    // Only a balance from 0 to 30 is accepted.
    if (points > 30 || points < 0) {
        qCInfo(lcPortal, "Points balance out of range: %d", points);
        return false;
    }
    m_pageData.driverLicensePoints = points;
    return true;
}

bool GeneralInfoPage::parseAssistanceCenters()
{
    const QList<HtmlElement> cells = eval(QStringLiteral("//table[@id='tableRicercaOfficine']/tr/td"));
    // An empty centre table passes the check and adds no centres; otherwise each centre takes 7
    // cells.
    if (cells.size() % 7 != 0) {
        qCInfo(lcPortal, "Inspection centre table with %d cells", int(cells.size()));
        return false;
    }
    for (int i = 0; i + 7 <= cells.size(); i += 7) {
        // Column 3 of each centre is skipped.
        m_pageData.addAssistanceCenterWithName(capitalizedCell(cells, i), capitalizedCell(cells, i + 1),
                                               capitalizedCell(cells, i + 2), capitalizedCell(cells, i + 4),
                                               capitalizedCell(cells, i + 5), capitalizedCell(cells, i + 6));
    }
    return true;
}

std::optional<QString> GeneralInfoPage::getLinkForEstrattoConto(const QByteArray &contentData)
{
    const QList<HtmlElement> links = HtmlDocument(contentData).eval(QStringLiteral("//a[@id='linkEstrattoConto']"));
    if (links.size() != 1)
        return std::nullopt;
    return links.at(0).attribute(QStringLiteral("href"));
}
