// The store operations on InfoBolloByPlate (one tax record per plate).

#include "store/DbManager.h"

#include "core/Logging.h"
#include "records/BolloByPlatePageData.h"

#include <QDateTime>

namespace {

// Twenty-four columns in the order of recordFromRow's targets. There is no FROM, so callers append
// it, and getAllBolloInfos adds one more column after these.
const QString kRecordColumns = QStringLiteral(
    "SELECT VehicleType,PlateNumber,Region,Cilindrata,PowerKw,EuroDirective,FuelType,EcoDiesel,PowerCvFiscali,"
    "CarryingCapacity,CarryingWeight,Weight,AxisCount,Category,PlateDate,Use,Reduction,Expiration,ValidForMonths,"
    "ToPay,Interests,Sanction,Total, ScadenzaNext");

// One row of kRecordColumns.
BolloByPlatePageData recordFromRow(const SqlStatement &query)
{
    BolloByPlatePageData data;
    QString *const targets[] = {
        &data.vehicleType, &data.plate, &data.region, &data.cilindrata, &data.power, &data.euro,
        &data.fuelType, &data.ecoDiesel, &data.horses, &data.carryingCapacity, &data.carryingWeight,
        &data.weight, &data.axis, &data.category, &data.immatricolazione, &data.use, &data.reduction,
        &data.scadenza, &data.mesiValidita, &data.tassaDovuta, &data.interessi, &data.sanzioni, &data.totale,
        &data.scadenza_next};
    // Column i fills targets[i]. Every field is read as text, so NULL columns read as empty text.
    for (int column = 0; column < BolloByPlatePageData::fieldCount; ++column)
        *targets[column] = query.text(column);
    return data;
}

} // namespace

bool DbManager::storeBolloInfosByPlate(const BolloByPlatePageData &data)
{
    // Seconds since 1970 with a fraction, written into the SQL text as LastUpdateDate, the same
    // way the deadline dates are.
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    // The VALUES list has 23 placeholders, then the timestamp, then one more placeholder, so the
    // 24 bound values fill every column except LastUpdateDate.
    const QString sql =
        QStringLiteral("INSERT INTO InfoBolloByPlate(VehicleType,PlateNumber,Region,Cilindrata,PowerKw,EuroDirective,"
                       "FuelType,EcoDiesel,PowerCvFiscali,CarryingCapacity,CarryingWeight,Weight,AxisCount,Category,"
                       "PlateDate,Use,Reduction,Expiration,ValidForMonths,ToPay,Interests,Sanction,Total,"
                       "LastUpdateDate, ScadenzaNext) VALUES(?, ?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?, %1, ?)")
            .arg(QString::asprintf("%f", now));
    qCInfo(lcStore).noquote() << QStringLiteral("Executing query: %1").arg(sql);

    QVariantList params;
    // Null fields are replaced by the empty text, so the bound list holds 24 strings in column
    // order.
    params.reserve(BolloByPlatePageData::fieldCount);
    // vehicleType to scadenza, then validity and amounts; scadenza_next goes last.
    for (const QString *value :
         {&data.vehicleType, &data.plate, &data.region, &data.cilindrata, &data.power, &data.euro, &data.fuelType,
          &data.ecoDiesel, &data.horses, &data.carryingCapacity, &data.carryingWeight, &data.weight, &data.axis,
          &data.category, &data.immatricolazione, &data.use, &data.reduction, &data.scadenza, &data.mesiValidita,
          &data.tassaDovuta, &data.interessi, &data.sanzioni, &data.totale, &data.scadenza_next})
        params << QVariant(value->isNull() ? QStringLiteral("") : *value);
    // The plate's previous record goes only together with the new one's arrival; replacing one
    // rebuilds the deadlines once the new record is in place.
    const bool replacing = isBolloDataPresentForPlate(data.plate);
    // replacing is read before the transaction, because the delete inside it removes the row that
    // the check looks for. Inside, the insert runs only if the delete succeeded.
    const bool stored = inTransaction("Storing the tax record", [&] {
        return execLogged(QStringLiteral("DELETE FROM InfoBolloByPlate WHERE PlateNumber=?"),
                          QStringLiteral("Error removing the tax record: %s"), {data.plate})
            && execLogged(sql, QStringLiteral("Error storing the tax record: %s"), params);
    });
    // Deadlines are rebuilt only when an earlier record was replaced, and only after the new one
    // is stored.
    if (stored && replacing)
        updateExpirations();
    return stored;
}

bool DbManager::removeBolloDataForPlate(const QString &plate)
{
    const bool ok = execLogged(QStringLiteral("DELETE FROM InfoBolloByPlate WHERE PlateNumber=?"),
                               QStringLiteral("Error removing the tax record: %s"), {plate});
    // The rebuild runs even when the delete failed; the result is true only when both succeed.
    const bool rebuilt = updateExpirations();
    return ok && rebuilt;
}

bool DbManager::isBolloDataPresentForPlate(const QString &plate) const
{
    SqlStatement query = prepare(QStringLiteral("SELECT *FROM InfoBolloByPlate WHERE PlateNumber=?"));
    query.bind(1, plate);
    // True when at least one row matches; the row's contents are not read.
    return query.step();
}

QStringList DbManager::getAllStoredPlatesInBolloData() const
{
    QStringList plates;
    // Plates come in ascending Id order.
    SqlStatement query = prepare(QStringLiteral("SELECT PlateNumber FROM InfoBolloByPlate ORDER BY Id"));
    while (query.step())
        plates << query.text(0);
    return plates;
}

std::optional<BolloByPlatePageData> DbManager::getBolloInfoByPlate(const QString &plate) const
{
    SqlStatement query = prepare(kRecordColumns + QStringLiteral(" FROM InfoBolloByPlate WHERE PlateNumber=?"));
    query.bind(1, plate.toUpper());
    std::optional<BolloByPlatePageData> result;
    int rows = 0;
    while (query.step()) {
        ++rows;
        result = recordFromRow(query);
    }
    // Zero rows and a plate stored twice both give nothing.
    if (rows != 1)
        return std::nullopt;
    return result;
}

QList<BolloByPlatePageData> DbManager::getAllBolloInfos(QList<bool> *plateIsNull) const
{
    // PlateNumber IS NULL is the extra column at index fieldCount, holding 1 for a NULL plate.
    // text() reads NULL as empty text, so the record alone cannot tell a NULL plate from an empty
    // one.
    SqlStatement query =
        prepare(kRecordColumns + QStringLiteral(", PlateNumber IS NULL FROM InfoBolloByPlate ORDER BY Id"));
    QList<BolloByPlatePageData> records;
    while (query.step()) {
        records.append(recordFromRow(query));
        // plateIsNull is optional and only appended to, one entry per record, so it stays aligned
        // with records only if it starts empty.
        if (plateIsNull)
            plateIsNull->append(query.integer(BolloByPlatePageData::fieldCount) != 0);
    }
    return records;
}

std::optional<QString> DbManager::getVehicleCategorByPlate(const QString &plate) const
{
    SqlStatement query = prepare(QStringLiteral("SELECT VehicleType FROM InfoBolloByPlate WHERE PlateNumber=?"));
    query.bind(1, plate.toUpper());
    std::optional<QString> category;
    // With several rows the last one wins; no row gives nothing.
    while (query.step())
        category = query.text(0);
    return category;
}

std::optional<double> DbManager::getLastUpdateDateForBolloInfoForPlate(const QString &plate) const
{
    SqlStatement query = prepare(QStringLiteral("SELECT LastUpdateDate FROM InfoBolloByPlate WHERE PlateNumber=?"));
    query.bind(1, plate);
    std::optional<double> when;
    int rows = 0;
    while (query.step()) {
        ++rows;
        // The stored seconds value, as storeBolloInfosByPlate wrote it from the clock at insert
        // time.
        when = query.real(0);
    }
    if (rows != 1)
        return std::nullopt;
    return when;
}
