#pragma once

#include <QObject>
#include <QString>

// The calendar file that a desktop calendar subscribes to: "Scadenze.ics" in the documents
// folder always holds every pending deadline (automatic and the user's own) with its two
// reminders. Once started it is rewritten, atomically, after every change of the deadlines: a
// rebuild or a user deadline added or deleted ("expirationsDataChangedNotification") and a
// deadline edited, completed or reopened (DbManager::kExpirationEditedNotification). Event UIDs
// stay the same across rebuilds, so the calendar moves its events instead of duplicating them.
class DeadlineCalendarFeed : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kFileName = "Scadenze.ics";

    // The feed at defaultPath().
    explicit DeadlineCalendarFeed(QObject *parent = nullptr);
    explicit DeadlineCalendarFeed(const QString &path, QObject *parent = nullptr);

    // "Scadenze.ics" in the current documents folder.
    static QString defaultPath();
    QString path() const { return m_path; }

    // Writes the file now and follows every later change. Calling it again does nothing more.
    void start();
    // Stops following the changes; the file stays.
    void stop();
    bool isStarted() const { return m_started; }

    // Writes the file now from the store's pending deadlines; false with lastError() when the
    // store is not open (the previous file is then kept) or the file cannot be written.
    bool rewrite();
    QString lastError() const { return m_lastError; }

signals:
    void rewritten(bool ok);

private:
    QString m_path;
    QString m_lastError;
    bool m_started = false;
};
