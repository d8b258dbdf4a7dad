// The scanner's frame queue (turning, cropping, dropping, locking, the shape switch), its target
// frame, the saved photos, the locked-plate thumbnail and the position filter.
#include "AnprTestModels.h"

#include "anpr/XPlateEngine.h"
#include "scanner/ImageUtils.h"
#include "scanner/PlateScanPipeline.h"
#include "scanner/PositionFix.h"
#include "scanner/ScanTarget.h"
#include "scanner/ScannerPhotos.h"
#include "scanner/libANPR_iOS.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <pthread.h>

#include <thread>

namespace {

QImage toQImage(const cv::Mat &bgr)
{
    return QImage(bgr.data, bgr.cols, bgr.rows, static_cast<qsizetype>(bgr.step), QImage::Format_BGR888).copy();
}

// An upright frame of the view's size, grey, with `crop` drawn exactly into the target of `shape`.
QImage uprightFrame(const QImage &crop = {}, int shape = ScanTarget::Rectangular)
{
    QImage frame(ScanTarget::kViewSize, QImage::Format_RGB888);
    frame.fill(QColor(128, 128, 128));
    if (!crop.isNull()) {
        QPainter p(&frame);
        p.drawImage(ScanTarget::viewRect(shape).topLeft(), crop);
    }
    return frame;
}

bool sameImage(const QImage &a, const QImage &b)
{
    return a.size() == b.size() && a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

// A pipeline over a facade whose engine stays reachable for checks between frames.
struct PipelineFixture {
    // An empty model text leaves the model file missing: the facade then reads nothing.
    explicit PipelineFixture(const std::string &model = anprtest::random_model_text())
    {
        if (!model.empty()) {
            QFile f(data.filePath("model.cnf"));
            if (f.open(QIODevice::WriteOnly))
                f.write(model.data(), qint64(model.size()));
        }
        auto facade = std::make_unique<libANPR_iOS>(data.filePath("model.cnf"));
        engine = facade->engine();
        pipeline = std::make_unique<PlateScanPipeline>(std::move(facade));
    }

    // Offers one frame and waits until the main thread heard of it.
    bool handleOne(const QImage &frame, int orientation = 0)
    {
        QSignalSpy handled(pipeline.get(), &PlateScanPipeline::frameHandled);
        return pipeline->offerFrame(frame, orientation) && handled.wait(10000);
    }

    TestDataDir data;
    XPlateEngine *engine = nullptr; // null when the model did not load
    std::unique_ptr<PlateScanPipeline> pipeline;
};

} // namespace

TEST(ScanTargetTest, RectanglesInFramesOfEveryShape)
{
    EXPECT_EQ(ScanTarget::viewRect(1), QRect(106, 348, 268, 75));
    EXPECT_EQ(ScanTarget::viewRect(2), QRect(133, 283, 214, 147));
    EXPECT_TRUE(ScanTarget::viewRect(0).isEmpty());
    EXPECT_TRUE(ScanTarget::isSquare(2));
    EXPECT_FALSE(ScanTarget::isSquare(1));
    EXPECT_FALSE(ScanTarget::isSquare(3));
    EXPECT_EQ(ScanTarget::normalizedShape(0), 1);
    EXPECT_EQ(ScanTarget::normalizedShape(-4), 1);
    EXPECT_EQ(ScanTarget::normalizedShape(2), 2);

    struct Case {
        QSize frame;
        int shape;
        QRect expected;
    };
    const Case cases[] = {
        // A 640 x 480 sensor frame turned upright fills the view exactly.
        {{480, 640}, 1, {106, 348, 268, 75}},
        {{480, 640}, 2, {133, 283, 214, 147}},
        {{960, 1280}, 1, {212, 696, 536, 150}},
        // A landscape 1280 x 720 frame: the view shows its middle 540 columns at 1.125 pixels per point.
        {{1280, 720}, 1, {489, 392, 302, 84}},
        {{1280, 720}, 2, {520, 318, 240, 166}},
        // Taller than the view: the rows overflow, centred.
        {{480, 800}, 1, {106, 428, 268, 75}},
        {{480, 640}, 0, {}},
        {{480, 640}, 3, {}},
        {{0, 0}, 1, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ScanTarget::frameRect(c.frame, c.shape), c.expected)
            << c.frame.width() << "x" << c.frame.height() << " shape " << c.shape;
}

TEST(PositionFilterTest, FreshnessAndAccuracy)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    struct Case {
        qint64 msAgo;
        bool fresh;
    };
    const Case ages[] = {{0, true}, {14'000, true}, {14'999, true}, {15'000, false}, {20'000, false},
                         {-14'000, true}, {-20'000, false}};
    for (const Case &c : ages) {
        PositionFix fix{45.0, 9.0, 50.0, now.addMSecs(-c.msAgo)};
        EXPECT_EQ(PositionFilter::isFresh(fix, now), c.fresh) << c.msAgo << " ms old";
    }
    EXPECT_FALSE(PositionFilter::isFresh(PositionFix{45.0, 9.0, 50.0, QDateTime()}, now));

    const std::pair<double, bool> accuracies[] = {{0.0, true}, {110.0, true}, {110.5, false}, {150.0, false}, {-1.0, false}};
    for (const auto &[metres, accurate] : accuracies)
        EXPECT_EQ(PositionFilter::isAccurate(PositionFix{45.0, 9.0, metres, now}), accurate) << metres;
}

TEST(ScannerPhotosTest, IdentifierFromTheStandardGenerator)
{
    // The C library's generator seeded with 1 gives 1804289383, 846930886, 1681692777, ... whose
    // remainders by 26 pick N, W, L, R, B, B, M, Q, B, H, C, D.
    EXPECT_EQ(ScannerPhotos::createUniqueIdentifier("photoOK", 12, 1), "photoOK-NWLRBBMQBHCD");
    EXPECT_EQ(ScannerPhotos::createUniqueIdentifier("", 12, 1), "NWLRBBMQBHCD");
    EXPECT_EQ(ScannerPhotos::createUniqueIdentifier("photoNO", 3, 1), "photoNO-NWL");
    EXPECT_EQ(ScannerPhotos::createUniqueIdentifier("x", 0, 1), "x-");
    const QString later = ScannerPhotos::createUniqueIdentifier("", 12, 1'700'000'000);
    EXPECT_TRUE(QRegularExpression("^[A-Z]{12}$").match(later).hasMatch()) << later.toStdString();
    EXPECT_NE(later, "NWLRBBMQBHCD");
}

TEST(ScannerPhotosTest, SavedFilesByWhatWasRead)
{
    QImage crop(268, 75, QImage::Format_RGB32);
    crop.fill(Qt::white);
    crop.setPixel(3, 4, qRgb(10, 20, 30));
    QImage frame(480, 640, QImage::Format_RGB32);
    frame.fill(Qt::darkGray);
    QImage fallbackCrop(268, 75, QImage::Format_RGB32);
    fallbackCrop.fill(Qt::black);
    QImage fallbackFrame(480, 640, QImage::Format_RGB32);
    fallbackFrame.fill(Qt::blue);

    struct Case {
        const char *name;
        QImage scanned, veicolo, lastCropped, lastFull;
        QString plate;
        const char *pattern; // the plate file's name; empty when nothing is written
        const QImage *expectedCrop;
        const QImage *expectedFrame;
    };
    const Case cases[] = {
        {"read", crop, frame, fallbackCrop, fallbackFrame, "AB 123/CD", "^photoOK-[A-Z]{12}-AB123CD\\.png$", &crop, &frame},
        {"unread", {}, {}, fallbackCrop, fallbackFrame, "", "^photoNO-[A-Z]{12}-\\(NO PLATE\\)\\.png$", &fallbackCrop,
         &fallbackFrame},
        {"nothing", {}, {}, {}, {}, "", "", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestDataDir data;
        const ScannerPhotos::Saved saved =
            ScannerPhotos::savePhotos(data.path(), c.plate, c.scanned, c.veicolo, c.lastCropped, c.lastFull);
        const QStringList files = QDir(data.filePath("photos")).entryList(QDir::Files, QDir::Name);
        if (!c.expectedCrop) {
            EXPECT_TRUE(files.isEmpty());
            EXPECT_TRUE(saved.platePath.isEmpty());
            EXPECT_TRUE(saved.framePath.isEmpty());
            continue;
        }
        ASSERT_EQ(files.size(), 2) << files.join(", ").toStdString();
        const QString plateName = QFileInfo(saved.platePath).fileName();
        EXPECT_TRUE(QRegularExpression(c.pattern).match(plateName).hasMatch()) << plateName.toStdString();
        // The whole frame carries the same identifier and label.
        QString frameName = plateName;
        frameName.insert(plateName.indexOf('-', 8), "_full");
        EXPECT_EQ(QFileInfo(saved.framePath).fileName(), frameName);
        EXPECT_TRUE(files.contains(plateName) && files.contains(frameName));
        EXPECT_TRUE(sameImage(QImage(saved.platePath), *c.expectedCrop));
        EXPECT_TRUE(sameImage(QImage(saved.framePath), *c.expectedFrame));
    }
}

TEST(ScannerPhotosTest, GreenMonochromePixels)
{
    QImage crop(4, 1, QImage::Format_ARGB32);
    crop.setPixel(0, 0, qRgba(200, 100, 50, 255)); // 0.3*50 + 0.59*100 + 0.11*200 = 96 -> 76
    crop.setPixel(1, 0, qRgba(255, 255, 255, 255)); // 255 -> 204
    crop.setPixel(2, 0, qRgba(0, 0, 9, 128));       // blue weighs 0.3: int(2.7) = 2 -> 1, alpha kept
    crop.setPixel(3, 0, qRgba(9, 0, 0, 255));       // red weighs 0.11: int(0.99) = 0
    const QImage green = ScannerPhotos::greenMonochrome(crop);
    ASSERT_EQ(green.size(), crop.size());
    EXPECT_EQ(green.pixel(0, 0), qRgba(0, 76, 0, 255));
    EXPECT_EQ(green.pixel(1, 0), qRgba(0, 204, 0, 255));
    EXPECT_EQ(green.pixel(2, 0), qRgba(0, 1, 0, 128));
    EXPECT_EQ(green.pixel(3, 0), qRgba(0, 0, 0, 255));
    EXPECT_TRUE(ScannerPhotos::greenMonochrome(QImage()).isNull());
}

TEST(PlateScanPipelineTest, SensorFramesAreTurnedAndCroppedToTheTarget)
{
    // A facade without a model reads nothing, so every crop lands in the fallback pictures.
    PipelineFixture f("");
    ASSERT_EQ(f.engine, nullptr);
    const QImage rect = toQImage(anprtest::rect_crop());
    const QImage square = toQImage(anprtest::square_crop());

    // The sensor delivers the upright picture turned left; code 3 turns it back.
    const QImage upright = uprightFrame(rect);
    const QImage sensor = ImageUtils::rotateImage(upright, ImageUtils::Left);
    ASSERT_EQ(sensor.size(), QSize(640, 480));
    ASSERT_TRUE(f.handleOne(sensor, ImageUtils::Right));
    PlateScanPipeline::Capture c = f.pipeline->capture();
    EXPECT_TRUE(sameImage(c.lastFullImage, upright));
    EXPECT_TRUE(sameImage(c.lastCroppedImage, rect));
    EXPECT_TRUE(c.scannedImage.isNull());

    f.pipeline->setShape(ScanTarget::Square);
    ASSERT_TRUE(f.handleOne(uprightFrame(square, ScanTarget::Square))); // discarded reading
    ASSERT_TRUE(f.handleOne(uprightFrame(square, ScanTarget::Square)));
    EXPECT_TRUE(sameImage(f.pipeline->capture().lastCroppedImage, square));

    // A frame of another size: its target is scaled to the crop size of the shape.
    QImage big = uprightFrame(square, ScanTarget::Square).scaled(960, 1280);
    ASSERT_TRUE(f.handleOne(big));
    EXPECT_EQ(f.pipeline->capture().lastCroppedImage.size(), QSize(214, 147));
    EXPECT_EQ(f.pipeline->capture().lastFullImage.size(), QSize(960, 1280));
}

TEST(PlateScanPipelineTest, BusyWorkerDropsFramesOnItsOwnThread)
{
    PipelineFixture f;
    ASSERT_NE(f.engine, nullptr);
    QSemaphore entered;
    QSemaphore gate;
    QByteArray threadName;
    QString qtName;
    f.pipeline->setWorkerHook([&] {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        threadName = name;
        qtName = QThread::currentThread()->objectName();
        entered.release();
        gate.acquire();
    });

    QSignalSpy handled(f.pipeline.get(), &PlateScanPipeline::frameHandled);
    const QImage frame = uprightFrame(toQImage(anprtest::rect_crop()));
    ASSERT_TRUE(f.pipeline->offerFrame(frame));
    ASSERT_TRUE(entered.tryAcquire(1, 10000));
    EXPECT_TRUE(f.pipeline->isBusy());
    EXPECT_FALSE(f.pipeline->offerFrame(frame));
    EXPECT_FALSE(f.pipeline->offerFrame(frame, ImageUtils::Right));
    PlateScanPipeline::Stats s = f.pipeline->stats();
    EXPECT_EQ(s.offered, 3);
    EXPECT_EQ(s.dropped, 2);
    EXPECT_EQ(s.handled, 0);
    EXPECT_EQ(threadName, "MyQueue");
    EXPECT_EQ(qtName, "MyQueue");

    gate.release();
    ASSERT_TRUE(handled.wait(10000));
    // Free again as soon as the result is out: the next frame is taken.
    EXPECT_TRUE(f.pipeline->offerFrame(frame));
    ASSERT_TRUE(entered.tryAcquire(1, 10000));
    gate.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled.size() == 2; }, 10000));
    s = f.pipeline->stats();
    EXPECT_EQ(s.offered, 4);
    EXPECT_EQ(s.dropped, 2);
    EXPECT_EQ(s.handled, 2);
    EXPECT_GT(handled.at(0).at(2).toLongLong(), 0); // the worker's time
}

TEST(PlateScanPipelineTest, StopWaitsForTheFrameInProgress)
{
    PipelineFixture f;
    QSemaphore entered;
    QSemaphore gate;
    f.pipeline->setWorkerHook([&] {
        entered.release();
        gate.acquire();
    });
    ASSERT_TRUE(f.pipeline->offerFrame(uprightFrame(toQImage(anprtest::rect_crop()))));
    ASSERT_TRUE(entered.tryAcquire(1, 10000));
    // Another thread stops while the frame is held; the frame is let go once that thread runs.
    QSemaphore stopping;
    qint64 handledWhenStopped = -1;
    bool busyWhenStopped = true;
    std::thread stopper([&] {
        stopping.release();
        f.pipeline->stop();
        handledWhenStopped = f.pipeline->stats().handled;
        busyWhenStopped = f.pipeline->isBusy();
    });
    stopping.acquire();
    gate.release();
    stopper.join();
    EXPECT_EQ(handledWhenStopped, 1);
    EXPECT_FALSE(busyWhenStopped);
    EXPECT_FALSE(f.pipeline->offerFrame(uprightFrame()));
    EXPECT_EQ(f.pipeline->stats().dropped, 1);
    EXPECT_FALSE(f.pipeline->capture().plateStr.isEmpty()); // the last frame's reading was kept
    f.pipeline->stop(); // twice is fine
}

TEST(PlateScanPipelineTest, LockOnceThenUpdateAndKeepFallbacks)
{
    PipelineFixture f;
    ASSERT_NE(f.engine, nullptr);
    QSignalSpy locked(f.pipeline.get(), &PlateScanPipeline::locked);
    QSignalSpy read(f.pipeline.get(), &PlateScanPipeline::plateRead);
    const QImage rect = toQImage(anprtest::rect_crop());
    const QImage plateFrame = uprightFrame(rect);

    ASSERT_TRUE(f.handleOne(plateFrame));
    ASSERT_EQ(locked.size(), 1);
    ASSERT_EQ(read.size(), 1);
    const QString plate = locked.at(0).at(0).toString();
    EXPECT_EQ(plate.size(), 7);
    EXPECT_EQ(read.at(0).at(0).toString(), plate);
    EXPECT_TRUE(sameImage(locked.at(0).at(1).value<QImage>(), rect));

    ASSERT_TRUE(f.handleOne(plateFrame));
    EXPECT_EQ(locked.size(), 1); // no second lock display
    EXPECT_EQ(read.size(), 2);

    // A frame without a plate: kept as the fallback, the locked reading stays.
    const QImage blank = uprightFrame();
    QSignalSpy handled(f.pipeline.get(), &PlateScanPipeline::frameHandled);
    ASSERT_TRUE(f.handleOne(blank));
    EXPECT_EQ(read.size(), 2);
    PlateScanPipeline::Capture c = f.pipeline->capture();
    EXPECT_EQ(c.plateStr, plate);
    EXPECT_TRUE(sameImage(c.veicoloImage, plateFrame));
    EXPECT_TRUE(sameImage(c.scannedImage, rect));
    EXPECT_TRUE(sameImage(c.lastFullImage, blank));
    EXPECT_TRUE(sameImage(c.lastCroppedImage, blank.copy(ScanTarget::viewRect(1))));

    // Unlocked: the next valid reading plays the lock display again; the votes stay.
    EXPECT_EQ(f.engine->history().size(), 2u);
    f.pipeline->unlock();
    EXPECT_TRUE(f.pipeline->capture().plateStr.isEmpty());
    ASSERT_TRUE(f.handleOne(plateFrame));
    EXPECT_EQ(locked.size(), 2);
    EXPECT_EQ(read.size(), 3);
    EXPECT_EQ(f.engine->history().size(), 3u);

    // Emptied votes: the next reading starts a new history, the lock stays.
    f.pipeline->resetVotes();
    ASSERT_TRUE(f.handleOne(plateFrame));
    EXPECT_EQ(f.engine->history().size(), 1u);
    EXPECT_EQ(locked.size(), 2);
    EXPECT_EQ(f.pipeline->capture().plateStr, plate);
}

TEST(PlateScanPipelineTest, ShapeChangeDiscardsTheNextReadingAndTheVotes)
{
    PipelineFixture f;
    ASSERT_NE(f.engine, nullptr);
    QSignalSpy locked(f.pipeline.get(), &PlateScanPipeline::locked);
    QSignalSpy read(f.pipeline.get(), &PlateScanPipeline::plateRead);
    QSignalSpy handled(f.pipeline.get(), &PlateScanPipeline::frameHandled);
    const QImage rectFrame = uprightFrame(toQImage(anprtest::rect_crop()));
    const QImage squareFrame = uprightFrame(toQImage(anprtest::square_crop()), ScanTarget::Square);

    ASSERT_TRUE(f.handleOne(rectFrame));
    ASSERT_TRUE(f.handleOne(rectFrame));
    EXPECT_EQ(f.engine->history().size(), 2u);
    ASSERT_EQ(locked.size(), 1);

    f.pipeline->setShape(ScanTarget::Square);
    EXPECT_EQ(f.pipeline->shape(), 2);
    EXPECT_TRUE(f.pipeline->capture().plateStr.isEmpty());
    ASSERT_TRUE(f.handleOne(squareFrame));
    EXPECT_FALSE(handled.last().at(0).toBool());
    EXPECT_EQ(read.size(), 2);
    EXPECT_TRUE(f.engine->history().empty());
    EXPECT_TRUE(f.pipeline->capture().plateStr.isEmpty());

    ASSERT_TRUE(f.handleOne(squareFrame));
    EXPECT_TRUE(handled.last().at(0).toBool());
    EXPECT_EQ(locked.size(), 2);
    EXPECT_EQ(f.pipeline->capture().scannedImage.size(), QSize(214, 147));

    // Setting the same shape again changes nothing: the next reading counts.
    f.pipeline->setShape(ScanTarget::Square);
    ASSERT_TRUE(f.handleOne(squareFrame));
    EXPECT_TRUE(handled.last().at(0).toBool());
    EXPECT_EQ(f.engine->history().size(), 2u);
}

TEST(PlateScanPipelineTest, UnlockBeforeTheResultArrivesHidesTheStaleLock)
{
    PipelineFixture f;
    QSignalSpy locked(f.pipeline.get(), &PlateScanPipeline::locked);
    QSignalSpy read(f.pipeline.get(), &PlateScanPipeline::plateRead);
    QSignalSpy handled(f.pipeline.get(), &PlateScanPipeline::frameHandled);
    const QImage plateFrame = uprightFrame(toQImage(anprtest::rect_crop()));

    ASSERT_TRUE(f.pipeline->offerFrame(plateFrame));
    // The worker is done, but the main thread has not run its queued results yet.
    while (f.pipeline->isBusy() || f.pipeline->stats().handled < 1)
        QThread::yieldCurrentThread();
    f.pipeline->unlock();
    ASSERT_TRUE(handled.wait(10000));
    EXPECT_TRUE(handled.last().at(0).toBool());
    EXPECT_EQ(locked.size(), 0);
    EXPECT_EQ(read.size(), 0);

    ASSERT_TRUE(f.handleOne(plateFrame));
    EXPECT_EQ(locked.size(), 1);
}
