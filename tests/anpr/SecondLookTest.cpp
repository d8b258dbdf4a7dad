// The reader's second look over the shipped model: crops that the localisation's own cut gets
// wrong and another cut reads, confident first readings left as they are, and the setting off.
#include "PlateRenderer.h"

#include "anpr/XConfig.h"
#include "anpr/XPlateReader.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// One generator plate: its image, the text it was drawn from, and whether the reader must treat it
// as square.
struct RenderedCrop {
    cv::Mat image;
    std::string text;
    bool square = false;
};

// One plate of the generator: a fresh renderer with `seed`, its first random text of `shape`.
RenderedCrop render(std::uint32_t seed, plategen::PlateShape shape)
{
    plategen::PlateRenderer renderer(seed);
    RenderedCrop crop;
    // With no font installed, the crop stays empty, text included; SetUp turns this into a failure
    // with a setup hint.
    if (renderer.fontCount() == 0)
        return crop;
    crop.text = renderer.randomPlateText(shape);
    crop.image = renderer.render(crop.text, shape);
    // Motorcycle and SquareCar plates are both read with the square rules.
    crop.square = shape != plategen::PlateShape::Rectangular;
    return crop;
}

std::string shown(const XPlateResult &reading)
{
    return reading.valid ? reading.text() : std::string("(nessuna lettura valida)");
}

// Two readings count as the same only when their validity, text and all seven scores match
// exactly, so a change to a single score counts as a change.
bool same(const XPlateResult &a, const XPlateResult &b)
{
    if (a.valid != b.valid || a.text() != b.text())
        return false;
    for (int i = 0; i < 7; ++i) {
        if (a.scores[i] != b.scores[i])
            return false;
    }
    return true;
}

// on keeps the shipped model's setting, which must enable the second look. off loads the same
// model with the setting forced to false, so the two readers differ only in that key.
class SecondLook : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QByteArray resources = qgetenv("MOTORINA_RESOURCES_DIR");
        ASSERT_FALSE(resources.isEmpty());
        const std::string model = resources.toStdString() + "/data.cnf";
        ASSERT_TRUE(on.load_model(model));
        ASSERT_TRUE(on.second_look_enabled()) << "the shipped model looks a second time";
        ASSERT_TRUE(off.load_model(model));
        off.config["enable_second_look"].assign(false);
        ASSERT_FALSE(off.second_look_enabled());
        ASSERT_GT(render(1, plategen::PlateShape::Rectangular).text.size(), 0u) << "no plate font installed (scripts/setup)";
    }

    // Sets the crop's shape and prepares before reading, because both fixture readers switch
    // shapes from crop to crop.
    static XPlateResult read(XPlateReader &reader, const RenderedCrop &crop)
    {
        reader.config.set_square(crop.square);
        reader.prepare();
        return reader.read_plate(crop.image);
    }

    // The localisation's own cut read under the plate rules, without the reader's second look.
    static XPlateResult first_cut(XPlateReader &reader, const RenderedCrop &crop)
    {
        reader.config.set_square(crop.square);
        reader.prepare();
        std::vector<cv::Mat> row0;
        std::vector<cv::Mat> row1;
        // A failed location returns a default reading, which is not valid.
        if (!reader.finder.locate(crop.image, row0, row1))
            return {};
        std::vector<float> centres;
        // Each centre is the middle of the blob at the same index in finder.items: its x plus half
        // its width.
        for (size_t i = 0; i < row0.size(); ++i)
            centres.push_back(static_cast<float>(reader.finder.items[i].x) + 0.5f * reader.finder.items[i].width());
        return reader.read_rows(row0, row1, centres);
    }

    XPlateReader on;
    XPlateReader off;
};

} // namespace

TEST_F(SecondLook, ReadsCropsTheLocalisationCutsWrongly)
{
    struct Case {
        std::uint32_t seed;
        plategen::PlateShape shape;
        const char *what;
    };
    const Case cases[] = {
        {40, plategen::PlateShape::Rectangular, "F, a speck and 5 merged into one blob too wide for a character"},
        {638, plategen::PlateShape::Rectangular, "W cut into two strokes"},
        {2273, plategen::PlateShape::Motorcycle, "short row: A joined to the band edge and the line under the row"},
        {352, plategen::PlateShape::Motorcycle, "short row: Y joined to the plate's top edge"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const RenderedCrop crop = render(c.seed, c.shape);
        ASSERT_FALSE(crop.image.empty());
        const XPlateResult without = read(off, crop);
        // The first cut must not already give the drawn text as a valid reading, or the case would
        // prove nothing.
        EXPECT_FALSE(without.valid && without.text() == crop.text) << "the first cut already reads " << crop.text;
        EXPECT_FALSE(off.took_second_look());

        const XPlateResult with = read(on, crop);
        EXPECT_TRUE(on.took_second_look());
        EXPECT_TRUE(with.valid);
        EXPECT_EQ(with.text(), crop.text) << "first cut " << shown(without);
        // The second look's reading must also reach the confidence bar.
        EXPECT_GE(XPlateReader::weakest_score(with), on.second_look_min_score());
    }
}

TEST_F(SecondLook, LeavesConfidentReadingsAsTheyAre)
{
    int confident = 0;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        for (const plategen::PlateShape shape : {plategen::PlateShape::Rectangular, plategen::PlateShape::SquareCar}) {
            const RenderedCrop crop = render(seed, shape);
            const XPlateResult first = first_cut(off, crop);
            // Only first cuts that are valid and whose weakest score reaches the bar are counted;
            // the others are skipped.
            if (!first.valid || XPlateReader::weakest_score(first) < on.second_look_min_score())
                continue;
            ++confident;
            const XPlateResult with = read(on, crop);
            EXPECT_FALSE(on.took_second_look()) << crop.text;
            // Exact equality, scores included, shows that the confident reading came through
            // untouched.
            EXPECT_TRUE(same(with, first)) << crop.text << ": " << shown(first) << " became " << shown(with);
        }
    }
    // At least 12 of the 24 crops must give confident first readings.
    EXPECT_GE(confident, 12) << "too few confident first readings to show anything";
}

TEST_F(SecondLook, OffGivesTheFirstCutsReading)
{
    // The same crops as above plus weak and failed first cuts; a model without the key is off too.
    XPlateReader absent;
    ASSERT_TRUE(absent.load_model(qgetenv("MOTORINA_RESOURCES_DIR").toStdString() + "/data.cnf"));
    // Clearing the key leaves the model without it, which must behave the same as the setting
    // being off.
    absent.config["enable_second_look"].clean();
    std::vector<RenderedCrop> crops = {render(40, plategen::PlateShape::Rectangular),
                                       render(638, plategen::PlateShape::Rectangular),
                                       render(2273, plategen::PlateShape::Motorcycle),
                                       render(352, plategen::PlateShape::Motorcycle)};
    for (std::uint32_t seed = 1; seed <= 8; ++seed)
        crops.push_back(render(seed, plategen::PlateShape::SquareCar));
    int changed_by_second_look = 0;
    for (const RenderedCrop &crop : crops) {
        const XPlateResult first = first_cut(off, crop);
        for (XPlateReader *reader : {&off, &absent}) {
            EXPECT_TRUE(same(read(*reader, crop), first)) << crop.text;
            EXPECT_FALSE(reader->took_second_look());
        }
        changed_by_second_look += same(read(on, crop), first) ? 0 : 1;
    }
    // on must change at least four of the twelve readings, so the matches of off and absent are
    // tested on crops the setting affects.
    EXPECT_GE(changed_by_second_look, 4) << "the crops include ones the second look reads differently";
}
