// The command-line tool opens, creates and reports the database like the app.

#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the command-line tool as a separate process through runCli and checks db status on an empty
// data folder. The tool creates the database file there and reports the version, the tables with
// their columns and the seven cost categories. It answers in JSON with --json and as text without
// it. The second test covers refused invocations, which exit with code 2 and give an Italian
// message on stderr, or in the errore field of JSON output.
TEST(Cli, DbStatusOnANewDataFolder)
{
    QTemporaryDir dir;
    const CliResult result = runCli({"--data-dir", dir.path(), "db", "status", "--json"});
    // On failure, stderr is printed to show why the tool refused.
    ASSERT_EQ(result.exitCode, 0) << result.err.constData();
    const QJsonObject status = result.json().object();
    EXPECT_EQ(status.value("VersionNumber").toString(), "4.3");
    EXPECT_EQ(status.value("database").toString(), dir.path() + "/Guidabook.sqlite3");

    const QJsonArray tables = status.value("tabelle").toArray();
    // The created schema has twelve tables.
    ASSERT_EQ(tables.size(), 12);
    QJsonObject version;
    // The Version table is found by name; if it is absent, version stays empty and the column
    // check fails.
    for (const QJsonValue &t : tables)
        if (t.toObject().value("nome") == "Version")
            version = t.toObject();
    QStringList columns;
    for (const QJsonValue &c : version.value("colonne").toArray())
        columns << c.toObject().value("nome").toString() + ' ' + c.toObject().value("tipo").toString();
    EXPECT_EQ(columns, (QStringList{"VersionNumber TEXT", "HasEnteredRodidari BOOL", "NumberOfAppUses INT",
                                    "MultiplierNumberOfAppUses INT"}));

    const QJsonArray categories = status.value("categorie").toArray();
    // Categories come in id order, from 1 for Carburante through 7.
    ASSERT_EQ(categories.size(), 7);
    EXPECT_EQ(categories.first().toObject().value("id").toInt(), 1);
    EXPECT_EQ(categories.first().toObject().value("nome").toString(), "Carburante");
    EXPECT_EQ(categories.last().toObject().value("id").toInt(), 7);

    // The plain text form names the same facts.
    const CliResult text = runCli({"--data-dir", dir.path(), "db", "status"});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_TRUE(text.out.contains("4.3")) << text.out.constData();
}

TEST(Cli, BadInvocationsFailWithItalianMessages)
{
    QTemporaryDir dir;
    const CliResult unknown = runCli({"--data-dir", dir.path(), "volare"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.contains("Comando sconosciuto: volare")) << unknown.err.constData();

    const CliResult unknownJson = runCli({"--data-dir", dir.path(), "--json", "volare"});
    EXPECT_EQ(unknownJson.exitCode, 2);
    EXPECT_TRUE(unknownJson.json().object().value("errore").toString().startsWith("Comando sconosciuto"));

    // Options may follow the command, and a trailing --data-dir with no value is refused with exit
    // code 2.
    const CliResult missing = runCli({"db", "status", "--data-dir"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.contains("Manca il valore dell'opzione --data-dir"));

    // Help is not an error: it exits with 0 and prints the usage on stdout.
    const CliResult help = runCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("db status"));
}

} // namespace
