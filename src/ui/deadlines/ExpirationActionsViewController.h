#pragma once

#include "records/Expiration.h"
#include "ui/common/RowListModel.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// One deadline with what can be done to it: complete it or set it pending again, copy it into the
// calendar with two reminders, edit or delete it when it is the user's own.
class ExpirationActionsViewController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ExpirationActionsViewModel)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(int expirationId READ expirationId WRITE setExpirationId NOTIFY expirationChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The deadline's cell (ExpirationCell data; empty when the deadline no longer exists).
    Q_PROPERTY(QVariantMap cell READ cell NOTIFY expirationChanged)
    Q_PROPERTY(RowListModel *rowModel READ rowModel CONSTANT)
public:
    explicit ExpirationActionsViewController(QObject *parent = nullptr);

    QString title() const { return QStringLiteral("Scadenza"); }
    int expirationId() const { return m_expirationId; }
    void setExpirationId(int identifier);
    bool loading() const { return m_loading; }
    QVariantMap cell() const;
    RowListModel *rowModel() { return &m_rowModel; }
    const std::optional<Expiration> &expiration() const { return m_expiration; }

    // The screen is shown: the record is read again.
    Q_INVOKABLE void viewWillAppear();
    // A row of the actions list (see the row maps' "action": toggle, calendar, edit, delete).
    Q_INVOKABLE void selectRow(int index);
    // The calendar event of the deadline as the event editor takes it: one hour from its date,
    // titled with the description, noted with the action, reminders a day and an hour before.
    Q_INVOKABLE QVariantMap eventData() const;
    // What the event editor reported: saved, or failed with its message.
    Q_INVOKABLE void eventSaved();
    Q_INVOKABLE void eventFailed();

signals:
    void expirationChanged();
    void loadingChanged();
    void alert(const QString &title, const QString &message);
    void openEditor(int expirationId);
    // The calendar event editor with eventData().
    void openEventEditor(const QVariantMap &event);
    // The deadline was deleted: the screen goes back.
    void closeRequested();

private:
    void reload();
    void toggleFinished();
    void addToCalendar();
    void deleteExpiration();

    RowListModel m_rowModel;
    int m_expirationId = -1;
    std::optional<Expiration> m_expiration;
    bool m_loading = false;
};
