// "costs ..." commands: the cost log of the user's vehicles (the vehicles here; entries, totals and
// CSV in the other Cost*Commands files).

#include "cli/CostCli.h"

#include "records/MaintenanceVehicle.h"
#include "records/VehicleType.h"

#include <QFile>
#include <QJsonArray>

namespace {

using namespace CostCli;

const QString kCannotDelete =
    QStringLiteral("Non puoi cancellare questo veicolo,\ncancella prima tutti i costi associati.");


// Lists every vehicle in the cost log. A positional count of 0 makes any positional argument an
// error. When takePositional or openStore returns false, the command returns whatever status they
// left.
int listVehicles(CliContext &ctx)
{
    QStringList rest;
    int status = 0;
    if (!takePositional(ctx, 0, &rest, &status) || !openStore(ctx, &status))
        return status;
    const QList<MaintenanceVehicle> vehicles = DbManager::instance()->getMaintenanceVehicles();
    if (ctx.json) {
        QJsonArray array;
        for (const MaintenanceVehicle &v : vehicles) {
            // The photo path is reported only when it is non-empty and the file exists on disk;
            // otherwise the "photo" field is an empty string.
            const QString photo = MaintenanceVehicle::photoPath(v.plate);
            array.append(QJsonObject{{"plate", v.plate},
                                     {"name", v.name},
                                     {"type", v.type.value_or(0)},
                                     {"typeLabel", VehicleType::getVehicleTypeByID(v.type.value_or(0))},
                                     {"photo", !photo.isEmpty() && QFile::exists(photo) ? photo : QString()}});
        }
        ctx.printJson(QJsonDocument(array));
        return 0;
    }
    // The empty notice replaces the rows, because the loop below then runs zero times.
    if (vehicles.isEmpty())
        ctx.out << "Nessun veicolo" << Qt::endl;
    for (const MaintenanceVehicle &v : vehicles) {
        // An Id with no label gives an empty string, and the parenthesised label is then left out.
        // A vehicle without a name prints its plate in both columns.
        const QString label = VehicleType::getVehicleTypeByID(v.type.value_or(0));
        ctx.out << v.plate << "  " << (v.name.isEmpty() ? v.plate : v.name);
        if (!label.isEmpty())
            ctx.out << "  (" << label << ")";
        ctx.out << Qt::endl;
    }
    return 0;
}

// Creates the vehicle when the plate is new and updates it otherwise. The options are taken out of
// ctx before the positional check, so exactly the plate must remain.
int addVehicle(CliContext &ctx)
{
    bool hasName = false;
    bool hasType = false;
    const QString name = ctx.takeOption(QStringLiteral("--name"), &hasName).trimmed();
    const QString typeText = ctx.takeOption(QStringLiteral("--type"), &hasType);
    QStringList rest;
    int status = 0;
    if (!takePositional(ctx, 1, &rest, &status))
        return status;
    const QString plate = plateArgument(rest.first());
    // A plate shorter than three characters after plateArgument is rejected with ctx.fail's
    // default status.
    if (plate.size() < 3)
        return ctx.fail(QStringLiteral("Per favore inserisci una targa valida."));
    bool ok = true;
    // Without --type the type is 0 and ok stays true. With it, a non-numeric value, or an Id for
    // which getVehicleTypeByID returns no label, fails with status 2 before the store is opened.
    const int type = hasType ? typeText.toInt(&ok) : 0;
    if (!ok || VehicleType::getVehicleTypeByID(type).isEmpty())
        return ctx.fail(QStringLiteral("Categoria veicolo non valida: %1 (0 Autoveicolo, 1 Motoveicolo, 2 Rimorchio)")
                            .arg(typeText),
                        2);
    if (!openStore(ctx, &status))
        return status;

    DbManager *db = DbManager::instance();
    const bool exists = db->checkMaintenanceVehicleExists(plate) != 0;
    MaintenanceVehicle vehicle;
    if (exists) {
        // Options left out keep the stored values.
        vehicle = db->getMaintenanceVehicle(plate);
        // If the stored record comes back without a plate, the argument's plate is used, so the
        // record written back still carries one.
        if (vehicle.plate.isEmpty())
            vehicle.plate = plate;
    } else {
        vehicle.plate = plate;
        vehicle.type = 0;
    }
    // The name changes only when --name is given or the stored name is empty, and an empty name
    // falls back to the plate. Adding XY123 with no options gives name XY123 and type 0.
    if (hasName || vehicle.name.isEmpty())
        vehicle.name = name.isEmpty() ? plate : name;
    if (hasType)
        vehicle.type = type;
    // The same record is sent to update or to create, depending on the existence check made
    // earlier.
    const bool saved = exists ? db->updateMaintenanceVehicle(vehicle) : db->createMaintenanceVehicle(vehicle);
    if (!saved)
        return ctx.fail(QStringLiteral("Impossibile salvare il veicolo %1").arg(plate));
    if (ctx.json) {
        // "created" is true only when the plate was not stored before this call.
        ctx.printJson(QJsonObject{{"plate", vehicle.plate},
                                  {"name", vehicle.name},
                                  {"type", vehicle.type.value_or(0)},
                                  {"created", !exists}});
        return 0;
    }
    ctx.out << (exists ? "Veicolo aggiornato: " : "Veicolo aggiunto: ") << vehicle.plate << Qt::endl;
    return 0;
}

// Deletes a vehicle only when canDeleteMaintenanceVehicle allows it; kCannotDelete is the refusal
// text.
int removeVehicle(CliContext &ctx)
{
    QStringList rest;
    int status = 0;
    if (!takePositional(ctx, 1, &rest, &status) || !openStore(ctx, &status))
        return status;
    DbManager *db = DbManager::instance();
    // The stored spelling of the plate, as the vehicle list shows it.
    const QString plate = db->getMaintenanceVehicle(plateArgument(rest.first())).plate;
    // An empty stored plate means no vehicle matched the argument.
    if (plate.isEmpty())
        return ctx.fail(QStringLiteral("Veicolo inesistente."));
    if (!db->canDeleteMaintenanceVehicle(plate))
        return ctx.fail(QStringLiteral("Attenzione: %1").arg(kCannotDelete));
    if (!db->deleteMaintenanceVehicle(plate))
        return ctx.fail(QStringLiteral("Impossibile cancellare il veicolo %1").arg(plate));
    // The photo is removed only after the database row is gone, so a failed delete keeps it.
    MaintenanceVehicle::removePhoto(plate);
    if (ctx.json)
        ctx.printJson(QJsonObject{{"plate", plate}, {"removed", true}});
    else
        ctx.out << "Veicolo cancellato: " << plate << Qt::endl;
    return 0;
}

QList<CliCommand> costCommands()
{
    return {
        {"costs vehicles", "costs vehicles [--json]", "Elenca i veicoli del registro costi", listVehicles},
        {"costs vehicle add", "costs vehicle add TARGA [--name TESTO] [--type N]",
         "Aggiunge o aggiorna un veicolo (0 Autoveicolo, 1 Motoveicolo, 2 Rimorchio)", addVehicle},
        {"costs vehicle remove", "costs vehicle remove TARGA", "Cancella un veicolo senza costi", removeVehicle},
    };
}

// This object is built during static initialization and hands costCommands to CliRegistration. The
// anonymous namespace keeps its name apart from the other files' registration objects.
const CliRegistration registration(costCommands);

} // namespace
