// A small run of the whole model pipeline: synthetic plates are rendered, cut into character
// samples by the engine's localisation, trained with `plate train`, and the written model reads
// the plates it was trained on.
#include "CharacterSamples.h"
#include "PlateRenderer.h"

#include "PlategenTestSupport.h"
#include "TestSupport.h"

#include "anpr/XConfig.h"
#include "anpr/XPlateEngine.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Crop {
    cv::Mat image;
    std::string text;
    plategen::PlateShape shape;
};

// The engine over the model the app ships (the build's resources folder).
class ShippedModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QByteArray resources = qgetenv("MOTORINA_RESOURCES_DIR");
        ASSERT_FALSE(resources.isEmpty());
        ASSERT_TRUE(documents.isValid());
        engine = std::make_unique<XPlateEngine>(resources.toStdString() + "/data.cnf", documents.path().toStdString());
        ASSERT_TRUE(engine->ok());
    }

    QTemporaryDir documents;
    std::unique_ptr<XPlateEngine> engine;
};

} // namespace

TEST(TrainPipeline, SmallModelReadsItsOwnTrainingPlates)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    XConfig settings;
    const std::string settingsPath = plategentest::loadSettings(dir, &settings);
    ASSERT_FALSE(settingsPath.empty());

    plategen::PlateRenderer renderer(42);
    ASSERT_GT(renderer.fontCount(), 0) << "no plate font installed (scripts/setup)";
    plategen::CharacterCutter cutter(settings);

    // Rectangular and two-row plates until a few hundred character samples are cut.
    std::vector<Crop> kept;
    std::ofstream list(root + "/samples.txt");
    int samples = 0;
    std::vector<cv::Mat> images;
    for (int i = 0; i < 600 && samples < 700; ++i) {
        const plategen::PlateShape shape = i % 4 == 3 ? plategen::PlateShape::Motorcycle : plategen::PlateShape::Rectangular;
        const std::string text = renderer.randomPlateText(shape);
        const cv::Mat crop = renderer.render(text, shape);
        ASSERT_EQ(crop.size(), plategen::cropSize(shape));
        if (!cutter.cut(crop, shape, &images))
            continue;
        ASSERT_EQ(images.size(), 7u);
        for (size_t p = 0; p < images.size(); ++p) {
            ASSERT_EQ(images[p].size(), cv::Size(20, 35));
            const std::string path = root + "/c" + std::to_string(i) + "_" + std::to_string(p) + ".pgm";
            ASSERT_TRUE(cv::imwrite(path, images[p]));
            list << plategen::CharacterCutter::sampleClass(text[p]) << path << '\n';
            ++samples;
        }
        kept.push_back({crop, text, shape});
    }
    list.close();
    // The localisation keeps most rendered plates.
    ASSERT_GE(samples, 700);

    const QString model = dir.filePath("model.cnf");
    const CliResult run = runCli({"plate", "train", dir.filePath("samples.txt"), "--out", model, "--settings",
                                  QString::fromStdString(settingsPath), "--confusion", dir.filePath("confusion.csv"),
                                  "--seed", "3"},
                                 {}, std::chrono::milliseconds(240000));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("TRAINING !"));
    EXPECT_TRUE(run.out.contains("TPR = "));
    EXPECT_TRUE(QFile::exists(dir.filePath("confusion.csv")));

    // The model file carries the settings, the projection and the 33 networks.
    XConfig written;
    ASSERT_TRUE(written.load_from_file(model.toStdString()));
    EXPECT_TRUE(written["force_country_format"].equals("it"));
    EXPECT_TRUE(written["force_italian_lastchars"].to_bool());
    EXPECT_EQ(written["min_characters"].to_int(), 5);

    XPlateEngine engine(model.toStdString(), root);
    ASSERT_TRUE(engine.ok());
    ASSERT_NE(engine.reader().classifier.pca(), nullptr);
    for (char c : std::string("0123456789abcdefghjklmnprstuvwxyz"))
        EXPECT_NE(engine.reader().classifier.network(c), nullptr) << c;

    int exact = 0;
    for (const Crop &crop : kept) {
        engine.reset();
        const XScanOutcome outcome = engine.scan(crop.image, crop.shape != plategen::PlateShape::Rectangular);
        exact += outcome.valid && outcome.plate && *outcome.plate == crop.text ? 1 : 0;
    }
    EXPECT_GE(exact * 10, static_cast<int>(kept.size()) * 8) << exact << " of " << kept.size();
}

// The training samples may carry more two-row plates than the default mix: the share of
// two-row plates is a setting of the renderer, split evenly between cars and motorcycles.
TEST(TrainPipeline, TwoRowShareSetsTheMixOfShapes)
{
    struct Case {
        double share;
        int minRect, maxRect;
    };
    const Case cases[] = {{0.0, 400, 400}, {1.0, 0, 0}, {0.45, 180, 260}, {0.30, 240, 320}};
    for (const Case &c : cases) {
        plategen::RenderSettings settings;
        settings.twoRowShare = c.share;
        plategen::PlateRenderer renderer(31, plategen::defaultFontFiles(), settings);
        int rect = 0, car = 0, moto = 0;
        for (int i = 0; i < 400; ++i) {
            switch (renderer.randomShape()) {
            case plategen::PlateShape::Rectangular: ++rect; break;
            case plategen::PlateShape::SquareCar: ++car; break;
            case plategen::PlateShape::Motorcycle: ++moto; break;
            }
        }
        EXPECT_GE(rect, c.minRect) << c.share;
        EXPECT_LE(rect, c.maxRect) << c.share;
        // Cars and motorcycles share the two-row plates about evenly.
        EXPECT_LE(std::abs(car - moto), std::max(10, (car + moto) / 4)) << c.share << ": " << car << " / " << moto;
    }
}

TEST(TrainPipeline, BlobsBesideThePlateTextBecomeLookalikeSamples)
{
    plategentest::CleanPlates plates;
    ASSERT_EQ(plategentest::setUpCleanPlates(plates, 5), "");
    plategen::CharacterCutter &cutter = *plates.cutter;
    plategen::PlateRenderer &renderer = *plates.renderer;

    std::vector<cv::Mat> images;
    int checked = 0;
    for (int i = 0; i < 20 && checked < 5; ++i) {
        const std::string text = renderer.randomPlateText(plategen::PlateShape::Rectangular);
        cv::Mat crop = renderer.render(text, plategen::PlateShape::Rectangular);
        if (!cutter.cut(crop, plategen::PlateShape::Rectangular, &images))
            continue;
        const size_t before = cutter.lookalikes().size();
        // A dark post as tall as the characters on a light patch, high in the corner, off the
        // line of the text.
        cv::rectangle(crop, cv::Rect(0, 0, 18, 38), cv::Scalar(235, 235, 235), cv::FILLED);
        cv::rectangle(crop, cv::Rect(5, 3, 7, 30), cv::Scalar(30, 30, 30), cv::FILLED);
        ASSERT_TRUE(cutter.cut(crop, plategen::PlateShape::Rectangular, &images)) << text;
        ASSERT_EQ(images.size(), 7u);
        const std::vector<cv::Mat> lookalikes = cutter.lookalikes();
        EXPECT_EQ(lookalikes.size(), before + 1) << text;
        for (const cv::Mat &image : lookalikes) {
            EXPECT_EQ(image.size(), cv::Size(20, 35));
            EXPECT_EQ(cv::countNonZero(image == 0) + cv::countNonZero(image == 255), 20 * 35);
        }
        ++checked;
    }
    EXPECT_EQ(checked, 5);
}

TEST(TrainPipeline, ImagesAreLabelledByWhereEachCharacterWasDrawn)
{
    plategentest::CleanPlates plates;
    ASSERT_EQ(plategentest::setUpCleanPlates(plates, 9, 1.0), "");
    plategen::CharacterCutter &cutter = *plates.cutter;
    plategen::PlateRenderer &renderer = *plates.renderer;

    std::vector<plategen::CharacterCutter::LabelledImage> labelled;
    std::vector<cv::Mat> images;
    int checked = 0;
    for (int i = 0; i < 30 && checked < 4; ++i) {
        const plategen::PlateShape shape = i % 2 ? plategen::PlateShape::Motorcycle : plategen::PlateShape::Rectangular;
        const std::string text = renderer.randomPlateText(shape);
        cv::Mat crop = renderer.render(text, shape);
        const std::vector<cv::Point2f> centres = renderer.characterCentres();
        ASSERT_EQ(centres.size(), 7u);
        if (!cutter.cut(crop, shape, &images))
            continue;

        // A cleanly cut plate: its seven images, each with its own character, in plate order.
        ASSERT_TRUE(cutter.cutByPosition(crop, shape, text, centres, &labelled));
        std::string read;
        for (const auto &image : labelled)
            read += image.plateChar;
        const std::string expected = shape == plategen::PlateShape::Rectangular ? text : text.substr(2) + text.substr(0, 2);
        EXPECT_EQ(read, expected);

        if (shape == plategen::PlateShape::Rectangular) {
            // A dark post as tall as the characters one step after the last one joins the row:
            // the plain cut refuses the crop, the labelling keeps the seven characters and marks
            // the post as a look-alike.
            const cv::Point2f step = centres[6] - centres[5];
            const cv::Point2f post = centres[6] + step;
            const int h = static_cast<int>(cv::norm(centres[6] - centres[0]) / 6 * 1.4);
            cv::rectangle(crop, cv::Rect(static_cast<int>(post.x) - 8, static_cast<int>(post.y) - h / 2 - 3, 16, h + 6),
                          cv::Scalar(240, 240, 240), cv::FILLED);
            cv::rectangle(crop, cv::Rect(static_cast<int>(post.x) - 3, static_cast<int>(post.y) - h / 2, 7, h),
                          cv::Scalar(20, 20, 20), cv::FILLED);
            EXPECT_FALSE(cutter.cut(crop, shape, &images)) << text;
            ASSERT_TRUE(cutter.cutByPosition(crop, shape, text, centres, &labelled));
            read.clear();
            for (const auto &image : labelled)
                read += image.plateChar ? image.plateChar : '#';
            EXPECT_EQ(read, text + "#");
        }
        ++checked;
    }
    EXPECT_EQ(checked, 4);
}

TEST_F(ShippedModel, ReadsRenderedPlates)
{
    // Plates the model never saw (its training crops come from other seeds), one frame each.
    plategen::PlateRenderer renderer(777);
    ASSERT_GT(renderer.fontCount(), 0) << "no plate font installed (scripts/setup)";
    int exact = 0;
    const int crops = 150;
    for (int i = 0; i < crops; ++i) {
        const plategen::PlateShape shape = renderer.randomShape();
        const std::string text = renderer.randomPlateText(shape);
        const cv::Mat crop = renderer.render(text, shape);
        engine->reset();
        const XScanOutcome outcome = engine->scan(crop, shape != plategen::PlateShape::Rectangular);
        exact += outcome.valid && outcome.plate && *outcome.plate == text ? 1 : 0;
    }
    EXPECT_GE(exact, crops * 85 / 100) << exact << " of " << crops;
}

// Two-row plates whose last two characters are look-alikes (8/B, 0/D): the motorcycle plate's
// digits and the car plate's letters both come out of the shipped model as what they are.
TEST_F(ShippedModel, TwoRowPlatesEndingInLookalikesKeepTheirKind)
{
    plategentest::CleanPlates plates;
    const std::string missing = plategentest::setUpCleanPlates(plates, 4242);
    ASSERT_TRUE(missing.empty()) << missing;

    const std::pair<const char *, plategen::PlateShape> cases[] = {
        {"AY73888", plategen::PlateShape::Motorcycle}, {"KM99800", plategen::PlateShape::Motorcycle},
        {"FZ98708", plategen::PlateShape::Motorcycle}, {"EB245BB", plategen::PlateShape::SquareCar},
        {"XA086DB", plategen::PlateShape::SquareCar},  {"ZA223DD", plategen::PlateShape::SquareCar},
    };
    for (const auto &[text, shape] : cases) {
        int valid = 0;
        for (int i = 0; i < 3; ++i) {
            engine->reset();
            const XScanOutcome outcome = engine->scan(plates.renderer->render(text, shape), true);
            if (!outcome.valid || !outcome.plate)
                continue;
            ++valid;
            EXPECT_EQ(outcome.plate->substr(5), std::string(text).substr(5)) << text << " read " << *outcome.plate;
        }
        EXPECT_GE(valid, 2) << text;
    }
}
