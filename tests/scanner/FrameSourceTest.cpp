// Where the scanner's frames come from: a generated video played frame by frame, a folder of
// pictures, and the paths and systems that give no frames.
#include "ScanVideo.h"

#include "scanner/FrameSource.h"
#include "scanner/FrameSources.h"
#include "scanner/ScannerTexts.h"

#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Delivered {
    QList<QImage> frames;
    QList<int> orientations;
    int finished = 0;
    int errors = 0;
    bool overDelivered = false; // a frame came without being asked for
};

// Plays a source at rate 0, asking for the next frame after each one, until it finishes.
Delivered playAll(FrameSource &source, int limit)
{
    Delivered d;
    int asked = 1; // start() sends the first frame unasked
    QObject context;
    QObject::connect(&source, &FrameSource::frameReady, &context, [&](const QImage &frame, int orientation) {
        if (--asked < 0)
            d.overDelivered = true;
        d.frames << frame;
        d.orientations << orientation;
        if (d.frames.size() < limit) {
            ++asked;
            source.nextFrameWanted();
        }
    });
    QObject::connect(&source, &FrameSource::finished, &context, [&] { ++d.finished; });
    QObject::connect(&source, &FrameSource::errorOccurred, &context, [&] { ++d.errors; });
    source.setFrameRate(0);
    source.start();
    waitUntil([&] { return d.finished > 0 || d.errors > 0 || d.frames.size() >= limit; }, std::chrono::seconds(20));
    return d;
}

QImage filled(QColor colour)
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

TEST(FrameSourceTest, VideoFileDeliversEveryFrameAtRateZero)
{
    QTemporaryDir dir;
    scanvideo::Options options;
    options.frames = 12;
    options.plates = 1;
    options.width = 640;
    options.height = 480;
    options.fps = 25;
    const QString video = dir.filePath("cars.avi");
    const scanvideo::Result made = scanvideo::generate(options, video);
    ASSERT_TRUE(made.error.isEmpty()) << made.error.toStdString();
    ASSERT_EQ(made.truth.size(), 12u);

    std::unique_ptr<FrameSource> source = FrameSource::createForPath(video);
    ASSERT_EQ(source->kind(), FrameSource::VideoFile);
    EXPECT_TRUE(source->errorText().isEmpty());
    EXPECT_DOUBLE_EQ(static_cast<VideoFileFrameSource &>(*source).fileFrameRate(), 25.0);

    const Delivered d = playAll(*source, 1000);
    EXPECT_EQ(d.finished, 1);
    EXPECT_EQ(d.errors, 0);
    EXPECT_FALSE(d.overDelivered);
    ASSERT_EQ(d.frames.size(), 12);
    for (int i = 0; i < d.frames.size(); ++i) {
        EXPECT_EQ(d.frames[i].size(), QSize(640, 480)) << i;
        EXPECT_EQ(d.orientations[i], 0);
    }
    // The car moves in: consecutive frames differ, and the preview is the last one.
    EXPECT_NE(d.frames.first(), d.frames.at(6));
    EXPECT_EQ(source->preview(), d.frames.last());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !source->isRunning(); }, 5000));

    // Played again from the start after a stop.
    source->stop();
    const Delivered again = playAll(*source, 3);
    ASSERT_EQ(again.frames.size(), 3);
    EXPECT_EQ(again.frames.first(), d.frames.first());
    source->stop();
    EXPECT_FALSE(source->isRunning());

    // At a frame rate the file plays by itself, never faster than the rate.
    QSignalSpy frames(source.get(), &FrameSource::frameReady);
    QSignalSpy finished(source.get(), &FrameSource::finished);
    source->setFrameRate(200);
    QElapsedTimer clock;
    clock.start();
    source->start();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_GE(clock.elapsed(), 11 * 1000 / 200); // 12 frames: 11 intervals after the first
    EXPECT_EQ(frames.size(), 12);
    EXPECT_EQ(frames.last().at(0).value<QImage>(), d.frames.last());
}

TEST(FrameSourceTest, ImageFolderInNameOrder)
{
    QTemporaryDir dir;
    const std::pair<const char *, QColor> pictures[] = {
        {"img10.png", Qt::blue}, {"img2.jpg", Qt::red}, {"img1.bmp", Qt::green}, {"img3.JPEG", Qt::yellow}};
    for (const auto &[name, colour] : pictures)
        ASSERT_TRUE(filled(colour).save(dir.filePath(name)));
    QFile notes(dir.filePath("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture");
    notes.close();
    QFile broken(dir.filePath("img4.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a png");
    broken.close();

    std::unique_ptr<FrameSource> source = FrameSource::createForPath(dir.path());
    ASSERT_EQ(source->kind(), FrameSource::ImageFolder);
    EXPECT_TRUE(source->errorText().isEmpty());
    QStringList names;
    for (const QString &file : static_cast<ImageFolderFrameSource &>(*source).files())
        names << QFileInfo(file).fileName();
    EXPECT_EQ(names.join(", ").toStdString(), "img1.bmp, img2.jpg, img3.JPEG, img4.png, img10.png");

    // Rate 0: each readable picture once, in name order (numbers by value), then the end.
    const Delivered d = playAll(*source, 1000);
    EXPECT_EQ(d.finished, 1);
    EXPECT_FALSE(d.overDelivered);
    QList<QRgb> colours;
    for (const QImage &frame : d.frames)
        colours << frame.pixel(5, 5);
    const QList<QRgb> expected = {QColor(Qt::green).rgb(), QColor(Qt::red).rgb(), QColor(Qt::yellow).rgb(),
                                  QColor(Qt::blue).rgb()};
    ASSERT_EQ(colours.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) // the JPEG may be off by a little
        EXPECT_LE(qAbs(qRed(colours[i]) - qRed(expected[i])) + qAbs(qGreen(colours[i]) - qGreen(expected[i])) +
                      qAbs(qBlue(colours[i]) - qBlue(expected[i])),
                  12)
            << i;

    // At a frame rate: each picture for its time, then the folder loops.
    auto &folder = static_cast<ImageFolderFrameSource &>(*source);
    folder.setFrameRate(200);
    folder.setSecondsPerImage(0.01); // two frames per picture
    QSignalSpy frames(source.get(), &FrameSource::frameReady);
    QSignalSpy finished(source.get(), &FrameSource::finished);
    source->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.size() >= 10; }, 10000));
    source->stop();
    QList<QRgb> looped;
    for (int i = 0; i < 10; ++i)
        looped << frames.at(i).at(0).value<QImage>().pixel(5, 5);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(looped[i], looped[(i / 2) % 4 * 2]) << i; // pairs, and frame 8 is picture 1 again
    EXPECT_NE(looped[0], looped[2]);
    EXPECT_EQ(looped[8], looped[0]);
    EXPECT_EQ(finished.size(), 0);
    EXPECT_FALSE(source->isRunning());
}

TEST(FrameSourceTest, PathsWithoutFrames)
{
    QTemporaryDir dir;
    QFile fake(dir.filePath("fake.avi"));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write(QByteArray(4096, 'x'));
    fake.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir("empty"));

    struct Case {
        QString path;
        FrameSource::Kind kind;
        QString error;
    };
    const Case cases[] = {
        {dir.filePath("fake.avi"), FrameSource::VideoFile,
         QStringLiteral("Impossibile leggere il video «%1».").arg(dir.filePath("fake.avi"))},
        {dir.filePath("empty"), FrameSource::ImageFolder, ScannerTexts::noImages(dir.filePath("empty"))},
        {dir.filePath("nowhere.avi"), FrameSource::None, ScannerTexts::missingPath(dir.filePath("nowhere.avi"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        std::unique_ptr<FrameSource> source = FrameSource::createForPath(c.path);
        EXPECT_EQ(source->kind(), c.kind);
        EXPECT_EQ(source->errorText(), c.error);
        QSignalSpy errors(source.get(), &FrameSource::errorOccurred);
        QSignalSpy frames(source.get(), &FrameSource::frameReady);
        source->setFrameRate(0);
        source->start();
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors.at(0).at(0).toString(), c.error);
        EXPECT_TRUE(frames.isEmpty());
        EXPECT_FALSE(source->isRunning());
    }

    // Without a camera the default source says so.
    if (!FrameSource::cameraAvailable()) {
        std::unique_ptr<FrameSource> camera = FrameSource::createDefault();
        EXPECT_EQ(camera->kind(), FrameSource::None);
        EXPECT_EQ(camera->errorText(), "Nessuna fotocamera disponibile.");
        EXPECT_FALSE(camera->hasTorch());
    }
}
