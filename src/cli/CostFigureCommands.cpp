// costs monthly / totals / fuel: monthly and per-category totals of a vehicle's costs and its fuel
// consumption between full-tank refills.

#include "cli/CostCli.h"

#include "costs/FuelAnalysisHelper.h"
#include "records/CostFormat.h"
#include "records/CostsGroup.h"
#include "records/MaintenanceTask.h"

#include <QJsonArray>

namespace {

using namespace CostCli;

// Prints the monthly groups from getMaintenanceCostsForVehicle. The category names, in the order
// getMaintenanceTaskTypes returns them, are passed to bodyStr and description to label each
// group's lines.
int monthlyCosts(CliContext &ctx)
{
    QStringList rest;
    int status = 0;
    if (!takePositional(ctx, 1, &rest, &status) || !openStore(ctx, &status))
        return status;
    DbManager *db = DbManager::instance();
    const QList<CostsGroup> groups = db->getMaintenanceCostsForVehicle(plateArgument(rest.first()));
    QStringList names;
    for (const MaintenanceTaskType &type : db->getMaintenanceTaskTypes())
        names << type.name;
    if (ctx.json) {
        QJsonArray array;
        for (const CostsGroup &g : groups) {
            QJsonObject object{{"month", g.month}, {"year", g.year}};
            // The per-category totals are written as keys totalCat1 to totalCat7, one per category
            // index from 1 to 7.
            for (int c = 1; c <= 7; ++c)
                object.insert(QStringLiteral("totalCat%1").arg(c), g.totalCat(c));
            object.insert("total", g.total());
            object.insert("titleStr", g.titleStr());
            object.insert("bodyStr", g.bodyStr(names));
            object.insert("totalStr", g.totalStr());
            array.append(object);
        }
        ctx.printJson(QJsonDocument(array));
        return 0;
    }
    if (groups.isEmpty())
        ctx.out << "Nessun costo" << Qt::endl;
    // A blank line separates groups: the first has no prefix and each later one gets a leading
    // "\n".
    for (qsizetype i = 0; i < groups.size(); ++i)
        ctx.out << (i ? "\n" : "") << groups.at(i).description(names) << Qt::endl;
    return 0;
}

// Prints each category's total for the vehicle, as returned by getMaintenanceTasksTotalForVehicle.
int categoryTotals(CliContext &ctx)
{
    QStringList rest;
    int status = 0;
    if (!takePositional(ctx, 1, &rest, &status) || !openStore(ctx, &status))
        return status;
    const QList<MaintenanceTaskType> types =
        DbManager::instance()->getMaintenanceTasksTotalForVehicle(plateArgument(rest.first()));
    if (ctx.json) {
        QJsonArray array;
        for (const MaintenanceTaskType &t : types)
            array.append(QJsonObject{{"id", t._id.value_or(0)}, {"name", t.name}, {"total", t.total.value_or(0)}});
        ctx.printJson(QJsonDocument(array));
        return 0;
    }
    // The grand total is summed only for text output; JSON carries just the per-category totals.
    // Totals of 40 and 12.5 print "TOTALE: " followed by fixed(52.5, 2).
    double sum = 0;
    for (const MaintenanceTaskType &t : types) {
        sum += t.total.value_or(0);
        ctx.out << t.name << ": " << CostFormat::fixed(t.total.value_or(0), 2) << "€" << Qt::endl;
    }
    ctx.out << "TOTALE: " << CostFormat::fixed(sum, 2) << "€" << Qt::endl;
    return 0;
}

// Builds a FuelConsumptionSummary from the vehicle's fuel entries. The references below point into
// summary, which lives until the function returns.
int fuelConsumption(CliContext &ctx)
{
    QStringList rest;
    int status = 0;
    if (!takePositional(ctx, 1, &rest, &status) || !openStore(ctx, &status))
        return status;
    const QList<MaintenanceTask> refills =
        DbManager::instance()->getFuelMaintenanceTasksForVehicle(plateArgument(rest.first()));
    const FuelConsumptionSummary summary = FuelAnalysisHelper::consumptionSummary(refills);
    const QList<FuelGraphItem> &items = summary.items;
    const QString &eurPerKm = summary.eurPerKmLabel;
    const QString &litresPer100Km = summary.litresPer100KmLabel;
    const QString &kmsPerLitre = summary.kmsPerLitreLabel;
    if (ctx.json) {
        QJsonArray array;
        for (const FuelGraphItem &item : items) {
            array.append(QJsonObject{{"title", item.title},
                                     {"value", double(item.value)},
                                     {"lastFullRefill", item.lastFullRefill},
                                     {"middleRefill", item.middleRefill},
                                     {"prevFullRefill", item.prevFullRefill},
                                     {"footer", item.footer}});
        }
        ctx.printJson(QJsonObject{{"items", array},
                                  {"eurPerKmLabel", eurPerKm},
                                  {"litresPer100KmLabel", litresPer100Km},
                                  {"kmsPerLitreLabel", kmsPerLitre}});
        return 0;
    }
    // The three labels are printed even when the summary has no data.
    ctx.out << litresPer100Km << "  " << kmsPerLitre << "  " << eurPerKm << Qt::endl;
    if (!summary.hasData()) {
        // The alert's title and message as one sentence.
        QString message = FuelAnalysisHelper::insufficientDataMessage();
        // Lowercasing the message's first character lets it follow the title after a colon.
        message[0] = message.at(0).toLower();
        ctx.out << FuelAnalysisHelper::insufficientDataTitle() << ": " << message << Qt::endl;
        return 0;
    }
    // Each item shows its title and value to one decimal in L/100km, then its refill lines. The
    // middle refill line appears only when it is non-empty.
    for (const FuelGraphItem &item : items) {
        ctx.out << "\nUltimo rifornimento: " << item.title << " - " << CostFormat::fixed(item.value, 1)
                << " L/100km" << Qt::endl;
        ctx.out << "  " << item.lastFullRefill << Qt::endl;
        if (!item.middleRefill.isEmpty())
            ctx.out << "  " << item.middleRefill << Qt::endl;
        ctx.out << "  " << item.prevFullRefill << Qt::endl;
        ctx.out << "  " << item.footer << Qt::endl;
    }
    return 0;
}

QList<CliCommand> costFigureCommands()
{
    return {
        {"costs monthly", "costs monthly TARGA [--json]", "Costi mensili per categoria (ultimi 12 mesi)", monthlyCosts},
        {"costs totals", "costs totals TARGA [--json]", "Totale dei costi per categoria", categoryTotals},
        {"costs fuel", "costs fuel TARGA [--json]", "Consumi di carburante tra i pieni", fuelConsumption},
    };
}

const CliRegistration registration(costFigureCommands);

} // namespace
