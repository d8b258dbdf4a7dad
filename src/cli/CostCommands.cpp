// "costs ..." commands: the cost log of the user's vehicles, its monthly and per-category
// totals and the fuel consumption between full-tank refills.

#include "cli/CliCommand.h"

#include "records/CostFormat.h"
#include "costs/CostsCsv.h"
#include "records/CostsGroup.h"
#include "costs/FuelAnalysisHelper.h"
#include "records/MaintenanceTask.h"
#include "records/MaintenanceVehicle.h"
#include "records/VehicleType.h"
#include "store/DbManager.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>

#include <cmath>

namespace {

const QString kCannotDelete =
    QStringLiteral("Non puoi cancellare questo veicolo,\ncancella prima tutti i costi associati.");

// Plates are kept upper case, without blanks around them.
QString plateArgument(const QString &text)
{
    return text.trimmed().toUpper();
}

// Takes the leading positional arguments; fails when they are missing or when anything is left.
bool takePositional(CliContext &ctx, int count, QStringList *values, int *status)
{
    for (const QString &arg : std::as_const(ctx.args)) {
        if (arg.startsWith(QLatin1String("--"))) {
            *status = ctx.fail(QStringLiteral("Opzione non prevista: %1").arg(arg), 2);
            return false;
        }
    }
    if (ctx.args.size() < count) {
        *status = ctx.fail(QStringLiteral("Argomenti mancanti (vedi motorina-cli --help)"), 2);
        return false;
    }
    if (ctx.args.size() > count) {
        *status = ctx.fail(QStringLiteral("Argomento non previsto: %1").arg(ctx.args.at(count)), 2);
        return false;
    }
    *values = ctx.args;
    return true;
}

bool openStore(CliContext &ctx, int *status)
{
    DbManager *db = DbManager::instance();
    if (db->isOpen())
        return true;
    *status = ctx.fail(QStringLiteral("Impossibile aprire il database: %1").arg(db->databasePath()));
    return false;
}

bool readDecimal(QString text, double *value)
{
    text = text.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok && std::isfinite(*value);
}

QString localDateTime(double seconds, const QString &format)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0))).toLocalTime().toString(format);
}

// --- Vehicles ---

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
    if (vehicles.isEmpty())
        ctx.out << "Nessun veicolo" << Qt::endl;
    for (const MaintenanceVehicle &v : vehicles) {
        const QString label = VehicleType::getVehicleTypeByID(v.type.value_or(0));
        ctx.out << v.plate << "  " << (v.name.isEmpty() ? v.plate : v.name);
        if (!label.isEmpty())
            ctx.out << "  (" << label << ")";
        ctx.out << Qt::endl;
    }
    return 0;
}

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
    if (plate.size() < 3)
        return ctx.fail(QStringLiteral("Per favore inserisci una targa valida."));
    bool ok = true;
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
        if (vehicle.plate.isEmpty())
            vehicle.plate = plate;
    } else {
        vehicle.plate = plate;
        vehicle.type = 0;
    }
    if (hasName || vehicle.name.isEmpty())
        vehicle.name = name.isEmpty() ? plate : name;
    if (hasType)
        vehicle.type = type;
    const bool saved = exists ? db->updateMaintenanceVehicle(vehicle) : db->createMaintenanceVehicle(vehicle);
    if (!saved)
        return ctx.fail(QStringLiteral("Impossibile salvare il veicolo %1").arg(plate));
    if (ctx.json) {
        ctx.printJson(QJsonObject{{"plate", vehicle.plate},
                                  {"name", vehicle.name},
                                  {"type", vehicle.type.value_or(0)},
                                  {"created", !exists}});
        return 0;
    }
    ctx.out << (exists ? "Veicolo aggiornato: " : "Veicolo aggiunto: ") << vehicle.plate << Qt::endl;
    return 0;
}

int removeVehicle(CliContext &ctx)
{
    QStringList rest;
    int status = 0;
    if (!takePositional(ctx, 1, &rest, &status) || !openStore(ctx, &status))
        return status;
    DbManager *db = DbManager::instance();
    // The stored spelling of the plate, as the vehicle list shows it.
    const QString plate = db->getMaintenanceVehicle(plateArgument(rest.first())).plate;
    if (plate.isEmpty())
        return ctx.fail(QStringLiteral("Veicolo inesistente."));
    if (!db->canDeleteMaintenanceVehicle(plate))
        return ctx.fail(QStringLiteral("Attenzione: %1").arg(kCannotDelete));
    if (!db->deleteMaintenanceVehicle(plate))
        return ctx.fail(QStringLiteral("Impossibile cancellare il veicolo %1").arg(plate));
    MaintenanceVehicle::removePhoto(plate);
    if (ctx.json)
        ctx.printJson(QJsonObject{{"plate", plate}, {"removed", true}});
    else
        ctx.out << "Veicolo cancellato: " << plate << Qt::endl;
    return 0;
}

// --- Cost entries ---

int addCost(CliContext &ctx)
{
    bool hasCategory = false, hasKm = false, hasDate = false, hasCost = false, hasPrice = false, hasNotes = false;
    const QString categoryText = ctx.takeOption(QStringLiteral("--category"), &hasCategory);
    const QString kmText = ctx.takeOption(QStringLiteral("--km"), &hasKm);
    const QString dateText = ctx.takeOption(QStringLiteral("--date"), &hasDate);
    const QString costText = ctx.takeOption(QStringLiteral("--cost"), &hasCost);
    const QString priceText = ctx.takeOption(QStringLiteral("--price-per-litre"), &hasPrice);
    const QString notes = ctx.takeOption(QStringLiteral("--notes"), &hasNotes);
    const bool full = ctx.takeFlag(QStringLiteral("--full"));
    QStringList rest;
    int status = 0;
    if (!takePositional(ctx, 1, &rest, &status))
        return status;
    if (!hasCategory || !hasKm || !hasDate || !hasCost)
        return ctx.fail(QStringLiteral("Servono --category, --km, --date e --cost"), 2);
    const QString plate = plateArgument(rest.first());
    if (plate.size() <= 2)
        return ctx.fail(QStringLiteral("Veicolo inesistente."));
    bool ok = false;
    const qint64 kms = kmText.trimmed().toLongLong(&ok);
    if (!ok || kms < 0)
        return ctx.fail(QStringLiteral("Km non validi: %1").arg(kmText), 2);
    const QDate day = QDate::fromString(dateText.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return ctx.fail(QStringLiteral("Data non valida (AAAA-MM-GG): %1").arg(dateText), 2);
    double cost = 0;
    if (!readDecimal(costText, &cost))
        return ctx.fail(QStringLiteral("Costo non valido: %1").arg(costText), 2);
    double price = 0;
    if (hasPrice && !readDecimal(priceText, &price))
        return ctx.fail(QStringLiteral("Prezzo al litro non valido: %1").arg(priceText), 2);
    const int categoryId = categoryText.trimmed().toInt(&ok);
    if (!ok)
        return ctx.fail(QStringLiteral("Categoria non valida: %1").arg(categoryText), 2);
    if (!openStore(ctx, &status))
        return status;

    DbManager *db = DbManager::instance();
    MaintenanceTask task = DbManager::instance()->newMaintenanceTaskForVehicle(plate);
    task.taskTypeId.reset();
    for (const MaintenanceTaskType &type : db->getMaintenanceTaskTypes()) {
        if (type._id == categoryId) {
            task.taskTypeId = type._id;
            task.taskTypeName = type.name;
            task.taskTypeIcon = type.iconFilename;
        }
    }
    if (!task.taskTypeId)
        return ctx.fail(QStringLiteral("Categoria inesistente: %1").arg(categoryId), 2);
    task.kms = kms;
    task._date = double(QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch()) / 1000.0;
    task.cost = cost;
    if (hasPrice)
        task.costPerUnit = price;
    task.isFull = full;
    task.notes = hasNotes ? notes : QString();

    // The first cost of a plate creates its cost-log vehicle.
    if (db->checkMaintenanceVehicleExists(plate) == 0) {
        MaintenanceVehicle vehicle;
        vehicle.plate = plate;
        vehicle.name = plate;
        vehicle.type = -1;
        db->createMaintenanceVehicle(vehicle);
    }
    if (!db->setMaintenanceTask(task))
        return ctx.fail(QStringLiteral("E' impossibile salvare questo costo..."));
    const int id = db->getCurrentPrimaryKeyFromTable(QStringLiteral("VehicleMaintenanceTasks"));
    if (ctx.json)
        ctx.printJson(QJsonObject{{"id", id}, {"plate", plate}});
    else
        ctx.out << "Costo salvato (id " << id << ")" << Qt::endl;
    return 0;
}

int listCosts(CliContext &ctx)
{
    QStringList rest;
    int status = 0;
    if (!takePositional(ctx, 1, &rest, &status) || !openStore(ctx, &status))
        return status;
    const QString plate = plateArgument(rest.first());
    const QList<MaintenanceTask> tasks = DbManager::instance()->getMaintenanceTasksForVehicle(plate);
    if (ctx.json) {
        QJsonArray array;
        for (const MaintenanceTask &t : tasks) {
            array.append(QJsonObject{{"id", t._id.value_or(0)},
                                     {"category", t.taskTypeName},
                                     {"icon", t.taskTypeIcon},
                                     {"km", t.kms.value_or(0)},
                                     {"date", localDateTime(t._date.value_or(0), QStringLiteral("yyyy-MM-ddTHH:mm:ss"))},
                                     {"cost", t.cost.value_or(0)},
                                     {"costPerUnit", t.costPerUnit.value_or(0)},
                                     {"isFull", t.isFull.value_or(false)}});
        }
        ctx.printJson(QJsonDocument(array));
        return 0;
    }
    if (tasks.isEmpty())
        ctx.out << "Nessun costo per " << plate << Qt::endl;
    for (const MaintenanceTask &t : tasks) {
        ctx.out << "#" << t._id.value_or(0) << "  " << t.taskTypeName << "  "
                << localDateTime(t._date.value_or(0), QStringLiteral("dd/MM/yyyy")) << " - " << t.kms.value_or(0)
                << "km - " << CostFormat::fixed(t.cost.value_or(0), 2) << "€";
        if (t.taskTypeId.value_or(1) == 1 && t.taskTypeName == QLatin1String("Carburante")
            && t.costPerUnit.value_or(0) > 0) {
            ctx.out << " - " << CostFormat::fixed(t.costPerUnit.value_or(0), 3) << " €/L";
            if (t.isFull.value_or(false))
                ctx.out << " - P";
        }
        ctx.out << Qt::endl;
    }
    return 0;
}

int removeCost(CliContext &ctx)
{
    QStringList rest;
    int status = 0;
    if (!takePositional(ctx, 1, &rest, &status))
        return status;
    bool ok = false;
    const int id = rest.first().toInt(&ok);
    if (!ok || id < 1)
        return ctx.fail(QStringLiteral("Id non valido: %1").arg(rest.first()), 2);
    if (!openStore(ctx, &status))
        return status;
    DbManager *db = DbManager::instance();
    if (!db->getMaintenanceTask(id)._id)
        return ctx.fail(QStringLiteral("Costo inesistente: %1").arg(id));
    if (!db->deleteMaintenanceTask(id))
        return ctx.fail(QStringLiteral("Impossibile cancellare il costo %1").arg(id));
    if (ctx.json)
        ctx.printJson(QJsonObject{{"id", id}, {"removed", true}});
    else
        ctx.out << "Costo cancellato: " << id << Qt::endl;
    return 0;
}

// --- Totals ---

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
    for (qsizetype i = 0; i < groups.size(); ++i)
        ctx.out << (i ? "\n" : "") << groups.at(i).description(names) << Qt::endl;
    return 0;
}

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
    double sum = 0;
    for (const MaintenanceTaskType &t : types) {
        sum += t.total.value_or(0);
        ctx.out << t.name << ": " << CostFormat::fixed(t.total.value_or(0), 2) << "€" << Qt::endl;
    }
    ctx.out << "TOTALE: " << CostFormat::fixed(sum, 2) << "€" << Qt::endl;
    return 0;
}

int fuelConsumption(CliContext &ctx)
{
    QStringList rest;
    int status = 0;
    if (!takePositional(ctx, 1, &rest, &status) || !openStore(ctx, &status))
        return status;
    const QList<MaintenanceTask> refills =
        DbManager::instance()->getFuelMaintenanceTasksForVehicle(plateArgument(rest.first()));
    // The figures the fuel screen shows when no interval can be measured.
    QString eurPerKm = QStringLiteral("%1 €/km").arg(CostFormat::fixed(0, 1));
    QString litresPer100Km = QStringLiteral("%1 L/100km").arg(CostFormat::fixed(0, 1));
    QString kmsPerLitre = QStringLiteral("%1 km/L").arg(CostFormat::fixed(0, 1));
    const QList<FuelGraphItem> items =
        FuelAnalysisHelper::setVehicleConsumptionData(refills, true, false, &eurPerKm, &litresPer100Km, &kmsPerLitre);
    const QString insufficient = QStringLiteral(
        "Dati insufficienti: per calcolare correttamente il consumo è importante inserire almeno 2 costi carburante "
        "con\n'serbatoio pieno' in meno di 3 mesi\n(senza dimenticarsi gli eventuali rifornimenti parziali "
        "intermedi!)\n\nDati con costi o kilometraggio errati possono venir ignorati.");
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
    ctx.out << litresPer100Km << "  " << kmsPerLitre << "  " << eurPerKm << Qt::endl;
    if (items.isEmpty()) {
        ctx.out << insufficient << Qt::endl;
        return 0;
    }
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

// --- CSV ---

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

QList<CliCommand> costCommands()
{
    return {
        {"costs vehicles", "costs vehicles [--json]", "Elenca i veicoli del registro costi", listVehicles},
        {"costs vehicle add", "costs vehicle add TARGA [--name TESTO] [--type N]",
         "Aggiunge o aggiorna un veicolo (0 Autoveicolo, 1 Motoveicolo, 2 Rimorchio)", addVehicle},
        {"costs vehicle remove", "costs vehicle remove TARGA", "Cancella un veicolo senza costi", removeVehicle},
        {"costs add",
         "costs add TARGA --category ID --km N --date AAAA-MM-GG --cost X [--price-per-litre P] [--full] "
         "[--notes TESTO]",
         "Registra un costo", addCost},
        {"costs list", "costs list TARGA [--json]", "Elenca i costi di un veicolo, dal più recente", listCosts},
        {"costs remove", "costs remove ID", "Cancella un costo", removeCost},
        {"costs monthly", "costs monthly TARGA [--json]", "Costi mensili per categoria (ultimi 12 mesi)", monthlyCosts},
        {"costs totals", "costs totals TARGA [--json]", "Totale dei costi per categoria", categoryTotals},
        {"costs fuel", "costs fuel TARGA [--json]", "Consumi di carburante tra i pieni", fuelConsumption},
        {"costs export", "costs export TARGA FILE", "Esporta i costi di un veicolo in CSV", exportCosts},
        {"costs import", "costs import TARGA FILE", "Importa i costi di un veicolo da CSV", importCosts},
    };
}

const CliRegistration registration(costCommands);

} // namespace
