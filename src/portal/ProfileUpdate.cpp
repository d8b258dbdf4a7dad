/*
 * Runs one driver-data download for a single user through DriverInfoManager and turns the
 * manager's notifications into this object's signals. start() resets the state, registers
 * observers on the default NotificationCenter that keep only notifications for this user name,
 * then asks the manager for the update and keeps the returned getter. finish() and cancel() both
 * remove every observer of this object, so at most one outcome is emitted per start(). m_changed
 * is set by the changed/not-changed notifications and read when the data-updated notification
 * arrives. The static text functions choose the Italian texts by screen and outcome.
 */
#include "portal/ProfileUpdate.h"

#include "core/NotificationCenter.h"
#include "portal/DriverInfoManager.h"
#include "portal/HttpGetter.h"

namespace {

// Title of every alert except a change reported on the profile overview.
const QString kWarning = QStringLiteral("Attenzione");
// Shared by both screens; the overview's alert adds a trailing space.
const QString kDataError = QStringLiteral(
    "I dati forniti dal portale contengono uno o più errori, controllare il proprio account eseguendo un login dal PC. "
    "Assicurarsi di aver immesso il numero di patente durante la registrazione sul portale. Se il problema non viene "
    "risolto contattare il supporto.");

} // namespace

ProfileUpdate::ProfileUpdate(const QString &userName, const QString &password, Screen screen, QObject *parent)
    : QObject(parent)
    , m_userName(userName)
    , m_password(password)
    , m_screen(screen)
{
}

ProfileUpdate::~ProfileUpdate()
{
    // Removes the observers and cancels a running request, so no callback reaches a destroyed
    // object.
    cancel();
}

void ProfileUpdate::start()
{
    // A second start() first drops the previous observers and request, so observers are never
    // registered twice.
    cancel();
    m_outcome.reset();
    m_changed = false;
    // Set before the network check, because finish() ignores calls while not running; without it
    // the ConnectionError below would never be emitted.
    m_running = true;
    DriverInfoManager *manager = DriverInfoManager::instance();
    // This finishes inside start() itself, so a caller must connect finished() before calling
    // start().
    if (!manager->canUpdateData()) {
        finish(ConnectionError);
        return;
    }

    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Keeps only notifications whose user name matches this update's; those for other users are
    // ignored.
    const auto mine = [this](const Notification &n) {
        return n.userInfo.value(PortalKeys::userNameDataKey).toString() == m_userName;
    };
    for (const QString &step : DriverInfoManager::progressNotificationNames()) {
        // step is captured by value so that each observer reports its own step name.
        center.addObserver(this, step, [this, mine, step](const Notification &n) {
            if (mine(n))
                emit progress(progressText(m_screen, step));
        });
    }
    // Not filtered by user name, so a slow answer posted for any download is reported here too.
    center.addObserver(this, DriverNotifications::serverSlowToAnswer,
                       [this](const Notification &) { emit serverSlow(slowText(m_screen)); });
    // These two carry no user name; the outcome that follows them does.
    center.addObserver(this, DriverNotifications::userInfoChanged, [this](const Notification &) { m_changed = true; });
    center.addObserver(this, DriverNotifications::userInfoNotChanged,
                       [this](const Notification &) { m_changed = false; });
    // Each terminal notification with its outcome; the empty optional for driverDataUpdated means
    // the outcome comes from m_changed.
    const struct {
        QString name;
        std::optional<Outcome> outcome; // none: Changed or NotChanged as announced before
    } outcomes[] = {
        {DriverNotifications::driverDataUpdated, std::nullopt},
        {DriverNotifications::loginError, LoginError},
        {DriverNotifications::connectionError, ConnectionError},
        {DriverNotifications::driverDataError, DataError},
    };
    for (const auto &o : outcomes) {
        // Example: userInfoChanged then driverDataUpdated for this user gives Changed;
        // driverDataUpdated with no announcement gives NotChanged, because start() reset
        // m_changed.
        center.addObserver(this, o.name, [this, mine, outcome = o.outcome](const Notification &n) {
            if (mine(n))
                finish(outcome.value_or(m_changed ? Changed : NotChanged));
        });
    }
    // Called after all observers are in place, so notifications posted during the call are already
    // seen.
    m_getter = manager->updateDataForUser(m_userName, m_password);
}

void ProfileUpdate::cancel()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    // Only a running download's request is cancelled; after finish() the getter is kept and left
    // alone.
    if (m_running && m_getter)
        m_getter->cancelRequest();
    m_running = false;
}

void ProfileUpdate::finish(Outcome outcome)
{
    // Drops a second outcome and any outcome arriving after cancel().
    if (!m_running)
        return;
    m_running = false;
    // Observers are removed before emitting, so a slot may call start() again without its new
    // observers being removed afterwards.
    NotificationCenter::defaultCenter().removeObserver(this);
    // Stored before the signal so that slots can already read outcome().
    m_outcome = outcome;
    emit finished(outcome, alertTitle(m_screen, outcome), alertMessage(m_screen, outcome));
}

QString ProfileUpdate::progressText(Screen screen, const QString &step)
{
    // The overview shows the step text alone; the new-profile screen puts a header line above it.
    if (screen == ProfileScreen)
        return step;
    return QStringLiteral("Download informazioni in corso:\n%1").arg(step);
}

QString ProfileUpdate::slowText(Screen screen)
{
    if (screen == ProfileScreen)
        return QStringLiteral("Il portale tarda a rispondere,\n si suggerisce di riprovare in un'altra fascia oraria.");
    return QStringLiteral("Il portale tarda a rispondere,\nl'applicazione continua ad attendere una risposta.\n"
                          "Se non si desidera attendere, riprovare in un'altra fascia oraria.");
}

QString ProfileUpdate::alertTitle(Screen screen, Outcome outcome)
{
    if (screen == ProfileScreen && outcome == Changed)
        return QStringLiteral("Dati modificati");
    // A title only when there is a message, so both are empty together; e.g. NewProfileScreen with
    // Changed gives two empty texts.
    return alertMessage(screen, outcome).isEmpty() ? QString() : kWarning;
}

QString ProfileUpdate::alertMessage(Screen screen, Outcome outcome)
{
    // The overview alerts only a change and a data error; the other outcomes go to its footer.
    if (screen == ProfileScreen) {
        switch (outcome) {
        case Changed:
            return QStringLiteral("Alcuni dati sono stati modificati dall'ultimo aggiornamento.");
        case DataError:
            return kDataError + QLatin1Char(' ');
        default:
            return QString();
        }
    }
    // The new-profile screen alerts only failures; Changed and NotChanged give empty texts.
    switch (outcome) {
    case LoginError:
        return QStringLiteral("Impossibile eseguire il login sul portale dell'automobilista.\n Controllare i campi Nome "
                              "Utente e Password e riprovare.");
    case ConnectionError:
        return QStringLiteral("Impossibile ottenere le informazioni, a causa di un problema di rete. Controllare lo "
                              "stato della connessione e riprovare.");
    case DataError:
        return kDataError;
    default:
        return QString();
    }
}

QString ProfileUpdate::footerMessage(Outcome outcome)
{
    switch (outcome) {
    case Changed:
        return QStringLiteral("Alcuni dati modificati dall'ultimo aggiornamento");
    case NotChanged:
        return QStringLiteral("Nessuna modifica dall'ultimo aggiornamento");
    case ConnectionError:
        return QStringLiteral("Errore di rete, impossibile aggiornare i dati");
    case LoginError:
        return QStringLiteral("Al momento non è possibile aggiornare i dati \n(nome utente/password errati o errore "
                              "server)");
    case DataError:
        // A data error already has its alert, so the footer stays empty.
        return QString();
    }
    // Reached only for a value outside the enum.
    return QString();
}
