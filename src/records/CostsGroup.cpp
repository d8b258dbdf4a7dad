/*
 * Builds the Italian display texts of one month's cost group from its month, year and seven
 * category totals. description() joins the title, one line per category and the total, with a
 * blank line after the title. The overloads that take a name list let a caller supply category
 * names other than the ones stored in the group.
 */
#include "records/CostsGroup.h"

#include "records/CostFormat.h"
#include "records/MaintenanceTask.h"

namespace {

// Indexed by month - 1.
const char *const kMonths[] = {"Gennaio", "Febbraio", "Marzo",     "Aprile",  "Maggio",   "Giugno",
                               "Luglio",  "Agosto",   "Settembre", "Ottobre", "Novembre", "Dicembre"};
const char *const kMonthsShort[] = {"Gen", "Feb", "Mar", "Apr", "Mag", "Giu",
                                    "Lug", "Ago", "Set", "Ott", "Nov", "Dic"};

} // namespace

double CostsGroup::total() const
{
    // Summed in double; totalStr() narrows the sum to single precision before formatting it.
    return totalCat1 + totalCat2 + totalCat3 + totalCat4 + totalCat5 + totalCat6 + totalCat7;
}

double CostsGroup::totalCat(int category) const
{
    switch (category) {
    case 1: return totalCat1;
    case 2: return totalCat2;
    case 3: return totalCat3;
    case 4: return totalCat4;
    case 5: return totalCat5;
    case 6: return totalCat6;
    case 7: return totalCat7;
    // Any other id, including 0, counts as no cost.
    default: return 0;
    }
}

QString CostsGroup::monthStr(int month)
{
    // An out-of-range month, such as 0 in a default group, gives the empty text.
    return month >= 1 && month <= 12 ? QString::fromUtf8(kMonths[month - 1]) : QString();
}

QString CostsGroup::monthStrShort(int month)
{
    return month >= 1 && month <= 12 ? QString::fromUtf8(kMonthsShort[month - 1]) : QString();
}

QString CostsGroup::name() const
{
    // Month text first, then the year; a default group (month 0, year 0) gives " 0".
    return QStringLiteral("%1 %2").arg(monthStr(month)).arg(year);
}

QString CostsGroup::label() const
{
    return monthStrShort(month);
}

QString CostsGroup::titleStr() const
{
    return QStringLiteral("Costi di %1").arg(name());
}

QString CostsGroup::bodyStr() const
{
    return bodyStr(categoryNames);
}

QString CostsGroup::bodyStr(const QStringList &categoryNames) const
{
    QString body;
    // Always seven lines, joined by newlines with none after the last.
    for (int category = 1; category <= 7; ++category) {
        // A store with fewer than seven categories leaves the missing names empty.
        const QString name = category <= categoryNames.size() ? categoryNames.at(category - 1) : QString();
        // Each total with a dot and two decimals: 12.5 gives "<name>: 12.50€".
        body += name + QStringLiteral(": ") + CostFormat::fixed(totalCat(category), 2) + QStringLiteral("€");
        if (category < 7)
            body += QLatin1Char('\n');
    }
    return body;
}

QString CostsGroup::totalStr() const
{
    // The sum goes through single precision first, while the category lines format their totals in
    // double.
    return QStringLiteral("TOTALE: %1€").arg(CostFormat::fixed(CostFormat::single(total()), 2));
}

QString CostsGroup::description() const
{
    // titleStr(), a blank line, the seven category lines, then the total line.
    return QStringLiteral("%1\n\n%2\n%3").arg(titleStr(), bodyStr(), totalStr());
}

QString CostsGroup::description(const QStringList &categoryNames) const
{
    return QStringLiteral("%1\n\n%2\n%3").arg(titleStr(), bodyStr(categoryNames), totalStr());
}
