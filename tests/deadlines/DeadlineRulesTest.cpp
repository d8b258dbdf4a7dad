// Date conversions, urgency classes, matching of rebuilt deadlines and the next-payment estimate.
// The tests run with TZ=Europe/Rome, so the cases around the end of March and October cross a
// change of daylight-saving time.

#include "records/DateHelper.h"
#include "store/DbManager.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Date rules for deadlines are checked through tables of cases, each row fed to one static helper
// and compared with its expected result. The helpers here build local times at a default 10:30 and
// an Expiration with a fixed bollo description, action and plate, so only the fields a row varies
// differ. The conversions go through DbManager, last-day and integer parsing through DateHelper,
// urgency through Expiration::urgencyClass, matching through DbManager::isExpirationEqual and the
// estimate through DbManager::getNextEstimateBolloPaymentDate. No state is shared between tests:
// every value is built per case, and only two urgency checks read the real clock.
QDateTime local(int y, int m, int d, int h = 10, int min = 30, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::LocalTime);
}

Expiration deadline(const QDateTime &when, const QString &description = QStringLiteral("Scadenza bollo per il veicolo targato AB123CD"))
{
    // Plate, flags and identifier are fixed, so when two of these are compared only the time and
    // the description can make them differ.
    return Expiration(when, description, QStringLiteral("azione"), false, QStringLiteral("AB123CD"), false, 0);
}

// Picks which of the three DbManager text-to-date conversions a case row is run through.
enum class Conversion { Bollo, Revision, License };

struct ConversionCase {
    Conversion conversion;
    const char *text;
    QDate expected; // invalid: no date
    // A null pointer means the row checks only the local date and time, not the instant.
    const char *utc; // expected instant, for dates around daylight-saving changes
};

std::optional<QDateTime> convert(Conversion c, const QString &text)
{
    switch (c) {
    case Conversion::Bollo:
        return DbManager::bolloDateToNSDate(text);
    case Conversion::Revision:
        return DbManager::revisionExpirationDateToNSDate(text);
    case Conversion::License:
        return DbManager::licenseExpirationDateToNSDate(text);
    }
    // Reached only for a value outside the enum, so the function never falls off its end.
    return std::nullopt;
}

} // namespace

// Every accepted text gives the day at 10:30 local time. The UTC string pins the offset:
// 31/01/2013 10:30 in winter is 09:30Z, while 31/03/2013, after the switch, is 08:30Z.
TEST(DeadlineDates, ConversionsGiveTheDayAtHalfPastTenOrNothing)
{
    const ConversionCase cases[] = {
        // Tax expiry: day/month/year or month/year (last day of the month).
        {Conversion::Bollo, "31/01/2013", QDate(2013, 1, 31), "2013-01-31T09:30:00Z"},
        {Conversion::Bollo, "02/2013", QDate(2013, 2, 28), nullptr},
        {Conversion::Bollo, "02/2012", QDate(2012, 2, 29), nullptr},
        {Conversion::Bollo, "2/2000", QDate(2000, 2, 29), nullptr},
        {Conversion::Bollo, "02/2100", QDate(2100, 2, 28), nullptr},
        {Conversion::Bollo, "04/2013", QDate(2013, 4, 30), nullptr},
        {Conversion::Bollo, "31/03/2013", QDate(2013, 3, 31), "2013-03-31T08:30:00Z"}, // day of the switch to summer time
        {Conversion::Bollo, "27/10/2013", QDate(2013, 10, 27), "2013-10-27T09:30:00Z"}, // back to winter time
        {Conversion::Bollo, " 5/ 7/2020", QDate(2020, 7, 5), nullptr},
        {Conversion::Bollo, "05/07/2020 ", QDate(2020, 7, 5), nullptr},
        {Conversion::Bollo, "29/02/2012", QDate(2012, 2, 29), nullptr},
        {Conversion::Bollo, "ND", QDate(), nullptr},
        {Conversion::Bollo, "", QDate(), nullptr},
        {Conversion::Bollo, "1/2/3/2013", QDate(), nullptr},
        // Out-of-range numbers give no date instead of rolling over.
        {Conversion::Bollo, "00/01/2013", QDate(), nullptr},
        {Conversion::Bollo, "15/13/2013", QDate(), nullptr},
        {Conversion::Bollo, "31/04/2013", QDate(), nullptr},
        {Conversion::Bollo, "29/02/2013", QDate(), nullptr},
        {Conversion::Bollo, "13/2013", QDate(), nullptr},
        {Conversion::Bollo, "00/2013", QDate(), nullptr},
        {Conversion::Bollo, "xx/01/2013", QDate(), nullptr},
        // Inspection expiry: Italian month name and year, last day of the month.
        {Conversion::Revision, "marzo 2013", QDate(2013, 3, 31), "2013-03-31T08:30:00Z"},
        {Conversion::Revision, "Marzo 2013", QDate(2013, 3, 31), nullptr},
        {Conversion::Revision, "GENNAIO 2014", QDate(2014, 1, 31), nullptr},
        {Conversion::Revision, "Febbraio 2012", QDate(2012, 2, 29), nullptr},
        {Conversion::Revision, "Febbraio 2013", QDate(2013, 2, 28), nullptr},
        {Conversion::Revision, "Aprile 2013", QDate(2013, 4, 30), nullptr},
        {Conversion::Revision, "Settembre 2013", QDate(2013, 9, 30), nullptr},
        {Conversion::Revision, "Dicembre 2013", QDate(2013, 12, 31), nullptr},
        {Conversion::Revision, "Marzo", QDate(), nullptr},
        {Conversion::Revision, "Mar 2013", QDate(), nullptr},
        {Conversion::Revision, "03/2013", QDate(), nullptr},
        {Conversion::Revision, "ND", QDate(), nullptr},
        {Conversion::Revision, "", QDate(), nullptr},
        // Licence expiry: exactly day/month/year.
        {Conversion::License, "5/7/2020", QDate(2020, 7, 5), "2020-07-05T08:30:00Z"},
        {Conversion::License, "05/12/2020", QDate(2020, 12, 5), "2020-12-05T09:30:00Z"},
        {Conversion::License, "07/2020", QDate(), nullptr},
        {Conversion::License, "31/06/2020", QDate(), nullptr},
        {Conversion::License, "5/0/2020", QDate(), nullptr},
        {Conversion::License, "ND", QDate(), nullptr},
    };
    for (const ConversionCase &c : cases) {
        // Tags any failure with the input text, so a failing row can be found in the table.
        SCOPED_TRACE(c.text);
        const std::optional<QDateTime> when = convert(c.conversion, QString::fromUtf8(c.text));
        if (!c.expected.isValid()) {
            // Googletest streams the message only when the check fails, that is when the optional
            // holds a value, so the dereference never touches an empty optional.
            EXPECT_FALSE(when.has_value()) << qPrintable(when->toString(Qt::ISODate));
            continue;
        }
        // Stops the whole test rather than dereference an empty optional on the next lines.
        ASSERT_TRUE(when.has_value());
        // Reading in local time makes the date and the 10:30 check independent of the offset that
        // applies on that day.
        const QDateTime l = when->toLocalTime();
        EXPECT_EQ(l.date(), c.expected);
        EXPECT_EQ(l.time(), QTime(10, 30, 0));
        if (c.utc) {
            EXPECT_EQ(when->toUTC().toString(Qt::ISODate), QString::fromUtf8(c.utc));
        }
    }
}

// Leap years follow the Gregorian rule: 2000 divides by 400 and has 29 February days, while 1900
// and 2100 are centuries with 28. Months 0 and 13 give 0. leadingInteger skips leading spaces,
// takes an optional sign and digits up to the first other character, gives 0 when there are no
// digits and clamps overflow to the int limits.
TEST(DeadlineDates, LastDayOfMonthAndLeadingIntegers)
{
    const struct { int month, year, days; } months[] = {
        {1, 2013, 31}, {2, 2013, 28}, {2, 2012, 29}, {2, 2000, 29}, {2, 1900, 28}, {2, 2100, 28},
        {4, 2013, 30}, {6, 2013, 30}, {9, 2013, 30}, {11, 2013, 30}, {12, 2013, 31}, {0, 2013, 0}, {13, 2013, 0},
    };
    for (const auto &m : months)
        EXPECT_EQ(DateHelper::getLastDayOfMonth(m.month, m.year), m.days) << m.month << "/" << m.year;

    const struct { const char *text; int value; } numbers[] = {
        {"12", 12}, {" 12abc", 12}, {"-5", -5}, {"+7", 7}, {"abc", 0}, {"", 0}, {"  ", 0},
        {"007", 7}, {"99999999999", std::numeric_limits<int>::max()}, {"-99999999999", std::numeric_limits<int>::min()},
    };
    for (const auto &n : numbers)
        EXPECT_EQ(DateHelper::leadingInteger(QString::fromUtf8(n.text)), n.value) << n.text;
}

// Classes as the rows expect them: 3 before now, 2 under 30 days, 1 under 60, 0 from 60 days on,
// and 4 for any completed deadline. The rows at exactly 2592000 s (30 × 86400) and 5184000 s (60 ×
// 86400) show that each limit belongs to the farther class. Zero seconds still counts as not
// passed.
TEST(DeadlineDates, UrgencyClassFollowsTheTimeLeft)
{
    // A fixed now keeps the boundary rows exact. The offsets are added with addSecs, so they are
    // elapsed seconds even where 60 days cross the end of March.
    const QDateTime now = local(2013, 3, 1, 12, 0);
    const struct { qint64 secondsAhead; bool completed; int status; } cases[] = {
        {10 * 86400, false, 2},
        {45 * 86400, false, 1},
        {61 * 86400, false, 0},
        {-3600, false, 3},
        {-1, false, 3},
        {0, false, 2},             // due now: not passed yet
        {2592000, false, 1},       // exactly 30 days ahead
        {2592000 - 1, false, 2},
        {5184000, false, 0},       // exactly 60 days ahead
        {5184000 - 1, false, 1},
        {-400 * 86400, true, 4},   // completed, even long past
        {10 * 86400, true, 4},
    };
    for (const auto &c : cases) {
        const QDateTime when = now.addSecs(c.secondsAhead);
        EXPECT_EQ(Expiration::urgencyClass(when, c.completed, now), c.status) << c.secondsAhead << " " << c.completed;
        // This constructor takes now as its last argument, so status() must agree with the static
        // urgencyClass for the same instant.
        const Expiration e(when, "d", "a", false, "", c.completed, 7, now);
        EXPECT_EQ(e.status(), c.status);
        EXPECT_EQ(e.isCompleted(), c.completed);
    }
    // Built without an explicit time, the class is worked out against the current time.
    EXPECT_EQ(Expiration(QDateTime::currentDateTime().addDays(10), "d", "a", false, "", false, 0).status(), 2);
    EXPECT_EQ(Expiration(QDateTime::currentDateTime().addSecs(-3600), "d", "a", false, "", false, 0).status(), 3);
}

// Two deadlines match only when their descriptions are equal and their dates lie less than epsilon
// days apart. The rows measure the gap on the local clock. 1 March to 5 April 10:30 is 35 days on
// the clock but an hour less in elapsed time, and it still fails, while one second earlier matches
// with diff 35. diff is the rounded day gap, fresh minus old, halves away from zero (2.5 becomes
// 3, −2.5 becomes −3), and 0 when there is no match. Identical times match even at epsilon 0.
TEST(DeadlineMatching, DescriptionsAndDatesWithinTheTolerance)
{
    const QDateTime old = local(2013, 3, 1);
    const struct {
        QDateTime when;
        const char *description;
        int epsilon;
        bool equal;
        int diff;
    } cases[] = {
        {local(2013, 3, 21), nullptr, 35, true, 20},
        {local(2013, 3, 1), nullptr, 35, true, 0},
        {local(2013, 4, 10), nullptr, 35, false, 0},       // 40 days
        {local(2013, 4, 5), nullptr, 35, false, 0},        // exactly 35 calendar days, across summer time
        {local(2013, 4, 4), nullptr, 35, true, 34},        // 34 days less one hour
        {local(2013, 4, 5, 10, 29, 59), nullptr, 35, true, 35},
        {local(2013, 1, 25), nullptr, 35, false, 0},       // exactly 35 days before
        {local(2013, 1, 26), nullptr, 35, true, -34},
        {local(2013, 3, 3, 22, 30), nullptr, 35, true, 3},  // 2.5 days: halves away from zero
        {local(2013, 2, 26, 22, 30), nullptr, 35, true, -3},
        {local(2013, 3, 21), "Scadenza bollo per il veicolo targato ZZ999ZZ", 35, false, 0},
        {local(2013, 3, 1), nullptr, 0, true, 0},
        {local(2013, 3, 1, 10, 30, 1), nullptr, 0, false, 0},
        {local(2013, 3, 1), "Scadenza revisione per il veicolo targato AB123CD", 0, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.when.toString(Qt::ISODate) + " eps " + QString::number(c.epsilon)));
        // Rows without a description use the default bollo text, which equals the old deadline's.
        const Expiration fresh = c.description ? deadline(c.when, QString::fromUtf8(c.description)) : deadline(c.when);
        // The seed value shows the call writes diff on every path, including 0 when it finds no
        // match.
        int diff = 12345;
        EXPECT_EQ(DbManager::isExpirationEqual(fresh, deadline(old), c.epsilon, &diff), c.equal);
        EXPECT_EQ(diff, c.diff);
    }
}

// Months are added in the calendar and the day is clamped to the length of the target month: 31
// January + 1 gives 28 February 2013, and 29 February 2012 + 12 gives 28 February 2013. Clamping
// starts from the original day each time, so 31 January + 2 lands on 31 March, not 28. The 10:30
// wall time is kept across the changes of time.
TEST(DeadlineEstimate, MonthsAreAddedInTheCalendarAndClamped)
{
    const struct { QDateTime from; int months; QDateTime expected; } cases[] = {
        {local(2013, 1, 31), 12, local(2014, 1, 31)},
        {local(2013, 1, 31), 1, local(2013, 2, 28)},
        {local(2012, 1, 31), 1, local(2012, 2, 29)},
        {local(2012, 2, 29), 12, local(2013, 2, 28)},
        {local(2013, 3, 31), 6, local(2013, 9, 30)},
        {local(2013, 1, 31), 2, local(2013, 3, 31)},   // 10:30 kept across the switch to summer time
        {local(2013, 8, 31), 3, local(2013, 11, 30)},  // and back
        {local(2013, 11, 30), 3, local(2014, 2, 28)},
        {local(2013, 5, 15, 0, 0), 24, local(2015, 5, 15, 0, 0)},
    };
    for (const auto &c : cases) {
        const QDateTime got = DbManager::getNextEstimateBolloPaymentDate(c.from, c.months);
        EXPECT_EQ(got, c.expected) << qPrintable(c.from.toString(Qt::ISODate)) << " + " << c.months << " = "
                                   << qPrintable(got.toString(Qt::ISODate));
    }

    // Any positive leading integer is kept, leading spaces included. Zero, negative, empty or
    // unparsable text falls back to 12 months.
    const struct { const char *text; int months; } validity[] = {
        {"12", 12}, {"6", 6}, {"ND", 12}, {"0", 12}, {"", 12}, {"-3", 12}, {" 4", 4},
    };
    for (const auto &v : validity)
        EXPECT_EQ(DbManager::validityMonthsForBollo(QString::fromUtf8(v.text)), v.months) << v.text;
}

// A picked day becomes 10:30 local time, so 31 March 2013 after the switch is 08:30 UTC. The
// action text spells out the date in Italian with the weekday.
TEST(DeadlineRecord, UserDeadlineDateAndActionText)
{
    const QDate day(2013, 1, 31);
    EXPECT_EQ(Expiration::userDeadlineDate(day), local(2013, 1, 31));
    EXPECT_EQ(Expiration::userDeadlineDate(QDate(2013, 3, 31)).toUTC().time(), QTime(8, 30));
    EXPECT_EQ(Expiration::userDeadlineAction(day), QStringLiteral("Scadenza: giovedì 31 gennaio 2013"));
}

TEST(DeadlineRecord, JsonCarriesTheListFields)
{
    const Expiration e(local(2013, 1, 31), "Scadenza bollo per il veicolo targato AB123CD",
                       "Pagare il Bollo entro il 31/01/2013", false, "AB123CD", true, 42);
    const QJsonObject o = e.toJson();
    EXPECT_EQ(o.value("identifier").toInt(), 42);
    // 2013-01-31 10:30 in winter is 09:30 UTC: 1356998400 for 1 January, plus 30 × 86400 and 9.5 ×
    // 3600, gives 1359624600.
    EXPECT_EQ(o.value("when").toDouble(), 1359624600.0);
    // Only the prefix is checked, so any offset suffix after the local time is accepted.
    EXPECT_TRUE(o.value("whenLocal").toString().startsWith("2013-01-31T10:30:00")) << qPrintable(o.value("whenLocal").toString());
    EXPECT_EQ(o.value("description").toString(), e.description());
    EXPECT_EQ(o.value("action").toString(), e.action());
    // Status 4 comes from the completed flag, even though the date is long past.
    EXPECT_EQ(o.value("status").toInt(), 4);
    EXPECT_EQ(o.value("plate").toString(), "AB123CD");
    EXPECT_FALSE(o.value("setByUser").toBool());
}
