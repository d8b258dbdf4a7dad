// motorina-cli profile list / show / remove: the stored profiles and their driver records.

#include "cli/CliCommand.h"

#include "portal/ProfileSummary.h"
#include "records/DriverRecords.h"
#include "store/DbManager.h"

#include <QDateTime>
#include <QJsonArray>

namespace {

QString textOrND(const OptionalText &text)
{
    // Both a missing value and an empty one show as "ND".
    return text && !text->isEmpty() ? *text : QStringLiteral("ND");
}

int profileList(CliContext &ctx)
{
    if (!ctx.args.isEmpty())
        return ctx.fail(QStringLiteral("Argomento non previsto: %1").arg(ctx.args.first()), 2);
    DbManager *db = DbManager::instance();
    QJsonArray profiles;
    const QStringList users = db->getUsersList();
    for (const QString &userName : users) {
        const auto holder = db->getAdditionalDataForUserByUsername(userName);
        // The driver's name falls back to the user name when there is no extra data or no name in
        // it.
        const QString name = holder && holder->driverName ? *holder->driverName : userName;
        // A profile with no update date gets 0, which the text output shows as the start of the
        // epoch in local time.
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
    // JSON always prints the object, with an empty list when there are no profiles; the text
    // output prints a line of its own only then.
    if (ctx.json)
        ctx.printJson(QJsonObject{{"profili", profiles}});
    else if (users.isEmpty())
        ctx.out << "Nessun profilo." << Qt::endl;
    return 0;
}

int profileRemove(CliContext &ctx)
{
    QString userName;
    if (!ctx.takeSoleArgument(&userName))
        return ctx.fail(QStringLiteral("Uso: profile remove UTENTE"), 2);
    DbManager *db = DbManager::instance();
    if (!db->isUserStored(userName))
        return ctx.fail(QStringLiteral("Profilo non trovato: %1").arg(userName), 1);
    // Success is checked by asking again: a profile still stored after the removal fails with
    // status 1.
    db->removeAllDataForUser(userName);
    if (db->isUserStored(userName))
        return ctx.fail(QStringLiteral("Impossibile rimuovere il profilo %1.").arg(userName), 1);
    if (ctx.json)
        ctx.printJson(QJsonObject{{"rimosso", userName}});
    else
        ctx.out << "Profilo rimosso: " << userName << Qt::endl;
    return 0;
}

int profileShow(CliContext &ctx)
{
    QString userName;
    if (!ctx.takeSoleArgument(&userName))
        return ctx.fail(QStringLiteral("Uso: profile show UTENTE [--json]"), 2);
    DbManager *db = DbManager::instance();
    if (!db->isUserStored(userName))
        return ctx.fail(QStringLiteral("Profilo non trovato: %1").arg(userName), 1);
    if (ctx.json) {
        // JSON is the whole summary; the text below picks fields out of it.
        ctx.printJson(ProfileSummary::load(userName).toJson());
        return 0;
    }
    const ProfileSummary summary = ProfileSummary::load(userName);
    const GeneralInfoPageData &general = summary.general;
    const DriverLicenseHistoryPageData &history = summary.history;
    // Without holder data the name falls back to the user name and the licence number to "ND", and
    // no expiry is printed.
    const auto holder = history.additionalDriverData;
    QTextStream &out = ctx.out;
    out << "Profilo: " << userName << "\n";
    out << "Titolare: " << (holder ? textOrND(holder->driverName) : userName) << "\n";
    out << "Patente n. " << (holder ? textOrND(holder->driverLicenseNumber) : QStringLiteral("ND"));
    if (holder && holder->licenseExpirationDate)
        out << "  Scadenza: " << *holder->licenseExpirationDate;
    out << "\n";
    out << "Punti Attuali: " << general.driverLicensePoints << "\n";
    const double last = summary.lastUpdateDate;
    out << "Ultimo aggiornamento: "
        << QDateTime::fromSecsSinceEpoch(qint64(last)).toString(QStringLiteral("dd/MM/yyyy HH:mm")) << "\n";
    out << "Veicoli intestati: " << ProfileSummary::vehicleCountText(general.vehicles().size()) << "\n";
    for (const VehicleData &v : general.vehicles())
        out << "  " << textOrND(v.plateNumber) << "  " << textOrND(v.vehicleType) << "  " << textOrND(v.fuelType)
            << "  revisione: " << textOrND(v.revisionExpirationDate) << "\n";
    out << "Centri revisione: " << ProfileSummary::centreCountText(general.assistanceCenters().size()) << "\n";
    for (const AssistanceCenterData &c : general.assistanceCenters())
        out << "  " << textOrND(c.name) << ", " << textOrND(c.address) << " - " << textOrND(c.city) << " ("
            << textOrND(c.province) << ")  " << textOrND(c.phoneNumber) << "\n";
    out << "Cronologia punti: " << ProfileSummary::changeCountText(history.events().size()) << "\n";
    for (const DriverLicenseHistoryEntry &e : history.events())
        out << "  " << textOrND(e.date) << "  " << (e.pointsDelta > 0 ? "+" : "") << e.pointsDelta << "  "
            << e.eventDescription.value_or(QString()) << "  " << e.cause.value_or(QString()) << "\n";
    out.flush();
    return 0;
}

QList<CliCommand> profileListCommands()
{
    return {
        {"profile list", "profile list [--json]", "Elenca i profili salvati", profileList},
        {"profile remove", "profile remove UTENTE", "Rimuove il profilo e i suoi dati", profileRemove},
        {"profile show", "profile show UTENTE [--json]",
         "Mostra punti, titolare, veicoli, centri revisione e cronologia punti del profilo", profileShow},
    };
}

const CliRegistration registration(profileListCommands);

} // namespace
