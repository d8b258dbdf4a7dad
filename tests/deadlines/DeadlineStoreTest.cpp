// The deadline operations of the store: statements, value round trips, orders and flags.

#include "TestSupport.h"

#include "core/NotificationCenter.h"
#include "store/DbManager.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

// The deadline operations of DbManager are exercised against a data folder from a TestDataDir,
// which each test declares before it takes DbManager::instance(). Deadlines are written through
// the add, store and update calls and read back through the getters. Where the stored form itself
// matters, raw SQL is run through prepare, bind and step. Change notifications are counted by a
// ChangeCounter that registers an observer with NotificationCenter under a QObject it owns.
QDateTime local(int y, int m, int d, int h = 10, int min = 30)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

// Counts "expirationsDataChangedNotification" while it lives.
struct ChangeCounter {
    // Owned by the counter and passed as the observer's context object.
    QObject context;
    int count = 0;
    ChangeCounter()
    {
        // The QObject member makes the struct non-copyable, so the captured this always points at
        // the counter whose count is read.
        NotificationCenter::defaultCenter().addObserver(&context, QStringLiteral("expirationsDataChangedNotification"),
                                                        [this](const Notification &) { ++count; });
    }
};

// Builds a pending deadline not set by the user, with identifier 0. The default description is the
// bollo text with the plate, and the action embeds the date as dd/MM/yyyy.
Expiration automatic(const QDateTime &when, const QString &plate, const QString &description = {})
{
    return Expiration(when, description.isEmpty() ? QStringLiteral("Scadenza bollo per il veicolo targato ") + plate : description,
                      QStringLiteral("Pagare il Bollo entro il ") + when.toString("dd/MM/yyyy"), false, plate, false, 0);
}

// Called right after each insert to get the id of the new row.
int lastId(DbManager *db)
{
    return db->getCurrentPrimaryKeyFromTable(QStringLiteral("Expirations"));
}

} // namespace

TEST(DeadlineStore, TextsWithQuotesRoundTripUnchanged)
{
    TestDataDir dir;
    DbManager *db = DbManager::instance();
    ChangeCounter changes;
    // Quotes, a semicolon, an SQL keyword, a comment marker, LIKE wildcards and a backslash must
    // all come back byte for byte.
    const QString description = QStringLiteral("Revisione \"moto\" d'epoca; DROP TABLE Expirations; -- %_ \\ fine");
    const QString action = QStringLiteral("Scadenza: \"subito\", 'presto'");
    ASSERT_TRUE(db->addUserSetExpirationWithDate(local(2013, 5, 10), description, action));
    EXPECT_EQ(changes.count, 1);
    const int id = lastId(db);
    ASSERT_GT(id, 0);

    const std::optional<Expiration> stored = db->getExpirationWithId(id);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->description(), description);
    EXPECT_EQ(stored->action(), action);
    EXPECT_EQ(stored->when(), local(2013, 5, 10));
    EXPECT_TRUE(stored->setByUser());
    EXPECT_EQ(stored->plate(), QString());
    EXPECT_EQ(stored->identifier(), id);
    EXPECT_FALSE(stored->isCompleted());

    // Editing keeps plate and flags; the new texts with quotes land unchanged.
    const QString edited = QStringLiteral("Tagliando \"grande\"");
    // Plate, completed flag and identifier differ on purpose; the reads below show that only date,
    // description and action are changed.
    ASSERT_TRUE(db->updateExpirationWithId(id, Expiration(local(2013, 6, 1), edited, "Scadenza: \"x\"", false,
                                                          "ZZ999ZZ", true, 999)));
    EXPECT_EQ(changes.count, 1) << "editing posts no notification";
    const std::optional<Expiration> after = db->getExpirationWithId(id);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->description(), edited);
    EXPECT_EQ(after->action(), QStringLiteral("Scadenza: \"x\""));
    EXPECT_EQ(after->when(), local(2013, 6, 1));
    EXPECT_TRUE(after->setByUser());
    EXPECT_EQ(after->plate(), QString());
    EXPECT_FALSE(after->isCompleted());

    // The stored date is the instant in seconds since 1970.
    SqlStatement q = db->prepare(QStringLiteral("SELECT Date, SetByUser, IsFinished FROM Expirations WHERE Id = ?"));
    // Bind indexes start at 1.
    q.bind(1, id);
    ASSERT_TRUE(q.step());
    EXPECT_DOUBLE_EQ(q.real(0), double(local(2013, 6, 1).toSecsSinceEpoch()));
    // Flags are stored as the integers 1 and 0.
    EXPECT_EQ(q.integer(1), 1);
    EXPECT_EQ(q.integer(2), 0);
}

// Pending deadlines come back by date, oldest first, and completed ones newest first. The list of
// completed automatic deadlines runs oldest first. December 2012 is inserted last but comes first
// among pending ones, so insertion order plays no part.
TEST(DeadlineStore, ListsByStateInTheirOrders)
{
    TestDataDir dir;
    DbManager *db = DbManager::instance();
    ASSERT_TRUE(db->storeBolloExpiration(automatic(local(2013, 3, 1), "CC333CC")));
    const int march = lastId(db);
    ASSERT_TRUE(db->storeRevisionExpiration(automatic(local(2013, 1, 1), "AA111AA", "Scadenza revisione per il veicolo targato AA111AA")));
    const int january = lastId(db);
    ASSERT_TRUE(db->storeLicenseExpiration(automatic(local(2013, 2, 1), "", "Scadenza patente numero U1 intestata a \"Rossi\"")));
    const int february = lastId(db);
    ASSERT_TRUE(db->addUserSetExpirationWithDate(local(2013, 4, 1), "Mia", "Scadenza: x"));
    const int april = lastId(db);
    ASSERT_TRUE(db->storeBolloExpiration(automatic(local(2012, 12, 1), "DD444DD")));
    const int december = lastId(db);

    // Marks three deadlines completed: two automatic and one set by the user.
    ASSERT_TRUE(db->updateExpirationWithId(march, true));
    ASSERT_TRUE(db->updateExpirationWithId(february, true));
    ASSERT_TRUE(db->updateExpirationWithId(april, true));

    auto ids = [](const QList<Expiration> &list) {
        QList<int> out;
        for (const Expiration &e : list)
            out << e.identifier();
        return out;
    };
    EXPECT_EQ(ids(db->getUnfinishedExpirations()), (QList<int>{december, january}));
    EXPECT_EQ(ids(db->getFinishedExpirations()), (QList<int>{april, march, february}));
    const QList<Expiration> completedAutomatic = db->getAllExpirationsNotSetByTheUserAndFinished();
    EXPECT_EQ(ids(completedAutomatic), (QList<int>{february, march}));
    for (const Expiration &e : completedAutomatic) {
        EXPECT_FALSE(e.setByUser());
        EXPECT_TRUE(e.isCompleted());
    }
    EXPECT_EQ(completedAutomatic.at(1).plate(), QStringLiteral("CC333CC"));
    EXPECT_EQ(completedAutomatic.at(0).description(), QStringLiteral("Scadenza patente numero U1 intestata a \"Rossi\""));
    EXPECT_EQ(completedAutomatic.at(0).plate(), QString()) << "licence deadlines carry no plate";

    // Reopening makes it pending again.
    ASSERT_TRUE(db->updateExpirationWithId(march, false));
    // Reopened March now sorts after January among pending deadlines.
    EXPECT_EQ(ids(db->getUnfinishedExpirations()), (QList<int>{december, january, march}));

    // The clean-up of the rebuild removes only pending automatic deadlines.
    ASSERT_TRUE(db->removeAllExpirationsNotSetByTheUserAndUnfinished());
    EXPECT_TRUE(db->getUnfinishedExpirations().isEmpty());
    EXPECT_EQ(ids(db->getFinishedExpirations()), (QList<int>{april, february}));
}

TEST(DeadlineStore, ExistenceAndDeletion)
{
    TestDataDir dir;
    DbManager *db = DbManager::instance();
    ChangeCounter changes;
    // On an empty store id 1 does not exist yet.
    EXPECT_FALSE(db->expirationExistsWithId(1));
    EXPECT_FALSE(db->getExpirationWithId(1).has_value());
    ASSERT_TRUE(db->addUserSetExpirationWithDate(local(2013, 4, 1), "Mia", "Scadenza: x"));
    const int id = lastId(db);
    EXPECT_TRUE(db->expirationExistsWithId(id));
    EXPECT_FALSE(db->expirationExistsWithId(id + 1));
    ASSERT_TRUE(db->deleteUserSetExpirationWithId(id));
    // Both the add and the delete posted one notification each.
    EXPECT_EQ(changes.count, 2);
    EXPECT_FALSE(db->expirationExistsWithId(id));
    EXPECT_FALSE(db->getExpirationWithId(id).has_value());
}

// checkHasEnteredRodidariFlag sets the flag and returns true. A NULL or empty flag reads as 0, so
// it still counts as a first visit. With no Version row, or no table at all, the answer is false
// and setting the flag fails.
TEST(DeadlineStore, FirstUseFlag)
{
    TestDataDir dir;
    DbManager *db = DbManager::instance();
    EXPECT_TRUE(db->isFirstTimeInNewRodidari()) << "a new installation has not seen the deadline screen";
    EXPECT_TRUE(db->checkHasEnteredRodidariFlag());
    EXPECT_FALSE(db->isFirstTimeInNewRodidari());

    ASSERT_TRUE(db->execBatch(QStringLiteral("UPDATE Version SET HasEnteredRodidari = NULL")));
    EXPECT_TRUE(db->isFirstTimeInNewRodidari()) << "an empty flag counts as 0";
    ASSERT_TRUE(db->execBatch(QStringLiteral("UPDATE Version SET HasEnteredRodidari = ''")));
    EXPECT_TRUE(db->isFirstTimeInNewRodidari());

    ASSERT_TRUE(db->execBatch(QStringLiteral("DELETE FROM Version")));
    EXPECT_FALSE(db->isFirstTimeInNewRodidari()) << "no Version row";

    ASSERT_TRUE(db->execBatch(QStringLiteral("DROP TABLE Version")));
    EXPECT_FALSE(db->checkHasEnteredRodidariFlag());
    EXPECT_FALSE(db->isFirstTimeInNewRodidari());
}
