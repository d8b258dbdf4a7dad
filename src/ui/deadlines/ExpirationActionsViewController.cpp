/*
 * Loads one deadline by id and builds its action rows from its state: toggle always, calendar only
 * while pending, edit only for a pending deadline of the user's, delete for any of the user's.
 * selectRow dispatches on the row's "action" key. Toggling rewrites the record and may change its
 * id, so m_expirationId follows the returned id before reloading. Calendar export only emits
 * eventData() for the QML event editor, which reports back through eventSaved or eventFailed.
 */
#include "ui/deadlines/ExpirationActionsViewController.h"

#include "core/PageViewReporter.h"
#include "deadlines/DeadlineActions.h"
#include "platform/CalendarEvent.h"
#include "store/DbManager.h"
#include "ui/common/EventEditorViewController.h"
#include "ui/deadlines/ExpirationCell.h"

#include <QVariantList>

ExpirationActionsViewController::ExpirationActionsViewController(QObject *parent)
    : QObject(parent)
{
}

void ExpirationActionsViewController::setExpirationId(int identifier)
{
    // The same id again does not reload; viewWillAppear reloads anyway.
    if (identifier == m_expirationId)
        return;
    m_expirationId = identifier;
    reload();
}

QVariantMap ExpirationActionsViewController::cell() const
{
    if (!m_expiration)
        return {};
    return ExpirationCell::cellData(*m_expiration);
}

void ExpirationActionsViewController::viewWillAppear()
{
    PageViewReporter::instance()->pageView(QStringLiteral("ExpirationActionsViewController"));
    reload();
}

void ExpirationActionsViewController::reload()
{
    // Loading brackets the synchronous read so the view can mark it.
    m_loading = true;
    emit loadingChanged();
    // A missing record leaves m_expiration empty: no rows, and cell() returns an empty map.
    m_expiration = DbManager::instance()->getExpirationWithId(m_expirationId);
    QList<QVariantMap> rows;
    if (m_expiration) {
        const bool completed = m_expiration->isCompleted();
        // The toggle row is always first. A completed automatic deadline shows only it, and a
        // pending deadline of the user's shows all four rows.
        if (completed)
            rows.append({{"action", "toggle"}, {"title", QStringLiteral("Scadenza completata.")},
                         {"detail", QStringLiteral("Click per renderla 'in corso'.")},
                         {"image", QStringLiteral("checkmark_checked.png")}});
        else
            rows.append({{"action", "toggle"}, {"title", QStringLiteral("Scadenza in corso.")},
                         {"detail", QStringLiteral("Click per renderla 'completata'.")},
                         {"image", QStringLiteral("checkmark_unchecked.png")}});
        if (!completed)
            rows.append({{"action", "calendar"}, {"title", QStringLiteral("Calendario")},
                         {"detail", QStringLiteral("Aggiungi nel calendario")}, {"image", QStringLiteral("calendar.png")}});
        if (!completed && m_expiration->setByUser())
            rows.append({{"action", "edit"}, {"title", QStringLiteral("Modifica")},
                         {"detail", QStringLiteral("Modifica data o descrizione")}, {"image", QStringLiteral("exp_edit.png")},
                         {"disclosure", true}});
        if (m_expiration->setByUser())
            rows.append({{"action", "delete"}, {"title", QStringLiteral("Elimina")},
                         {"detail", QStringLiteral("Elimina questa scadenza")}, {"image", QStringLiteral("exp_delete.png")}});
    }
    m_rowModel.setRows(rows);
    m_loading = false;
    emit loadingChanged();
    emit expirationChanged();
}

void ExpirationActionsViewController::selectRow(int index)
{
    // An index with no row yields an empty action, and nothing happens.
    const QString action = m_rowModel.get(index).value(QStringLiteral("action")).toString();
    if (action == QLatin1String("toggle"))
        toggleFinished();
    else if (action == QLatin1String("calendar"))
        addToCalendar();
    else if (action == QLatin1String("edit"))
        emit openEditor(m_expirationId);
    else if (action == QLatin1String("delete"))
        deleteExpiration();
}

void ExpirationActionsViewController::toggleFinished()
{
    if (!m_expiration)
        return;
    // setFinished returns the identifier the record has afterwards, which can differ from the old
    // one; a negative value means the write failed.
    const int identifier = DeadlineActions::setFinished(*DbManager::instance(), m_expirationId, !m_expiration->isCompleted());
    if (identifier < 0) {
        emit alert(QStringLiteral("Attenzione"), QStringLiteral("Impossibile aggiornare la scadenza."));
        // After a failure the reload shows the state actually stored.
        reload();
        return;
    }
    // The new id is kept so the reload and later actions find the rewritten record.
    m_expirationId = identifier;
    reload();
}

QVariantMap ExpirationActionsViewController::eventData() const
{
    if (!m_expiration)
        return {};
    return EventEditorViewController::toMap(CalendarEvent::forDeadline(*m_expiration));
}

void ExpirationActionsViewController::addToCalendar()
{
    // The guard repeats the row condition: a completed deadline is never exported.
    if (!m_expiration || m_expiration->isCompleted())
        return;
    emit openEventEditor(eventData());
}

void ExpirationActionsViewController::eventSaved()
{
    emit alert(QStringLiteral("Scadenza Salvata"), QStringLiteral("La scadenza è stata aggiunta al calendario."));
}

void ExpirationActionsViewController::eventFailed()
{
    emit alert(QStringLiteral("Attenzione"), QStringLiteral("Non è stato possibile salvare la scadenza nel calendario."));
}

void ExpirationActionsViewController::deleteExpiration()
{
    // Automatic deadlines are never deleted here, even through a stale row.
    if (!m_expiration || !m_expiration->setByUser())
        return;
    if (!DbManager::instance()->deleteUserSetExpirationWithId(m_expirationId)) {
        emit alert(QStringLiteral("Attenzione"), QStringLiteral("Impossibile eliminare la scadenza."));
        return;
    }
    // On success the screen closes without reloading, since the record no longer exists.
    emit closeRequested();
}
