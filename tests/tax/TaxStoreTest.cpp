// The tax record and its store operations on InfoBolloByPlate.

#include "TestSupport.h"

#include "core/NotificationCenter.h"
#include "store/DbManager.h"
#include "records/BolloByPlatePageData.h"
#include "tax/BolloNextPayment.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

BolloByPlatePageData sampleRecord(const QString &plate = QStringLiteral("AB123CD"))
{
    BolloByPlatePageData data;
    for (int i = 0; i < BolloByPlatePageData::fieldCount; ++i)
        data.field(i) = QStringLiteral("valore %1").arg(i);
    data.vehicleType = QStringLiteral("01-autoveicolo");
    data.plate = plate;
    data.scadenza = QStringLiteral("31/01/2013");
    data.mesiValidita = QStringLiteral("12");
    return data;
}

int rowsForPlate(const QString &plate)
{
    SqlStatement q = DbManager::instance()->prepare(QStringLiteral("SELECT COUNT(*) FROM InfoBolloByPlate WHERE PlateNumber = ?"));
    q.bind(1, plate);
    return q.step() ? int(q.integer(0)) : -1;
}

double now()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

struct ChangeCounter {
    QObject context;
    int count = 0;
    ChangeCounter()
    {
        NotificationCenter::defaultCenter().addObserver(&context, QStringLiteral("expirationsDataChangedNotification"),
                                                        [this](const Notification &) { ++count; });
    }
};

} // namespace

TEST(BolloByPlatePageData, EqualityComparesEveryField)
{
    const BolloByPlatePageData a = sampleRecord();
    EXPECT_TRUE(a.isEqual(&a));
    EXPECT_FALSE(a.isEqual(nullptr));
    for (int i = 0; i < BolloByPlatePageData::fieldCount; ++i) {
        BolloByPlatePageData b = a;
        b.field(i) += QStringLiteral("x");
        EXPECT_FALSE(a.isEqual(&b)) << qPrintable(BolloByPlatePageData::fieldNames().at(i));
        EXPECT_NE(a, b);
    }
    EXPECT_EQ(BolloByPlatePageData::fieldNames().size(), BolloByPlatePageData::fieldCount);
    EXPECT_EQ(a.description(), "Bollo for plate 'AB123CD':\n  validità:12\n");
}

TEST(TaxStore, StoresAndReadsEveryField)
{
    TestDataDir dir;
    DbManager *db = DbManager::instance();
    BolloByPlatePageData data = sampleRecord();
    data.region = QStringLiteral("Valle D'aosta");
    data.use = QStringLiteral("Uso \"proprio\"; DROP TABLE InfoBolloByPlate;--");
    const double before = now();
    db->storeBolloInfosByPlate(data);

    const auto read = db->getBolloInfoByPlate(QStringLiteral("AB123CD"));
    ASSERT_TRUE(read.has_value());
    for (int i = 0; i < BolloByPlatePageData::fieldCount; ++i)
        EXPECT_EQ(read->field(i), data.field(i)) << qPrintable(BolloByPlatePageData::fieldNames().at(i));
    EXPECT_TRUE(read->isEqual(&data));

    const auto when = db->getLastUpdateDateForBolloInfoForPlate(QStringLiteral("AB123CD"));
    ASSERT_TRUE(when.has_value());
    EXPECT_GE(*when, before - 0.01);
    EXPECT_LE(*when, now() + 0.01);
    EXPECT_EQ(db->getVehicleCategorByPlate(QStringLiteral("AB123CD")), QString("01-autoveicolo"));
    EXPECT_EQ(db->getAllStoredPlatesInBolloData(), QStringList{"AB123CD"});

    // Every column in its place, checked against the table itself.
    SqlStatement raw = db->prepare(QStringLiteral(
        "SELECT PlateNumber, Expiration, ValidForMonths, ScadenzaNext, Total, Weight, Use FROM InfoBolloByPlate"));
    ASSERT_TRUE(raw.step());
    EXPECT_EQ(raw.text(0), data.plate);
    EXPECT_EQ(raw.text(1), data.scadenza);
    EXPECT_EQ(raw.text(2), data.mesiValidita);
    EXPECT_EQ(raw.text(3), data.scadenza_next);
    EXPECT_EQ(raw.text(4), data.totale);
    EXPECT_EQ(raw.text(5), data.weight);
    EXPECT_EQ(raw.text(6), data.use);
}

// Reads by record and category upper-case the plate; the others compare it exactly.
TEST(TaxStore, PlateMatching)
{
    TestDataDir dir;
    DbManager *db = DbManager::instance();
    db->storeBolloInfosByPlate(sampleRecord(QStringLiteral("AB123CD")));
    db->storeBolloInfosByPlate(sampleRecord(QStringLiteral("xy98765"))); // as a page might write it

    EXPECT_TRUE(db->getBolloInfoByPlate(QStringLiteral("ab123cd")).has_value());
    EXPECT_TRUE(db->getVehicleCategorByPlate(QStringLiteral("ab123cd")).has_value());
    EXPECT_TRUE(db->isBolloDataPresentForPlate(QStringLiteral("AB123CD")));
    EXPECT_FALSE(db->isBolloDataPresentForPlate(QStringLiteral("ab123cd")));
    EXPECT_FALSE(db->getLastUpdateDateForBolloInfoForPlate(QStringLiteral("ab123cd")).has_value());

    EXPECT_FALSE(db->getBolloInfoByPlate(QStringLiteral("xy98765")).has_value());
    EXPECT_TRUE(db->isBolloDataPresentForPlate(QStringLiteral("xy98765")));
    EXPECT_EQ(db->getAllStoredPlatesInBolloData(), (QStringList{"AB123CD", "xy98765"}));

    EXPECT_FALSE(db->getBolloInfoByPlate(QStringLiteral("ZZ000ZZ")).has_value());
    EXPECT_FALSE(db->getVehicleCategorByPlate(QStringLiteral("ZZ000ZZ")).has_value());
    EXPECT_FALSE(db->getLastUpdateDateForBolloInfoForPlate(QStringLiteral("ZZ000ZZ")).has_value());
}

TEST(TaxStore, StoringAgainReplacesTheRow)
{
    TestDataDir dir;
    DbManager *db = DbManager::instance();
    db->storeBolloInfosByPlate(sampleRecord());
    ASSERT_TRUE(db->execBatch(QStringLiteral("UPDATE InfoBolloByPlate SET LastUpdateDate = 1310000000")));

    ChangeCounter changes;
    BolloByPlatePageData second = sampleRecord();
    second.tassaDovuta = QStringLiteral("199,00");
    const double before = now();
    db->storeBolloInfosByPlate(second);

    EXPECT_EQ(rowsForPlate(QStringLiteral("AB123CD")), 1);
    EXPECT_EQ(db->getBolloInfoByPlate(QStringLiteral("AB123CD"))->tassaDovuta, "199,00");
    EXPECT_GE(db->getLastUpdateDateForBolloInfoForPlate(QStringLiteral("AB123CD")).value_or(0), before - 0.01);
    EXPECT_EQ(changes.count, 1); // the removal of the old row rebuilt the deadlines

    // A first store of a plate removes nothing and rebuilds nothing.
    db->storeBolloInfosByPlate(sampleRecord(QStringLiteral("NEW0001")));
    EXPECT_EQ(changes.count, 1);
}

// Rows written by other means: two for one plate give no record and no update time.
TEST(TaxStore, TwoRowsForOnePlate)
{
    TestDataDir dir;
    DbManager *db = DbManager::instance();
    ASSERT_TRUE(db->execBatch(QStringLiteral(
        "INSERT INTO InfoBolloByPlate(VehicleType, PlateNumber, LastUpdateDate) VALUES('01-autoveicolo', 'AB123CD', 1);"
        "INSERT INTO InfoBolloByPlate(VehicleType, PlateNumber, LastUpdateDate) VALUES('02-motoveicolo', 'AB123CD', 2);")));
    EXPECT_FALSE(db->getBolloInfoByPlate(QStringLiteral("AB123CD")).has_value());
    EXPECT_FALSE(db->getLastUpdateDateForBolloInfoForPlate(QStringLiteral("AB123CD")).has_value());
    EXPECT_EQ(db->getVehicleCategorByPlate(QStringLiteral("AB123CD")), QString("02-motoveicolo"));
    EXPECT_TRUE(db->isBolloDataPresentForPlate(QStringLiteral("AB123CD")));

    db->storeBolloInfosByPlate(sampleRecord()); // removes both before writing
    EXPECT_EQ(rowsForPlate(QStringLiteral("AB123CD")), 1);
    EXPECT_TRUE(db->getBolloInfoByPlate(QStringLiteral("AB123CD")).has_value());
}

TEST(TaxStore, RemovingARecordRebuildsTheDeadlines)
{
    TestDataDir dir;
    DbManager *db = DbManager::instance();
    db->storeBolloInfosByPlate(sampleRecord());
    db->storeBolloInfosByPlate(sampleRecord(QStringLiteral("KEEP001")));
    db->updateExpirations();
    auto pending = [&](const QString &plate) {
        SqlStatement q = db->prepare(QStringLiteral(
            "SELECT COUNT(*) FROM Expirations WHERE PlateNumberIfBolloOrRevision = ? AND IsFinished = 0"));
        q.bind(1, plate);
        return q.step() ? int(q.integer(0)) : -1;
    };
    ASSERT_EQ(pending(QStringLiteral("AB123CD")), 1);
    // A completed tax deadline of the plate survives the removal.
    ASSERT_TRUE(db->execBatch(QStringLiteral(
        "INSERT INTO Expirations (Date, Description, Action, SetByUser, PlateNumberIfBolloOrRevision, IsFinished) "
        "VALUES(1359624600, 'Scadenza bollo per il veicolo targato AB123CD', 'Pagare il Bollo entro il 31/01/2012', 0, 'AB123CD', 1)")));

    ChangeCounter changes;
    db->removeBolloDataForPlate(QStringLiteral("AB123CD"));
    EXPECT_EQ(changes.count, 1);
    EXPECT_FALSE(db->isBolloDataPresentForPlate(QStringLiteral("AB123CD")));
    EXPECT_EQ(pending(QStringLiteral("AB123CD")), 0);
    EXPECT_EQ(pending(QStringLiteral("KEEP001")), 1);
    SqlStatement done = db->prepare(QStringLiteral(
        "SELECT COUNT(*) FROM Expirations WHERE PlateNumberIfBolloOrRevision = 'AB123CD' AND IsFinished = 1"));
    ASSERT_TRUE(done.step());
    EXPECT_EQ(done.integer(0), 1);
}

TEST(BolloNextPayment, DeadlinePlusValidityMonths)
{
    const struct {
        const char *scadenza;
        const char *validity;
        const char *expected; // nullptr: no estimate
    } cases[] = {
        {"31/01/2013", "12", "31/01/2014"}, {"31/01/2013", "ND", "31/01/2014"}, {"31/01/2013", "0", "31/01/2014"},
        {"31/01/2013", "6", "31/07/2013"},  {"31/08/2013", "6", "28/02/2014"}, {"29/02/2012", "12", "28/02/2013"},
        {"5/7/2020", "4", "05/11/2020"},    {"02/2013", "12", nullptr},         {"ND", "12", nullptr},
        {"31/02/2013", "12", nullptr},
    };
    for (const auto &c : cases) {
        BolloByPlatePageData data = sampleRecord();
        data.scadenza = QString::fromLatin1(c.scadenza);
        data.mesiValidita = QString::fromLatin1(c.validity);
        const std::optional<QDate> next = nextBolloPaymentEstimate(data);
        if (!c.expected) {
            EXPECT_FALSE(next.has_value()) << c.scadenza;
            continue;
        }
        ASSERT_TRUE(next.has_value()) << c.scadenza;
        EXPECT_EQ(next->toString("dd/MM/yyyy"), QString::fromLatin1(c.expected)) << c.scadenza << " + " << c.validity;
    }
}
