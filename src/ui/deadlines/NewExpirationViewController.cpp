/*
 * Backs the screen for a deadline of the user's. An id below zero means a new deadline, and an id
 * with a record loads it for editing or, for an automatic one, for viewing only. Dates travel as
 * "dd/MM/yyyy" text: parseDay reads them for the full-date preview, the arrow shifts and save.
 * save checks description, day and minimum in that order, then writes through DeadlineActions.
 */
#include "ui/deadlines/NewExpirationViewController.h"

#include "core/PageViewReporter.h"
#include "deadlines/DeadlineActions.h"
#include "store/DbManager.h"

#include <QLocale>

#include <algorithm>

NewExpirationViewController::NewExpirationViewController(QObject *parent)
    : QObject(parent)
{
}

void NewExpirationViewController::setExpirationId(int identifier)
{
    m_expirationId = identifier;
    // An id with no record also leaves m_expiration empty, so the screen behaves as a new deadline
    // while keeping that id for save.
    m_expiration = identifier < 0 ? std::nullopt : DbManager::instance()->getExpirationWithId(identifier);
    emit expirationChanged();
}

QString NewExpirationViewController::title() const
{
    if (!m_expiration)
        return QStringLiteral("Nuova Scadenza");
    return m_expiration->setByUser() ? QStringLiteral("Modifica") : QStringLiteral("Dettagli");
}

QDate NewExpirationViewController::date() const
{
    // A new deadline starts on today.
    return m_expiration ? m_expiration->when().date() : QDate::currentDate();
}

void NewExpirationViewController::viewWillAppear()
{
    PageViewReporter::instance()->pageView(QStringLiteral("NewExpirationViewController"));
}

QDate NewExpirationViewController::parseDay(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The two-digit form is tried first; the looser form then accepts single-digit days and
    // months.
    for (const QString &format : {QStringLiteral("dd/MM/yyyy"), QStringLiteral("d/M/yyyy")}) {
        const QDate day = QDate::fromString(trimmed, format);
        if (day.isValid())
            return day;
    }
    return {};
}

QString NewExpirationViewController::fullDateText(const QString &text) const
{
    const QDate day = parseDay(text);
    // The long form always uses the Italian locale, whatever the device's.
    return day.isValid() ? QLocale(QLocale::Italian, QLocale::Italy).toString(day, QLocale::LongFormat) : QString();
}

QString NewExpirationViewController::shiftedDateText(const QString &text, int days) const
{
    const QDate day = parseDay(text);
    if (!day.isValid())
        return text;
    // A shift is held at today: a day two days ahead moved by -5 becomes today.
    return std::max(day.addDays(days), minimumDate()).toString(QStringLiteral("dd/MM/yyyy"));
}

void NewExpirationViewController::save(const QString &description, const QString &dayText)
{
    // For an automatic deadline the call does nothing, with no alert.
    if (!editable())
        return;
    if (description.trimmed().isEmpty()) {
        emit alert(QStringLiteral("Attenzione"), QStringLiteral("Inserire una descrizione"));
        return;
    }
    const QDate day = parseDay(dayText);
    if (!day.isValid()) {
        emit alert(QStringLiteral("Attenzione"), QStringLiteral("Inserire una data valida (gg/mm/aaaa)"));
        return;
    }
    // A day already past is refused, except the one an edited deadline already has.
    if (day < minimumDate() && !(m_expiration && day == m_expiration->when().date())) {
        emit alert(QStringLiteral("Attenzione"), QStringLiteral("Scegliere una data da oggi in poi"));
        return;
    }
    const DeadlineActions::SaveResult result =
        DeadlineActions::saveUserDeadline(*DbManager::instance(), m_expirationId, day, description);
    // Any other result alerts with its text and leaves the screen open.
    switch (result) {
    case DeadlineActions::SaveResult::Saved:
    case DeadlineActions::SaveResult::NotFound: // deleted meanwhile: nothing to write
        emit closeRequested();
        return;
    default:
        emit alert(QStringLiteral("Attenzione"), DeadlineActions::saveResultText(result));
    }
}
