#include "tax/BolloInfoByPlatePage.h"

#include "core/Logging.h"
#include "records/TextRules.h"

namespace {

QString textOf(const HtmlElement &element)
{
    return element.text.value_or(QString());
}

QString orDefault(const QString &text, const char *fallback)
{
    return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

} // namespace

std::optional<BolloByPlatePageData> BolloInfoByPlatePage::parse()
{
    m_pageData = BolloByPlatePageData();
    if (!fill()) {
        qCWarning(lcTax, "BolloInfoByPlatePage - parse error");
        return std::nullopt;
    }
    return m_pageData;
}

bool BolloInfoByPlatePage::fill()
{
    // Column count of the payment table.
    const qsizetype headers = eval(QStringLiteral("//th[@class='titcol']")).size();
    if (headers == 0)
        return false;
    const qsizetype columns = headers - 1 == 0 ? 1 : headers - 1;

    // Vehicle data: exactly 18 spans; the category code, the plate and the deadline as they are,
    // the others capitalised.
    const QList<HtmlElement> spans = eval(QStringLiteral("//span[@class='out4']"));
    if (spans.size() != 18)
        return false;
    for (int i = 0; i < 18; ++i) {
        QString text = textOf(spans.at(i));
        if (i != 0 && i != 1 && i != 17)
            text = TextRules::capitalized(text);
        m_pageData.field(i) = orDefault(text, "ND");
    }

    // Deadline and validity: first cell of the first and of the second row.
    const QList<HtmlElement> dates = eval(QStringLiteral("//td[@class='scaddx']"));
    if (dates.size() % columns != 0 || dates.size() < 2 * columns)
        return false;
    m_pageData.scadenza_next = orDefault(textOf(dates.at(0)), "ND");
    m_pageData.mesiValidita = orDefault(textOf(dates.at(columns)), "ND");

    // Amount due, interest and penalty: first cell of the first three rows.
    const QList<HtmlElement> amounts = eval(QStringLiteral("//td[@class='impdx']"));
    if (amounts.size() % columns != 0 || amounts.size() < 3 * columns)
        return false;
    m_pageData.tassaDovuta = orDefault(textOf(amounts.at(0)), "ND");
    m_pageData.interessi = orDefault(textOf(amounts.at(columns)), "0");
    m_pageData.sanzioni = orDefault(textOf(amounts.at(2 * columns)), "0");

    const QList<HtmlElement> totals = eval(QStringLiteral("//td[@class='totdx']"));
    if (totals.size() % columns != 0 || totals.isEmpty())
        return false;
    m_pageData.totale = orDefault(textOf(totals.at(0)), "ND");
    return true;
}
