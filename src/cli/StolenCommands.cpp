// stolen check: a plate or a chassis number in the police archive of stolen vehicles.

#include "cli/StolenCli.h"

namespace {

using namespace StolenCli;

// In the plain-text answer a listed vehicle shows the archive's fields, printing absent ones as
// empty. Otherwise only the searched plate or chassis is echoed, followed by the not-listed
// notice.
void printResult(CliContext &ctx, const Search &search, const StolenVehiclePageData &d)
{
    ctx.out << "Direz.Centrale Polizia Criminale";
    if (d.datiPervenuti && !d.datiPervenuti->isEmpty())
        ctx.out << "\n" << *d.datiPervenuti;
    ctx.out << "\n\n";
    if (d.isStolen) {
        ctx.out << "Targa: " << d.plate.value_or(QString()) << "\n"
                << "Telaio: " << d.telaio.value_or(QString()) << "\n"
                << "Modello: " << d.model.value_or(QString()) << "\n"
                << "Marca: " << d.manufacturer.value_or(QString()) << "\n"
                << "Tipo: " << d.type.value_or(QString()) << "\n\n"
                << "Notifica\n"
                << d.report.value_or(QString()) << Qt::endl;
        return;
    }
    // takeSearch leaves exactly one of plate and telaio non-empty, so this branch is taken only
    // for a chassis search.
    if (!search.telaio.isEmpty())
        ctx.out << "Telaio: " << search.telaio << "\n";
    else
        ctx.out << "Targa: " << search.plate << "\n";
    ctx.out << kNotListed << Qt::endl;
}

int stolenCheck(CliContext &ctx)
{
    Search search;
    // The options are taken first, so that rejectLeftovers only sees arguments nobody consumed.
    if (const int status = takeSearch(ctx, search))
        return status;
    if (const int status = rejectLeftovers(ctx))
        return status;
    const std::optional<StolenVehiclePageData> result = queryArchive(search);
    // An empty optional means dataFailure arrived before dataOK, which is reported as the archive
    // being unreachable.
    if (!result)
        return ctx.fail(kServerUnreachable);
    if (ctx.json)
        ctx.printJson(toJson(*result));
    else
        printResult(ctx, search, *result);
    return 0;
}

QList<CliCommand> stolenCommands()
{
    return {
        {"stolen check", "stolen check (--plate P | --chassis C) [--json]",
         "Verifica una targa o un telaio nell'archivio dei veicoli rubati", stolenCheck},
    };
}

const CliRegistration registration(stolenCommands);

} // namespace
