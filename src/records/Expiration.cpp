/*
 * Builds deadline records and their JSON form, and makes the date and action text of a deadline
 * the user enters. The seven-argument constructor forwards to the eight-argument one with the
 * current time, so the urgency class reflects the clock at construction. The class is never
 * recomputed, so a kept record crossing the 30- or 60-day mark keeps its old class until it is
 * rebuilt.
 */
#include "records/Expiration.h"

#include <QLocale>
#include <QTime>

Expiration::Expiration(const QDateTime &when, const QString &description, const QString &action, bool setByUser,
                       const QString &plate, bool completed, int identifier)
    : Expiration(when, description, action, setByUser, plate, completed, identifier, QDateTime::currentDateTime())
{
}

Expiration::Expiration(const QDateTime &when, const QString &description, const QString &action, bool setByUser,
                       const QString &plate, bool completed, int identifier, const QDateTime &now)
    : m_identifier(identifier)
    , m_when(when)
    , m_description(description)
    , m_action(action)
    , m_status(urgencyClass(when, completed, now))
    , m_plate(plate)
    , m_setByUser(setByUser)
{
}

int Expiration::urgencyClass(const QDateTime &when, bool completed, const QDateTime &now)
{
    if (completed)
        return Completed;
    // Seconds from the deadline to now: positive once it has passed.
    const double d = double(when.msecsTo(now)) / 1000.0;
    // A completed deadline is Completed whatever its date. At exactly the deadline d is 0, not
    // above 0, so it is still Urgent. 45 days ahead gives d = −3,888,000, not above −2,592,000 but
    // above −5,184,000, so Warning; exactly 30 days ahead also gives Warning.
    if (d > 0)
        return Expired;
    if (d > -2592000.0) // 30 days
        return Urgent;
    if (d > -5184000.0) // 60 days
        return Warning;
    return NoWarning;
}

QJsonObject Expiration::toJson() const
{
    // "when" is seconds since the epoch with a fractional part, and "completed" is derived from
    // the status rather than stored.
    return QJsonObject{
        {QStringLiteral("identifier"), m_identifier},
        {QStringLiteral("when"), double(m_when.toMSecsSinceEpoch()) / 1000.0},
        {QStringLiteral("whenLocal"), m_when.toLocalTime().toString(Qt::ISODate)},
        {QStringLiteral("description"), m_description},
        {QStringLiteral("action"), m_action},
        {QStringLiteral("status"), m_status},
        {QStringLiteral("plate"), m_plate},
        {QStringLiteral("setByUser"), m_setByUser},
        {QStringLiteral("completed"), isCompleted()},
    };
}

QDateTime Expiration::userDeadlineDate(const QDate &day)
{
    return QDateTime(day, QTime(10, 30, 0), Qt::LocalTime);
}

QString Expiration::userDeadlineAction(const QDate &day)
{
    // The locale is fixed, so the text is Italian whatever the system language.
    return QStringLiteral("Scadenza: ") + QLocale(QLocale::Italian, QLocale::Italy).toString(day, QLocale::LongFormat);
}
