#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class HttpGetter;

// One download of a profile's driver data through DriverInfoManager, as a screen follows it:
// it starts the manager's update, observes the manager's notifications for this user name and
// turns them into progress texts and one outcome with the Italian texts to show. A screen (or
// the command-line tool, with a local event loop) connects to the signals, calls start() and
// keeps the object until finished() or until it calls cancel().
//
// The texts follow the screen that runs the update: the new-profile screen reports failures by
// alert and shows the progress in its feedback label; the profile overview reports a change and
// a data error by alert and everything else in its footer (footerMessage()).
class ProfileUpdate : public QObject
{
    Q_OBJECT
public:
    enum Outcome {
        Changed,         // "userInfoChanged": the records differed (or none were stored) and were stored
        NotChanged,      // "userInfoNotChanged": same records, only the update time renewed
        LoginError,      // "loginErrorNotification"
        ConnectionError, // "connectionErrorNotification", or no network at start()
        DataError,       // "driverDataErrorNotification"
    };
    Q_ENUM(Outcome)

    enum Screen {
        NewProfileScreen, // adding a profile ("Accesso al Portale")
        ProfileScreen,    // refreshing a stored profile (its overview)
    };

    ProfileUpdate(const QString &userName, const QString &password, Screen screen = NewProfileScreen,
                  QObject *parent = nullptr);
    ~ProfileUpdate() override;

    QString userName() const { return m_userName; }
    Screen screen() const { return m_screen; }
    bool isRunning() const { return m_running; }
    // The outcome once finished() has been emitted.
    std::optional<Outcome> outcome() const { return m_outcome; }

    // Starts the download. Without a usable network it finishes at once with ConnectionError
    // and no request is made.
    void start();
    // Stops the download; nothing is emitted afterwards.
    void cancel();

    static bool isSuccess(Outcome outcome) { return outcome == Changed || outcome == NotChanged; }
    // The text shown for one of the portal session's progress steps ("2/6 - Login effettuato...").
    static QString progressText(Screen screen, const QString &step);
    // The text shown while the portal is slow to answer.
    static QString slowText(Screen screen);
    // The alert of an outcome; both empty when the screen shows none.
    static QString alertTitle(Screen screen, Outcome outcome);
    static QString alertMessage(Screen screen, Outcome outcome);
    // The profile overview's footer message after an outcome (empty after a data error).
    static QString footerMessage(Outcome outcome);

signals:
    // A progress step of the portal session, as text to show.
    void progress(const QString &text);
    // No answer from the portal for a while; the download goes on.
    void serverSlow(const QString &text);
    // The one outcome, with its alert (title and message empty when the screen shows none).
    void finished(ProfileUpdate::Outcome outcome, const QString &title, const QString &message);

private:
    void finish(Outcome outcome);

    QString m_userName;
    QString m_password;
    Screen m_screen;
    bool m_running = false;
    bool m_changed = false;
    std::optional<Outcome> m_outcome;
    std::shared_ptr<HttpGetter> m_getter; // kept after the outcome: it may still be on the call stack
};
