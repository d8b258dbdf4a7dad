#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The driver records read from the motorist portal's pages and kept in the store. Plain values,
// copied between parsers, store and screens. A text field may be absent (std::nullopt), which is
// not the same as an empty text: an absent text never compares equal, not even to another
// absent one, and it is written as null in JSON and as "(null)" in descriptions.

using OptionalText = std::optional<QString>;

struct VehicleData {
    OptionalText plateNumber;
    OptionalText vehicleType;
    OptionalText destination;            // use of the vehicle
    OptionalText fuelType;
    OptionalText envCompatibility;       // emission class
    OptionalText fuelPlant;              // fuel system
    OptionalText powerKwString;          // the power as the page writes it
    float powerKwFloat = 0.0f;           // number at the start of powerKwString
    float powerCvFloat = 0.0f;           // horsepower, powerKwFloat × 1.359
    OptionalText revisionExpirationDate; // inspection expiry, as text
    OptionalText apDevice;               // particulate-filter device

    // Builds a vehicle from its nine texts, deriving both power numbers from `powerKw`.
    static VehicleData fromTexts(const OptionalText &type, const OptionalText &destination,
                                 const OptionalText &fuelType, const OptionalText &envCompatibility,
                                 const OptionalText &fuelPlant, const OptionalText &powerKw,
                                 const OptionalText &revExpirationDate, const OptionalText &apDevice,
                                 const OptionalText &plateNumber);

    bool isEqual(const VehicleData &other) const;
    QString description() const;
    QJsonObject toJson() const;
};

struct AssistanceCenterData {
    OptionalText name;
    OptionalText province;
    OptionalText city;
    OptionalText address;
    OptionalText phoneNumber;
    OptionalText types; // the vehicle types the centre serves

    bool isEqual(const AssistanceCenterData &other) const;
    QString description() const;
    QJsonObject toJson() const;
};

// Points balance, vehicles and inspection centres of one driver (the portal's overview page).
class GeneralInfoPageData
{
public:
    int driverLicensePoints = 0;

    const QList<VehicleData> &vehicles() const { return m_vehicles; }
    const QList<AssistanceCenterData> &assistanceCenters() const { return m_assistanceCenters; }

    // Appends a vehicle built from nine texts; note the order, with the plate last.
    void addVehicleWithType(const OptionalText &type, const OptionalText &destination,
                            const OptionalText &fuelType, const OptionalText &envCompatibility,
                            const OptionalText &fuelPlant, const OptionalText &powerKw,
                            const OptionalText &revExpirationDate, const OptionalText &apDevice,
                            const OptionalText &plateNumber);
    void addAssistanceCenterWithName(const OptionalText &name, const OptionalText &province,
                                     const OptionalText &city, const OptionalText &address,
                                     const OptionalText &phoneNumber, const OptionalText &types);

    bool isEqual(const GeneralInfoPageData &other) const;
    QString description() const;
    // {"driverLicensePoints", "vehicles": [...], "assistanceCenters": [...]}
    QJsonObject toJson() const;

private:
    QList<VehicleData> m_vehicles;
    QList<AssistanceCenterData> m_assistanceCenters;
};

struct DriverLicenseHistoryEntry {
    OptionalText date;
    OptionalText eventDescription;
    OptionalText cause;
    int pointsDelta = 0;

    bool isEqual(const DriverLicenseHistoryEntry &other) const;
    QString description() const;
    QJsonObject toJson() const;
};

struct AdditionalDriverData {
    OptionalText driverName;
    OptionalText birthDate;
    OptionalText driverLicenseNumber;
    OptionalText licenseExpirationDate;

    bool isEqual(const AdditionalDriverData &other) const;
    QString description() const;
    QJsonObject toJson() const;
};

// Licence holder data and points history of one driver (the portal's points-statement page).
class DriverLicenseHistoryPageData
{
public:
    std::optional<AdditionalDriverData> additionalDriverData;

    const QList<DriverLicenseHistoryEntry> &events() const { return m_events; }
    void addEventWithDate(const OptionalText &date, int points, const OptionalText &description,
                          const OptionalText &cause);

    // Events first, then the driver data; absent driver data on either side is unequal.
    bool isEqual(const DriverLicenseHistoryPageData &other) const;
    QString description() const;
    // {"events": [...], "additionalDriverData": {...} or null}
    QJsonObject toJson() const;

private:
    QList<DriverLicenseHistoryEntry> m_events;
};
