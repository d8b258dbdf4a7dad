/*
 * Gives indexed access to the 24 text members through a table of member pointers, so comparison
 * can loop over them instead of naming each one. fieldNames() lists the names in the same order,
 * so index i names and reaches the same member in both.
 */
#include "records/BolloByPlatePageData.h"

namespace {
using Member = QString BolloByPlatePageData::*;

// The order must match fieldNames(); adding a member needs an entry here, a name there and a
// larger fieldCount.
constexpr Member kFields[BolloByPlatePageData::fieldCount] = {
    &BolloByPlatePageData::vehicleType,      &BolloByPlatePageData::plate,
    &BolloByPlatePageData::region,           &BolloByPlatePageData::cilindrata,
    &BolloByPlatePageData::power,            &BolloByPlatePageData::euro,
    &BolloByPlatePageData::fuelType,         &BolloByPlatePageData::ecoDiesel,
    &BolloByPlatePageData::horses,           &BolloByPlatePageData::carryingCapacity,
    &BolloByPlatePageData::carryingWeight,   &BolloByPlatePageData::weight,
    &BolloByPlatePageData::axis,             &BolloByPlatePageData::category,
    &BolloByPlatePageData::immatricolazione, &BolloByPlatePageData::use,
    &BolloByPlatePageData::reduction,        &BolloByPlatePageData::scadenza,
    &BolloByPlatePageData::scadenza_next,    &BolloByPlatePageData::mesiValidita,
    &BolloByPlatePageData::tassaDovuta,      &BolloByPlatePageData::interessi,
    &BolloByPlatePageData::sanzioni,         &BolloByPlatePageData::totale,
};
} // namespace

const QStringList &BolloByPlatePageData::fieldNames()
{
    // Built once on first use; the returned reference stays valid for the rest of the program.
    static const QStringList names{
        "vehicleType", "plate",    "region",    "cilindrata",       "power",         "euro",
        "fuelType",    "ecoDiesel", "horses",   "carryingCapacity", "carryingWeight", "weight",
        "axis",        "category", "immatricolazione", "use",       "reduction",     "scadenza",
        "scadenza_next", "mesiValidita", "tassaDovuta", "interessi", "sanzioni",     "totale",
    };
    return names;
}

QString &BolloByPlatePageData::field(int i)
{
    // No range check: i must be 0 to fieldCount - 1.
    return this->*kFields[i];
}

const QString &BolloByPlatePageData::field(int i) const
{
    return this->*kFields[i];
}

bool BolloByPlatePageData::isEqual(const BolloByPlatePageData *other) const
{
    // operator== passes the address of a reference, so a null pointer only comes from direct
    // callers.
    if (!other)
        return false;
    // Exact text comparison, so "12,50" and "12.50" count as different.
    for (int i = 0; i < fieldCount; ++i) {
        if (field(i) != other->field(i))
            return false;
    }
    return true;
}

QString BolloByPlatePageData::description() const
{
    // Only plate and months of validity; the other 22 texts are left out of the log.
    return QStringLiteral("Bollo for plate '%1':\n  validità:%2\n").arg(plate, mesiValidita);
}
