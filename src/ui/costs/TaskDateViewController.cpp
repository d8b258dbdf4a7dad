/*
 * Holds the chosen date of a cost and never lets it fall before the editor's earliest allowed
 * date. Each accepted date goes straight to the EditMaintenanceTaskViewController set as delegate.
 * The day, month, year and arrow setters all build a full date and go through setSelectedDate, so
 * the clamp and the hand-over happen in one place.
 */
#include "ui/costs/TaskDateViewController.h"

#include "ui/costs/CostsUi.h"
#include "ui/costs/EditMaintenanceTaskViewController.h"

TaskDateViewController::TaskDateViewController(QObject *parent)
    : QObject(parent)
{
}

void TaskDateViewController::setSelectedDate(const QDate &date)
{
    // An invalid date, such as unreadable ISO text, is ignored and the previous date stays.
    if (!date.isValid())
        return;
    const QDate taken = std::max(date, EditMaintenanceTaskViewController::earliestDate());
    m_date = taken;
    if (m_delegate)
        m_delegate->changeSelectedDate(m_date);
    // Also when unchanged: a date refused as too early must show the one taken instead.
    emit selectedDateChanged();
}

QString TaskDateViewController::dateText() const
{
    return CostsUi::locale().toString(m_date, QStringLiteral("dddd d MMMM yyyy"));
}

int TaskDateViewController::minimumYear() const
{
    return EditMaintenanceTaskViewController::earliestDate().year();
}

int TaskDateViewController::maximumYear() const
{
    // Next year is the top, unless the held date is later still, so a stored future date stays
    // reachable.
    return std::max(QDate::currentDate().year() + 1, m_date.year());
}

QObject *TaskDateViewController::delegate() const
{
    return m_delegate.data();
}

void TaskDateViewController::setDelegate(QObject *delegate)
{
    // An object of any other type leaves the delegate null, and no date is handed on.
    m_delegate = qobject_cast<EditMaintenanceTaskViewController *>(delegate);
    emit delegateChanged();
}

void TaskDateViewController::setParts(int year, int month, int day)
{
    // An impossible part is ignored as a whole.
    if (month < 1 || month > 12 || year < 1 || day < 1)
        return;
    const QDate first(year, month, 1);
    // The day is cut to the month's length: 31 March with setMonth(2) in a 28-day February gives
    // 28 February.
    setSelectedDate(QDate(year, month, std::min(day, first.daysInMonth())));
}

void TaskDateViewController::setDay(int day)
{
    setParts(year(), month(), day);
}

void TaskDateViewController::setMonth(int month)
{
    setParts(year(), month, day());
}

void TaskDateViewController::setYear(int year)
{
    setParts(year, month(), day());
}

void TaskDateViewController::addDays(int days)
{
    setSelectedDate(m_date.addDays(days));
}
