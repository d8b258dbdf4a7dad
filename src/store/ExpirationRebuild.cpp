// The automatic deadlines: date conversions, matching against completed deadlines, the
// next-payment estimate and the rebuild.

#include "store/DbManager.h"

#include "core/Logging.h"
#include "records/DateHelper.h"
#include "records/DriverRecords.h"
#include "records/BolloByPlatePageData.h"

#include <QHash>
#include <QStringList>
#include <QTime>

#include <cmath>

namespace {

// Fixed texts that begin the description and action of each automatic deadline. The tax
// description is also the pattern of every LIKE query below, wrapped in `%`, so any row whose
// description contains it counts as a tax deadline.
const QString kBolloDescription = QStringLiteral("Scadenza bollo per il veicolo targato");
const QString kBolloAction = QStringLiteral("Pagare il Bollo entro il");
const QString kRevisionDescription = QStringLiteral("Scadenza revisione per il veicolo targato");
const QString kRevisionAction = QStringLiteral("Effettuare la revisione entro");
const QString kLicenseDescription = QStringLiteral("Scadenza patente numero");
const QString kLicenseAction = QStringLiteral("Rinnovo patente entro:");
const QString kLicenseHolder = QStringLiteral("intestata a");

// Tolerance of every date matching of the rebuild, in days.
constexpr int kDaysEpsilon = 35;

// Month names in calendar order, so index i stands for month i + 1. They are built once on first
// use and shared by every later call.
const QStringList &italianMonths()
{
    static const QStringList months{
        QStringLiteral("Gennaio"), QStringLiteral("Febbraio"), QStringLiteral("Marzo"),
        QStringLiteral("Aprile"),  QStringLiteral("Maggio"),   QStringLiteral("Giugno"),
        QStringLiteral("Luglio"),  QStringLiteral("Agosto"),   QStringLiteral("Settembre"),
        QStringLiteral("Ottobre"), QStringLiteral("Novembre"), QStringLiteral("Dicembre"),
    };
    return months;
}

QString joined(const QStringList &parts)
{
    // Joins with single spaces. An empty part still adds its separator, so an absent licence
    // number leaves two spaces in the description.
    return parts.join(u' ');
}

QString textOf(const std::optional<QString> &text)
{
    return text.value_or(QString());
}

QString dayText(const QDateTime &date)
{
    // Formats the local calendar day as two-digit day, two-digit month and four-digit year, e.g.
    // "05/03/2025", for the action text of an estimated payment.
    return date.toLocalTime().date().toString(QStringLiteral("dd/MM/yyyy"));
}

// The tax deadlines of every plate (completed or not) as the statement of getBolloExpirationLike
// selects them, read in one pass and kept in step with the rebuild's writes.
class TaxDeadlineIndex
{
public:
    // Runs one query for all plates instead of one query per record. The caller builds the index
    // after pending automatic deadlines are removed, so it starts from the rows that survived that
    // removal.
    explicit TaxDeadlineIndex(const DbManager &db)
    {
        SqlStatement query = db.prepare(QStringLiteral(
            "SELECT Date,Id,PlateNumberIfBolloOrRevision FROM Expirations WHERE Description Like ? "
            "AND PlateNumberIfBolloOrRevision IS NOT NULL"));
        query.bind(1, QStringLiteral("%") + kBolloDescription + QStringLiteral("%"));
        while (query.step()) {
            const QString plate = query.text(2);
            // `operator[]` creates an empty list for a new plate, so `dates.size()` is the slot
            // the date is about to take, and that slot is recorded for the row's Id.
            QList<qint64> &dates = m_datesByPlate[plate];
            m_rows.insert(query.integer(1), {plate, dates.size()});
            // The Date column holds seconds since the epoch, possibly fractional. Scaling by 1000
            // and rounding gives the milliseconds kept in the list.
            dates.append(qRound64(query.real(0) * 1000.0));
        }
    }

    // The row `identifier` was given the date `when`.
    void moved(qint64 identifier, const QDateTime &when)
    {
        // Only rows read by the constructor have a place. Unknown ids are ignored.
        const auto row = m_rows.constFind(identifier);
        if (row != m_rows.constEnd())
            m_datesByPlate[row->first][row->second] = when.toMSecsSinceEpoch();
    }

    // Stores a tax deadline and keeps it.
    bool store(DbManager &db, const Expiration &expiration)
    {
        // The date list is extended only after the insert succeeds. The new row has no Id here, so
        // it cannot be moved later.
        if (!db.storeBolloExpiration(expiration))
            return false;
        m_datesByPlate[expiration.plate()].append(expiration.when().toMSecsSinceEpoch());
        return true;
    }

    // Whether getBolloExpirationLike would find a row (the same window, the same comparisons).
    bool hasLike(const Expiration &expiration, int validityMonths, int daysEpsilon) const
    {
        // Like getBolloExpirationLike, it takes the local date plus the validity months. For
        // example, 31/03/2024 plus 12 months is 31/03/2025, and a 35-day epsilon gives the open
        // window 24/02/2025 to 05/05/2025.
        const QDateTime target = expiration.when().toLocalTime().addMonths(validityMonths);
        const QDateTime lower = target.addDays(-daysEpsilon);
        const QDateTime upper = target.addDays(daysEpsilon);
        const auto dates = m_datesByPlate.constFind(expiration.plate());
        if (dates == m_datesByPlate.constEnd())
            return false;
        for (const qint64 msecs : *dates) {
            const QDateTime when = QDateTime::fromMSecsSinceEpoch(msecs);
            // The bounds are strict on both sides, the same as the SQL-backed version, so both
            // give the same answer at the edges.
            if (when > lower && when < upper)
                return true;
        }
        return false;
    }

private:
    // Dates of one plate, in query order followed by stored order.
    QHash<QString, QList<qint64>> m_datesByPlate;       // plate -> dates in milliseconds
    // Lets `moved` overwrite a date in place without searching the plate's list.
    QHash<qint64, std::pair<QString, qsizetype>> m_rows; // Id -> plate and place in its list
};

} // namespace

// --- Date conversions ---

std::optional<QDateTime> DbManager::bolloDateToNSDate(const QString &text)
{
    const QStringList parts = text.split(u'/');
    // Month/year form, e.g. "03/2024". The deadline falls on the month's last day, here 31.
    if (parts.size() == 2) {
        const int month = DateHelper::leadingInteger(parts.at(0));
        const int year = DateHelper::leadingInteger(parts.at(1));
        return DateHelper::deadlineDate(DateHelper::getLastDayOfMonth(month, year), month, year);
    }
    // Full day/month/year form, e.g. "15/03/2024". Any other count of parts gives no date.
    if (parts.size() == 3) {
        return DateHelper::deadlineDate(DateHelper::leadingInteger(parts.at(0)), DateHelper::leadingInteger(parts.at(1)),
                                        DateHelper::leadingInteger(parts.at(2)));
    }
    return std::nullopt;
}

std::optional<QDateTime> DbManager::revisionExpirationDateToNSDate(const QString &text)
{
    const QStringList parts = text.split(u' ');
    if (parts.size() < 2)
        return std::nullopt;
    int month = 0;
    // Compares the first word with each month name, ignoring case, and stops at the first hit.
    // "marzo 2025" gives month 3, and the deadline is the last day of that month.
    for (int i = 0; i < italianMonths().size() && month == 0; ++i) {
        if (parts.at(0).compare(italianMonths().at(i), Qt::CaseInsensitive) == 0)
            month = i + 1;
    }
    if (month < 1)
        return std::nullopt;
    const int year = DateHelper::leadingInteger(parts.at(1));
    return DateHelper::deadlineDate(DateHelper::getLastDayOfMonth(month, year), month, year);
}

std::optional<QDateTime> DbManager::licenseExpirationDateToNSDate(const QString &text)
{
    const QStringList parts = text.split(u'/');
    // Only day/month/year text is accepted. The licence date has no month/year form.
    if (parts.size() != 3)
        return std::nullopt;
    return DateHelper::deadlineDate(DateHelper::leadingInteger(parts.at(0)), DateHelper::leadingInteger(parts.at(1)),
                                    DateHelper::leadingInteger(parts.at(2)));
}

// --- Automatic deadlines ---

std::optional<Expiration> DbManager::prepareExpirationForLicense(const QString &userName) const
{
    const std::optional<AdditionalDriverData> data = getAdditionalDataForUserByUsername(userName);
    // Profiles without extra data or without a licence date get no licence deadline.
    if (!data || !data->licenseExpirationDate)
        return std::nullopt;
    const std::optional<QDateTime> when = licenseExpirationDateToNSDate(*data->licenseExpirationDate);
    if (!when)
        return std::nullopt;
    return Expiration(*when,
                      joined({kLicenseDescription, textOf(data->driverLicenseNumber), kLicenseHolder,
                              textOf(data->driverName)}),
                      joined({kLicenseAction, *data->licenseExpirationDate}), false, QString(), false, 0);
}

std::optional<Expiration> DbManager::prepareExpirationForRevision(const VehicleData &vehicle) const
{
    if (!vehicle.revisionExpirationDate)
        return std::nullopt;
    const std::optional<QDateTime> when = revisionExpirationDateToNSDate(*vehicle.revisionExpirationDate);
    if (!when)
        return std::nullopt;
    // An absent plate becomes empty text in both the description and the plate field.
    const QString plate = textOf(vehicle.plateNumber);
    return Expiration(*when, joined({kRevisionDescription, plate}),
                      joined({kRevisionAction, *vehicle.revisionExpirationDate}), false, plate, false, 0);
}

std::optional<Expiration> DbManager::prepareExpirationForBolloByPlate(const BolloByPlatePageData &data) const
{
    const std::optional<QDateTime> when = bolloDateToNSDate(data.scadenza);
    if (!when)
        return std::nullopt;
    return Expiration(*when, joined({kBolloDescription, data.plate}), joined({kBolloAction, data.scadenza}), false,
                      data.plate, false, 0);
}

// --- Matching and estimate ---

bool DbManager::isExpirationEqual(const Expiration &newExpiration, const Expiration &oldExpiration, int daysEpsilon,
                                  int *outputedDiff)
{
    if (outputedDiff)
        *outputedDiff = 0;
    // With zero tolerance, the date and description must match exactly, and the difference stays
    // 0.
    if (daysEpsilon == 0) {
        return newExpiration.when() == oldExpiration.when()
            && newExpiration.description() == oldExpiration.description();
    }
    if (newExpiration.description() != oldExpiration.description())
        return false;
    // Calendar days keep the time of day across a change of daylight-saving time.
    const QDateTime oldDate = oldExpiration.when().toLocalTime();
    // The window is open: a date exactly `daysEpsilon` days away does not match.
    const QDateTime lower = oldDate.addDays(-daysEpsilon);
    const QDateTime upper = oldDate.addDays(daysEpsilon);
    const QDateTime newDate = newExpiration.when();
    if (!(newDate > lower && newDate < upper))
        return false;
    if (outputedDiff) {
        // The day difference is new minus old, in milliseconds, divided by the milliseconds in a
        // day. For example, 2.5 days rounds to 3 and -2.5 rounds to -3.
        const double days = double(oldDate.msecsTo(newDate)) / 86400000.0;
        *outputedDiff = int(std::lround(days)); // halves away from zero
    }
    return true;
}

int DbManager::getBolloExpirationLike(const Expiration &expiration, int validityMonths, int daysEpsilon) const
{
    // The plate is compared exactly with `=`, unlike the LIKE on the description.
    SqlStatement query = prepare(QStringLiteral(
        "SELECT Date,Id FROM Expirations WHERE Description Like ? AND PlateNumberIfBolloOrRevision = ?"));
    query.bind(1, QStringLiteral("%") + kBolloDescription + QStringLiteral("%"));
    query.bind(2, expiration.plate());
    const QDateTime target = expiration.when().toLocalTime().addMonths(validityMonths);
    const QDateTime lower = target.addDays(-daysEpsilon);
    const QDateTime upper = target.addDays(daysEpsilon);
    // Returns the Id of the first row in query order whose date falls in the window, or -1 when
    // none does.
    while (query.step()) {
        const QDateTime when = QDateTime::fromMSecsSinceEpoch(qRound64(query.real(0) * 1000.0));
        if (when > lower && when < upper)
            return int(query.integer(1));
    }
    return -1;
}

// Delegates the month arithmetic to DateHelper, so estimates and other date sums share one rule.
QDateTime DbManager::getNextEstimateBolloPaymentDate(const QDateTime &date, int months)
{
    return DateHelper::addMonthsClamped(date, months);
}

int DbManager::validityMonthsForBollo(const QString &mesiValidita)
{
    const int months = DateHelper::leadingInteger(mesiValidita);
    // A count below 1, such as from empty or non-numeric text, falls back to 12 months.
    return months < 1 ? 12 : months;
}

bool DbManager::isBolloPaidForData(const BolloByPlatePageData &data, int daysEpsilon) const
{
    // Only a full day/month/year date can be compared; a month/year text or "ND" is not paid.
    const QStringList parts = data.scadenza.trimmed().split(u'/');
    // The part count is checked first, so "03/2024" is rejected before parsing.
    if (parts.size() != 3)
        return false;
    // The "d/M/yyyy" format accepts both "5/3/2024" and "05/03/2024".
    const QDate day = QDate::fromString(data.scadenza.trimmed(), QStringLiteral("d/M/yyyy"));
    if (!day.isValid())
        return false;
    // Local midnight of that day is the centre of a ±daysEpsilon open window.
    const QDateTime midnight(day, QTime(0, 0), Qt::LocalTime);
    const QDateTime lower = midnight.addDays(-daysEpsilon);
    const QDateTime upper = midnight.addDays(daysEpsilon);

    // Only completed tax deadlines of this exact plate count as paid.
    SqlStatement query = prepare(QStringLiteral(
        "SELECT Date,Id,IsFinished FROM Expirations WHERE Description Like ? AND PlateNumberIfBolloOrRevision = ? "
        "AND IsFinished = 1"));
    query.bind(1, QStringLiteral("%") + kBolloDescription + QStringLiteral("%"));
    query.bind(2, data.plate);
    while (query.step()) {
        const QDateTime when = QDateTime::fromMSecsSinceEpoch(qRound64(query.real(0) * 1000.0));
        if (when > lower && when < upper)
            return true;
    }
    return false;
}

// --- Rebuild ---

bool DbManager::updateExpirations()
{
    // The whole rebuild is one unit: either every delete and insert lands or none does, so a
    // failure half-way never leaves the list without its automatic deadlines. A savepoint also
    // works when the caller has a transaction open.
    const bool inSavepoint = execLogged(QStringLiteral("SAVEPOINT rebuild_expirations"),
                                        QStringLiteral("Could not start the deadline rebuild: %s"));
    // Each step below is written as `call() && ok`, so the call still runs after an earlier
    // failure while a failure is never cleared.
    bool ok = true;

    // 1. Completed automatic deadlines, read once.
    const QList<Expiration> finished = getAllExpirationsNotSetByTheUserAndFinished();
    // A match needs the same description: each deadline is compared with the completed ones of
    // its description only, in date order.
    QHash<QString, QList<qsizetype>> finishedByDescription;
    // Holds positions in `finished`, not copies, so a match can reach the original row and its
    // identifier.
    for (qsizetype i = 0; i < finished.size(); ++i)
        finishedByDescription[finished.at(i).description()].append(i);

    // 2. Pending automatic deadlines go; they are derived again below.
    ok = removeAllExpirationsNotSetByTheUserAndUnfinished() && ok;

    // 3. Tax deadlines. The tax records and the tax deadlines of every plate are read once and
    // matched in memory; the rows this loop writes are kept in step, so that each plate sees
    // exactly what a query of the table would show at that moment.
    QList<bool> plateIsNull;
    // `plateIsNull` runs parallel to `records` and marks rows whose plate column is NULL.
    const QList<BolloByPlatePageData> records = getAllBolloInfos(&plateIsNull);
    QHash<QString, QList<qsizetype>> recordsByPlate; // exact stored plate -> rows
    // Rows with a NULL plate stay in the loop below but cannot be found by the lookup.
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (!plateIsNull.at(i))
            recordsByPlate[records.at(i).plate].append(i);
    }
    TaxDeadlineIndex taxDeadlines(*this);
    for (const BolloByPlatePageData &stored : records) {
        const QString &plate = stored.plate;
        qCInfo(lcDeadlines, "Storing expiration data for plate %s", qPrintable(plate));
        // A record only when exactly one row holds the upper-cased plate.
        const QList<qsizetype> rows = recordsByPlate.value(plate.toUpper());
        // A stored plate "ab123cd" looks up "AB123CD". Zero or several rows with that exact text
        // skip the record.
        if (rows.size() != 1)
            continue;
        const BolloByPlatePageData &record = records.at(rows.first());
        // Records whose due date cannot be read give no deadline.
        const std::optional<Expiration> current = prepareExpirationForBolloByPlate(record);
        if (!current)
            continue;
        bool matched = false;
        for (const qsizetype index : finishedByDescription.value(current->description())) {
            const Expiration &old = finished.at(index);
            int diff = 0;
            // Only the first completed deadline in the window is used, because of the `break`
            // below.
            if (!isExpirationEqual(*current, old, kDaysEpsilon, &diff))
                continue;
            matched = true;
            // A completed deadline whose date drifted is rewritten with the freshly derived data,
            // and the index follows only if the write landed.
            if (diff != 0) {
                const bool written = writeExpirationData(old.identifier(), *current);
                if (written)
                    taxDeadlines.moved(old.identifier(), current->when());
                ok = written && ok;
            }
            const int months = validityMonthsForBollo(record.mesiValidita);
            // An estimate for the next payment is added only when no tax deadline of the plate
            // already lies near the completed date plus the validity period.
            if (!taxDeadlines.hasLike(*current, months, kDaysEpsilon)) {
                const QDateTime next = getNextEstimateBolloPaymentDate(current->when(), months);
                const Expiration estimate(next, current->description(), joined({kBolloAction, dayText(next)}), false,
                                          current->plate(), false, 0);
                ok = taxDeadlines.store(*this, estimate) && ok;
            }
            break;
        }
        // With no completed counterpart, the derived deadline is stored as a new pending one.
        if (!matched)
            ok = taxDeadlines.store(*this, *current) && ok;
    }

    // Inspection and licence deadlines need no index: they are stored only when no completed
    // deadline of the same description lies within the tolerance.
    const auto matchesFinished = [&finished, &finishedByDescription](const Expiration &candidate) {
        for (const qsizetype index : finishedByDescription.value(candidate.description())) {
            int diff = 0;
            if (isExpirationEqual(candidate, finished.at(index), kDaysEpsilon, &diff))
                return true;
        }
        return false;
    };

    // 4. Inspection deadlines, one per stored vehicle of every profile.
    const QList<VehicleData> vehicles = getAllStoredVehicles();
    // Every stored vehicle yields at most one inspection deadline. Vehicles without a readable
    // date yield none.
    for (const VehicleData &vehicle : vehicles) {
        const std::optional<Expiration> current = prepareExpirationForRevision(vehicle);
        if (current && !matchesFinished(*current))
            ok = storeRevisionExpiration(*current) && ok;
    }

    // 5. Licence deadlines, one per profile with licence data.
    const QStringList users = getUsersList();
    // Each profile name is resolved again through its extra driver data.
    for (const QString &user : users) {
        const std::optional<Expiration> current = prepareExpirationForLicense(user);
        if (current && !matchesFinished(*current))
            ok = storeLicenseExpiration(*current) && ok;
    }

    // Without the savepoint the result is false even if every write succeeded, and there is
    // nothing to roll back to.
    if (!inSavepoint)
        ok = false;
    if (inSavepoint) {
        if (ok) {
            // A failed release also leads to the rollback below.
            ok = execLogged(QStringLiteral("RELEASE rebuild_expirations"),
                            QStringLiteral("Could not commit the deadline rebuild: %s"));
        }
        if (!ok) {
            qCWarning(lcDeadlines, "Deadline rebuild failed; the previous deadlines are kept");
            // Rolling back to the savepoint keeps it on the stack, so it is released afterwards to
            // close it.
            execLogged(QStringLiteral("ROLLBACK TO rebuild_expirations; RELEASE rebuild_expirations"),
                       QStringLiteral("Could not roll back the deadline rebuild: %s"));
        }
    }

    // 6. Tell the screens.
    sendExpirationsChangedNotification();
    // The screens are notified even when the rebuild failed, and `ok` reports the outcome to the
    // caller.
    return ok;
}
