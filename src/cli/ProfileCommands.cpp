// motorina-cli profile ...: profiles of the motorist portal and their driver records.

#include "cli/CliCommand.h"

#include "core/NotificationCenter.h"
#include "portal/DriverInfoManager.h"
#include "records/DriverRecords.h"
#include "store/CredentialStore.h"
#include "store/DbManager.h"

#include <QDateTime>
#include <QEventLoop>
#include <QJsonArray>

#include <cstdio>

namespace {

// Exit statuses of the profile commands (also listed in --help).
enum ExitStatus {
    ExitOk = 0,
    ExitFailure = 1,     // profile missing or already present, store failure
    ExitUsage = 2,       // wrong arguments, no password on standard input
    ExitLogin = 3,       // the portal refused the user name or password
    ExitConnection = 4,  // network problem or time-out
    ExitData = 5,        // the portal's pages could not be read
};

const QString kLoginErrorText = QStringLiteral(
    "Impossibile eseguire il login sul portale dell'automobilista.\n Controllare i campi Nome Utente e Password e riprovare.");
const QString kConnectionErrorText = QStringLiteral(
    "Impossibile ottenere le informazioni, a causa di un problema di rete. Controllare lo stato della connessione e riprovare.");
const QString kDataErrorText = QStringLiteral(
    "I dati forniti dal portale contengono uno o più errori, controllare il proprio account eseguendo un login dal PC. "
    "Assicurarsi di aver immesso il numero di patente durante la registrazione sul portale. Se il problema non viene "
    "risolto contattare il supporto.");
const QString kSlowText = QStringLiteral(
    "Il portale tarda a rispondere,\nl'applicazione continua ad attendere una risposta.\nSe non si desidera attendere, "
    "riprovare in un'altra fascia oraria.");

// One line of standard input without its line end; nothing at end of input.
std::optional<QString> readPasswordLine()
{
    QByteArray line;
    int c;
    bool any = false;
    while ((c = std::getchar()) != EOF) {
        any = true;
        if (c == '\n')
            break;
        line.append(char(c));
    }
    if (!any)
        return std::nullopt;
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

bool takeUserName(CliContext &ctx, QString *userName)
{
    if (ctx.args.size() != 1 || ctx.args.first().startsWith(QLatin1String("--")))
        return false;
    *userName = ctx.args.first();
    return !userName->trimmed().isEmpty();
}

QJsonObject profileJson(const QString &userName)
{
    DbManager *db = DbManager::instance();
    const GeneralInfoPageData general = db->getGeneralDataForUser(userName).value_or(GeneralInfoPageData{});
    const DriverLicenseHistoryPageData history = db->getDriverLicenseHistoryForUser(userName);
    const QJsonObject g = general.toJson();
    const QJsonObject h = history.toJson();
    return QJsonObject{
        {"userName", userName},
        {"driverLicensePoints", general.driverLicensePoints},
        {"lastUpdateDate", db->getLastUpdateDateForUser(userName).value_or(0.0)},
        {"vehicles", g.value("vehicles")},
        {"assistanceCenters", g.value("assistanceCenters")},
        {"additionalDriverData", h.value("additionalDriverData")},
        {"events", h.value("events")},
    };
}

QString textOrND(const OptionalText &text)
{
    return text && !text->isEmpty() ? *text : QStringLiteral("ND");
}

// Runs one update of the profile through the update manager and waits for its outcome.
// Returns the exit status; `changed` tells which of the two successes it was.
int runUpdate(CliContext &ctx, const QString &userName, const QString &password, bool *changed)
{
    DriverInfoManager *manager = DriverInfoManager::instance();
    if (!manager->canUpdateData())
        return ctx.fail(kConnectionErrorText, ExitConnection);

    NotificationCenter &center = NotificationCenter::defaultCenter();
    QObject context;
    QEventLoop loop;
    int status = -1;
    bool dataChanged = false;
    const auto mine = [&](const Notification &n) {
        return n.userInfo.value(PortalKeys::userNameDataKey).toString() == userName;
    };
    const auto finish = [&](int result) {
        if (status == -1) {
            status = result;
            loop.quit();
        }
    };
    for (const QString &progress : DriverInfoManager::progressNotificationNames())
        center.addObserver(&context, progress, [&ctx, progress, mine](const Notification &n) {
            if (mine(n))
                ctx.err << "Download informazioni in corso: " << progress << Qt::endl;
        });
    center.addObserver(&context, DriverNotifications::serverSlowToAnswer,
                       [&ctx](const Notification &) { ctx.err << kSlowText << Qt::endl; });
    center.addObserver(&context, DriverNotifications::userInfoChanged, [&](const Notification &) { dataChanged = true; });
    center.addObserver(&context, DriverNotifications::userInfoNotChanged, [&](const Notification &) { dataChanged = false; });
    center.addObserver(&context, DriverNotifications::driverDataUpdated, [&](const Notification &n) {
        if (mine(n))
            finish(ExitOk);
    });
    center.addObserver(&context, DriverNotifications::loginError, [&](const Notification &n) {
        if (mine(n))
            finish(ExitLogin);
    });
    center.addObserver(&context, DriverNotifications::connectionError, [&](const Notification &n) {
        if (mine(n))
            finish(ExitConnection);
    });
    center.addObserver(&context, DriverNotifications::driverDataError, [&](const Notification &n) {
        if (mine(n))
            finish(ExitData);
    });

    auto getter = manager->updateDataForUser(userName, password);
    if (status == -1)
        loop.exec();
    getter.reset();
    *changed = dataChanged;
    switch (status) {
    case ExitLogin:
        return ctx.fail(kLoginErrorText, ExitLogin);
    case ExitConnection:
        return ctx.fail(kConnectionErrorText, ExitConnection);
    case ExitData:
        return ctx.fail(kDataErrorText, ExitData);
    default:
        return ExitOk;
    }
}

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
    if (!takeUserName(ctx, &userName))
        return ctx.fail(QStringLiteral("Uso: profile add UTENTE (password su una riga dello standard input)"), ExitUsage);
    DbManager *db = DbManager::instance();
    if (!db->isOpen())
        return ctx.fail(QStringLiteral("Impossibile aprire il database: %1").arg(db->databasePath()));
    if (db->isUserStored(userName.trimmed()))
        return ctx.fail(QStringLiteral("Utente già presente."), ExitFailure);
    const std::optional<QString> password = readPasswordLine();
    if (!password || password->isEmpty())
        return ctx.fail(QStringLiteral("Nome Utente e Password devono essere inseriti prima di poter effettuare il login."),
                        ExitUsage);

    bool changed = false;
    const int status = runUpdate(ctx, userName, *password, &changed);
    if (status != ExitOk)
        return status;
    if (!db->isUserStored(userName))
        return ctx.fail(QStringLiteral("Impossibile salvare il profilo nel database."), ExitFailure);
    warnIfPasswordNotKept(ctx, userName);
    if (ctx.json)
        ctx.printJson(profileJson(userName));
    else
        ctx.out << "Profilo aggiunto: " << db->getRealNameForUserWithUsername(userName) << " (" << userName << ")"
                << Qt::endl;
    return ExitOk;
}

int profileUpdate(CliContext &ctx)
{
    const bool force = ctx.takeFlag(QStringLiteral("--force"));
    QString userName;
    if (!takeUserName(ctx, &userName))
        return ctx.fail(QStringLiteral("Uso: profile update UTENTE [--force]"), ExitUsage);
    DbManager *db = DbManager::instance();
    if (!db->isUserStored(userName))
        return ctx.fail(QStringLiteral("Profilo non trovato: %1").arg(userName), ExitFailure);
    if (!force && !DriverInfoManager::instance()->needDataUpdateForUser(userName)) {
        if (ctx.json)
            ctx.printJson(QJsonObject{{"aggiornato", false}, {"profilo", profileJson(userName)}});
        else
            ctx.out << "Dati aggiornati nelle ultime 24 ore: nessun aggiornamento necessario (usare --force)."
                    << Qt::endl;
        return ExitOk;
    }
    std::optional<QString> password = db->getPasswordForUser(userName);
    if (!password) {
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
    const QString message = changed ? QStringLiteral("Alcuni dati modificati dall'ultimo aggiornamento")
                                    : QStringLiteral("Nessuna modifica dall'ultimo aggiornamento");
    if (ctx.json)
        ctx.printJson(QJsonObject{{"aggiornato", true}, {"modificato", changed}, {"messaggio", message},
                                  {"profilo", profileJson(userName)}});
    else
        ctx.out << message << Qt::endl;
    return ExitOk;
}

int profileList(CliContext &ctx)
{
    if (!ctx.args.isEmpty())
        return ctx.fail(QStringLiteral("Argomento non previsto: %1").arg(ctx.args.first()), ExitUsage);
    DbManager *db = DbManager::instance();
    QJsonArray profiles;
    const QStringList users = db->getUsersList();
    for (const QString &userName : users) {
        const auto holder = db->getAdditionalDataForUserByUsername(userName);
        const QString name = holder && holder->driverName ? *holder->driverName : userName;
        const double last = db->getLastUpdateDateForUser(userName).value_or(0.0);
        if (ctx.json) {
            profiles.append(QJsonObject{{"userName", userName},
                                        {"driverName", name},
                                        {"driverLicensePoints", db->getDriverLicensePointsForUser(userName)},
                                        {"lastUpdateDate", last}});
        } else {
            ctx.out << userName << "  " << name << "  punti: " << db->getDriverLicensePointsForUser(userName)
                    << "  ultimo aggiornamento: "
                    << QDateTime::fromSecsSinceEpoch(qint64(last)).toString(QStringLiteral("dd/MM/yyyy HH:mm"))
                    << Qt::endl;
        }
    }
    if (ctx.json)
        ctx.printJson(QJsonObject{{"profili", profiles}});
    else if (users.isEmpty())
        ctx.out << "Nessun profilo." << Qt::endl;
    return ExitOk;
}

int profileRemove(CliContext &ctx)
{
    QString userName;
    if (!takeUserName(ctx, &userName))
        return ctx.fail(QStringLiteral("Uso: profile remove UTENTE"), ExitUsage);
    DbManager *db = DbManager::instance();
    if (!db->isUserStored(userName))
        return ctx.fail(QStringLiteral("Profilo non trovato: %1").arg(userName), ExitFailure);
    db->removeAllDataForUser(userName);
    if (db->isUserStored(userName))
        return ctx.fail(QStringLiteral("Impossibile rimuovere il profilo %1.").arg(userName), ExitFailure);
    if (ctx.json)
        ctx.printJson(QJsonObject{{"rimosso", userName}});
    else
        ctx.out << "Profilo rimosso: " << userName << Qt::endl;
    return ExitOk;
}

int profileShow(CliContext &ctx)
{
    QString userName;
    if (!takeUserName(ctx, &userName))
        return ctx.fail(QStringLiteral("Uso: profile show UTENTE [--json]"), ExitUsage);
    DbManager *db = DbManager::instance();
    if (!db->isUserStored(userName))
        return ctx.fail(QStringLiteral("Profilo non trovato: %1").arg(userName), ExitFailure);
    if (ctx.json) {
        ctx.printJson(profileJson(userName));
        return ExitOk;
    }
    const GeneralInfoPageData general = db->getGeneralDataForUser(userName).value_or(GeneralInfoPageData{});
    const DriverLicenseHistoryPageData history = db->getDriverLicenseHistoryForUser(userName);
    const auto holder = history.additionalDriverData;
    QTextStream &out = ctx.out;
    out << "Profilo: " << userName << "\n";
    out << "Titolare: " << (holder ? textOrND(holder->driverName) : userName) << "\n";
    out << "Patente n. " << (holder ? textOrND(holder->driverLicenseNumber) : QStringLiteral("ND"));
    if (holder && holder->licenseExpirationDate)
        out << "  Scadenza: " << *holder->licenseExpirationDate;
    out << "\n";
    out << "Punti Attuali: " << general.driverLicensePoints << "\n";
    const double last = db->getLastUpdateDateForUser(userName).value_or(0.0);
    out << "Ultimo aggiornamento: "
        << QDateTime::fromSecsSinceEpoch(qint64(last)).toString(QStringLiteral("dd/MM/yyyy HH:mm")) << "\n";
    const qsizetype vehicles = general.vehicles().size();
    out << "Veicoli intestati: " << vehicles << (vehicles == 1 ? " Veicolo" : " Veicoli") << "\n";
    for (const VehicleData &v : general.vehicles())
        out << "  " << textOrND(v.plateNumber) << "  " << textOrND(v.vehicleType) << "  " << textOrND(v.fuelType)
            << "  revisione: " << textOrND(v.revisionExpirationDate) << "\n";
    const qsizetype centres = general.assistanceCenters().size();
    out << "Centri revisione: " << centres << (centres == 1 ? " Centro" : " Centri") << "\n";
    for (const AssistanceCenterData &c : general.assistanceCenters())
        out << "  " << textOrND(c.name) << ", " << textOrND(c.address) << " - " << textOrND(c.city) << " ("
            << textOrND(c.province) << ")  " << textOrND(c.phoneNumber) << "\n";
    const qsizetype events = history.events().size();
    out << "Cronologia punti: " << events << (events == 1 ? " Variazione" : " Variazioni") << "\n";
    for (const DriverLicenseHistoryEntry &e : history.events())
        out << "  " << textOrND(e.date) << "  " << (e.pointsDelta > 0 ? "+" : "") << e.pointsDelta << "  "
            << e.eventDescription.value_or(QString()) << "  " << e.cause.value_or(QString()) << "\n";
    out.flush();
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
        {"profile list", "profile list [--json]", "Elenca i profili salvati", profileList},
        {"profile remove", "profile remove UTENTE", "Rimuove il profilo e i suoi dati", profileRemove},
        {"profile show", "profile show UTENTE [--json]",
         "Mostra punti, titolare, veicoli, centri revisione e cronologia punti del profilo", profileShow},
    };
}

const CliRegistration registration(profileCommands);

} // namespace
