#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// Calendar helpers for the dates the deadlines are built from.
namespace DateHelper {

// Number of days (28 to 31) of `month` (1 to 12) of `year` in the Gregorian calendar; 0 for a
// month out of range.
int getLastDayOfMonth(int month, int year);

// The leading integer of a text: leading blanks skipped, an optional sign, then the digits.
// No digits read as 0; values beyond the int range are clamped.
int leadingInteger(const QString &text);

// The day at 10:30:00 local time, when day, month and year form an existing date; none for
// numbers out of range (day 0, month 13, 31 April), which must not roll over into another day.
std::optional<QDateTime> deadlineDate(int day, int month, int year);

// Adds `months` in the Gregorian calendar keeping the time of day; a day that the target month
// lacks becomes that month's last day (31 January + 1 month = last day of February).
QDateTime addMonthsClamped(const QDateTime &date, int months);

} // namespace DateHelper
