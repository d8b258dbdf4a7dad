// costs export / import: a vehicle's cost entries as CSV.

#include "cli/CostCli.h"

#include "costs/CostsCsv.h"

namespace {

using namespace CostCli;

// Writes a vehicle's costs to the file named by the second argument. exportToFile fills error on
// failure and count with the number of entries written.
int exportCosts(CliContext &ctx)
{
    QStringList rest;
    int status = 0;
    if (!takePositional(ctx, 2, &rest, &status) || !openStore(ctx, &status))
        return status;
    const QString plate = plateArgument(rest.at(0));
    QString error;
    int count = 0;
    if (!CostsCsv::exportToFile(plate, rest.at(1), &error, &count))
        return ctx.fail(error);
    if (ctx.json)
        ctx.printJson(QJsonObject{{"plate", plate}, {"file", rest.at(1)}, {"count", count}});
    else
        ctx.out << "Esportati " << count << " costi in " << rest.at(1) << Qt::endl;
    return 0;
}

// Imports CSV costs into the given plate; a plate of two characters or fewer is rejected. A
// negative count from importFromFile means failure, with error set.
int importCosts(CliContext &ctx)
{
    QStringList rest;
    int status = 0;
    if (!takePositional(ctx, 2, &rest, &status) || !openStore(ctx, &status))
        return status;
    const QString plate = plateArgument(rest.at(0));
    if (plate.size() <= 2)
        return ctx.fail(QStringLiteral("Veicolo inesistente."));
    QString error;
    const int count = CostsCsv::importFromFile(plate, rest.at(1), &error);
    if (count < 0)
        return ctx.fail(error);
    if (ctx.json)
        ctx.printJson(QJsonObject{{"plate", plate}, {"file", rest.at(1)}, {"count", count}});
    else
        ctx.out << "Importati " << count << " costi per " << plate << Qt::endl;
    return 0;
}

QList<CliCommand> costImportCommands()
{
    return {
        {"costs export", "costs export TARGA FILE", "Esporta i costi di un veicolo in CSV", exportCosts},
        {"costs import", "costs import TARGA FILE", "Importa i costi di un veicolo da CSV", importCosts},
    };
}

const CliRegistration registration(costImportCommands);

} // namespace
