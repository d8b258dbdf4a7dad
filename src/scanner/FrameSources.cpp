/*
 * Implements the four source kinds. The camera wires its capture session to a sink and converts
 * frames on the sink's delivering thread. The video file is decoded with OpenCV on a thread of its
 * own and paced by a clock or by credits from nextFrameWanted(), sharing one mutex and wait
 * condition with the calling thread. The image folder runs on its owner's thread, driven by a
 * timer or by nextFrameWanted(). A failure found at construction is kept and emitted from start().
 */
#include "scanner/FrameSources.h"

#include "core/Logging.h"
#include "scanner/ScannerTexts.h"

#include <QCamera>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QMediaDevices>
#include <QThread>
#include <QVideoFrame>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include <cmath>

// ---------------------------------------------------------------------------------------------
// No frames

UnavailableFrameSource::UnavailableFrameSource(const QString &error, QObject *parent)
    : FrameSource(parent)
    , m_error(error)
{
}

void UnavailableFrameSource::start()
{
    emit errorOccurred(m_error);
}

// ---------------------------------------------------------------------------------------------
// Camera

CameraFrameSource::CameraFrameSource(QObject *parent)
    : FrameSource(parent)
    , m_device(QMediaDevices::defaultVideoInput())
{
    // Each early return leaves m_error set, so start() emits it instead of starting.
    if (m_device.isNull()) {
        qCWarning(lcScanner, "Couldn't create video capture device");
        m_error = ScannerTexts::noCamera();
        return;
    }
    m_camera = std::make_unique<QCamera>(m_device);
    if (m_camera->error() != QCamera::NoError) {
        qCWarning(lcScanner, "Couldn't create video input");
        m_error = ScannerTexts::cameraUnusable();
        return;
    }
    // The engine is tuned to 640 x 480 frames; any other format is cropped and scaled to it.
    for (const QCameraFormat &format : m_device.videoFormats()) {
        // Only an exact 640 x 480 format is chosen; without one the camera keeps its own format.
        if (format.resolution() == QSize(640, 480)) {
            m_camera->setCameraFormat(format);
            break;
        }
    }
    m_session.setCamera(m_camera.get());
    if (m_session.camera() != m_camera.get()) {
        qCWarning(lcScanner, "Couldn't add video input");
        m_error = ScannerTexts::cameraUnusable();
        return;
    }
    m_session.setVideoSink(&m_sink);
    // Converted on the thread that delivers the frame, so that a busy consumer costs nothing.
    connect(&m_sink, &QVideoSink::videoFrameChanged, this, &CameraFrameSource::onFrame, Qt::DirectConnection);
    connect(m_camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error, const QString &text) {
        qCWarning(lcScanner, "Camera error: %s", qPrintable(text));
        emit errorOccurred(ScannerTexts::cameraUnusable());
    });
}

CameraFrameSource::~CameraFrameSource()
{
    // Members are destroyed in reverse order, the sink before the session, so sink and camera are
    // detached from the session first.
    stop();
    m_session.setVideoSink(nullptr);
    m_session.setCamera(nullptr);
}

void CameraFrameSource::start()
{
    if (!m_camera || !m_error.isEmpty()) {
        emit errorOccurred(m_error);
        return;
    }
    m_camera->start();
}

void CameraFrameSource::stop()
{
    if (m_camera)
        m_camera->stop();
}

bool CameraFrameSource::isRunning() const
{
    return m_camera && m_camera->isActive();
}

bool CameraFrameSource::hasTorch() const
{
    return m_camera && m_camera->isTorchModeSupported(QCamera::TorchOn);
}

bool CameraFrameSource::torchOn() const
{
    return m_camera && m_camera->torchMode() == QCamera::TorchOn;
}

void CameraFrameSource::setTorchOn(bool on)
{
    if (hasTorch())
        m_camera->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
}

void CameraFrameSource::onFrame(const QVideoFrame &frame)
{
    // Runs on the sink's delivering thread; dropped frames are not queued, so the next frame
    // delivered is the newest one.
    if (!frame.isValid() || consumerBusy())
        return;
    const QImage image = frame.toImage();
    if (!image.isNull())
        deliverFrame(image, 0);
}

// ---------------------------------------------------------------------------------------------
// Video file

namespace {

QImage toImage(const cv::Mat &bgr)
{
    // The Mat's row step is passed since rows may be padded; copy() gives the image its own
    // pixels, as the Mat's buffer may be reused by the next read into it.
    return QImage(bgr.data, bgr.cols, bgr.rows, static_cast<qsizetype>(bgr.step), QImage::Format_BGR888).copy();
}

} // namespace

VideoFileFrameSource::VideoFileFrameSource(const QString &path, QObject *parent)
    : FrameSource(parent)
    , m_path(path)
{
    // This opening only checks for a first 8-bit three-channel frame and reads the rate; run()
    // reopens the file from the start.
    cv::VideoCapture capture(path.toStdString(), cv::CAP_FFMPEG);
    cv::Mat first;
    if (!capture.isOpened() || !capture.read(first) || first.empty() || first.type() != CV_8UC3) {
        qCWarning(lcScanner, "Video not readable: %s", qPrintable(path));
        m_error = ScannerTexts::unreadableVideo(path);
        return;
    }
    const double fps = capture.get(cv::CAP_PROP_FPS);
    // A missing or absurd rate, such as 0 or NaN, keeps the default of 30.
    if (std::isfinite(fps) && fps > 0 && fps <= 1000)
        m_fileRate = fps;
}

VideoFileFrameSource::~VideoFileFrameSource()
{
    stop();
}

void VideoFileFrameSource::setFrameRate(double fps)
{
    QMutexLocker lock(&m_mutex);
    // NaN or infinity becomes -1, the file's own rate; the wake makes the reader rebuild its
    // schedule at once.
    m_rate = std::isfinite(fps) ? fps : -1.0;
    m_wake.wakeAll();
}

void VideoFileFrameSource::start()
{
    if (!m_error.isEmpty()) {
        emit errorOccurred(m_error);
        return;
    }
    stop();
    {
        QMutexLocker lock(&m_mutex);
        m_stop = false;
        m_credits = 1; // the first frame goes out at once
    }
    m_running = true;
    m_thread = QThread::create([this] { run(); });
    m_thread->setObjectName(QStringLiteral("VideoFile"));
    m_thread->start();
}

void VideoFileFrameSource::stop()
{
    if (!m_thread)
        return;
    {
        QMutexLocker lock(&m_mutex);
        m_stop = true;
        m_wake.wakeAll();
    }
    if (QThread::currentThread() == m_thread)
        return; // asked from a frame handler on the reader thread: it ends after this frame
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_running = false;
}

void VideoFileFrameSource::nextFrameWanted()
{
    QMutexLocker lock(&m_mutex);
    // Requests add up: two arriving while a frame is handled release two frames at rate 0; other
    // rates never read the count.
    ++m_credits;
    m_wake.wakeAll();
}

void VideoFileFrameSource::run()
{
    cv::VideoCapture capture(m_path.toStdString(), cv::CAP_FFMPEG);
    if (!capture.isOpened()) {
        m_running = false;
        emit errorOccurred(ScannerTexts::unreadableVideo(m_path));
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // The rate below is never negative, since a negative m_rate selects the positive file rate, so
    // -2 starts a schedule on the first pass.
    double scheduleRate = -2.0; // the rate the schedule below was made for
    qint64 scheduleStartMs = 0;
    qint64 scheduled = 0; // frames delivered since the schedule started
    cv::Mat bgr;
    for (;;) {
        {
            QMutexLocker lock(&m_mutex);
            for (;;) {
                if (m_stop) {
                    m_running = false;
                    return;
                }
                const double rate = m_rate < 0 ? m_fileRate : m_rate;
                // A change restarts counting from now, so frames delivered at the old rate are
                // neither owed nor skipped under the new one.
                if (rate != scheduleRate) {
                    scheduleRate = rate;
                    scheduleStartMs = clock.elapsed();
                    scheduled = 0;
                }
                if (rate == 0) {
                    if (m_credits > 0) {
                        --m_credits;
                        break;
                    }
                    m_wake.wait(&m_mutex);
                    continue;
                }
                // Frame n is due n * 1000 / rate ms after the schedule's start: at 25 fps with
                // scheduled = 4 that is 160 ms. Counting from the start keeps rounding from
                // drifting, and after a late frame the next ones are due at once until they catch
                // up.
                const qint64 dueMs = scheduleStartMs + qint64(std::llround(scheduled * 1000.0 / rate));
                const qint64 waitMs = dueMs - clock.elapsed();
                if (waitMs <= 0)
                    break;
                // The wait also ends early on setFrameRate, nextFrameWanted or stop; the loop then
                // checks everything again.
                m_wake.wait(&m_mutex, QDeadlineTimer(waitMs));
            }
        }
        // Decoding happens outside the lock, so setFrameRate and stop never wait for it; end of
        // file or a failed read ends playback with finished().
        if (!capture.read(bgr) || bgr.empty()) {
            m_running = false;
            emit finished();
            return;
        }
        ++scheduled;
        deliverFrame(toImage(bgr), 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Folder of images

namespace {

// Name order with runs of digits compared by value ("frame2" before "frame10"), whatever the
// locale; ties fall back to the plain text order.
bool namesInOrder(const QString &a, const QString &b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Example: "frame2" against "frame10" reaches the digits at index 5; "2" is shorter than
        // "10", so frame2 goes first. "img007" and "img7" tie here and go on with the rest.
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // Compare by value without converting: strip leading zeros, then length, then digits.
            QStringView da = QStringView(a).mid(i, ei - i), db = QStringView(b).mid(j, ej - j);
            while (da.size() > 1 && da.front() == u'0')
                da = da.mid(1);
            while (db.size() > 1 && db.front() == u'0')
                db = db.mid(1);
            if (da.size() != db.size())
                return da.size() < db.size();
            if (const int c = da.compare(db); c != 0)
                return c < 0;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    // A name whose rest is shorter comes first; equal rests, as in "a01" against "a1", fall back
    // to plain text order, which puts "a01" first.
    if ((a.size() - i) != (b.size() - j))
        return (a.size() - i) < (b.size() - j);
    return a < b;
}

} // namespace

ImageFolderFrameSource::ImageFolderFrameSource(const QString &folder, QObject *parent)
    : FrameSource(parent)
    , m_folder(folder)
{
    QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                                             QStringLiteral("*.bmp")},
                                            QDir::Files | QDir::Readable, QDir::NoSort);
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(), namesInOrder);
    for (const QString &name : sorted)
        m_files << dir.filePath(name);
    if (m_files.isEmpty())
        m_error = ScannerTexts::noImages(folder);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ImageFolderFrameSource::tick);
}

void ImageFolderFrameSource::setFrameRate(double fps)
{
    // Anything not finite and positive is rate 0, the request-driven mode; while running, the
    // timer switches at once, e.g. 30 fps gives round(1000 / 30) = 33 ms.
    m_rate = std::isfinite(fps) && fps > 0 ? fps : 0.0;
    if (m_running && m_rate > 0)
        m_timer.start(std::max(1, int(std::lround(1000.0 / m_rate))));
    else
        m_timer.stop();
}

void ImageFolderFrameSource::setSecondsPerImage(double seconds)
{
    m_secondsPerImage = seconds > 0 ? seconds : 1.0;
}

void ImageFolderFrameSource::start()
{
    if (!m_error.isEmpty()) {
        emit errorOccurred(m_error);
        return;
    }
    m_running = true;
    m_index = 0;
    m_repeats = 0;
    // With a rate, the first picture goes out now and the timer paces the rest; at rate 0 the
    // first goes out now and each further one on request.
    if (m_rate > 0) {
        m_timer.start(std::max(1, int(std::lround(1000.0 / m_rate))));
        tick();
    } else {
        nextFrameWanted();
    }
}

void ImageFolderFrameSource::stop()
{
    m_timer.stop();
    m_running = false;
}

QImage ImageFolderFrameSource::imageAt(int index)
{
    // One decoded picture is cached, so repeats of the same picture at a rate decode nothing;
    // auto-transform applies the file's stored orientation, so frames go out upright with code 0.
    if (index != m_loadedIndex) {
        QImageReader reader(m_files.at(index));
        reader.setAutoTransform(true);
        m_loaded = reader.read();
        m_loadedIndex = index;
        if (m_loaded.isNull())
            qCWarning(lcScanner, "Image not readable: %s", qPrintable(m_files.at(index)));
    }
    return m_loaded;
}

void ImageFolderFrameSource::tick()
{
    if (!m_running)
        return;
    // Skips pictures that cannot be read; one round without any readable one is an error.
    for (int tries = 0; tries < m_files.size(); ++tries) {
        const QImage image = imageAt(m_index);
        if (!image.isNull()) {
            // Each picture goes out round(rate * secondsPerImage) times: 30 fps for 1 s gives 30
            // ticks; 0.4 fps for 1 s rounds to 0 and is raised to 1.
            const int perImage = std::max(1, int(std::lround(m_rate * m_secondsPerImage)));
            if (++m_repeats >= perImage) {
                m_repeats = 0;
                m_index = (m_index + 1) % int(m_files.size());
            }
            deliverFrame(image, 0);
            return;
        }
        m_repeats = 0;
        m_index = (m_index + 1) % int(m_files.size());
    }
    stop();
    emit errorOccurred(ScannerTexts::noImages(m_folder));
}

void ImageFolderFrameSource::nextFrameWanted()
{
    if (!m_running || m_rate > 0)
        return;
    // At rate 0 the folder is walked once, without looping, skipping unreadable pictures; after
    // the last one the source stops itself.
    while (m_index < m_files.size()) {
        const QImage image = imageAt(m_index++);
        if (!image.isNull()) {
            deliverFrame(image, 0);
            return;
        }
    }
    m_running = false;
    emit finished();
}
