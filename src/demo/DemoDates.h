#pragma once

#include "records/CostsGroup.h"

#include <QDate>
#include <QString>

// The days of the sample, all counted from the day of seeding; the profile, the tax records and
// the cost log share them so that they tell one story (the fine paid after the points were
// taken, the tax paid before its deadline).
namespace DemoDates {

// "dd/MM/yyyy", as the portal and the revenue agency write dates.
inline QString dayText(const QDate &day)
{
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

// "Giugno 2026", as the portal writes an inspection expiry (the month's last day counts).
inline QString monthAndYear(const QDate &day)
{
    return CostsGroup::monthStr(day.month()) + QLatin1Char(' ') + QString::number(day.year());
}

inline QDate endOfMonth(const QDate &day)
{
    return QDate(day.year(), day.month(), day.daysInMonth());
}

// The car's inspection falls due at the end of the month ten days ahead: within weeks.
inline QDate carInspectionMonth(const QDate &today)
{
    return today.addDays(10);
}

// The licence expires in a month and a half: within the 60-day warning.
inline QDate licenceExpiry(const QDate &today)
{
    return today.addDays(45);
}

// Points taken for the telephone at the wheel seven months ago; the fine was paid 12 days later.
inline QDate phoneFineDay(const QDate &today)
{
    return today.addMonths(-7);
}

// The car's tax was due at the end of the month two months ago and paid five days before.
inline QDate paidTaxDeadline(const QDate &today)
{
    return endOfMonth(today.addMonths(-2));
}

// The second car's tax was due at the end of the month four months ago and is still unpaid.
inline QDate lateTaxDeadline(const QDate &today)
{
    return endOfMonth(today.addMonths(-4));
}

} // namespace DemoDates
