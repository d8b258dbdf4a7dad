// motorina-cli demo seed: the sample data for every tab, in an empty data folder.

#include "cli/CliCommand.h"

#include "demo/DemoData.h"
#include "store/DbManager.h"

#include <QDate>
#include <QFileInfo>

namespace {

int demoSeed(CliContext &ctx)
{
    if (!ctx.args.isEmpty())
        return ctx.fail(QStringLiteral("Argomento non previsto: %1").arg(ctx.args.first()), 2);
    DbManager *db = DbManager::instance();
    // The data folder is the directory holding the database file; it is worked out before seeding
    // so that a failure message can name it too.
    const QString folder = QFileInfo(db->databasePath()).absolutePath();
    DemoData::Summary summary;
    QString error;
    // seed fills summary and error; on failure the folder is added on a second line of the
    // message.
    if (!DemoData::seed(*db, QDate::currentDate(), &summary, &error))
        return ctx.fail(QStringLiteral("%1\nCartella dei dati: %2").arg(error, folder));
    if (ctx.json) {
        // JSON carries every summary field; the text output below leaves out the profile and
        // user-deadline counts.
        ctx.printJson(QJsonObject{
            {"cartella", folder},
            {"utente", QString::fromLatin1(DemoData::kUserName)},
            {"profili", summary.profiles},
            {"veicoli", summary.vehicles},
            {"bolli", summary.taxRecords},
            {"scadenzeUtente", summary.userDeadlines},
            {"scadenzeInCorso", summary.pendingDeadlines},
            {"scadenzeCompletate", summary.completedDeadlines},
            {"veicoliCosti", summary.costVehicles},
            {"costi", summary.costs},
        });
        return 0;
    }
    // The user name comes from DemoData::kUserName, the same constant as the JSON "utente" field.
    ctx.out << "Dati dimostrativi caricati in " << folder << "\n"
            << "  profilo " << DemoData::kUserName << " con " << summary.vehicles << " veicoli\n"
            << "  bolli: " << summary.taxRecords << "\n"
            << "  scadenze: " << summary.pendingDeadlines << " in corso, " << summary.completedDeadlines
            << " completate\n"
            << "  costi: " << summary.costs << " su " << summary.costVehicles << " veicoli" << Qt::endl;
    return 0;
}

QList<CliCommand> demoCommands()
{
    return {
        {"demo seed", "demo seed [--json]",
         "Carica i dati dimostrativi (profilo, bolli, scadenze, costi) in una cartella dei dati vuota", demoSeed},
    };
}

const CliRegistration registration(demoCommands);

} // namespace
