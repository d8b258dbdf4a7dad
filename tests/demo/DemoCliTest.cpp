// motorina-cli demo seed end to end: a fresh folder gets what every tab reads, read back through
// the tool's own commands; a folder with data is refused and left byte for byte as it was.

#include "TestSupport.h"

#include "demo/DemoData.h"
#include "store/DbManager.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// The command-line tool runs in process through runCli against a TestDataDir folder, with the
// credential store set to none for every test. run resets the DbManager singleton and prepends
// --data-dir, so each command opens the folder on its own. json adds --json and expects exit code
// 0. snapshot hashes every file, so a refused seed can be shown to leave the folder unchanged. One
// test seeds a fresh folder and reads it back through the profile, tax, deadlines and costs
// commands. The others check refusals and usage errors.
class DemoCli : public ::testing::Test
{
protected:
    // No keyring: seeding must not need one.
    void SetUp() override { qputenv("MOTORINA_CREDENTIAL_STORE", "none"); }
    // Unsetting the variable keeps the setting from leaking into tests that run later in the same
    // process.
    void TearDown() override { qunsetenv("MOTORINA_CREDENTIAL_STORE"); }

    CliResult run(QStringList args)
    {
        DbManager::resetInstance(); // the CLI has the file to itself
        args.prepend(dir.path());
        args.prepend(QStringLiteral("--data-dir"));
        return runCli(args);
    }

    // A copy is needed because args is a const reference and --json is appended.
    QJsonDocument json(const QStringList &args)
    {
        const CliResult r = run(QStringList(args) << "--json");
        EXPECT_EQ(r.exitCode, 0) << qPrintable(args.join(' ')) << ": " << r.err.constData();
        return r.json();
    }

    // Every file of the folder with a digest of its bytes.
    QMap<QString, QByteArray> snapshot() const
    {
        QMap<QString, QByteArray> files;
        // Hidden files and subfolders count too, so no file the tool writes can change unnoticed.
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            // Keyed by full path, so two snapshots are equal only when the same files exist with
            // the same contents.
            files[f.fileName()] = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
        }
        return files;
    }

    // Googletest creates a new fixture for each test, so each test gets its own folder.
    TestDataDir dir;
};

TEST_F(DemoCli, SeedsAFreshFolderWithWhatEveryTabReads)
{
    const CliResult seeded = run({"demo", "seed", "--json"});
    ASSERT_EQ(seeded.exitCode, 0) << seeded.err.constData();
    const QJsonObject summary = seeded.json().object();
    EXPECT_EQ(summary.value("utente").toString(), DemoData::kUserName);
    EXPECT_EQ(summary.value("cartella").toString(), QDir(dir.path()).absolutePath());
    EXPECT_EQ(summary.value("bolli").toInt(), 2);
    EXPECT_GT(summary.value("costi").toInt(), 50);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Guidabook.key"))); // no password, no key

    // Profiles tab.
    const QJsonArray profiles = json({"profile", "list"}).object().value("profili").toArray();
    ASSERT_EQ(profiles.size(), 1);
    const QJsonObject profile = json({"profile", "show", DemoData::kUserName}).object();
    EXPECT_GT(profile.value("driverLicensePoints").toInt(), 0);
    EXPECT_GE(profile.value("vehicles").toArray().size(), 2);
    EXPECT_FALSE(profile.value("assistanceCenters").toArray().isEmpty());
    EXPECT_FALSE(profile.value("events").toArray().isEmpty());
    EXPECT_FALSE(profile.value("additionalDriverData").toObject().value("licenseExpirationDate").toString().isEmpty());

    // Tax tab: one paid, one late.
    EXPECT_EQ(json({"tax", "list"}).array().size(), 2);
    const QJsonObject paid = json({"tax", "show", DemoData::kCarPlate}).object();
    EXPECT_TRUE(paid.value("isBolloPaid").toBool());
    EXPECT_FALSE(paid.value("nextPaymentEstimate").toString().isEmpty());
    const QJsonObject late = json({"tax", "show", DemoData::kSecondCarPlate}).object();
    EXPECT_FALSE(late.value("isBolloPaid").toBool());
    // The late vehicle must show non-zero interest and penalties, which come as comma-decimal
    // strings.
    EXPECT_NE(late.value("interessi").toString(), "0,00");
    EXPECT_NE(late.value("sanzioni").toString(), "0,00");

    // Deadlines tab: each urgency class pending (3 passed, 2 within 30 days, 1 within 60, 0 later),
    // and completed ones.
    QSet<int> statuses;
    for (const QJsonValue &d : json({"deadlines", "list"}).array())
        statuses.insert(d.toObject().value("status").toInt());
    // Set equality requires all four pending classes 0 to 3 and no completed class 4 in the
    // default list.
    EXPECT_EQ(statuses, (QSet<int>{0, 1, 2, 3}));
    EXPECT_GE(json({"deadlines", "list", "--completed"}).array().size(), 2);

    // Costs tab: both vehicles, twelve months, and the fuel analysis has intervals to show.
    EXPECT_EQ(json({"costs", "vehicles"}).array().size(), 2);
    EXPECT_EQ(json({"costs", "monthly", DemoData::kCarPlate}).array().size(), 12);
    for (const char *plate : {DemoData::kCarPlate, DemoData::kMotorbikePlate}) {
        const QJsonObject fuel = json({"costs", "fuel", plate}).object();
        const QJsonArray items = fuel.value("items").toArray();
        EXPECT_FALSE(items.isEmpty()) << plate;
        EXPECT_FALSE(fuel.value("litresPer100KmLabel").toString().isEmpty()) << plate;
    }
    // The first fuel item is expected to hold a plausible consumption, strictly between 4 and 8.
    const QJsonObject newest = json({"costs", "fuel", DemoData::kCarPlate}).object().value("items").toArray().first().toObject();
    EXPECT_GT(newest.value("value").toDouble(), 4.0);
    EXPECT_LT(newest.value("value").toDouble(), 8.0);
}

TEST_F(DemoCli, AFolderWithDataIsRefusedAndLeftUnchanged)
{
    ASSERT_EQ(run({"demo", "seed"}).exitCode, 0);
    const QMap<QString, QByteArray> before = snapshot();

    const CliResult again = run({"demo", "seed"});
    // A second seed on the same folder must fail.
    EXPECT_NE(again.exitCode, 0);
    EXPECT_TRUE(again.err.contains("contiene già")) << again.err.constData();
    EXPECT_TRUE(again.err.contains(dir.path().toUtf8())) << again.err.constData();
    EXPECT_TRUE(again.out.isEmpty());
    // Every file hash is unchanged, so the failed seed wrote nothing.
    EXPECT_EQ(snapshot(), before);

    const CliResult asJson = run({"demo", "seed", "--json"});
    EXPECT_NE(asJson.exitCode, 0);
    // In JSON mode the same refusal text comes back under "errore".
    EXPECT_TRUE(asJson.json().object().value("errore").toString().contains("contiene già"));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(DemoCli, AFolderWithOnlyOwnDeadlinesIsRefusedToo)
{
    // A single deadline set by the user is enough to make the folder count as having data.
    ASSERT_EQ(run({"deadlines", "add", "--date", "2030-01-15", "--description", "Gomme"}).exitCode, 0);
    const QMap<QString, QByteArray> before = snapshot();
    const CliResult refused = run({"demo", "seed"});
    // Exit code 1 marks a refusal, which is distinct from the usage error code 2 below.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("scadenze")) << refused.err.constData();
    EXPECT_EQ(snapshot(), before);
    // No profile was created, so the refused seed left nothing behind.
    EXPECT_EQ(json({"profile", "list"}).object().value("profili").toArray().size(), 0);
}

TEST_F(DemoCli, ExtraArgumentsAreAUsageError)
{
    // An extra positional argument is a usage error, and nothing is seeded.
    EXPECT_EQ(run({"demo", "seed", "subito"}).exitCode, 2);
    EXPECT_EQ(json({"profile", "list"}).object().value("profili").toArray().size(), 0);
}

} // namespace
