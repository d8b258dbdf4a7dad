// The cost-log operations of the store: vehicles, cost entries, categories and the totals
// behind the charts. Plates, names and notes are always bound as parameters; numbers are
// formatted into the statement text.

#include "store/DbManager.h"

#include "core/Logging.h"
#include "records/CostFormat.h"
#include "records/CostsGroup.h"
#include "records/MaintenanceTask.h"
#include "records/MaintenanceVehicle.h"

#include <QDateTime>
#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

// insertMaintenanceTasks fills this template by plain text replacement of "%s" with the
// statement's error message, so the marker must stay exactly "%s".
const QString kFailure = QStringLiteral("Error: failed to prepare statement with message '%s'.");

// The vehicle columns "mv.Id, mv.Plate, mv.Name, mv.VehicleType, mv.OrderNum".
MaintenanceVehicle vehicleFromRow(const SqlStatement &row)
{
    MaintenanceVehicle vehicle;
    // Column 0 (Id) is selected but not read; every vehicle statement in this file identifies the
    // vehicle by its plate.
    vehicle.plate = row.text(1);
    vehicle.name = row.text(2);
    vehicle.type = int(row.integer(3));
    vehicle.order = int(row.integer(4));
    return vehicle;
}

// The category columns "Id, Name, ImageFilename, IsSystemTask".
MaintenanceTaskType taskTypeFromRow(const SqlStatement &row)
{
    MaintenanceTaskType type;
    type._id = int(row.integer(0));
    type.name = row.text(1);
    type.iconFilename = row.text(2);
    type.isSystemType = int(row.integer(3));
    return type;
}

// The entry columns "vmt.Id, mtt.Name, mtt.Id, vmt.Kms, vmt.Date, vmt.Cost, vmt.Notes,
// mtt.ImageFilename, vmt.CostPerUnit, vmt.IsFull".
MaintenanceTask taskFromRow(const SqlStatement &query)
{
    MaintenanceTask task;
    task._id = int(query.integer(0));
    task.taskTypeName = query.text(1);
    task.taskTypeId = int(query.integer(2));
    task.kms = query.integer(3);
    task._date = query.real(4);
    task.cost = query.real(5);
    task.notes = query.text(6);
    task.taskTypeIcon = query.text(7);
    task.costPerUnit = query.real(8);
    // Any non-zero stored value counts as full.
    task.isFull = query.integer(9) != 0;
    return task;
}

QList<MaintenanceVehicle> readVehicles(SqlStatement &query)
{
    QList<MaintenanceVehicle> vehicles;
    while (query.step())
        vehicles.append(vehicleFromRow(query));
    return vehicles;
}

int monthNumber(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // Text that is not a whole number, such as an empty text, gives 0.
    return ok ? value : 0;
}

} // namespace

// --- Writes ---

namespace {

// The numbers of an entry as the statements write them: costs and prices narrowed to single
// precision, then with two and three decimals; the date with six.
struct EntryNumbers {
    int typeId = 0;
    qint64 kms = 0;
    QString date;
    QString cost;
    QString costPerUnit;
    int isFull = 0;
};

// false when a number is not finite (after the single-precision rounding): it never reaches a
// statement.
bool entryNumbers(const MaintenanceTask &task, EntryNumbers *numbers)
{
    // The costs are checked after narrowing to float, so a double beyond the float range, such as
    // 1e39, becomes infinite and the entry is refused. Absent values count as 0.
    if (!std::isfinite(task._date.value_or(0)) || !std::isfinite(CostFormat::single(task.cost.value_or(0)))
        || !std::isfinite(CostFormat::single(task.costPerUnit.value_or(0)))) {
        qCWarning(lcStore, "Cost entry refused: a number is not finite");
        return false;
    }
    numbers->typeId = task.taskTypeId.value_or(0);
    numbers->kms = task.kms.value_or(0);
    numbers->date = CostFormat::fixed(task._date.value_or(0), 6);
    // For example, a cost of 10.5 is written as "10.50", and a price of 1.8 narrows to 1.79999995
    // and is written as "1.800".
    numbers->cost = CostFormat::fixed(CostFormat::single(task.cost.value_or(0)), 2);
    numbers->costPerUnit = CostFormat::fixed(CostFormat::single(task.costPerUnit.value_or(0)), 3);
    numbers->isFull = task.isFull.value_or(false) ? 1 : 0;
    return true;
}

} // namespace

bool DbManager::setMaintenanceTask(const MaintenanceTask &task) const
{
    EntryNumbers n;
    if (!entryNumbers(task, &n))
        return false;

    // An id above 0 updates that row. An absent, zero or negative id inserts a new entry, so the
    // id 0 from newMaintenanceTaskForVehicle leads to an insert.
    if (task._id.value_or(0) > 0) {
        const QString sql = QStringLiteral("UPDATE VehicleMaintenanceTasks SET MaintenanceTaskTypeId = %1, Kms = %2, "
                                           "Date = %3, Cost = %4, Notes = ?, CostPerUnit = %5, IsFull = %6 WHERE Id = %7")
                                .arg(n.typeId)
                                .arg(n.kms)
                                .arg(n.date, n.cost, n.costPerUnit)
                                .arg(n.isFull)
                                .arg(*task._id);
        // The update leaves PlateNumber as it is, so an entry cannot move to another vehicle
        // through this call.
        return execLogged(sql, kFailure, {task.notes});
    }
    const QString sql = QStringLiteral("INSERT INTO VehicleMaintenanceTasks (PlateNumber, MaintenanceTaskTypeId, Kms, "
                                       "Date, Cost, Notes, CostPerUnit, IsFull) VALUES (?, %1, %2, %3, %4, ?, %5, %6)")
                            .arg(n.typeId)
                            .arg(n.kms)
                            .arg(n.date, n.cost, n.costPerUnit)
                            .arg(n.isFull);
    // The values follow the two "?" markers in order: the plate first, then the notes.
    return execLogged(sql, kFailure, {task.vehiclePlate, task.notes});
}

bool DbManager::insertMaintenanceTasks(const QList<MaintenanceTask> &tasks) const
{
    // The insert of setMaintenanceTask, prepared once. The numbers are bound as the texts that
    // statement writes: the columns' numeric affinity reads them into the same values.
    SqlStatement insert = prepare(QStringLiteral(
        "INSERT INTO VehicleMaintenanceTasks (PlateNumber, MaintenanceTaskTypeId, Kms, Date, Cost, Notes, "
        "CostPerUnit, IsFull) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    if (!insert.isValid())
        return false;
    for (const MaintenanceTask &task : tasks) {
        EntryNumbers n;
        // A non-finite entry stops the batch. This method opens no transaction, so rows inserted
        // before that entry are not undone here.
        if (!entryNumbers(task, &n))
            return false;
        // Indices are 1-based and follow the column list; bind returns the statement, so the calls
        // chain.
        insert.bind(1, task.vehiclePlate).bind(2, n.typeId).bind(3, n.kms).bind(4, n.date).bind(5, n.cost);
        insert.bind(6, task.notes).bind(7, n.costPerUnit).bind(8, n.isFull);
        if (!insert.exec()) {
            QString line = kFailure;
            line.replace(QStringLiteral("%s"), insert.errorMessage());
            qCWarning(lcStore).noquote() << line;
            return false;
        }
        // Reset prepares the same statement to run again with the next entry's bindings.
        insert.reset();
    }
    return true;
}

bool DbManager::createMaintenanceVehicle(const MaintenanceVehicle &vehicle) const
{
    // The type number is written into the statement text inside double quotes; the plate and the
    // name are bound.
    const QString sql =
        QStringLiteral("INSERT INTO MaintenanceVehicles (Plate, Name, VehicleType) VALUES (?, ?, \"%1\")")
            .arg(vehicle.type.value_or(0));
    return execLogged(sql, kFailure, {vehicle.plate, vehicle.name});
}

bool DbManager::updateMaintenanceVehicle(const MaintenanceVehicle &vehicle) const
{
    const QString sql = QStringLiteral("UPDATE MaintenanceVehicles SET Name = ?, VehicleType = %1 WHERE Plate = ?")
                            .arg(vehicle.type.value_or(0));
    // The values follow the markers: the name for SET, then the plate for WHERE. The plate match
    // is exact, without the NOCASE used by the reads.
    return execLogged(sql, kFailure, {vehicle.name, vehicle.plate});
}

bool DbManager::deleteMaintenanceTask(int taskId) const
{
    if (!isOpen())
        return false;
    return execLogged(QStringLiteral("DELETE FROM VehicleMaintenanceTasks WHERE Id = %1").arg(taskId), kFailure);
}

bool DbManager::deleteMaintenanceVehicle(const QString &plate) const
{
    if (!isOpen())
        return false;
    // Only the vehicle row is deleted, and entries with its plate are left in place;
    // canDeleteMaintenanceVehicle reports whether any such entries exist.
    return execLogged(QStringLiteral("DELETE FROM MaintenanceVehicles WHERE plate = ?"), kFailure, {plate});
}

// --- Reads ---

QList<MaintenanceVehicle> DbManager::getMaintenanceVehicles() const
{
    SqlStatement query = prepare(QStringLiteral(
        "SELECT mv.Id, mv.Plate, mv.Name, mv.VehicleType, mv.OrderNum FROM MaintenanceVehicles mv ORDER BY mv.plate"));
    return readVehicles(query);
}

QList<MaintenanceVehicle> DbManager::getMaintenanceVehiclesExcept(const QString &plate) const
{
    SqlStatement query = prepare(QStringLiteral("SELECT mv.Id, mv.Plate, mv.Name, mv.VehicleType, mv.OrderNum FROM "
                                                "MaintenanceVehicles mv WHERE mv.Plate <> ? COLLATE NOCASE ORDER BY mv.plate"));
    query.bind(1, plate);
    return readVehicles(query);
}

MaintenanceVehicle DbManager::getMaintenanceVehicle(const QString &plate) const
{
    SqlStatement query = prepare(QStringLiteral("SELECT mv.Id, mv.Plate, mv.Name, mv.VehicleType, mv.OrderNum FROM "
                                                "MaintenanceVehicles mv WHERE mv.plate = ? COLLATE NOCASE"));
    query.bind(1, plate);
    MaintenanceVehicle vehicle;
    // When several rows match without case, the last row stepped wins; with no match, a default
    // vehicle is returned.
    while (query.step())
        vehicle = vehicleFromRow(query);
    return vehicle;
}

int DbManager::checkMaintenanceVehicleExists(const QString &plate) const
{
    // Results: -2 when the database is closed or the statement is not prepared, 0 for no vehicle,
    // 1 for exactly one, and -1 for more than one (e.g. "AB12" and "ab12" both stored, since the
    // match ignores case).
    if (!isOpen())
        return -2;
    SqlStatement query =
        prepare(QStringLiteral("SELECT COUNT(Id) FROM MaintenanceVehicles WHERE plate = ? COLLATE NOCASE"));
    if (!query.isValid())
        return -2;
    query.bind(1, plate.trimmed());
    qint64 count = 0;
    // A failed step leaves count at 0, which reads as no vehicle.
    if (query.step())
        count = query.integer(0);
    if (count == 1)
        return 1;
    return count == 0 ? 0 : -1;
}

bool DbManager::canDeleteMaintenanceVehicle(const QString &plate) const
{
    if (!isOpen())
        return false;
    SqlStatement query = prepare(QStringLiteral(
        "SELECT Count(vmt.Id) FROM MaintenanceVehicles mv INNER JOIN VehicleMaintenanceTasks vmt ON mv.plate = "
        "vmt.PlateNumber WHERE vmt.PlateNumber = ?"));
    query.bind(1, plate);
    if (query.step())
        return query.integer(0) == 0;
    // When the count cannot be stepped, deletion is reported as allowed.
    return true;
}

QList<MaintenanceTaskType> DbManager::getMaintenanceTaskTypes() const
{
    if (!isOpen())
        return {};
    SqlStatement query = prepare(QStringLiteral(
        "SELECT mtt.Id, mtt.Name, mtt.ImageFilename, mtt.IsSystemTask FROM MaintenanceTaskTypes mtt ORDER BY mtt.Id ASC"));
    QList<MaintenanceTaskType> types;
    while (query.step())
        types.append(taskTypeFromRow(query));
    return types;
}

std::optional<MaintenanceTaskType> DbManager::getDefaultTaskType() const
{
    if (!isOpen())
        return std::nullopt;
    SqlStatement query = prepare(QStringLiteral("SELECT mtt.Id, mtt.Name, mtt.ImageFilename, mtt.IsSystemTask FROM "
                                                "MaintenanceTaskTypes mtt ORDER BY mtt.Id ASC LIMIT 1"));
    MaintenanceTaskType type;
    // While the database is open, the result always holds a value: an empty category table gives a
    // default-constructed type, and nullopt comes only from a closed database.
    if (query.step())
        type = taskTypeFromRow(query);
    return type;
}

QList<MaintenanceTaskType> DbManager::getMaintenanceTasksTotalForVehicle(const QString &plate) const
{
    SqlStatement query = prepare(QStringLiteral(
        "SELECT mtt.Id,mtt.name,mtt.ImageFilename,mtt.IsSystemTask,m.Costs,m.Km,m.Date FROM MaintenanceTaskTypes AS "
        "mtt LEFT JOIN ( SELECT MaintenanceTaskTypeId,MAX(Kms) As Km,SUM(Cost) AS Costs,MAX(Date) as Date, "
        "PlateNumber FROM VehicleMaintenanceTasks AS vmt WHERE vmt.PlateNumber=? GROUP BY MaintenanceTaskTypeId ) "
        "AS m ON m.MaintenanceTaskTypeId = mtt.Id ORDER BY mtt.Id"));
    // The LEFT JOIN keeps every category, including those with no entries for this plate. The
    // plate match is exact after trimming, and only Costs is read of the joined columns.
    query.bind(1, plate.trimmed());
    QList<MaintenanceTaskType> types;
    while (query.step()) {
        MaintenanceTaskType type = taskTypeFromRow(query);
        type.total = query.real(4); // no costs: NULL, read as 0
        types.append(type);
    }
    return types;
}

QList<MaintenanceTask> DbManager::getMaintenanceTasksForVehicle(const QString &plate) const
{
    QList<MaintenanceTask> tasks;
    // The rows come from forEachMaintenanceTaskForVehicle, newest date first.
    forEachMaintenanceTaskForVehicle(plate, [&tasks](const MaintenanceTask &task) { tasks.append(task); });
    return tasks;
}

void DbManager::forEachMaintenanceTaskForVehicle(const QString &plate,
                                                 const std::function<void(const MaintenanceTask &)> &row) const
{
    // This column list has no category id, so its indices differ from taskFromRow's. Notes (index
    // 5) is not read, and neither the category id nor the plate is set on these tasks.
    SqlStatement query = prepare(QStringLiteral(
        "SELECT vmt.Id, mtt.Name as TaskType, vmt.Kms, vmt.Date, vmt.Cost, vmt.Notes,mtt.ImageFilename, "
        "vmt.CostPerUnit, vmt.IsFull FROM VehicleMaintenanceTasks vmt INNER JOIN MaintenanceTaskTypes mtt ON "
        "vmt.MaintenanceTaskTypeId = mtt.Id WHERE vmt.plateNumber = ? COLLATE NOCASE ORDER BY Date DESC"));
    // The plate is trimmed and compared without case, so " ab12 " finds the entries of "AB12".
    query.bind(1, plate.trimmed());
    while (query.step()) {
        MaintenanceTask task;
        task._id = int(query.integer(0));
        task.taskTypeName = query.text(1);
        task.kms = query.integer(2);
        task._date = query.real(3);
        task.cost = query.real(4);
        task.taskTypeIcon = query.text(6);
        task.costPerUnit = query.real(7);
        task.isFull = query.integer(8) != 0;
        row(task);
    }
}

void DbManager::forEachMaintenanceTaskForExport(const QString &plate,
                                                const std::function<void(const MaintenanceTask &)> &row) const
{
    // The list's rows in the opposite order (date ascending, ties latest first), with the
    // fields of getMaintenanceTask.
    SqlStatement query = prepare(QStringLiteral(
        "SELECT vmt.Id, mtt.Name as TaskTypeName, mtt.Id as TaskTypeId, vmt.Kms, vmt.Date, vmt.Cost, vmt.Notes, "
        "mtt.ImageFilename, vmt.CostPerUnit, vmt.IsFull FROM VehicleMaintenanceTasks vmt INNER JOIN "
        "MaintenanceTaskTypes mtt ON vmt.MaintenanceTaskTypeId = mtt.Id WHERE vmt.plateNumber = ? COLLATE NOCASE "
        "ORDER BY vmt.Date ASC, vmt.Id DESC"));
    query.bind(1, plate.trimmed());
    while (query.step())
        row(taskFromRow(query));
}

MaintenanceTask DbManager::getMaintenanceTask(int taskId) const
{
    SqlStatement query = prepare(
        QStringLiteral("SELECT vmt.Id, mtt.Name as TaskTypeName, mtt.Id as TaskTypeId, vmt.Kms, vmt.Date, vmt.Cost, "
                       "vmt.Notes, mtt.ImageFilename, vmt.CostPerUnit, vmt.IsFull FROM VehicleMaintenanceTasks vmt "
                       "INNER JOIN MaintenanceTaskTypes mtt ON vmt.MaintenanceTaskTypeId = mtt.Id WHERE vmt.Id = %1 "
                       "ORDER BY Date DESC")
            .arg(taskId));
    MaintenanceTask task;
    // An id matches at most one row; with no match, a default-constructed task is returned.
    while (query.step())
        task = taskFromRow(query);
    return task;
}

QList<MaintenanceTask> DbManager::getFuelMaintenanceTasksForVehicle(const QString &plate) const
{
    // Only entries of category Id 1 are read, and only their numeric fields; name, icon and notes
    // stay unset.
    SqlStatement query = prepare(QStringLiteral(
        "SELECT vmt.Id, vmt.Kms, vmt.Date, vmt.Cost, vmt.CostPerUnit, vmt.IsFull FROM VehicleMaintenanceTasks vmt "
        "WHERE vmt.plateNumber = ? COLLATE NOCASE AND vmt.MaintenanceTaskTypeId = 1 ORDER BY vmt.Date DESC"));
    query.bind(1, plate.trimmed());
    QList<MaintenanceTask> tasks;
    while (query.step()) {
        MaintenanceTask task;
        task._id = int(query.integer(0));
        task.kms = query.integer(1);
        task._date = query.real(2);
        task.cost = query.real(3);
        task.costPerUnit = query.real(4);
        task.isFull = query.integer(5) != 0;
        tasks.append(task);
    }
    return tasks;
}

qint64 DbManager::getLongestKilometer(const QString &plate) const
{
    if (!isOpen())
        return 0;
    SqlStatement query = prepare(QStringLiteral(
        "SELECT vmt.Kms FROM VehicleMaintenanceTasks vmt WHERE PlateNumber = ? ORDER BY vmt.Kms DESC LIMIT 1"));
    query.bind(1, plate);
    // The plate match is exact and untrimmed; with no entry the result is 0, which
    // newMaintenanceTaskForVehicle uses as the starting kilometres.
    return query.step() ? query.integer(0) : 0;
}

float DbManager::getDefaultFuelCost() const
{
    float price = 1.8f;
    SqlStatement query =
        prepare(QStringLiteral("SELECT vmt.CostPerUnit FROM VehicleMaintenanceTasks vmt ORDER BY Date DESC LIMIT 1"));
    if (query.step())
        price = float(query.real(0));
    // A price below 0.1 falls back to the default, e.g. a stored 0.05, or a NULL price read as 0,
    // gives 1.8.
    if (price < 0.1f)
        price = 1.8f;
    return price;
}

QList<CostsGroup> DbManager::getMaintenanceCostsForVehicle(const QString &plate) const
{
    // One row per calendar month in local time. TaskTypeN sums only the costs of category Id N and
    // is NULL (read as 0) when the month has none; Month and Year come back as texts such as "03",
    // which monthNumber turns into 3.
    const QString sql = QStringLiteral(
        "SELECT count(MaintenanceTaskTypeId) as NumTasks, strftime('%m/%Y', datetime(Date,'unixepoch','localtime')) "
        "as Data, sum(case when MaintenanceTaskTypeId = 1 then Cost end) as TaskType1, sum(case when "
        "MaintenanceTaskTypeId = 2 then Cost end) as TaskType2, sum(case when MaintenanceTaskTypeId = 3 then Cost end) "
        "as TaskType3, sum(case when MaintenanceTaskTypeId = 4 then Cost end) as TaskType4, sum(case when "
        "MaintenanceTaskTypeId = 5 then Cost end) as TaskType5, sum(case when MaintenanceTaskTypeId = 6 then Cost end) "
        "as TaskType6, sum(case when MaintenanceTaskTypeId = 7 then Cost end) as TaskType7, strftime('%m', "
        "datetime(Date,'unixepoch','localtime')) as Month, strftime('%Y', datetime(Date,'unixepoch','localtime')) as "
        "Year FROM VehicleMaintenanceTasks as vmt WHERE vmt.platenumber = ? GROUP BY Data ORDER BY Date ");
    // The log shows the statement with the plate in place, as a quoted literal.
    QString plateLiteral = plate.trimmed();
    // Doubling apostrophes keeps the logged literal well formed: the plate A'1 is logged as
    // 'A''1'.
    plateLiteral.replace(QLatin1Char('\''), QLatin1String("''"));
    QString logged = sql;
    // Only the logged text changes; the statement still binds the plate.
    logged.replace(QLatin1String("= ?"), QStringLiteral("= '%1'").arg(plateLiteral));
    qCInfo(lcCosts).noquote() << QStringLiteral(" SQL = %1").arg(logged);

    SqlStatement query = prepare(sql);
    query.bind(1, plate.trimmed());
    QList<CostsGroup> found; // oldest month first
    while (query.step()) {
        CostsGroup group;
        group.totalCat1 = query.real(2);
        group.totalCat2 = query.real(3);
        group.totalCat3 = query.real(4);
        group.totalCat4 = query.real(5);
        group.totalCat5 = query.real(6);
        group.totalCat6 = query.real(7);
        group.totalCat7 = query.real(8);
        group.month = monthNumber(query.text(9));
        group.year = monthNumber(query.text(10));
        found.append(group);
    }
    if (found.isEmpty())
        return {};

    // Walk back from the latest month with costs, at most twelve months, filling the gaps.
    int month = found.last().month;
    // Example: with groups for month 11 of year Y-1 and month 2 of year Y, step 0 takes month 2,
    // steps 1 and 2 add empty months 1 and 12, and step 3 takes month 11. The walk then ends with
    // no group left, giving months 11, 12, 1, 2 after the reverse. The match expects found in
    // oldest-first order.
    int year = found.last().year;
    qsizetype next = found.size() - 1; // the most recent group not used yet
    QList<CostsGroup> months;
    // The walk stops after twelve months or once every group is placed, so groups older than
    // twelve months before the latest are dropped, and the result never starts with empty months.
    for (int step = 0; step < 12 && next >= 0; ++step) {
        if (found.at(next).month == month && found.at(next).year == year) {
            months.append(found.at(next));
            --next;
        } else {
            CostsGroup empty;
            empty.month = month;
            empty.year = year;
            months.append(empty);
        }
        // Stepping back from month 1 goes to month 12 of the previous year.
        if (--month < 1) {
            month = 12;
            --year;
        }
    }
    // The reverse puts the oldest month first.
    std::reverse(months.begin(), months.end());
    QStringList names;
    for (const MaintenanceTaskType &type : getMaintenanceTaskTypes())
        names << type.name;
    // Every month carries the same category names, in Id order.
    for (CostsGroup &group : months)
        group.categoryNames = names;
    return months;
}

MaintenanceTask DbManager::newMaintenanceTaskForVehicle(const QString &plate) const
{
    MaintenanceTask task;
    // Id 0 makes setMaintenanceTask insert the entry rather than update one.
    task._id = 0;
    task.cost = 0;
    // The date is seconds since the epoch with milliseconds as a fraction, the unit the
    // 'unixepoch' conversions in the cost query read.
    task._date = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    task.kms = getLongestKilometer(plate);
    task.notes = QString();
    task.costPerUnit = getDefaultFuelCost();
    task.isFull = false;
    // The starting category is the first by Id; with the database closed, the category fields stay
    // unset.
    if (const auto type = getDefaultTaskType()) {
        task.taskTypeName = type->name;
        task.taskTypeId = type->_id;
        task.taskTypeIcon = type->iconFilename;
    }
    task.vehiclePlate = plate;
    return task;
}
