/*
 * Implements the driver records read from the portal: vehicles, assistance centres, licence-point
 * events and the driver's own data, plus the two pages that gather them. Each record offers
 * isEqual() for change detection, description() for log lines and toJson() for export, all built
 * on the helpers in the anonymous namespace. Because an absent text never compares equal, a record
 * with any absent text is unequal to every record, itself included. Lists compare item by item in
 * order.
 */
#include "records/DriverRecords.h"

#include "records/TextRules.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QStringList>

#include <charconv>
#include <cmath>

namespace {

// Exact comparison; an absent text is never equal to anything.
bool sameText(const OptionalText &mine, const OptionalText &theirs)
{
    return mine.has_value() && theirs.has_value() && *mine == *theirs;
}

// Absent texts appear as "(null)" in log lines.
QString show(const OptionalText &text)
{
    return text.value_or(QStringLiteral("(null)"));
}

QJsonValue json(const OptionalText &text)
{
    // An absent text becomes JSON null rather than an empty string, so the two stay
    // distinguishable.
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// The float's shortest decimal form, so that 101.925f is written as 101.925 and not with the
// digits of its binary expansion.
QJsonValue json(float value)
{
    // std::to_chars writes no terminator, so the length comes from result.ptr; 32 bytes hold any
    // float's shortest form.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // Reading the short text back as a double gives the double nearest that decimal, not the
    // float's exact binary value.
    return QByteArray(buffer, int(result.ptr - buffer)).toDouble();
}

// A list written the way log lines show lists: "(\n    a,\n    b\n)".
template <typename T>
QString listDescription(const QList<T> &items)
{
    // An empty list is written as "(\n)".
    if (items.isEmpty())
        return QStringLiteral("(\n)");
    QStringList lines;
    for (const T &item : items)
        lines << QStringLiteral("    ") + item.description();
    return QStringLiteral("(\n") + lines.join(QStringLiteral(",\n")) + QStringLiteral("\n)");
}

template <typename T>
bool sameList(const QList<T> &mine, const QList<T> &theirs)
{
    // Order matters: the same items in another order are unequal.
    if (mine.size() != theirs.size())
        return false;
    for (qsizetype i = 0; i < mine.size(); ++i) {
        if (!mine.at(i).isEqual(theirs.at(i)))
            return false;
    }
    return true;
}

template <typename T>
QJsonArray jsonList(const QList<T> &items)
{
    QJsonArray array;
    for (const T &item : items)
        array.append(item.toJson());
    return array;
}

} // namespace

// --- VehicleData ---

VehicleData VehicleData::fromTexts(const OptionalText &type, const OptionalText &destination,
                                   const OptionalText &fuelType, const OptionalText &envCompatibility,
                                   const OptionalText &fuelPlant, const OptionalText &powerKw,
                                   const OptionalText &revExpirationDate, const OptionalText &apDevice,
                                   const OptionalText &plateNumber)
{
    // The page texts are stored as given; only the power is also parsed.
    VehicleData v;
    v.vehicleType = type;
    v.destination = destination;
    v.fuelType = fuelType;
    v.envCompatibility = envCompatibility;
    v.fuelPlant = fuelPlant;
    v.powerKwString = powerKw;
    v.revisionExpirationDate = revExpirationDate;
    v.apDevice = apDevice;
    v.plateNumber = plateNumber;
    // An absent power is parsed from the empty text.
    v.powerKwFloat = static_cast<float>(TextRules::leadingDouble(powerKw.value_or(QString())));
    // Kilowatts to horsepower with the factor 1.359, computed in double and then narrowed: 100 kW
    // gives about 135.9.
    v.powerCvFloat = static_cast<float>(static_cast<double>(v.powerKwFloat) * 1.359);
    // A power the numbers cannot hold counts as a power the page does not give.
    if (!std::isfinite(v.powerKwFloat) || !std::isfinite(v.powerCvFloat))
        v.powerKwFloat = v.powerCvFloat = 0.0f;
    return v;
}

bool VehicleData::isEqual(const VehicleData &other) const
{
    // Every text must be present on both sides, and the float powers are compared exactly.
    return sameText(plateNumber, other.plateNumber) && sameText(vehicleType, other.vehicleType)
           && sameText(destination, other.destination) && sameText(fuelType, other.fuelType)
           && sameText(envCompatibility, other.envCompatibility) && sameText(fuelPlant, other.fuelPlant)
           && sameText(powerKwString, other.powerKwString) && powerKwFloat == other.powerKwFloat
           && powerCvFloat == other.powerCvFloat
           && sameText(revisionExpirationDate, other.revisionExpirationDate)
           && sameText(apDevice, other.apDevice);
}

QString VehicleData::description() const
{
    // Only plate and type go into the log line.
    return QStringLiteral("VehicleData plate=%1 type=%2").arg(show(plateNumber), show(vehicleType));
}

QJsonObject VehicleData::toJson() const
{
    return QJsonObject{
        {"plateNumber", json(plateNumber)},
        {"vehicleType", json(vehicleType)},
        {"destination", json(destination)},
        {"fuelType", json(fuelType)},
        {"envCompatibility", json(envCompatibility)},
        {"fuelPlant", json(fuelPlant)},
        {"powerKwString", json(powerKwString)},
        {"powerKwFloat", json(powerKwFloat)},
        {"powerCvFloat", json(powerCvFloat)},
        {"revisionExpirationDate", json(revisionExpirationDate)},
        {"apDevice", json(apDevice)},
    };
}

// --- AssistanceCenterData ---

bool AssistanceCenterData::isEqual(const AssistanceCenterData &other) const
{
    // Like vehicles: all six texts must be present and equal on both sides.
    return sameText(name, other.name) && sameText(province, other.province) && sameText(city, other.city)
           && sameText(address, other.address) && sameText(phoneNumber, other.phoneNumber)
           && sameText(types, other.types);
}

QString AssistanceCenterData::description() const
{
    return QStringLiteral("AssistanceCenterData name=%1 address=%2 - %3 (%4)")
        .arg(show(name), show(address), show(city), show(province));
}

QJsonObject AssistanceCenterData::toJson() const
{
    return QJsonObject{
        {"name", json(name)},
        {"province", json(province)},
        {"city", json(city)},
        {"address", json(address)},
        {"phoneNumber", json(phoneNumber)},
        {"types", json(types)},
    };
}

// --- GeneralInfoPageData ---

void GeneralInfoPageData::addVehicleWithType(const OptionalText &type, const OptionalText &destination,
                                             const OptionalText &fuelType, const OptionalText &envCompatibility,
                                             const OptionalText &fuelPlant, const OptionalText &powerKw,
                                             const OptionalText &revExpirationDate, const OptionalText &apDevice,
                                             const OptionalText &plateNumber)
{
    // Appended in call order, which sameList later compares position by position.
    m_vehicles.append(VehicleData::fromTexts(type, destination, fuelType, envCompatibility, fuelPlant, powerKw,
                                             revExpirationDate, apDevice, plateNumber));
}

void GeneralInfoPageData::addAssistanceCenterWithName(const OptionalText &name, const OptionalText &province,
                                                      const OptionalText &city, const OptionalText &address,
                                                      const OptionalText &phoneNumber, const OptionalText &types)
{
    AssistanceCenterData c;
    c.name = name;
    c.province = province;
    c.city = city;
    c.address = address;
    c.phoneNumber = phoneNumber;
    c.types = types;
    m_assistanceCenters.append(c);
}

bool GeneralInfoPageData::isEqual(const GeneralInfoPageData &other) const
{
    // A single vehicle or centre with an absent text makes the whole page differ.
    return driverLicensePoints == other.driverLicensePoints && sameList(m_vehicles, other.m_vehicles)
           && sameList(m_assistanceCenters, other.m_assistanceCenters);
}

QString GeneralInfoPageData::description() const
{
    return QStringLiteral("puntipatente=%1 \nveicoli:%2 \ncentri assistenza:%3")
        .arg(QString::number(driverLicensePoints), listDescription(m_vehicles),
             listDescription(m_assistanceCenters));
}

QJsonObject GeneralInfoPageData::toJson() const
{
    // The points are written as a JSON number, the lists as arrays of the items' objects.
    return QJsonObject{
        {"driverLicensePoints", driverLicensePoints},
        {"vehicles", jsonList(m_vehicles)},
        {"assistanceCenters", jsonList(m_assistanceCenters)},
    };
}

// --- DriverLicenseHistoryEntry ---

bool DriverLicenseHistoryEntry::isEqual(const DriverLicenseHistoryEntry &other) const
{
    // pointsDelta is compared as a number; the three texts must all be present.
    return sameText(date, other.date) && sameText(eventDescription, other.eventDescription)
           && sameText(cause, other.cause) && pointsDelta == other.pointsDelta;
}

QString DriverLicenseHistoryEntry::description() const
{
    return QStringLiteral("DriverLicenseHistoryEntry date=%1 descr=%2 cause=%3 (%4 points)")
        .arg(show(date), show(eventDescription), show(cause), QString::number(pointsDelta));
}

QJsonObject DriverLicenseHistoryEntry::toJson() const
{
    return QJsonObject{
        {"date", json(date)},
        {"eventDescription", json(eventDescription)},
        {"cause", json(cause)},
        {"pointsDelta", pointsDelta},
    };
}

// --- AdditionalDriverData ---

bool AdditionalDriverData::isEqual(const AdditionalDriverData &other) const
{
    return sameText(driverName, other.driverName) && sameText(birthDate, other.birthDate)
           && sameText(driverLicenseNumber, other.driverLicenseNumber)
           && sameText(licenseExpirationDate, other.licenseExpirationDate);
}

QString AdditionalDriverData::description() const
{
    return QStringLiteral("AdditionalDriverData name=%1 birthdate=%2 license n.%3 expire:%4")
        .arg(show(driverName), show(birthDate), show(driverLicenseNumber), show(licenseExpirationDate));
}

QJsonObject AdditionalDriverData::toJson() const
{
    return QJsonObject{
        {"driverName", json(driverName)},
        {"birthDate", json(birthDate)},
        {"driverLicenseNumber", json(driverLicenseNumber)},
        {"licenseExpirationDate", json(licenseExpirationDate)},
    };
}

// --- DriverLicenseHistoryPageData ---

void DriverLicenseHistoryPageData::addEventWithDate(const OptionalText &date, int points,
                                                    const OptionalText &description, const OptionalText &cause)
{
    // The points are stored as the event's change, not as a running balance.
    DriverLicenseHistoryEntry e;
    e.date = date;
    e.pointsDelta = points;
    e.eventDescription = description;
    e.cause = cause;
    m_events.append(e);
}

bool DriverLicenseHistoryPageData::isEqual(const DriverLicenseHistoryPageData &other) const
{
    // Events are compared first, then the additional driver data.
    if (!sameList(m_events, other.m_events))
        return false;
    // When either side has no additional driver data, the pages count as different, so such a page
    // always reads as changed.
    return additionalDriverData.has_value() && other.additionalDriverData.has_value()
           && additionalDriverData->isEqual(*other.additionalDriverData);
}

QString DriverLicenseHistoryPageData::description() const
{
    // Missing driver data is logged as "(null)", the same as missing texts.
    return QStringLiteral("%1 \n%2")
        .arg(additionalDriverData ? additionalDriverData->description() : QStringLiteral("(null)"),
             listDescription(m_events));
}

QJsonObject DriverLicenseHistoryPageData::toJson() const
{
    // Missing additional driver data is written as JSON null.
    return QJsonObject{
        {"events", jsonList(m_events)},
        {"additionalDriverData",
         additionalDriverData ? QJsonValue(additionalDriverData->toJson()) : QJsonValue(QJsonValue::Null)},
    };
}
