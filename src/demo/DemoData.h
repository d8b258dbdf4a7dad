#pragma once

#include "records/MaintenanceTask.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class DbManager;

// Sample data for every tab of the app, for demonstrations and screenshots: one profile with its
// points history, licence, vehicles and inspection centres; two tax records (one paid, one paid
// late); deadlines of the user's own; a year of costs and fuel refills for two vehicles. It is
// written through the store's own operations into a data file that holds no user data yet, and
// its dates are counted from the day of seeding, so that the sample always looks current.
namespace DemoData {

// The sample profile. No password is kept for it: an update asks for one.
inline constexpr const char *kUserName = "demo.mario.rossi";
// Plates: the car with the cost log and the paid tax, the second car with the late tax, the
// motorbike with its own costs.
inline constexpr const char *kCarPlate = "FG482KL";
inline constexpr const char *kSecondCarPlate = "GB719RT";
inline constexpr const char *kMotorbikePlate = "DX45678";

// What was written.
struct Summary {
    int profiles = 0;
    int vehicles = 0;      // vehicles of the profile
    int taxRecords = 0;
    int userDeadlines = 0;
    int pendingDeadlines = 0;   // after the rebuild, automatic ones included
    int completedDeadlines = 0;
    int costVehicles = 0;
    int costs = 0;
};

// What the data file already holds that the sample must not be mixed with, as Italian words
// ("profili", "bolli", "scadenze", "costi", "veicoli dei costi"); empty when it holds none.
QStringList existingData(const DbManager &db);

// The cost entries of the sample for the day `today` (oldest first): fuel refills, full and
// partial, with their prices per litre and odometer readings, and the other costs of the year.
// Pure: the same day always gives the same entries.
QList<MaintenanceTask> sampleCosts(const QDate &today);

// Fills the data file with the sample counted from `today`. Refuses (false, *error in Italian,
// nothing written) a file that already holds user data or cannot be written; false with *error
// also when a write fails part-way.
bool seed(DbManager &db, const QDate &today, Summary *summary, QString *error);

} // namespace DemoData
