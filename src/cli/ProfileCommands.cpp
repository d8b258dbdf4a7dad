// motorina-cli profile add / update: downloading a profile's driver records from the motorist
// portal.

#include "cli/CliCommand.h"

#include "portal/DriverInfoManager.h"
#include "portal/ProfileSummary.h"
#include "portal/ProfileUpdate.h"
#include "store/CredentialStore.h"
#include "store/DbManager.h"
#include "store/PasswordVault.h"

#include <QEventLoop>

#include <cstdio>

#include <termios.h>
#include <unistd.h>

namespace {

// Exit statuses of the profile commands (also listed in --help).
enum ExitStatus {
    // The statuses match the numbers given in the two commands' help texts.
    ExitOk = 0,
    ExitFailure = 1,     // profile missing or already present, store failure
    ExitUsage = 2,       // wrong arguments, no password on standard input
    ExitLogin = 3,       // the portal refused the user name or password
    ExitConnection = 4,  // network problem or time-out
    ExitData = 5,        // the portal's pages could not be read
};

// One line of standard input without its line end; nothing at end of input. On a terminal the
// typed characters are not shown.
std::optional<QString> readPasswordLine()
{
    const bool terminal = ::isatty(STDIN_FILENO) == 1;
    termios saved {};
    // Hiding and the prompt apply only to a terminal whose settings could be read; piped input is
    // read as it is, with no prompt.
    const bool hidden = terminal && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (hidden) {
        termios quiet = saved;
        // ECHO off hides the typed characters; ECHONL keeps the newline echoed, so Enter still
        // ends the line on screen.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        // Echo off before the prompt shows, so that nothing typed after it is ever echoed.
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        std::fputs("Password: ", stderr);
        std::fflush(stderr);
    }
    QByteArray line;
    int c;
    bool any = false;
    // Reads byte by byte up to the first newline; a last line without one is still returned.
    while ((c = std::getchar()) != EOF) {
        any = true;
        if (c == '\n')
            break;
        line.append(char(c));
    }
    // The saved terminal settings are put back on every path, including end of input.
    if (hidden)
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    // Only end of input before any byte gives nullopt; an empty line gives an empty string, which
    // callers also reject.
    if (!any)
        return std::nullopt;
    // Drops the carriage return of a CRLF line end.
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// Any other outcome, the successes among them, maps to ExitOk.
int exitStatus(ProfileUpdate::Outcome outcome)
{
    switch (outcome) {
    case ProfileUpdate::LoginError:
        return ExitLogin;
    case ProfileUpdate::ConnectionError:
        return ExitConnection;
    case ProfileUpdate::DataError:
        return ExitData;
    default:
        return ExitOk;
    }
}

// Downloads the profile and waits for the outcome, with the progress on standard error.
// Returns the exit status; `changed` tells which of the two successes it was.
int runUpdate(CliContext &ctx, const QString &userName, const QString &password, bool *changed)
{
    // Both add and update run with NewProfileScreen, so its progress and alert texts are used for
    // both.
    const ProfileUpdate::Screen screen = ProfileUpdate::NewProfileScreen;
    ProfileUpdate update(userName, password, screen);
    QEventLoop loop;
    // The screen's two-line progress text on one line.
    QObject::connect(&update, &ProfileUpdate::progress, &loop, [&ctx](QString text) {
        ctx.err << text.replace(QLatin1Char('\n'), QLatin1Char(' ')) << Qt::endl;
    });
    QObject::connect(&update, &ProfileUpdate::serverSlow, &loop,
                     [&ctx](const QString &text) { ctx.err << text << Qt::endl; });
    // The loop ends when the update reports finished.
    QObject::connect(&update, &ProfileUpdate::finished, &loop, &QEventLoop::quit);
    update.start();
    // The loop runs only while the update is still going, so an update that ends within start()
    // does not leave it waiting for a finished signal that has already come.
    if (update.isRunning())
        loop.exec();
    // No outcome at all is treated as a connection error (status 4).
    const ProfileUpdate::Outcome outcome = update.outcome().value_or(ProfileUpdate::ConnectionError);
    *changed = outcome == ProfileUpdate::Changed;
    if (ProfileUpdate::isSuccess(outcome))
        return ExitOk;
    return ctx.fail(ProfileUpdate::alertMessage(screen, outcome), exitStatus(outcome));
}

// When no password can be read back for the profile, the stored profile is kept, but later updates
// will have to take the password from standard input.
void warnIfPasswordNotKept(CliContext &ctx, const QString &userName)
{
    if (!DbManager::instance()->getPasswordForUser(userName))
        ctx.err << CredentialStore::unavailableMessage() << "\n"
                << "Per aggiornare il profilo usare 'profile update " << userName
                << "' scrivendo la password su una riga dello standard input." << Qt::endl;
}

int profileAdd(CliContext &ctx)
{
    QString userName;
    if (!ctx.takeSoleArgument(&userName))
        return ctx.fail(QStringLiteral("Uso: profile add UTENTE (password su una riga dello standard input)"), ExitUsage);
    DbManager *db = DbManager::instance();
    if (!db->isOpen())
        return ctx.fail(QStringLiteral("Impossibile aprire il database: %1").arg(db->databasePath()));
    if (db->isUserStored(userName.trimmed()))
        return ctx.fail(QStringLiteral("Utente già presente."), ExitFailure);
    // The password is read only after the database checks, so nothing is read for a profile that
    // already exists.
    const std::optional<QString> password = readPasswordLine();
    if (!password || password->isEmpty())
        return ctx.fail(QStringLiteral("Nome Utente e Password devono essere inseriti prima di poter effettuare il login."),
                        ExitUsage);

    bool changed = false;
    const int status = runUpdate(ctx, userName, *password, &changed);
    if (status != ExitOk)
        return status;
    // The update returned success, but the profile must also be in the database afterwards.
    if (!db->isUserStored(userName))
        return ctx.fail(QStringLiteral("Impossibile salvare il profilo nel database."), ExitFailure);
    warnIfPasswordNotKept(ctx, userName);
    if (ctx.json)
        ctx.printJson(ProfileSummary::load(userName).toJson());
    else
        ctx.out << "Profilo aggiunto: " << db->getRealNameForUserWithUsername(userName) << " (" << userName << ")"
                << Qt::endl;
    return ExitOk;
}

int profileUpdate(CliContext &ctx)
{
    const bool force = ctx.takeFlag(QStringLiteral("--force"));
    QString userName;
    if (!ctx.takeSoleArgument(&userName))
        return ctx.fail(QStringLiteral("Uso: profile update UTENTE [--force]"), ExitUsage);
    DbManager *db = DbManager::instance();
    if (!db->isUserStored(userName))
        return ctx.fail(QStringLiteral("Profilo non trovato: %1").arg(userName), ExitFailure);
    // Without --force, data from the last 24 hours is left as it is and the command succeeds
    // without logging in.
    if (!force && !DriverInfoManager::instance()->needDataUpdateForUser(userName)) {
        if (ctx.json)
            ctx.printJson(QJsonObject{{"aggiornato", false}, {"profilo", ProfileSummary::load(userName).toJson()}});
        else
            ctx.out << "Dati aggiornati nelle ultime 24 ore: nessun aggiornamento necessario (usare --force)."
                    << Qt::endl;
        return ExitOk;
    }
    // The stored password is used first; only when it cannot be read is a line taken from standard
    // input.
    std::optional<QString> password = db->getPasswordForUser(userName);
    if (!password) {
        if (!PasswordVault::lastError().isEmpty())
            ctx.err << PasswordVault::lastError() << Qt::endl;
        ctx.err << "Nessuna password salvata leggibile per " << userName
                << ": scriverla su una riga dello standard input." << Qt::endl;
        password = readPasswordLine();
        if (!password || password->isEmpty())
            return ctx.fail(QStringLiteral("Password mancante."), ExitUsage);
    }
    bool changed = false;
    const int status = runUpdate(ctx, userName, *password, &changed);
    if (status != ExitOk)
        return status;
    // The footer message reflects whether the download changed the stored data.
    const QString message = ProfileUpdate::footerMessage(changed ? ProfileUpdate::Changed : ProfileUpdate::NotChanged);
    if (ctx.json)
        ctx.printJson(QJsonObject{{"aggiornato", true}, {"modificato", changed}, {"messaggio", message},
                                  {"profilo", ProfileSummary::load(userName).toJson()}});
    else
        ctx.out << message << Qt::endl;
    return ExitOk;
}

QList<CliCommand> profileCommands()
{
    return {
        {"profile add", "profile add UTENTE",
         "Accede al portale (password su una riga dello standard input) e salva il profilo; "
         "uscita 1 già presente, 2 password mancante, 3 login, 4 rete, 5 dati del portale",
         profileAdd},
        {"profile update", "profile update UTENTE [--force]",
         "Aggiorna il profilo se i dati hanno più di 24 ore (o sempre con --force); uscita 1 profilo assente, "
         "2 password mancante, 3 login, 4 rete, 5 dati del portale",
         profileUpdate},
    };
}

const CliRegistration registration(profileCommands);

} // namespace
