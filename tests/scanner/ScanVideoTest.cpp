// The scanner's test videos: the truth that comes with them, and the trained model locking the
// plate of a short one through the video source and the frame queue, for one-row plates in the
// long target and two-row plates in the square one.
#include "PlateRenderer.h"
#include "ScanVideo.h"

#include "scanner/FrameSources.h"
#include "scanner/PlateScanPipeline.h"
#include "scanner/ScanTarget.h"
#include "scanner/libANPR_iOS.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

scanvideo::Options shortVideo(int shape = ScanTarget::Rectangular)
{
    scanvideo::Options o;
    o.frames = 45;
    o.plates = 1;
    o.shape = shape;
    return o;
}

// The car of a one-plate video of 45 frames drives in from outside the frame, stays on the
// target, and drives off: one run of readable frames in the middle, every one of them showing
// the plate.
void expectOneStop(const scanvideo::Result &made)
{
    ASSERT_EQ(made.plates.size(), 1u);
    ASSERT_EQ(made.truth.size(), 45u);
    EXPECT_TRUE(made.truth.front().plate.empty());
    int runs = 0, readable = 0;
    for (size_t i = 0; i < made.truth.size(); ++i) {
        const scanvideo::FrameTruth &t = made.truth[i];
        EXPECT_EQ(t.frame, int(i));
        EXPECT_EQ(t.car, 0);
        if (t.readable) {
            ++readable;
            EXPECT_EQ(t.plate, made.plates.front()) << i;
            if (i == 0 || !made.truth[i - 1].readable)
                ++runs;
        }
    }
    EXPECT_EQ(runs, 1);
    EXPECT_GE(readable, 15);
    EXPECT_FALSE(made.truth[10].readable); // still moving in
    EXPECT_FALSE(made.truth.back().readable);
}

} // namespace

TEST(ScanVideoTest, TruthOfAShortVideo)
{
    QTemporaryDir dir;
    const scanvideo::Result made = scanvideo::generate(shortVideo(), dir.filePath("one.avi"));
    ASSERT_TRUE(made.error.isEmpty()) << made.error.toStdString();
    ASSERT_EQ(made.plates.size(), 1u);
    const std::string plate = made.plates.front();
    EXPECT_TRUE(plategen::isValidPlateText(plate, plategen::PlateShape::Rectangular)) << plate;
    ASSERT_EQ(made.truth.size(), 45u);

    expectOneStop(made);

    const QString csv = dir.filePath("one.csv");
    ASSERT_TRUE(scanvideo::writeTruthCsv(made.truth, csv));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 47); // header, 45 frames, the empty piece after the last newline
    EXPECT_EQ(lines[0], "frame,plate,readable");
    EXPECT_EQ(lines[1], "0,,0");
    int firstReadable = 0;
    while (!made.truth[size_t(firstReadable)].readable)
        ++firstReadable;
    EXPECT_EQ(lines[firstReadable + 1], QByteArray::number(firstReadable) + "," + QByteArray::fromStdString(plate) + ",1");

    // The seed decides everything.
    scanvideo::Options small = shortVideo();
    small.width = 320;
    small.height = 240;
    small.frames = 6;
    small.plates = 2;
    const scanvideo::Result a = scanvideo::generate(small, dir.filePath("a.avi"));
    const scanvideo::Result b = scanvideo::generate(small, dir.filePath("b.avi"));
    small.seed = 2;
    const scanvideo::Result c = scanvideo::generate(small, dir.filePath("c.avi"));
    ASSERT_EQ(a.plates.size(), 2u);
    EXPECT_EQ(a.plates, b.plates);
    EXPECT_NE(a.plates, c.plates);
    EXPECT_EQ(a.truth[3].car, 1);
    const auto bytes = [&](const char *name) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_GT(bytes("a.avi").size(), 1000);
    EXPECT_EQ(bytes("a.avi"), bytes("b.avi"));
    EXPECT_NE(bytes("a.avi"), bytes("c.avi"));
}

// Two-row car plates driven into the square target: the same course, with plates of that layout
// readable while they rest wholly inside the smaller target.
TEST(ScanVideoTest, TruthOfASquarePlateVideo)
{
    QTemporaryDir dir;
    const scanvideo::Result made = scanvideo::generate(shortVideo(ScanTarget::Square), dir.filePath("square.avi"));
    ASSERT_TRUE(made.error.isEmpty()) << made.error.toStdString();
    ASSERT_EQ(made.plates.size(), 1u);
    const std::string plate = made.plates.front();
    EXPECT_TRUE(plategen::isValidPlateText(plate, plategen::PlateShape::SquareCar)) << plate;
    ASSERT_EQ(made.truth.size(), 45u);
    expectOneStop(made);

    // The same seed in the long target gives another video (the plate text is drawn the same).
    const scanvideo::Result rect = scanvideo::generate(shortVideo(), dir.filePath("rect.avi"));
    ASSERT_TRUE(rect.error.isEmpty());
    QFile squareFile(dir.filePath("square.avi")), rectFile(dir.filePath("rect.avi"));
    ASSERT_TRUE(squareFile.open(QIODevice::ReadOnly) && rectFile.open(QIODevice::ReadOnly));
    EXPECT_NE(squareFile.readAll(), rectFile.readAll());
}

TEST(ScanVideoTest, RefusedOptionsAndPaths)
{
    QTemporaryDir dir;
    const auto error = [&](auto change, const QString &path) {
        scanvideo::Options o = shortVideo();
        change(o);
        return scanvideo::generate(o, path).error;
    };
    const QString ok = dir.filePath("v.avi");
    EXPECT_FALSE(error([](scanvideo::Options &o) { o.frames = 0; }, ok).isEmpty());
    EXPECT_FALSE(error([](scanvideo::Options &o) { o.plates = 46; }, ok).isEmpty());
    EXPECT_FALSE(error([](scanvideo::Options &o) { o.width = 641; }, ok).isEmpty());
    EXPECT_FALSE(error([](scanvideo::Options &o) { o.fps = 0; }, ok).isEmpty());
    EXPECT_FALSE(error([](scanvideo::Options &o) { o.shape = 0; }, ok).isEmpty());
    EXPECT_FALSE(error([](scanvideo::Options &o) { o.shape = 3; }, ok).isEmpty());
    const QString nowhere = dir.filePath("missing/v.avi");
    EXPECT_EQ(error([](scanvideo::Options &) {}, nowhere), QStringLiteral("Impossibile scrivere il video «%1».").arg(nowhere));
}

// Both shapes, the pipeline set to the shape the video was made for: one lock, on the plate, as
// the car comes to rest, with the crop of that shape's target (268 x 75 or 214 x 147). The crops are saved as pictures
// when MOTORINA_SCREENSHOT_DIR is set.
TEST(ScanVideoTest, TrainedModelLocksTheGeneratedPlate)
{
    TestDataDir data;
    for (const int shape : {int(ScanTarget::Rectangular), int(ScanTarget::Square)}) {
        SCOPED_TRACE(shape);
        QTemporaryDir dir;
        const QString video = dir.filePath("one.avi");
        const scanvideo::Options options = shortVideo(shape);
        const scanvideo::Result made = scanvideo::generate(options, video);
        ASSERT_TRUE(made.error.isEmpty());
        int firstReadable = 0;
        while (!made.truth[size_t(firstReadable)].readable)
            ++firstReadable;

        auto facade = std::make_unique<libANPR_iOS>(); // the shipped model among the resources
        ASSERT_TRUE(facade->isReady()) << facade->errorText().toStdString();
        PlateScanPipeline pipeline(std::move(facade));
        pipeline.setShape(shape);
        VideoFileFrameSource source(video);
        int handled = 0;
        std::vector<std::pair<int, QString>> locks;
        QImage lockCrop;
        QObject::connect(&source, &FrameSource::frameReady, &pipeline,
                         [&](const QImage &frame, int orientation) { pipeline.offerFrame(frame, orientation); },
                         Qt::DirectConnection);
        QObject::connect(&pipeline, &PlateScanPipeline::locked, [&](const QString &plate, const QImage &crop) {
            locks.emplace_back(handled, plate);
            lockCrop = crop;
        });
        QObject::connect(&pipeline, &PlateScanPipeline::frameHandled, [&] {
            ++handled;
            source.nextFrameWanted();
        });
        QSignalSpy finished(&source, &FrameSource::finished);
        source.setFrameRate(0);
        source.start();
        ASSERT_TRUE(finished.wait(30000));
        ASSERT_TRUE(waitUntil([&] { return handled == 45; }, std::chrono::seconds(10)));
        EXPECT_EQ(pipeline.stats().dropped, 0);

        ASSERT_EQ(locks.size(), 1u);
        EXPECT_EQ(locks.front().second.toStdString(), made.plates.front());
        EXPECT_GE(locks.front().first, firstReadable - 5); // not before the car slows down on the target
        EXPECT_LE(locks.front().first, firstReadable + 10);
        EXPECT_EQ(pipeline.capture().plateStr.toStdString(), made.plates.front());
        EXPECT_EQ(lockCrop.size(), ScanTarget::viewRect(shape).size());
        const QString shots = qEnvironmentVariable("MOTORINA_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            lockCrop.save(QDir(shots).filePath(QStringLiteral("scanvideo-ritaglio-%1.png").arg(shape)));
    }
}
