/*
 * Unit tests for the record types that hold portal data and for the text helpers they use. The
 * TextRules tests cover capitalisation and reading a leading number from text. The DriverRecords
 * tests cover how VehicleData derives its numbers from the power text, field-by-field equality in
 * every record, description strings and JSON shape. Two helpers build shared inputs: a two-vehicle
 * general page and a two-event history with driver data.
 */
#include "records/DriverRecords.h"
#include "records/TextRules.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include <functional>

namespace {

// Gives 20 points, two vehicles whose plates are the arguments, and one centre, so changing or
// swapping the plates makes a near-copy.
GeneralInfoPageData twoVehicles(const QString &first, const QString &second)
{
    GeneralInfoPageData d;
    d.driverLicensePoints = 20;
    d.addVehicleWithType(QString("Autovettura"), QString("Uso Proprio"), QString("Benzina"), QString("Euro 4"),
                         QString("Iniezione"), QString("55"), QString("12/2012"), QString("No"), first);
    d.addVehicleWithType(QString("Motociclo"), QString("Uso Proprio"), QString("Benzina"), QString("Euro 3"),
                         QString("Carburatore"), QString("11"), QString("05/2013"), QString("No"), second);
    d.addAssistanceCenterWithName(QString("Officina Rossi"), QString("Fc"), QString("Forlì"), QString("Via Roma 1"),
                                  QString("0543 123456"), QString("Autoveicoli"));
    return d;
}

DriverLicenseHistoryPageData history()
{
    DriverLicenseHistoryPageData d;
    d.addEventWithDate(QString("02/05/2011"), -5, QString("Violazione"), QString("Art. 142"));
    // The second event's cause is an empty text, which counts as present, so the history still
    // compares equal to itself.
    d.addEventWithDate(QString("10/06/2012"), 2, QString("Recupero"), QString(""));
    d.additionalDriverData = AdditionalDriverData{QString("Mario Rossi"), QString("01/01/1970"), QString("U1234567"),
                                                  QString("01/01/2020")};
    return d;
}

} // namespace

TEST(TextRules, Capitalized)
{
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {"FORLÌ", "Forlì"},
        {"USO PROPRIO", "Uso Proprio"},
        {"via  roma\t12\nBIS", "Via  Roma\t12\nBis"},  // every white space starts a word and is kept
        {"D'ANGELO-ROSSI", "D'angelo-rossi"},           // only white space separates words
        {"ÀÈÉÌÒÙ ÇA", "Àèéìòù Ça"},
        {"euro 4", "Euro 4"},
        {"  LEADING", "  Leading"},
        {"", ""},
        {QString::fromUtf8("\xF0\x9D\x90\x80X"), QString::fromUtf8("\xF0\x9D\x90\x80x")}, // a pair stays whole
    };
    // A word begins at the string start or after any white space. Its first letter is uppercased
    // and the rest lowercased, accented letters included.
    for (const auto &c : cases)
        EXPECT_EQ(TextRules::capitalized(c.in), c.out) << c.in.toStdString();
}

TEST(TextRules, LeadingNumbers)
{
    const struct {
        QString in;
        int integer;
        double number;
    } cases[] = {
        {"55,5", 55, 55.0},
        {"55.5 kW", 55, 55.5},
        {"  75", 75, 75.0},
        {"-5", -5, -5.0},
        {"+3", 3, 3.0},
        {"ND", 0, 0.0},
        {"", 0, 0.0},
        {".5", 0, 0.5},
        {"1e2", 1, 100.0},
        {"7e", 7, 7.0},
        {"3.", 3, 3.0},
        {"-", 0, 0.0},
        {"31 punti", 31, 31.0},
        {"99999999999", 2147483647, 99999999999.0},
        {"-99999999999", -2147483647 - 1, -99999999999.0},
    };
    // A leading number is read after spaces and an optional sign; a string with no digits gives 0.
    // The integer stops at a dot, comma or letter and saturates at the int range. The double takes
    // a dot and a full exponent but not a comma: "55,5" gives 55 and 55.0, "7e" gives 7.
    for (const auto &c : cases) {
        EXPECT_EQ(TextRules::leadingInt(c.in), c.integer) << c.in.toStdString();
        EXPECT_DOUBLE_EQ(TextRules::leadingDouble(c.in), c.number) << c.in.toStdString();
    }
}

TEST(DriverRecords, VehiclePowerNumbers)
{
    const struct {
        QString power;
        float kw;
    } cases[] = {{"75", 75.0f}, {"55,5", 55.0f}, {"ND", 0.0f}, {"66.2", 66.2f}};
    // The comma ends the number, so 55,5 gives 55.0 kW, and ND gives 0; powerKwString keeps the
    // text as given.
    for (const auto &c : cases) {
        const VehicleData v = VehicleData::fromTexts(QString("A"), QString("B"), QString("C"), QString("D"),
                                                     QString("E"), c.power, QString("F"), QString("G"),
                                                     QString("AB123CD"));
        EXPECT_EQ(v.powerKwFloat, c.kw) << c.power.toStdString();
        // CV is kW times 1.359 in double, narrowed to float, e.g. 55 gives 74.745.
        EXPECT_EQ(v.powerCvFloat, static_cast<float>(static_cast<double>(c.kw) * 1.359));
        EXPECT_EQ(v.powerKwString, c.power);
    }
    // The nine texts land in their fields (plate last in the argument list).
    const VehicleData v = VehicleData::fromTexts(QString("t"), QString("d"), QString("f"), QString("e"),
                                                 QString("p"), QString("1"), QString("r"), QString("a"),
                                                 QString("AB123CD"));
    EXPECT_EQ(v.vehicleType, "t");
    EXPECT_EQ(v.destination, "d");
    EXPECT_EQ(v.fuelType, "f");
    EXPECT_EQ(v.envCompatibility, "e");
    EXPECT_EQ(v.fuelPlant, "p");
    EXPECT_EQ(v.revisionExpirationDate, "r");
    EXPECT_EQ(v.apDevice, "a");
    EXPECT_EQ(v.plateNumber, "AB123CD");
}

TEST(DriverRecords, EqualityOfGeneralData)
{
    const GeneralInfoPageData a = twoVehicles("AB123CD", "XY98765");
    EXPECT_TRUE(a.isEqual(twoVehicles("AB123CD", "XY98765")));
    // Same vehicles in the other order.
    EXPECT_FALSE(a.isEqual(twoVehicles("XY98765", "AB123CD")));
    // Texts compare with case.
    EXPECT_FALSE(a.isEqual(twoVehicles("ab123cd", "XY98765")));

    GeneralInfoPageData points = twoVehicles("AB123CD", "XY98765");
    points.driverLicensePoints = 19;
    EXPECT_FALSE(a.isEqual(points));

    GeneralInfoPageData fewer;
    fewer.driverLicensePoints = 20;
    // A page without vehicles or centres differs from one with them in both directions, while two
    // empty pages are equal.
    EXPECT_FALSE(a.isEqual(fewer));
    EXPECT_FALSE(fewer.isEqual(a));
    EXPECT_TRUE(GeneralInfoPageData().isEqual(GeneralInfoPageData()));

    // A centre differing in one field.
    GeneralInfoPageData centre;
    centre.driverLicensePoints = 20;
    const GeneralInfoPageData ref = twoVehicles("AB123CD", "XY98765");
    for (const VehicleData &v : ref.vehicles())
        centre.addVehicleWithType(v.vehicleType, v.destination, v.fuelType, v.envCompatibility, v.fuelPlant,
                                  v.powerKwString, v.revisionExpirationDate, v.apDevice, v.plateNumber);
    centre.addAssistanceCenterWithName(QString("Officina Rossi"), QString("Fc"), QString("Forlì"),
                                       QString("Via Roma 1"), QString("0543 123456"), QString("Motoveicoli"));
    // Only the centre's last field differs, which is enough for inequality.
    EXPECT_FALSE(a.isEqual(centre));
}

TEST(DriverRecords, EveryVehicleFieldCounts)
{
    const VehicleData base = VehicleData::fromTexts(QString("t"), QString("d"), QString("f"), QString("e"),
                                                    QString("p"), QString("75"), QString("r"), QString("a"),
                                                    QString("AB123CD"));
    ASSERT_TRUE(base.isEqual(base));
    // Each lambda changes one field. The power text and both float powers are compared separately,
    // so "75.0" differs from "75" though the number is the same.
    const std::function<void(VehicleData &)> changes[] = {
        [](VehicleData &v) { v.plateNumber = "AB123CE"; },
        [](VehicleData &v) { v.vehicleType = "T"; },
        [](VehicleData &v) { v.destination = "D"; },
        [](VehicleData &v) { v.fuelType = "F"; },
        [](VehicleData &v) { v.envCompatibility = "E"; },
        [](VehicleData &v) { v.fuelPlant = "P"; },
        [](VehicleData &v) { v.powerKwString = "75.0"; }, // the store's number form differs
        [](VehicleData &v) { v.powerKwFloat = 76.0f; },
        [](VehicleData &v) { v.powerCvFloat = 1.0f; },
        [](VehicleData &v) { v.revisionExpirationDate = "R"; },
        [](VehicleData &v) { v.apDevice = "A"; },
        [](VehicleData &v) { v.apDevice = std::nullopt; },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        VehicleData changed = base;
        changes[i](changed);
        // Checked in both directions so that a one-sided comparison would show up.
        EXPECT_FALSE(base.isEqual(changed)) << "change " << i;
        EXPECT_FALSE(changed.isEqual(base)) << "change " << i;
    }
}

TEST(DriverRecords, AbsentTextIsNeverEqual)
{
    AssistanceCenterData c{QString("N"), QString("P"), QString("C"), QString("A"), QString("T"), std::nullopt};
    // A record holding an absent optional text is unequal even to itself.
    EXPECT_FALSE(c.isEqual(c));
    AdditionalDriverData d{QString("N"), QString("B"), QString("L"), std::nullopt};
    EXPECT_FALSE(d.isEqual(d));
    DriverLicenseHistoryEntry e{QString("D"), std::nullopt, QString("C"), 1};
    EXPECT_FALSE(e.isEqual(e));
    // Empty texts are texts.
    DriverLicenseHistoryEntry empty{QString(""), QString(""), QString(""), 0};
    EXPECT_TRUE(empty.isEqual(empty));
}

TEST(DriverRecords, EqualityOfHistory)
{
    const DriverLicenseHistoryPageData a = history();
    EXPECT_TRUE(a.isEqual(history()));

    DriverLicenseHistoryPageData points = history();
    DriverLicenseHistoryPageData changed;
    for (const DriverLicenseHistoryEntry &e : points.events())
        changed.addEventWithDate(e.date, e.pointsDelta + 1, e.eventDescription, e.cause);
    changed.additionalDriverData = points.additionalDriverData;
    EXPECT_FALSE(a.isEqual(changed));

    DriverLicenseHistoryPageData noDriver = history();
    noDriver.additionalDriverData.reset();
    EXPECT_FALSE(a.isEqual(noDriver));
    EXPECT_FALSE(noDriver.isEqual(a));
    // Without driver data the history is unequal even to itself.
    EXPECT_FALSE(noDriver.isEqual(noDriver));

    DriverLicenseHistoryPageData otherName = history();
    otherName.additionalDriverData->driverName = "Mario Bianchi";
    EXPECT_FALSE(a.isEqual(otherName));
}

TEST(DriverRecords, Descriptions)
{
    const GeneralInfoPageData g = twoVehicles("AB123CD", "XY98765");
    // Vehicles print as plate and type, and centres as name and address - city (province).
    EXPECT_EQ(g.description(),
              "puntipatente=20 \nveicoli:(\n    VehicleData plate=AB123CD type=Autovettura,\n"
              "    VehicleData plate=XY98765 type=Motociclo\n) \ncentri assistenza:(\n"
              "    AssistanceCenterData name=Officina Rossi address=Via Roma 1 - Forlì (Fc)\n)");
    EXPECT_EQ(history().events().at(0).description(),
              "DriverLicenseHistoryEntry date=02/05/2011 descr=Violazione cause=Art. 142 (-5 points)");
    EXPECT_EQ(history().additionalDriverData->description(),
              "AdditionalDriverData name=Mario Rossi birthdate=01/01/1970 license n.U1234567 expire:01/01/2020");
    DriverLicenseHistoryPageData empty;
    // Absent driver data prints as (null), and the empty event list as an empty parenthesised
    // block.
    EXPECT_EQ(empty.description(), "(null) \n(\n)");
    VehicleData v;
    EXPECT_EQ(v.description(), "VehicleData plate=(null) type=(null)");
    // A value with a percent sign is not taken for a placeholder.
    AssistanceCenterData c{QString("%1 %2"), QString("P"), QString("C"), QString("A"), QString("T"), QString("V")};
    EXPECT_EQ(c.description(), "AssistanceCenterData name=%1 %2 address=A - C (P)");
}

TEST(DriverRecords, Json)
{
    const QJsonObject g = twoVehicles("AB123CD", "XY98765").toJson();
    EXPECT_EQ(g.value("driverLicensePoints").toInt(), 20);
    const QJsonArray vehicles = g.value("vehicles").toArray();
    ASSERT_EQ(vehicles.size(), 2);
    EXPECT_EQ(vehicles.at(0).toObject().value("plateNumber").toString(), "AB123CD");
    EXPECT_EQ(vehicles.at(0).toObject().value("powerKwFloat").toDouble(), 55.0);
    EXPECT_EQ(vehicles.at(0).toObject().value("powerCvFloat").toDouble(), 74.745); // shortest float form
    // Eleven keys: the nine texts plus the two float powers.
    EXPECT_EQ(vehicles.at(0).toObject().keys().size(), 11);
    EXPECT_EQ(g.value("assistanceCenters").toArray().at(0).toObject().value("city").toString(), "Forlì");

    DriverLicenseHistoryPageData h;
    // An absent description becomes JSON null, while the empty cause stays an empty string.
    h.addEventWithDate(QString("01/01/2011"), 3, std::nullopt, QString(""));
    const QJsonObject hj = h.toJson();
    EXPECT_TRUE(hj.value("additionalDriverData").isNull());
    const QJsonObject e = hj.value("events").toArray().at(0).toObject();
    EXPECT_TRUE(e.value("eventDescription").isNull());
    EXPECT_EQ(e.value("cause").toString(), "");
    EXPECT_EQ(e.value("pointsDelta").toInt(), 3);
}
