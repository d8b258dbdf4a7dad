// costs add / list / remove: the cost entries of a vehicle.

#include "cli/CostCli.h"

#include "costs/CostLog.h"
#include "records/CostFormat.h"
#include "records/MaintenanceTask.h"

#include <QJsonArray>

namespace {

using namespace CostCli;

// Records one cost entry. All options and --full are taken first, then exactly one plate must
// remain. Every argument is checked before the store is opened, so bad input fails, mostly with
// status 2, without touching it.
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
    // Category, km, date and cost are required; only the price per litre, the notes and --full are
    // optional.
    if (!hasCategory || !hasKm || !hasDate || !hasCost)
        return ctx.fail(QStringLiteral("Servono --category, --km, --date e --cost"), 2);
    const QString plate = plateArgument(rest.first());
    // A plate of two characters or fewer is treated as a vehicle that does not exist.
    if (plate.size() <= 2)
        return ctx.fail(QStringLiteral("Veicolo inesistente."));
    bool ok = false;
    // Kilometres must be a whole number of zero or more, so "12.5" or "-1" fail here with status
    // 2.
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
    // The price is parsed only when --price-per-litre was given; otherwise price stays 0 and is
    // not used.
    if (hasPrice && !readDecimal(priceText, &price))
        return ctx.fail(QStringLiteral("Prezzo al litro non valido: %1").arg(priceText), 2);
    // ok is reused here, but toInt sets it again, so the km result cannot leak into this check.
    const int categoryId = categoryText.trimmed().toInt(&ok);
    if (!ok)
        return ctx.fail(QStringLiteral("Categoria non valida: %1").arg(categoryText), 2);
    if (!openStore(ctx, &status))
        return status;

    // The category Id is resolved only after the store is open; an Id with no category fails with
    // status 2.
    const std::optional<MaintenanceTaskType> category = CostLog::category(categoryId);
    if (!category)
        return ctx.fail(QStringLiteral("Categoria inesistente: %1").arg(categoryId), 2);
    DbManager *db = DbManager::instance();
    // Only the defaults that the options leave are read: the last price per litre.
    MaintenanceTask task;
    // The entry starts with _id 0. The Id reported afterwards is read back from the table, not
    // taken from this record.
    task._id = 0;
    task.vehiclePlate = plate;
    CostLog::setCategory(task, *category);
    task.kms = kms;
    // The day is stored as seconds since the epoch, held in a double and taken at noon local time.
    // Dividing by 1000 turns QDateTime's milliseconds into seconds.
    task._date = double(QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch()) / 1000.0;
    task.cost = cost;
    // Without --price-per-litre, the store's default fuel cost becomes the price per unit.
    task.costPerUnit = hasPrice ? price : double(db->getDefaultFuelCost());
    task.isFull = full;
    task.notes = hasNotes ? notes : QString();

    // The plate is passed to CostLog::ensureVehicle before the cost is written.
    CostLog::ensureVehicle(plate);
    if (!db->setMaintenanceTask(task))
        return ctx.fail(QStringLiteral("E' impossibile salvare questo costo..."));
    // The printed Id is the table's current primary key, read right after the save.
    const int id = db->getCurrentPrimaryKeyFromTable(QStringLiteral("VehicleMaintenanceTasks"));
    if (ctx.json)
        ctx.printJson(QJsonObject{{"id", id}, {"plate", plate}});
    else
        ctx.out << "Costo salvato (id " << id << ")" << Qt::endl;
    return 0;
}

// One cost of the list as a JSON object.
QJsonObject jsonListElement(const MaintenanceTask &t)
{
    // Missing optional fields become 0 or false, so every object carries the same keys. The date
    // goes through localDateTime with a seconds-precision ISO-like format.
    return QJsonObject{{"id", t._id.value_or(0)},
                       {"category", t.taskTypeName},
                       {"icon", t.taskTypeIcon},
                       {"km", t.kms.value_or(0)},
                       {"date", localDateTime(t._date.value_or(0), QStringLiteral("yyyy-MM-ddTHH:mm:ss"))},
                       {"cost", t.cost.value_or(0)},
                       {"costPerUnit", t.costPerUnit.value_or(0)},
                       {"isFull", t.isFull.value_or(false)}};
}

// The elements of `array` as QJsonDocument writes them inside the whole array: the document's
// text without its "[\n" and "\n]\n".
QByteArray jsonArrayContent(const QJsonArray &array)
{
    // Indented output of an array is "[\n", the elements, then "\n]\n". The mid call drops the 2
    // leading and 3 trailing characters. For an array holding only 1, the 10-character text "[\n
    // 1\n]\n" gives mid(2, 5), which is "    1". Empty arrays are never passed, because writeChunk
    // skips them.
    const QByteArray text = QJsonDocument(array).toJson(QJsonDocument::Indented);
    return text.mid(2, text.size() - 5);
}

// Lists a vehicle's costs in the order forEachMaintenanceTaskForVehicle visits them, either as one
// JSON array or as one text line per cost.
int listCosts(CliContext &ctx)
{
    QStringList rest;
    int status = 0;
    if (!takePositional(ctx, 1, &rest, &status) || !openStore(ctx, &status))
        return status;
    const QString plate = plateArgument(rest.first());
    DbManager *db = DbManager::instance();
    if (ctx.json) {
        // Written in chunks of rows: the same text as one QJsonDocument of the whole array,
        // without holding it.
        constexpr qsizetype kChunkRows = 256;
        QJsonArray chunk;
        bool first = true;
        ctx.out << "[\n";
        const auto writeChunk = [&] {
            if (chunk.isEmpty())
                return;
            if (!first)
                ctx.out << ",\n";
            first = false;
            ctx.out << jsonArrayContent(chunk);
            chunk = QJsonArray();
        };
        // Each row is appended, and the chunk is written once it reaches kChunkRows. The call
        // after the loop writes what is left.
        db->forEachMaintenanceTaskForVehicle(plate, [&](const MaintenanceTask &t) {
            chunk.append(jsonListElement(t));
            if (chunk.size() == kChunkRows)
                writeChunk();
        });
        writeChunk();
        // If no chunk was written, first is still true and the output is "[\n]\n", the same text
        // as an empty indented array.
        ctx.out << (first ? "]\n" : "\n]\n");
        ctx.out.flush();
        return 0;
    }
    bool any = false;
    db->forEachMaintenanceTaskForVehicle(plate, [&](const MaintenanceTask &t) {
        any = true;
        ctx.out << "#" << t._id.value_or(0) << "  " << t.taskTypeName << "  "
                << localDateTime(t._date.value_or(0), QStringLiteral("dd/MM/yyyy")) << " - " << t.kms.value_or(0)
                << "km - " << CostFormat::fixed(t.cost.value_or(0), 2) << "€";
        // The price (3 decimals) and the full-tank mark " - P" appear only for category Id 1 named
        // "Carburante" with a positive price. A missing category Id counts as 1.
        if (t.taskTypeId.value_or(1) == 1 && t.taskTypeName == QLatin1String("Carburante")
            && t.costPerUnit.value_or(0) > 0) {
            ctx.out << " - " << CostFormat::fixed(t.costPerUnit.value_or(0), 3) << " €/L";
            if (t.isFull.value_or(false))
                ctx.out << " - P";
        }
        ctx.out << '\n';
    });
    // any is set by the callback on the first row, so the notice appears only when no row was
    // visited.
    if (!any)
        ctx.out << "Nessun costo per " << plate << '\n';
    // Rows end with '\n' rather than Qt::endl, which would flush each line, so this single flush
    // pushes out the whole listing.
    ctx.out.flush();
    return 0;
}

// Deletes one cost by Id. A non-numeric Id or one below 1 fails with status 2 before the store is
// opened.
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
    // A task read for an Id that does not exist comes back without _id, which is taken to mean no
    // such cost.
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

QList<CliCommand> costEntryCommands()
{
    return {
        {"costs add",
         "costs add TARGA --category ID --km N --date AAAA-MM-GG --cost X [--price-per-litre P] [--full] "
         "[--notes TESTO]",
         "Registra un costo", addCost},
        {"costs list", "costs list TARGA [--json]", "Elenca i costi di un veicolo, dal più recente", listCosts},
        {"costs remove", "costs remove ID", "Cancella un costo", removeCost},
    };
}

const CliRegistration registration(costEntryCommands);

} // namespace
