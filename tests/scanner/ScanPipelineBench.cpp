// The scanner's frame queue on a generated street video, with the trained model, on one core:
//  (a) every frame through the queue, frame by frame: the worker's time per frame (turning the
//      frame upright from the sensor's orientation, cropping, reading) and the rate;
//  (b) the video played in real time: the share of frames dropped because the worker was busy;
//  (c) per car, the frames from its plate's first readable frame to the first lock, and the cars
//      that never locked or locked a wrong text;
//  (d) (a) and (c) on a second video of two-row plates, with the queue set to the square target.
// Prints a table; exits non-zero only when the run itself fails.
#include "ScanVideo.h"

#include "core/FSUtils.h"
#include "scanner/FrameSource.h"
#include "scanner/FrameSources.h"
#include "scanner/ImageUtils.h"
#include "scanner/PlateScanPipeline.h"
#include "scanner/ScanTarget.h"
#include "scanner/libANPR_iOS.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>

#include <opencv2/core.hpp>

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr double kTargetP95Ms = 33.0;
constexpr int kTargetLockFrames = 10;
// The second video, of two-row plates for the square target: shorter, to keep the whole run short.
constexpr int kSquareFrames = 150;
constexpr int kSquareCars = 3;

// This thread and every thread made after it on the first CPU we may use.
bool pinToOneCpu(int *cpu)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return false;
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (CPU_ISSET(c, &allowed)) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(c, &one);
            *cpu = c;
            return sched_setaffinity(0, sizeof one, &one) == 0;
        }
    }
    return false;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const double rank = p * double(values.size() - 1);
    const size_t lo = size_t(rank);
    const size_t hi = std::min(lo + 1, values.size() - 1);
    return values[lo] + (values[hi] - values[lo]) * (rank - double(lo));
}

// Runs the event loop until `done` or `seconds` pass; false on the time-out.
template <typename Signal, typename Sender>
bool waitFor(Sender *sender, Signal signal, int seconds, const std::function<bool()> &already = {})
{
    if (already && already())
        return true;
    QEventLoop loop;
    bool fired = false;
    QObject::connect(sender, signal, &loop, [&] {
        fired = true;
        loop.quit();
    });
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    return fired;
}

struct Lock {
    int frame;
    QString plate;
};

// The frame as a phone's sensor delivers it (turned left), for the queue to turn upright again:
// the turn is part of the worker's time, as on the phone. Done on the source's thread.
QImage asSensorFrame(const QImage &upright)
{
    return ImageUtils::rotateImage(upright, ImageUtils::Left);
}

std::unique_ptr<PlateScanPipeline> makePipeline()
{
    auto facade = std::make_unique<libANPR_iOS>();
    if (!facade->isReady()) {
        std::fprintf(stderr, "model not loaded: %s\n", qPrintable(facade->errorText()));
        return nullptr;
    }
    return std::make_unique<PlateScanPipeline>(std::move(facade));
}

struct FrameByFrame {
    std::vector<double> workerMs;
    std::vector<Lock> locks; // frame index of each lock and its text
    std::map<int, QString> lastShown; // per car, the last plate text shown while it was in view
    PlateScanPipeline::Stats stats;
    double seconds = 0;
};

// Every frame of the video through a new queue set to `shape`, each one asked for after the
// previous one was handled. At each new car the lock is cleared, and with `resetVotes` the votes
// too.
bool runFrameByFrame(const QString &video, const scanvideo::Result &made, bool resetVotes, FrameByFrame *out,
                     int shape = ScanTarget::Rectangular)
{
    std::unique_ptr<PlateScanPipeline> pipeline = makePipeline();
    if (!pipeline)
        return false;
    pipeline->setShape(shape);
    VideoFileFrameSource source(video);
    if (!source.errorText().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(source.errorText()));
        return false;
    }
    const int frames = int(made.truth.size());
    int handled = 0;
    QObject::connect(&source, &FrameSource::frameReady, pipeline.get(),
                     [&](const QImage &frame, int) { pipeline->offerFrame(asSensorFrame(frame), ImageUtils::Right); },
                     Qt::DirectConnection);
    QObject::connect(pipeline.get(), &PlateScanPipeline::locked, pipeline.get(),
                     [&](const QString &plate) { out->locks.push_back({handled, plate}); });
    QObject::connect(pipeline.get(), &PlateScanPipeline::plateRead, pipeline.get(),
                     [&](const QString &plate) { out->lastShown[made.truth[size_t(handled)].car] = plate; });
    QObject::connect(pipeline.get(), &PlateScanPipeline::frameHandled, pipeline.get(), [&](bool, const QString &, qint64 ns) {
        out->workerMs.push_back(double(ns) / 1e6);
        ++handled;
        if (handled < frames && made.truth[size_t(handled)].car != made.truth[size_t(handled) - 1].car) {
            pipeline->unlock();
            if (resetVotes)
                pipeline->resetVotes();
        }
        source.nextFrameWanted();
    });
    source.setFrameRate(0);
    QElapsedTimer clock;
    clock.start();
    source.start();
    if (!waitFor(&source, &FrameSource::finished, 120) ||
        !waitFor(pipeline.get(), &PlateScanPipeline::frameHandled, 30, [&] { return handled == frames; })) {
        std::fprintf(stderr, "frame-by-frame run did not finish (%d of %d frames)\n", handled, frames);
        return false;
    }
    out->seconds = double(clock.elapsed()) / 1000.0;
    out->stats = pipeline->stats();
    source.stop();
    return true;
}

// Per car, the frames from its plate's first readable frame to its first lock (negative: locked
// while the car was still slowing down), and the cars that never locked or locked a wrong text.
struct CarLocks {
    std::vector<double> lockFrames;
    int never = 0, wrong = 0, unreadable = 0;
    std::vector<QString> rows;
};

CarLocks carLocks(const scanvideo::Result &made, const std::vector<Lock> &locks)
{
    CarLocks out;
    for (int car = 0; car < int(made.plates.size()); ++car) {
        const QString plate = QString::fromStdString(made.plates[size_t(car)]);
        int firstReadable = -1;
        for (const scanvideo::FrameTruth &t : made.truth) {
            if (t.car == car && t.readable && firstReadable < 0)
                firstReadable = t.frame;
        }
        const Lock *first = nullptr;
        for (const Lock &l : locks) {
            // A lock is reported with the frame count at the time; the frame was handled.
            if (made.truth[size_t(l.frame)].car == car) {
                first = &l;
                break;
            }
        }
        QString row;
        if (firstReadable < 0) {
            ++out.unreadable;
            row = QStringLiteral("%1  no readable frame").arg(plate);
        } else if (!first) {
            ++out.never;
            row = QStringLiteral("%1  never locked").arg(plate);
        } else if (first->plate != plate) {
            ++out.wrong;
            row = QStringLiteral("%1  locked wrong text %2 at frame %3").arg(plate, first->plate).arg(first->frame);
        } else {
            const int latency = first->frame - firstReadable;
            out.lockFrames.push_back(latency);
            row = QStringLiteral("%1  readable from frame %2, locked at %3: %4 frames").arg(plate).arg(firstReadable).arg(first->frame).arg(latency);
        }
        out.rows.push_back(row);
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int cpu = -1;
    const bool pinned = pinToOneCpu(&cpu);
    cv::setNumThreads(1);
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("motorina.scanner.debug=false"));

    QTemporaryDir documents;
    FSUtils::setDocumentsDirectoryOverride(documents.path());
    const QString video = QDir::current().filePath(QStringLiteral("scan_bench.avi"));
    const QString truthCsv = QDir::current().filePath(QStringLiteral("scan_bench_truth.csv"));

    scanvideo::Options options; // 300 frames of 1280 x 720 at 30 fps, five cars
    QElapsedTimer clock;
    clock.start();
    const scanvideo::Result made = scanvideo::generate(options, video);
    if (!made.error.isEmpty() || !scanvideo::writeTruthCsv(made.truth, truthCsv)) {
        std::fprintf(stderr, "video not generated: %s\n", qPrintable(made.error));
        return 1;
    }
    const qint64 generateMs = clock.elapsed();
    const int frames = int(made.truth.size());

    // (a) Frame by frame, each car aimed at afresh (lock and votes cleared); then once more with
    // only the lock cleared, as the scanner does when it is shown again.
    FrameByFrame step;
    if (!runFrameByFrame(video, made, true, &step))
        return 1;
    FrameByFrame stale;
    if (!runFrameByFrame(video, made, false, &stale))
        return 1;
    const std::vector<double> &workerMs = step.workerMs;
    const std::vector<Lock> &locks = step.locks;
    const double runSeconds = step.seconds;
    int shownRight = 0;
    for (int car = 0; car < int(made.plates.size()); ++car)
        shownRight += step.lastShown[car] == QString::fromStdString(made.plates[size_t(car)]) ? 1 : 0;
    const PlateScanPipeline::Stats stepStats = step.stats;

    // (b) Real time at the file's rate.
    std::unique_ptr<PlateScanPipeline> pipeline = makePipeline();
    if (!pipeline)
        return 1;
    VideoFileFrameSource live(video);
    QObject::connect(&live, &FrameSource::frameReady, pipeline.get(),
                     [&](const QImage &frame, int) { pipeline->offerFrame(asSensorFrame(frame), ImageUtils::Right); },
                     Qt::DirectConnection);
    clock.restart();
    live.start();
    if (!waitFor(&live, &FrameSource::finished, 120)) {
        std::fprintf(stderr, "real-time run did not finish\n");
        return 1;
    }
    pipeline->stop();
    const double liveSeconds = double(clock.elapsed()) / 1000.0;
    const PlateScanPipeline::Stats liveStats = pipeline->stats();
    live.stop();
    pipeline.reset();

    // (c) Lock latency per car.
    const CarLocks cars = carLocks(made, locks);
    const std::vector<double> &lockFrames = cars.lockFrames;
    const int never = cars.never, wrong = cars.wrong, unreadable = cars.unreadable;
    const std::vector<QString> &carRows = cars.rows;

    int staleWrong = 0;
    for (int car = 0; car < int(made.plates.size()); ++car) {
        for (const Lock &l : stale.locks) {
            if (made.truth[size_t(l.frame)].car == car) {
                staleWrong += l.plate != QString::fromStdString(made.plates[size_t(car)]) ? 1 : 0;
                break;
            }
        }
    }
    const double msPerFrame = 1000.0 / options.fps;
    const double median = percentile(workerMs, 0.5), p95 = percentile(workerMs, 0.95);
    const double worst = workerMs.empty() ? 0.0 : *std::max_element(workerMs.begin(), workerMs.end());
    double sum = 0;
    for (double v : workerMs)
        sum += v;
    std::printf("Scanner frame queue on %d frames of %dx%d (%d cars), %s, OpenCV threads 1\n", frames, options.width,
                options.height, int(made.plates.size()), pinned ? qPrintable(QStringLiteral("pinned to CPU %1").arg(cpu)) : "not pinned");
    std::printf("video generated in %.1f s: %s\n\n", double(generateMs) / 1000.0, qPrintable(video));
    std::printf("%-44s %12s %10s\n", "measure", "value", "target");
    std::printf("%-44s %9.2f ms %10s\n", "(a) worker time per frame, median", median, "");
    std::printf("%-44s %9.2f ms %7.0f ms %s\n", "(a) worker time per frame, p95", p95, kTargetP95Ms, p95 <= kTargetP95Ms ? "met" : "MISSED");
    std::printf("%-44s %9.2f ms %10s\n", "(a) worker time per frame, max", worst, "");
    std::printf("%-44s %8.1f f/s %10s\n", "(a) worker rate (1 / mean worker time)", workerMs.empty() ? 0.0 : 1000.0 * double(workerMs.size()) / sum, "");
    std::printf("%-44s %8.1f f/s %10s\n", "(a) end to end with decoding, frame by frame", double(frames) / runSeconds, "");
    std::printf("%-44s %12lld %10s\n", "(a) frames dropped", static_cast<long long>(stepStats.dropped), "0");
    std::printf("%-44s %10.1f %% %10s\n", "(b) real time at 30 f/s: frames dropped",
                liveStats.offered ? 100.0 * double(liveStats.dropped) / double(liveStats.offered) : 0.0, "");
    std::printf("%-44s %12s %10s\n", "(b) frames offered / handled / seconds",
                qPrintable(QStringLiteral("%1/%2/%3").arg(liveStats.offered).arg(liveStats.handled).arg(liveSeconds, 0, 'f', 1)), "");
    std::printf("%-44s %6.1f fr %4.0f ms %4d fr %s\n", "(c) lock latency from first readable, median", percentile(lockFrames, 0.5),
                percentile(lockFrames, 0.5) * msPerFrame, kTargetLockFrames, "");
    const double lockP95 = percentile(lockFrames, 0.95);
    std::printf("%-44s %6.1f fr %4.0f ms %4d fr %s\n", "(c) lock latency from first readable, p95", lockP95, lockP95 * msPerFrame,
                kTargetLockFrames, lockFrames.empty() ? "" : lockP95 <= kTargetLockFrames ? "met" : "MISSED");
    std::printf("%-44s %12s\n", "(c) cars locked right / wrong / never",
                qPrintable(QStringLiteral("%1/%2/%3").arg(lockFrames.size()).arg(wrong).arg(never)));
    std::printf("%-44s %12s\n", "(c) cars whose last text shown is right",
                qPrintable(QStringLiteral("%1/%2").arg(shownRight).arg(made.plates.size())));
    std::printf("%-44s %12d\n", "(c) wrong locks when only the lock is cleared", staleWrong);
    if (unreadable)
        std::printf("%-44s %12d\n", "(c) cars without a readable frame", unreadable);
    std::printf("\n");
    for (const QString &row : carRows)
        std::printf("  %s\n", qPrintable(row));
    if (stepStats.dropped != 0)
        std::printf("\nnote: frames were dropped in the frame-by-frame run\n");

    // (d) Two-row plates in the square target, frame by frame as in (a).
    scanvideo::Options squareOptions;
    squareOptions.shape = ScanTarget::Square;
    squareOptions.frames = kSquareFrames;
    squareOptions.plates = kSquareCars;
    const QString squareVideo = QDir::current().filePath(QStringLiteral("scan_bench_square.avi"));
    clock.restart();
    const scanvideo::Result squareMade = scanvideo::generate(squareOptions, squareVideo);
    if (!squareMade.error.isEmpty() ||
        !scanvideo::writeTruthCsv(squareMade.truth, QDir::current().filePath(QStringLiteral("scan_bench_square_truth.csv")))) {
        std::fprintf(stderr, "square video not generated: %s\n", qPrintable(squareMade.error));
        return 1;
    }
    const qint64 squareGenerateMs = clock.elapsed();
    FrameByFrame square;
    if (!runFrameByFrame(squareVideo, squareMade, true, &square, ScanTarget::Square))
        return 1;
    const CarLocks squareCars = carLocks(squareMade, square.locks);
    std::printf("\n(d) square target, %d frames of %dx%d (%d cars with two-row plates), generated in %.1f s\n",
                int(squareMade.truth.size()), squareOptions.width, squareOptions.height, int(squareMade.plates.size()),
                double(squareGenerateMs) / 1000.0);
    const double squareP95 = percentile(square.workerMs, 0.95);
    std::printf("%-44s %9.2f ms %10s\n", "(d) worker time per frame, median", percentile(square.workerMs, 0.5), "");
    std::printf("%-44s %9.2f ms %7.0f ms %s\n", "(d) worker time per frame, p95", squareP95, kTargetP95Ms,
                squareP95 <= kTargetP95Ms ? "met" : "MISSED");
    const double squareLockP95 = percentile(squareCars.lockFrames, 0.95);
    std::printf("%-44s %6.1f fr %4.0f ms %4d fr %s\n", "(d) lock latency from first readable, p95", squareLockP95,
                squareLockP95 * msPerFrame, kTargetLockFrames,
                squareCars.lockFrames.empty() ? "" : squareLockP95 <= kTargetLockFrames ? "met" : "MISSED");
    std::printf("%-44s %12s\n", "(d) cars locked right / wrong / never",
                qPrintable(QStringLiteral("%1/%2/%3").arg(squareCars.lockFrames.size()).arg(squareCars.wrong).arg(squareCars.never)));
    for (const QString &row : squareCars.rows)
        std::printf("  %s\n", qPrintable(row));
    return 0;
}
