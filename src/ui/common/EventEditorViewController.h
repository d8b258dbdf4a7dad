#pragma once

#include "platform/CalendarEvent.h"
#include "ui/common/RowListModel.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The event editor: title, start, end, notes and reminders of one calendar event. Saving writes
// the event as an iCalendar file and hands it to the desktop calendar program.
class EventEditorViewController : public QObject
{
    Q_OBJECT
    // In QML the sheet EventEditorSheet.qml carries the editor, and this view model the one below.
    QML_NAMED_ELEMENT(EventEditorViewModel)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString eventTitle READ eventTitle WRITE setEventTitle NOTIFY eventChanged)
    // Start and end as typed: "dd/MM/yyyy HH:mm" in local time.
    Q_PROPERTY(QString startText READ startText WRITE setStartText NOTIFY eventChanged)
    Q_PROPERTY(QString endText READ endText WRITE setEndText NOTIFY eventChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY eventChanged)
    // One row per reminder that can be chosen: title, checked.
    Q_PROPERTY(RowListModel *alarmModel READ alarmModel CONSTANT)
    Q_PROPERTY(bool loading READ loading CONSTANT)
    // Where the event files go; empty: "Eventi" in the documents folder.
    Q_PROPERTY(QString eventFolder READ eventFolder WRITE setEventFolder NOTIFY eventFolderChanged)
public:
    static constexpr const char *kDateFormat = "dd/MM/yyyy HH:mm";

    explicit EventEditorViewController(QObject *parent = nullptr);

    QString title() const { return QStringLiteral("Nuovo evento"); }
    QString eventTitle() const { return m_title; }
    void setEventTitle(const QString &title);
    QString startText() const { return m_startText; }
    void setStartText(const QString &text);
    QString endText() const { return m_endText; }
    void setEndText(const QString &text);
    QString notes() const { return m_notes; }
    void setNotes(const QString &notes);
    RowListModel *alarmModel() { return &m_alarmModel; }
    bool loading() const { return false; }

    // The event a screen hands over, as a map: uid, title, start, end (dates), notes, alarms
    // (minutes before the start).
    static QVariantMap toMap(const CalendarEvent &event);
    void setEvent(const CalendarEvent &event);
    // The event as the fields stand; `error` (Italian) says what is wrong when it cannot be made.
    CalendarEvent event(QString *error = nullptr) const;

    // The folder the event files go to ("Eventi" in the documents folder unless set).
    QString eventFolder() const;
    void setEventFolder(const QString &folder);

    Q_INVOKABLE void open(const QVariantMap &event);
    Q_INVOKABLE void toggleAlarm(int row);
    // Checks, writes and opens the event: saved() or failed(); a field the user must fix gives
    // alert() and the editor stays open.
    Q_INVOKABLE void save();
    Q_INVOKABLE void cancel();

signals:
    void eventChanged();
    void eventFolderChanged();
    void alert(const QString &title, const QString &message);
    // The event file is written and the calendar program has it.
    void saved(const QString &path);
    // Nothing could take the event (the file or the calendar program); `message` says why.
    void failed(const QString &message);
    void canceled();

private:
    void fillAlarms(const QList<int> &chosen);

    QString m_uid;
    QString m_title;
    QString m_startText;
    QString m_endText;
    QString m_notes;
    QString m_folder;
    QList<int> m_alarmMinutes; // the row's minutes
    QList<bool> m_alarmChecked;
    RowListModel m_alarmModel;
};
