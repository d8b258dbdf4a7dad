// The sample profile, tax records and deadlines, and the seeding of the whole sample.

#include "demo/DemoData.h"
#include "demo/DemoDates.h"

#include "core/Logging.h"
#include "records/BolloByPlatePageData.h"
#include "records/DriverRecords.h"
#include "records/Expiration.h"
#include "records/MaintenanceVehicle.h"
#include "store/DbManager.h"
#include "store/DriverRecordsStore.h"

namespace DemoData {

namespace {

// pendingTaxDeadline matches this prefix case-sensitively at the start of an automatic deadline's
// description.
const QString kTaxDescription = QStringLiteral("Scadenza bollo per il veicolo targato");

// The profile as the portal's two pages would give it: 20 points, +2 for two years without
// violations, then -3 and -5.
DriverDataSet sampleProfile(const QDate &today)
{
    GeneralInfoPageData general;
    // 14 is 20 + 2 − 3 − 5, the sum of the start and the three history events below.
    general.driverLicensePoints = 14;
    // The first car and the motorbike carry the plates the cost log drives. The second car appears
    // only here and in the late tax record.
    general.addVehicleWithType(QStringLiteral("Autovettura"), QStringLiteral("Uso Proprio"), QStringLiteral("Benzina"),
                               QStringLiteral("Euro 6"), QStringLiteral("Iniezione Elettronica"), QStringLiteral("51"),
                               DemoDates::monthAndYear(DemoDates::carInspectionMonth(today)), QStringLiteral("No"),
                               QString::fromLatin1(kCarPlate));
    general.addVehicleWithType(QStringLiteral("Autovettura"), QStringLiteral("Uso Proprio"), QStringLiteral("Gasolio"),
                               QStringLiteral("Euro 6"), QStringLiteral("Common Rail"), QStringLiteral("85"),
                               DemoDates::monthAndYear(today.addMonths(7)), QStringLiteral("Si'"),
                               QString::fromLatin1(kSecondCarPlate));
    general.addVehicleWithType(QStringLiteral("Motociclo"), QStringLiteral("Uso Proprio"), QStringLiteral("Benzina"),
                               QStringLiteral("Euro 4"), QStringLiteral("Iniezione Elettronica"), QStringLiteral("11"),
                               DemoDates::monthAndYear(today.addMonths(14)), QStringLiteral("ND"),
                               QString::fromLatin1(kMotorbikePlate));
    general.addAssistanceCenterWithName(QStringLiteral("Centro Revisioni Emilia S.r.l."), QStringLiteral("Bo"),
                                        QStringLiteral("Bologna"), QStringLiteral("Via Emilia Ponente, 112"),
                                        QStringLiteral("051 1234567"), QStringLiteral("Autoveicoli E Motoveicoli"));
    general.addAssistanceCenterWithName(QStringLiteral("Autofficina Neri & C. S.n.c."), QStringLiteral("Bo"),
                                        QStringLiteral("Casalecchio Di Reno"), QStringLiteral("Via Porrettana, 45"),
                                        QStringLiteral("051 7654321"), QStringLiteral("Autoveicoli"));
    general.addAssistanceCenterWithName(QStringLiteral("Moto Revisioni Ferri"), QStringLiteral("Bo"),
                                        QStringLiteral("San Lazzaro Di Savena"), QStringLiteral("Via Emilia, 250"),
                                        QStringLiteral("ND"), QStringLiteral("Motoveicoli"));

    DriverLicenseHistoryPageData history;
    history.addEventWithDate(DemoDates::dayText(today.addMonths(-62)), 2, QStringLiteral("Maggiorazione Punteggio"),
                             QStringLiteral("Assenza Di Violazioni Nel Biennio"));
    history.addEventWithDate(DemoDates::dayText(today.addMonths(-28)), -3, QStringLiteral("Violazione Art. 142 C. 8"),
                             QStringLiteral("Eccesso Di Velocità"));
    // The last penalty falls on phoneFineDay, which the cost log also uses: its fine entry is
    // dated 12 days later.
    history.addEventWithDate(DemoDates::dayText(DemoDates::phoneFineDay(today)), -5,
                             QStringLiteral("Violazione Art. 173 C. 3-Bis"),
                             QStringLiteral("Uso Del Telefono Durante La Guida"));
    history.additionalDriverData = AdditionalDriverData{QStringLiteral("Rossi Mario"), QStringLiteral("12/05/1979"),
                                                        QStringLiteral("U1B7345K2R"),
                                                        DemoDates::dayText(DemoDates::licenceExpiry(today))};

    DriverDataSet set;
    set.generalInfoData = general;
    set.driverLicenseHistoryData = history;
    return set;
}

// The answer page of the revenue agency for a car of `kw` kilowatts due on `deadline`.
BolloByPlatePageData sampleTax(const QString &plate, const QDate &deadline, const QString &kw, const QString &fuel,
                               const QString &cc, const QString &weight, const QString &due,
                               const QString &interests, const QString &penalties, const QString &total)
{
    BolloByPlatePageData data;
    data.vehicleType = QStringLiteral("01-autoveicolo");
    data.plate = plate;
    data.region = QStringLiteral("Emilia Romagna");
    data.cilindrata = cc;
    data.power = kw;
    data.euro = QStringLiteral("Euro 6");
    data.fuelType = fuel;
    data.ecoDiesel = QStringLiteral("No");
    data.horses = QStringLiteral("ND");
    data.carryingCapacity = QStringLiteral("5");
    data.carryingWeight = QStringLiteral("ND");
    data.weight = weight;
    data.axis = QStringLiteral("2");
    data.category = QStringLiteral("Autovettura");
    // Registered in the month before the one the tax falls due in, some years ago.
    data.immatricolazione = DemoDates::dayText(QDate(deadline.year() - 7, deadline.month(), 14).addMonths(-1));
    data.use = QStringLiteral("Proprio Privato");
    data.reduction = QStringLiteral("Nessuna Riduzione");
    data.scadenza = DemoDates::dayText(deadline);
    // The next due date is set equal to the current one.
    data.scadenza_next = data.scadenza;
    data.mesiValidita = QStringLiteral("12");
    data.tassaDovuta = due;
    data.interessi = interests;
    data.sanzioni = penalties;
    data.totale = total;
    return data;
}

int countRows(const DbManager &db, const QString &table)
{
    // The table name is formatted into the SQL text, so the only callers pass names from the fixed
    // list in existingData.
    SqlStatement query = db.prepare(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    // When the query yields no row, the count is 0.
    return query.step() ? int(query.integer(0)) : 0;
}

// The pending automatic tax deadline of `plate`; 0 when there is none.
int pendingTaxDeadline(const DbManager &db, const QString &plate)
{
    // The first automatic match in the unfinished list wins.
    for (const Expiration &e : db.getUnfinishedExpirations()) {
        if (!e.setByUser() && e.plate() == plate && e.description().startsWith(kTaxDescription))
            return e.identifier();
    }
    return 0;
}

struct UserDeadline {
    // Offset from today: negative values lie in the past, for example -4 for an overdue one.
    int daysFromToday;
    const char *description;
    // When true, the deadline is marked completed right after it is added.
    bool completed;
};

// One deadline of the user's own in each urgency class, and one already done.
const UserDeadline kUserDeadlines[] = {
    {-4, "Pagare la multa per divieto di sosta", false},
    {8, "Rinnovo assicurazione RC auto FG482KL", false},
    {40, "Tagliando dei 60.000 km", false},
    {150, "Controllo freni e pneumatici della moto", false},
    {-20, "Cambio olio e filtro", true},
};

bool storeProfileAndTax(DbManager &db, const QDate &today, Summary &summary)
{
    const DriverDataSet profile = sampleProfile(today);
    // A failed profile write stops here, before any tax record is attempted.
    if (!db.storeData(profile, QString::fromLatin1(kUserName), QString()))
        return false;
    summary.profiles = 1;
    // The vehicle count comes from the stored profile, which has three vehicles.
    summary.vehicles = int(profile.generalInfoData->vehicles().size());

    // Paid in time: the tax of the car, due two months ago.
    const BolloByPlatePageData paid =
        sampleTax(QString::fromLatin1(kCarPlate), DemoDates::paidTaxDeadline(today), QStringLiteral("51"),
                  QStringLiteral("Benzina"), QStringLiteral("1242"), QStringLiteral("1015"), QStringLiteral("131,58"),
                  QStringLiteral("0,00"), QStringLiteral("0,00"), QStringLiteral("131,58"));
    // Not paid yet: the second car's tax, due four months ago, with interests and penalties.
    const BolloByPlatePageData late =
        sampleTax(QString::fromLatin1(kSecondCarPlate), DemoDates::lateTaxDeadline(today), QStringLiteral("85"),
                  QStringLiteral("Gasolio"), QStringLiteral("1968"), QStringLiteral("1395"), QStringLiteral("219,30"),
                  QStringLiteral("1,37"), QStringLiteral("8,22"), QStringLiteral("228,89"));
    // Because of the short-circuit, the late record is not attempted when the paid one fails.
    if (!db.storeBolloInfosByPlate(paid) || !db.storeBolloInfosByPlate(late))
        return false;
    summary.taxRecords = 2;
    return true;
}

bool storeDeadlines(DbManager &db, const QDate &today, Summary &summary)
{
    // Each completed deadline is found through the table's current primary key, which relies on
    // its add being the most recent insert into Expirations.
    for (const UserDeadline &d : kUserDeadlines) {
        const QDate day = today.addDays(d.daysFromToday);
        if (!db.addUserSetExpirationWithDate(Expiration::userDeadlineDate(day), QString::fromUtf8(d.description),
                                             Expiration::userDeadlineAction(day)))
            return false;
        // Marking a deadline completed passes `true` as the finished state.
        if (d.completed && !db.updateExpirationWithId(db.getCurrentPrimaryKeyFromTable(QStringLiteral("Expirations")), true))
            return false;
        ++summary.userDeadlines;
    }
    // The automatic deadlines; the car's tax was paid, which brings the estimate of the next one.
    if (!db.updateExpirations())
        return false;
    // The car's pending automatic tax deadline must exist at this point; if it is missing (id 0),
    // seeding fails. It is then marked done, and updateExpirations runs again, as setFinished does
    // for tax deadlines.
    const int paid = pendingTaxDeadline(db, QString::fromLatin1(kCarPlate));
    if (paid <= 0 || !db.updateExpirationWithId(paid, true) || !db.updateExpirations())
        return false;
    // The counts are read back from the store after the last update, so they reflect what
    // updateExpirations left.
    summary.pendingDeadlines = int(db.getUnfinishedExpirations().size());
    summary.completedDeadlines = int(db.getFinishedExpirations().size());
    return true;
}

bool storeCosts(DbManager &db, const QDate &today, Summary &summary)
{
    // Only the car and the motorbike get cost vehicles, the two plates sampleCosts drives.
    const QList<MaintenanceVehicle> vehicles{
        {QString::fromLatin1(kCarPlate), QStringLiteral("Fiat Panda"), 0, std::nullopt},
        {QString::fromLatin1(kMotorbikePlate), QStringLiteral("Honda SH 125"), 1, std::nullopt},
    };
    const QList<MaintenanceTask> costs = sampleCosts(today);
    // All vehicles and costs are written inside one inTransaction call. The lambda returns false
    // at the first failed write.
    const bool ok = db.inTransaction("Storing the sample costs", [&] {
        for (const MaintenanceVehicle &vehicle : vehicles)
            if (!db.createMaintenanceVehicle(vehicle))
                return false;
        for (const MaintenanceTask &task : costs)
            if (!db.setMaintenanceTask(task))
                return false;
        return true;
    });
    // The summary gets the counts only when the whole transaction reported success.
    if (ok) {
        summary.costVehicles = int(vehicles.size());
        summary.costs = int(costs.size());
    }
    return ok;
}

} // namespace

QStringList existingData(const DbManager &db)
{
    QStringList found;
    // Each table is paired with the Italian words used in the refusal message, and the list order
    // sets the order of the words there.
    const std::pair<const char *, const char *> tables[] = {
        {"Users", "profili"},
        {"InfoBolloByPlate", "bolli"},
        {"Expirations", "scadenze"},
        {"VehicleMaintenanceTasks", "costi"},
        {"MaintenanceVehicles", "veicoli dei costi"},
    };
    for (const auto &[table, words] : tables)
        if (countRows(db, QString::fromLatin1(table)) > 0)
            found << QString::fromUtf8(words);
    return found;
}

bool seed(DbManager &db, const QDate &today, Summary *summary, QString *error)
{
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    // An unopened database fails with its path in the message.
    if (!db.isOpen())
        return fail(QStringLiteral("Impossibile aprire il database: %1").arg(db.databasePath()));
    // A read-only store reports its open error as the failure text.
    if (db.isReadOnly())
        return fail(db.openError());
    const QStringList existing = existingData(db);
    // Any row in any checked table refuses the seed before anything is written.
    if (!existing.isEmpty()) {
        return fail(QStringLiteral("La cartella dei dati contiene già dati (%1): i dati dimostrativi si caricano "
                                   "solo in una cartella senza dati. Nulla è stato modificato.")
                        .arg(existing.join(QStringLiteral(", "))));
    }

    // Counts go to a local Summary, and the caller's summary is set only after all three steps
    // succeed. Earlier steps are not undone here when a later one fails.
    Summary written;
    qCInfo(lcStore, "Seeding the sample data for %s", qPrintable(today.toString(Qt::ISODate)));
    if (!storeProfileAndTax(db, today, written))
        return fail(QStringLiteral("Scrittura del profilo o dei bolli dimostrativi non riuscita"));
    // Order matters: storeDeadlines fails unless it finds a pending automatic tax deadline for the
    // car, so the tax records are stored first.
    if (!storeDeadlines(db, today, written))
        return fail(QStringLiteral("Scrittura delle scadenze dimostrative non riuscita"));
    // Costs come last and are the only step written inside a transaction.
    if (!storeCosts(db, today, written))
        return fail(QStringLiteral("Scrittura dei costi dimostrativi non riuscita"));
    if (summary)
        *summary = written;
    return true;
}

} // namespace DemoData
