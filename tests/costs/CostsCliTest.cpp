// End to end: the "costs" commands of motorina-cli on a fresh data folder.

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Drives the costs commands of motorina-cli end to end, each test on its own temporary data
// folder. cli passes that folder to every run through --data-dir, and json adds --json, expects
// success and parses the output. The first test builds one vehicle's history and checks listing,
// monthly and per-category totals, and fuel figures. It then checks export and import into a
// second plate, and removal of the costs, the vehicle and its photo, in that order. The second
// test checks refused arguments and that none of them stored anything.
class CostsCliTest : public ::testing::Test
{
protected:
    CliResult cli(QStringList args)
    {
        // Fixing the zone for the child process keeps the date strings it prints, such as
        // 2012-03-20T12:00:00, the same on any machine.
        qputenv("TZ", "Europe/Rome"); // inherited by motorina-cli
        // Prepending in reverse order puts --data-dir and then the folder ahead of the command.
        args.prepend(dir.path());
        args.prepend(QStringLiteral("--data-dir"));
        return runCli(args);
    }

    // Runs a command that must succeed and returns its JSON output.
    QJsonDocument json(QStringList args)
    {
        args << QStringLiteral("--json");
        const CliResult r = cli(args);
        // On failure, the command, stderr and stdout are printed together.
        EXPECT_EQ(r.exitCode, 0) << qPrintable(args.join(' ')) << "\n" << r.err.constData() << r.out.constData();
        return r.json();
    }

    // QTemporaryDir removes the folder and its contents when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_F(CostsCliTest, VehiclesCostsTotalsAndFuel)
{
    // Vehicles: add, update, list.
    EXPECT_EQ(json({"costs", "vehicle", "add", " ab123cd ", "--name", "L'auto \"rossa\"", "--type", "0"})
                  .object()
                  .value("created")
                  .toBool(),
              true);
    // Adding the plate again in another spelling reports created false: " ab123cd " and AB123CD
    // name one vehicle, and the list still holds one entry.
    EXPECT_EQ(json({"costs", "vehicle", "add", "AB123CD", "--type", "1"}).object().value("created").toBool(), false);
    const QJsonArray vehicles = json({"costs", "vehicles"}).array();
    ASSERT_EQ(vehicles.size(), 1);
    EXPECT_EQ(vehicles[0].toObject().value("plate").toString(), QStringLiteral("AB123CD"));
    EXPECT_EQ(vehicles[0].toObject().value("name").toString(), QStringLiteral("L'auto \"rossa\""));
    EXPECT_EQ(vehicles[0].toObject().value("typeLabel").toString(), QStringLiteral("Motoveicolo"));

    // Costs: two full refills around a partial, a wash, and a fine in May.
    const QList<QStringList> adds = {
        {"AB123CD", "--category", "1", "--km", "10000", "--date", "2012-03-01", "--cost", "30", "--price-per-litre", "1.5", "--full"},
        {"AB123CD", "--category", "1", "--km", "10250", "--date", "2012-03-05", "--cost", "16", "--price-per-litre", "1,6"},
        {"AB123CD", "--category", "1", "--km", "10500", "--date", "2012-03-10", "--cost", "40", "--price-per-litre", "1.6", "--full"},
        {"AB123CD", "--category", "2", "--km", "10600", "--date", "2012-03-20", "--cost", "12.345", "--notes", "Lavaggio d'\"oro\""},
        {"AB123CD", "--category", "4", "--km", "11000", "--date", "2012-05-02", "--cost", "41"},
    };
    // Each new cost must get a larger id than the one before.
    int lastId = 0;
    for (const QStringList &a : adds) {
        const int id = json(QStringList{"costs", "add"} + a).object().value("id").toInt();
        EXPECT_GT(id, lastId);
        lastId = id;
    }

    // The plate is matched regardless of case. The list is newest first, so the May fine is row 0,
    // the wash row 1 and the full refill of 10 March row 2.
    const QJsonArray list = json({"costs", "list", "ab123cd"}).array();
    ASSERT_EQ(list.size(), 5);
    EXPECT_EQ(list[0].toObject().value("category").toString(), QStringLiteral("Multe"));
    // The wash entered as 12.345 comes back as 12.35.
    EXPECT_EQ(list[1].toObject().value("cost").toDouble(), 12.35);
    EXPECT_EQ(list[1].toObject().value("date").toString(), QStringLiteral("2012-03-20T12:00:00"));
    EXPECT_EQ(list[2].toObject().value("isFull").toBool(), true);
    // Without a price the last one is proposed.
    EXPECT_DOUBLE_EQ(list[0].toObject().value("costPerUnit").toDouble(), 1.6);

    // There is one entry per month from the first cost to the last, so April appears with a zero
    // total: three in all.
    const QJsonArray monthly = json({"costs", "monthly", "AB123CD"}).array();
    ASSERT_EQ(monthly.size(), 3);
    const QJsonObject march = monthly[0].toObject();
    EXPECT_EQ(march.value("month").toInt(), 3);
    EXPECT_EQ(march.value("year").toInt(), 2012);
    // March fuel is 30 + 16 + 40 = 86, and the wash adds 12.35, for a total of 98.35.
    EXPECT_DOUBLE_EQ(march.value("totalCat1").toDouble(), 86);
    EXPECT_DOUBLE_EQ(march.value("totalCat2").toDouble(), 12.35);
    EXPECT_DOUBLE_EQ(march.value("total").toDouble(), 98.35);
    EXPECT_EQ(march.value("titleStr").toString(), QStringLiteral("Costi di Marzo 2012"));
    EXPECT_TRUE(march.value("bodyStr").toString().startsWith(QStringLiteral("Carburante: 86.00€\nLavaggio Macchina: 12.35€\n")));
    EXPECT_EQ(march.value("totalStr").toString(), QStringLiteral("TOTALE: 98.35€"));
    EXPECT_EQ(monthly[1].toObject().value("total").toDouble(), 0);
    EXPECT_EQ(monthly[2].toObject().value("titleStr").toString(), QStringLiteral("Costi di Maggio 2012"));

    // Totals list all seven categories in id order, and unused ones show zero.
    const QJsonArray totals = json({"costs", "totals", "AB123CD"}).array();
    ASSERT_EQ(totals.size(), 7);
    EXPECT_EQ(totals[0].toObject().value("name").toString(), QStringLiteral("Carburante"));
    EXPECT_DOUBLE_EQ(totals[0].toObject().value("total").toDouble(), 86);
    EXPECT_EQ(totals[3].toObject().value("id").toInt(), 4);
    EXPECT_DOUBLE_EQ(totals[3].toObject().value("total").toDouble(), 41);
    EXPECT_DOUBLE_EQ(totals[6].toObject().value("total").toDouble(), 0);

    // Consumption runs between full refills: 10,000 km on 1 March to 10,500 km on 10 March is 500
    // km. The fuel is the later refills, 16/1.6 = 10 L (the price written 1,6 is read as 1.6) plus
    // 40/1.6 = 25 L, so 35 L. That gives 7.0 L/100km, 14.3 km/L, and 56 € over 500 km shown as 0.1
    // €/km.
    const QJsonObject fuel = json({"costs", "fuel", "AB123CD"}).object();
    const QJsonArray items = fuel.value("items").toArray();
    ASSERT_EQ(items.size(), 1);
    const QJsonObject item = items[0].toObject();
    EXPECT_EQ(item.value("title").toString(), QStringLiteral("10 mar"));
    EXPECT_NEAR(item.value("value").toDouble(), 7.0, 1e-5);
    EXPECT_EQ(item.value("lastFullRefill").toString(), QStringLiteral("10 mar - 40.00€ - Pieno"));
    EXPECT_EQ(item.value("middleRefill").toString(), QStringLiteral("16€  - Parziali"));
    EXPECT_EQ(item.value("prevFullRefill").toString(), QStringLiteral("01 mar - 30.00€ - Pieno"));
    EXPECT_EQ(item.value("footer").toString(), QStringLiteral("Totale: 500km per 35.0L di combustibile"));
    EXPECT_EQ(fuel.value("litresPer100KmLabel").toString(), QStringLiteral("7.0 L/100km"));
    EXPECT_EQ(fuel.value("kmsPerLitreLabel").toString(), QStringLiteral("14.3 km/L"));
    EXPECT_EQ(fuel.value("eurPerKmLabel").toString(), QStringLiteral("0.1 €/km"));

    // Text output of the fuel command for a plate without refills.
    const CliResult none = cli({"costs", "fuel", "ZZ000ZZ"});
    EXPECT_EQ(none.exitCode, 0);
    // A plate with no refills prints zero figures and a note about insufficient data, and still
    // exits with 0.
    EXPECT_TRUE(QString::fromUtf8(none.out).contains(QStringLiteral("0.0 L/100km  0.0 km/L  0.0 €/km")));
    EXPECT_TRUE(QString::fromUtf8(none.out).contains(QStringLiteral("Dati insufficienti")));

    // A vehicle with costs cannot be removed.
    const CliResult refused = cli({"costs", "vehicle", "remove", "AB123CD"});
    // Removal is refused while the vehicle still has costs, and the message goes to stderr.
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_TRUE(QString::fromUtf8(refused.err).contains(
        QStringLiteral("Non puoi cancellare questo veicolo,\ncancella prima tutti i costi associati.")))
        << refused.err.constData();

    // Export, import into another plate, compare.
    const QString file = QDir(dir.path()).filePath(QStringLiteral("costi.csv"));
    // Export writes all five costs, and importing into cd456ef reads all five back under CD456EF.
    EXPECT_EQ(json({"costs", "export", "AB123CD", file}).object().value("count").toInt(), 5);
    EXPECT_EQ(json({"costs", "import", "cd456ef", file}).object().value("count").toInt(), 5);
    QJsonArray copy = json({"costs", "list", "CD456EF"}).array();
    ASSERT_EQ(copy.size(), 5);
    // Apart from the ids, every field of the copies matches the originals row for row, so the CSV
    // round trip keeps everything the list shows.
    for (int i = 0; i < 5; ++i) {
        QJsonObject a = list[i].toObject();
        QJsonObject b = copy[i].toObject();
        a.remove("id");
        b.remove("id");
        EXPECT_EQ(a, b) << i;
    }
    const QJsonArray both = json({"costs", "vehicles"}).array();
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[1].toObject().value("type").toInt(), -1); // created by its first cost

    // Removing every cost lets the vehicle go, with its photo.
    for (const QJsonValue &entry : list)
        json({"costs", "remove", QString::number(entry.toObject().value("id").toInt())});
    // Removing each cost by its id empties the list, which allows the vehicle to be removed.
    EXPECT_TRUE(json({"costs", "list", "AB123CD"}).array().isEmpty());
    // A photo named after the plate is placed in Private Documents, so the test can see that
    // removing the vehicle deletes it.
    const QString photo = QDir(dir.path()).filePath(QStringLiteral("Private Documents/AB123CD.png"));
    QFile photoFile(photo);
    ASSERT_TRUE(photoFile.open(QIODevice::WriteOnly));
    photoFile.close();
    EXPECT_TRUE(json({"costs", "vehicle", "remove", "ab123cd"}).object().value("removed").toBool());
    EXPECT_FALSE(QFile::exists(photo));
    // Only CD456EF remains, and the removed plate has no monthly entries left.
    EXPECT_EQ(json({"costs", "vehicles"}).array().size(), 1);
    EXPECT_TRUE(json({"costs", "monthly", "AB123CD"}).array().isEmpty());
}

TEST_F(CostsCliTest, RefusedArguments)
{
    // Each row pairs arguments with a piece of the stderr message they must produce.
    const struct {
        QStringList args;
        const char *message;
    } cases[] = {
        {{"costs", "add", "AB123CD", "--km", "1", "--date", "2012-03-01", "--cost", "1"}, "Servono --category"},
        {{"costs", "add", "AB", "--category", "1", "--km", "1", "--date", "2012-03-01", "--cost", "1"}, "Veicolo inesistente."},
        {{"costs", "add", "AB123CD", "--category", "9", "--km", "1", "--date", "2012-03-01", "--cost", "1"}, "Categoria inesistente"},
        {{"costs", "add", "AB123CD", "--category", "1", "--km", "1", "--date", "01/03/2012", "--cost", "1"}, "Data non valida"},
        {{"costs", "add", "AB123CD", "--category", "1", "--km", "uno", "--date", "2012-03-01", "--cost", "1"}, "Km non validi"},
        {{"costs", "add", "AB123CD", "--category", "1", "--km", "1", "--date", "2012-03-01", "--cost", "x"}, "Costo non valido"},
        {{"costs", "vehicle", "add", "AB"}, "Per favore inserisci una targa valida."},
        {{"costs", "vehicle", "add", "AB123CD", "--type", "5"}, "Categoria veicolo non valida"},
        {{"costs", "vehicle", "remove", "ZZ000ZZ"}, "Veicolo inesistente."},
        {{"costs", "remove", "42"}, "Costo inesistente: 42"},
        {{"costs", "list"}, "Argomenti mancanti"},
        {{"costs", "list", "AB123CD", "--bogus"}, "Opzione non prevista: --bogus"},
        {{"costs", "import", "AB123CD", "/nonexistent/file.csv"}, "Impossibile leggere il file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.args.join(' ')));
        const CliResult r = cli(c.args);
        // Every refusal must exit with a non-zero code.
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(QString::fromUtf8(c.message))) << r.err.constData();
    }
    // Nothing of the refused commands was stored.
    const CliResult vehicles = cli({"costs", "vehicles", "--json"});
    EXPECT_TRUE(vehicles.json().array().isEmpty()) << vehicles.out.constData();
}

} // namespace

