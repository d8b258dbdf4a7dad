/*
 * Gregorian calendar helpers used for deadlines: month lengths, a deadline time on a given day,
 * month arithmetic and reading an integer from the start of a text.
 */
#include "records/DateHelper.h"

#include <QCalendar>
#include <QTime>

#include <limits>

namespace DateHelper {

int getLastDayOfMonth(int month, int year)
{
    // Out-of-range months give 0 without consulting the calendar.
    if (month < 1 || month > 12)
        return 0;
    return QCalendar(QCalendar::System::Gregorian).daysInMonth(month, year);
}

int leadingInteger(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    // QChar::isSpace accepts any Unicode white space, not only the plain blank.
    while (i < n && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    qint64 value = 0;
    // Only ASCII digits count and reading stops at the first other character: "12abc" gives 12,
    // "abc" gives 0.
    while (i < n && text.at(i) >= u'0' && text.at(i) <= u'9') {
        value = value * 10 + (text.at(i).unicode() - u'0');
        // Capping at INT_MAX + 1 keeps the qint64 from overflowing on long digit runs:
        // "99999999999" returns INT_MAX, and "-2147483648" reaches 2147483648, which negates to
        // INT_MIN exactly.
        if (value > std::numeric_limits<int>::max())
            value = qint64(std::numeric_limits<int>::max()) + 1;
        ++i;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(value);
}

std::optional<QDateTime> deadlineDate(int day, int month, int year)
{
    const QCalendar gregorian(QCalendar::System::Gregorian);
    // Rejects dates such as 31 April or month 13 before a QDate is built, so nothing rolls over.
    if (!gregorian.isDateValid(year, month, day))
        return std::nullopt;
    const QDate date(year, month, day, gregorian);
    const QDateTime when(date, QTime(10, 30, 0), Qt::LocalTime);
    // An invalid local date-time also yields none.
    if (!when.isValid())
        return std::nullopt;
    return when;
}

QDateTime addMonthsClamped(const QDateTime &date, int months)
{
    // QDateTime::addMonths works in the Gregorian calendar, keeps the local time of day and
    // takes the month's last day when the day does not exist in the target month.
    return date.addMonths(months);
}

} // namespace DateHelper
