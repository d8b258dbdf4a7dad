// motorina-cli profile ... end to end against a local portal.

#include "LocalPortal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// The user name the local portal accepts; every test in this file logs in as it.
const QString kUser = QStringLiteral("mario.rossi");
// The password contains &, = and +, so the login only succeeds if these characters survive the
// form encoding on their way to the local portal.
const QByteArray kPassword = "pa&ss=wo+rd";

class ProfileCliTest : public ::testing::Test
{
protected:
    // Each test gets a fresh data folder, a config file that points the CLI at this test's own
    // portal, and the full overview and statement fixtures.
    void SetUp() override
    {
        // The CLI runs as on a machine without a desktop keyring and without a network monitor.
        qputenv("MOTORINA_CREDENTIAL_STORE", "none");
        qputenv("MOTORINA_ASSUME_CONNECTED", "1");
        configPath = dir.filePath(QStringLiteral("portal.ini"));
        loadTestConfig(configPath, portal.configEntries());
        portal.setOverview(readFixture("overview_full.html"));
        portal.setStatement(readFixture("history_full.html"));
    }
    void TearDown() override
    {
        qunsetenv("MOTORINA_CREDENTIAL_STORE");
        qunsetenv("MOTORINA_ASSUME_CONNECTED");
        // Calling loadTestConfig with no entries undoes the portal address set in SetUp before the
        // next test.
        loadTestConfig(configPath, {});
    }

    // Prepends this test's data folder and config file to every invocation. input carries the
    // typed lines, such as the password followed by a newline.
    CliResult cli(const QStringList &args, const QByteArray &input = {})
    {
        return runCli(QStringList{"--data-dir", dir.path(), "--config", configPath} + args, input);
    }

    TestDataDir dir;
    QString configPath;
    // The portal expects the same password the tests type, converted from the byte form that is
    // fed to the CLI.
    LocalPortal portal{kUser, QString::fromUtf8(kPassword)};
};

TEST_F(ProfileCliTest, AddedProfileShowsThePortalPages)
{
    // The password is typed as one line, ended by a newline.
    const CliResult added = cli({"profile", "add", kUser}, kPassword + "\n");
    ASSERT_EQ(added.exitCode, 0) << added.err.constData();
    EXPECT_TRUE(added.out.contains("Rossi Mario Luigi")) << added.out.constData();
    // No keyring here: the key of the stored password is in the data folder, owner-only.
    EXPECT_FALSE(added.err.contains("Impossibile conservare la password")) << added.err.constData();
    QFile keyFile(dir.filePath(QStringLiteral("Guidabook.key")));
    ASSERT_TRUE(keyFile.exists());
    // Neither the group-read nor the other-read bit may be set on the key file.
    EXPECT_EQ(keyFile.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    QFile database(dir.filePath(QStringLiteral("Guidabook.sqlite3")));
    ASSERT_TRUE(database.open(QIODevice::ReadOnly));
    // The raw database bytes must not contain the password in plain form.
    EXPECT_FALSE(database.readAll().contains(kPassword));
    EXPECT_TRUE(added.err.contains("2/6 - Login effettuato...")) << added.err.constData();
    // Adding the profile takes exactly one login.
    EXPECT_EQ(portal.logins(), 1);

    const CliResult shown = cli({"profile", "show", kUser, "--json"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err.constData();
    const QJsonObject profile = shown.json().object();
    const QJsonObject overview = QJsonDocument::fromJson(readFixture("overview_full.json")).object();
    const QJsonObject history = QJsonDocument::fromJson(readFixture("history_full.json")).object();

    EXPECT_EQ(profile.value("userName").toString(), kUser);
    EXPECT_EQ(profile.value("driverLicensePoints").toInt(), 18);
    // The update time must fall within a minute of now.
    EXPECT_NEAR(profile.value("lastUpdateDate").toDouble(), QDateTime::currentSecsSinceEpoch(), 60.0);
    EXPECT_EQ(profile.value("assistanceCenters"), overview.value("assistanceCenters"));
    EXPECT_EQ(profile.value("additionalDriverData"), history.value("additionalDriverData"));
    EXPECT_EQ(profile.value("events"), history.value("events"));
    const QJsonArray vehicles = profile.value("vehicles").toArray();
    const QJsonArray pageVehicles = overview.value("vehicles").toArray();
    ASSERT_EQ(vehicles.size(), pageVehicles.size());
    // The stored vehicles give their power as decimal text, so each page vehicle's powerKwString
    // is overwritten with the stored form before comparing. The array follows the order of the
    // fixture's three vehicles.
    const char *storedPowers[] = {"55.0", "11.0", "75.0"};
    for (int i = 0; i < vehicles.size(); ++i) {
        QJsonObject expected = pageVehicles.at(i).toObject();
        expected.insert("powerKwString", storedPowers[i]);
        EXPECT_EQ(vehicles.at(i).toObject(), expected) << i;
    }
    const QStringList keys = profile.keys();
    // QJsonObject keeps its keys sorted, so this pins the exact set of fields and allows no extra
    // ones.
    EXPECT_EQ(keys, QStringList({"additionalDriverData", "assistanceCenters", "driverLicensePoints", "events",
                                 "lastUpdateDate", "userName", "vehicles"}));

    const CliResult list = cli({"profile", "list", "--json"});
    ASSERT_EQ(list.exitCode, 0);
    const QJsonArray profiles = list.json().object().value("profili").toArray();
    ASSERT_EQ(profiles.size(), 1);
    EXPECT_EQ(profiles.first().toObject().value("userName").toString(), kUser);
    EXPECT_EQ(profiles.first().toObject().value("driverName").toString(), QStringLiteral("Rossi Mario Luigi"));
}

TEST_F(ProfileCliTest, AddRefusesAStoredNameAndReportsPortalErrors)
{
    ASSERT_EQ(cli({"profile", "add", kUser}, kPassword + "\n").exitCode, 0);

    // The name with surrounding spaces is refused as the same user, and no login reaches the
    // portal.
    const CliResult again = cli({"profile", "add", QStringLiteral("  ") + kUser + QStringLiteral(" ")}, kPassword + "\n");
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains("Utente già presente.")) << again.err.constData();
    EXPECT_EQ(portal.logins(), 1) << "no request for a stored name";

    const struct {
        const char *label;
        QStringList args;
        QByteArray input;
        int exitCode;
        const char *message;
    } cases[] = {
        {"wrong password", {"profile", "add", "anna"}, "sbagliata\n", 3,
         "Impossibile eseguire il login sul portale dell'automobilista."},
        {"no password", {"profile", "add", "anna"}, "", 2, "Nome Utente e Password devono essere inseriti"},
        {"unknown profile", {"profile", "show", "anna"}, "", 1, "Profilo non trovato: anna"},
        {"missing user", {"profile", "update"}, "", 2, "Uso: profile update"},
    };
    for (const auto &c : cases) {
        const CliResult r = cli(c.args, c.input);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.label;
        EXPECT_TRUE(r.err.contains(c.message)) << c.label << ": " << r.err.constData();
    }
}

TEST_F(ProfileCliTest, UpdateUsesTheKeptPasswordWhenStaleOrForced)
{
    ASSERT_EQ(cli({"profile", "add", kUser}, kPassword + "\n").exitCode, 0);

    // Right after add, the profile is fresh, so update without --force changes nothing and adds no
    // login.
    const CliResult fresh = cli({"profile", "update", kUser});
    EXPECT_EQ(fresh.exitCode, 0);
    EXPECT_TRUE(fresh.out.contains("nessun aggiornamento necessario")) << fresh.out.constData();
    EXPECT_EQ(portal.logins(), 1);

    QByteArray page = readFixture("overview_full.html");
    // Changing the points from 18 to 15 makes the forced update report a change.
    page.replace("<td> 18 </td>", "<td> 15 </td>");
    portal.setOverview(page);
    const CliResult forced = cli({"profile", "update", kUser, "--force", "--json"});
    ASSERT_EQ(forced.exitCode, 0) << forced.err.constData();
    const QJsonObject result = forced.json().object();
    EXPECT_TRUE(result.value("modificato").toBool());
    EXPECT_EQ(result.value("profilo").toObject().value("driverLicensePoints").toInt(), 15);
    // A forced update logs in again even though the profile is fresh.
    EXPECT_EQ(portal.logins(), 2);

    const CliResult removed = cli({"profile", "remove", kUser});
    EXPECT_EQ(removed.exitCode, 0) << removed.err.constData();
    // After removal, show fails with exit code 1 and the list is empty.
    EXPECT_EQ(cli({"profile", "show", kUser}).exitCode, 1);
    EXPECT_TRUE(cli({"profile", "list", "--json"}).json().object().value("profili").toArray().isEmpty());
}

TEST_F(ProfileCliTest, WithoutAnyKeyUpdateAsksForThePassword)
{
    // A folder where the key file would be: the password cannot be kept.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Guidabook.key"))));
    const CliResult added = cli({"profile", "add", kUser}, kPassword + "\n");
    ASSERT_EQ(added.exitCode, 0) << added.err.constData();
    EXPECT_TRUE(added.err.contains("Impossibile conservare la password in modo sicuro")) << added.err.constData();

    // No password was kept, so update without typed input fails with exit code 2 before contacting
    // the portal.
    const CliResult noPassword = cli({"profile", "update", kUser, "--force"});
    EXPECT_EQ(noPassword.exitCode, 2);
    EXPECT_TRUE(noPassword.err.contains("Nessuna password salvata")) << noPassword.err.constData();
    EXPECT_EQ(portal.logins(), 1);

    // The same update succeeds once the password is typed, adding exactly one login.
    const CliResult typed = cli({"profile", "update", kUser, "--force"}, kPassword + "\n");
    EXPECT_EQ(typed.exitCode, 0) << typed.err.constData();
    EXPECT_EQ(portal.logins(), 2);
}

} // namespace
