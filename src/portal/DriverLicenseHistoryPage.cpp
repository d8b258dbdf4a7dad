#include "portal/DriverLicenseHistoryPage.h"

#include "core/Logging.h"
#include "records/TextRules.h"

std::optional<DriverLicenseHistoryPageData> DriverLicenseHistoryPage::parse()
{
    m_pageData = DriverLicenseHistoryPageData();
    if (!parseAdditionalDriverData())
        return std::nullopt;
    if (!parseHistoryData())
        return std::nullopt;
    return m_pageData;
}

bool DriverLicenseHistoryPage::parseAdditionalDriverData()
{
    const QList<HtmlElement> cells = eval(QStringLiteral("//table[@summary='Estratto conto punti patente']/tr/td"));
    if (cells.size() != 6) {
        qCInfo(lcPortal, "Driver table with %d cells", int(cells.size()));
        return false;
    }
    AdditionalDriverData driver;
    driver.driverLicenseNumber = cells.at(1).text;
    driver.birthDate = cells.at(2).text;
    if (cells.at(3).text)
        driver.driverName = TextRules::capitalized(*cells.at(3).text);
    driver.licenseExpirationDate = cells.at(4).text;
    m_pageData.additionalDriverData = driver;
    return true;
}

namespace {

// Far beyond any real change of a licence's points (the balance runs from 0 to 30).
constexpr qint64 kMaxPointsDelta = 1000;

} // namespace

bool DriverLicenseHistoryPage::parseHistoryData()
{
    const QList<HtmlElement> cells = eval(QStringLiteral("//table[@summary='Elenco movimenti punti patente']/tr/td"));
    if (cells.size() % 6 != 0) {
        qCInfo(lcPortal, "History table with %d cells", int(cells.size()));
        return false;
    }
    for (int i = 0; i + 6 <= cells.size(); i += 6) {
        // The two point cells, added where they cannot overflow; a delta no licence can have
        // counts as one the page does not give, as a text without a number does.
        const qint64 sum = qint64(TextRules::leadingInt(cells.at(i + 1).text.value_or(QString())))
            + qint64(TextRules::leadingInt(cells.at(i + 2).text.value_or(QString())));
        const int points = (sum > kMaxPointsDelta || sum < -kMaxPointsDelta) ? 0 : int(sum);
        const QString description = TextRules::capitalized(cells.at(i + 3).text.value_or(QString()));
        const QString cause = TextRules::capitalized(cells.at(i + 5).text.value_or(QString()));

        const std::optional<QString> &updateDate = cells.at(i).text;
        const std::optional<QString> &eventDate = cells.at(i + 4).text;
        QString date;
        if (!eventDate)
            date = updateDate.value_or(QString());
        else if (!updateDate || eventDate == updateDate)
            date = *eventDate; // without an update date there is nothing to add
        else
            date = QStringLiteral("%1 (aggiornati il: %2)").arg(*eventDate, *updateDate);

        m_pageData.addEventWithDate(date, points, description, cause);
        qCInfo(lcPortal, "Added Event: %s - %d - %s - %s", qPrintable(date), points, qPrintable(description),
               qPrintable(cause));
    }
    return true;
}
