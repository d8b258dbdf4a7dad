#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// One deadline ("scadenza"): a licence renewal, a vehicle inspection, a tax payment or a
// deadline of the user's own. A plain value, read-only once built. The urgency class is worked
// out once, when the record is built, from the time left until `when`.
class Expiration
{
public:
    // Urgency classes.
    enum Status {
        NoWarning = 0, // 60 days or more ahead
        Warning = 1,   // within the next 60 days
        Urgent = 2,    // within the next 30 days
        Expired = 3,   // the date has passed
        Completed = 4, // marked completed by the user
    };

    Expiration() = default;
    // Arguments in the order the store reads them: date, description, action, set-by-user flag,
    // plate, completed flag, row identifier (0 for a record not stored yet).
    Expiration(const QDateTime &when, const QString &description, const QString &action, bool setByUser,
               const QString &plate, bool completed, int identifier);
    // Same, with the class worked out against `now` instead of the current time.
    Expiration(const QDateTime &when, const QString &description, const QString &action, bool setByUser,
               const QString &plate, bool completed, int identifier, const QDateTime &now);

    // The class of a deadline at `when`, seen at `now`.
    static int urgencyClass(const QDateTime &when, bool completed, const QDateTime &now);

    // A user deadline falls on its day at 10:30:00 local time; its action reads "Scadenza:" and
    // the day in the full date style of the Italian locale ("Scadenza: giovedì 31 gennaio 2013").
    static QDateTime userDeadlineDate(const QDate &day);
    static QString userDeadlineAction(const QDate &day);

    int identifier() const { return m_identifier; }
    QDateTime when() const { return m_when; }
    QString description() const { return m_description; }
    QString action() const { return m_action; }
    int status() const { return m_status; }
    QString plate() const { return m_plate; }
    bool setByUser() const { return m_setByUser; }
    bool isCompleted() const { return m_status == Completed; }

    // {identifier, when (seconds since 1970), whenLocal (ISO 8601 local time), description,
    //  action, status, plate, setByUser, completed}
    QJsonObject toJson() const;

private:
    int m_identifier = 0;
    QDateTime m_when;
    QString m_description;
    QString m_action;
    int m_status = NoWarning;
    QString m_plate;
    bool m_setByUser = false;
};
