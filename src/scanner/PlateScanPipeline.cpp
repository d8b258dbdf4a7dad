/*
 * Runs the plate engine on one worker thread fed through a one-frame hand-over. offerFrame()
 * claims the atomic busy flag, stores the frame under the queue mutex and wakes run(), which takes
 * the frame and calls handle(). handle() turns, crops and scales the frame, reads it, updates the
 * shared Capture under the state mutex, frees the busy flag and posts its results back as queued
 * calls. Each reading carries the epoch at read time, so deliver() drops readings that a later
 * unlock() or setShape() has made stale. The destructor must call stop() and set the quit flag
 * before it joins the thread.
 */
#include "scanner/PlateScanPipeline.h"

#include "core/Logging.h"
#include "scanner/ImageUtils.h"
#include "scanner/ScanTarget.h"
#include "scanner/libANPR_iOS.h"

#include <QElapsedTimer>
#include <QMetaObject>

// What one handled frame gives the main thread.
struct PlateScanPipeline::Reading {
    bool valid = false;
    // Set when no plate was locked before this reading; deliver() then emits locked() ahead of
    // plateRead().
    bool firstLock = false;
    // Copy of m_epoch taken in the same locked step as the capture update, and compared again in
    // deliver().
    quint64 epoch = 0;
    QString plate;
    QImage crop;
    qint64 nanoseconds = 0;
};

PlateScanPipeline::PlateScanPipeline(std::unique_ptr<libANPR_iOS> anpr, QObject *parent)
    : QObject(parent)
    , m_anpr(std::move(anpr))
{
    // The lambda captures this, so the thread must be joined before the object goes away. The
    // destructor does this.
    m_thread = QThread::create([this] { run(); });
    // The thread's object name is also the name the system shows for it.
    m_thread->setObjectName(QStringLiteral("MyQueue"));
    m_thread->start();
}

PlateScanPipeline::~PlateScanPipeline()
{
    // stop() first waits out the frame in progress. Setting m_quit then lets run() leave its wait,
    // because no new frame can become pending once m_stopped is set.
    stop();
    {
        QMutexLocker lock(&m_queueMutex);
        m_quit = true;
        m_wake.wakeAll();
    }
    // Joins the worker before deleting it. A QThread must not be destroyed while it is running.
    m_thread->wait();
    delete m_thread;
}

bool PlateScanPipeline::offerFrame(const QImage &frame, int orientation)
{
    if (frame.isNull())
        return false;
    ++m_offered;
    bool idle = false;
    // The compare-exchange from false to true lets only one caller claim the worker. Any other
    // caller sees true and is counted as dropped without taking the mutex.
    if (!m_busy.compare_exchange_strong(idle, true)) {
        ++m_dropped;
        return false;
    }
    QMutexLocker lock(&m_queueMutex);
    // Checked after the flag is claimed, so the flag is released again and m_idle is woken.
    // Otherwise a stop() that is waiting on the flag would stay blocked.
    if (m_stopped) {
        m_busy = false;
        m_idle.wakeAll();
        ++m_dropped;
        return false;
    }
    // m_busy stays true until handle() clears it, so m_pending never holds more than one frame.
    m_pending = frame;
    m_pendingOrientation = orientation;
    m_hasPending = true;
    m_wake.wakeOne();
    return true;
}

void PlateScanPipeline::setShape(int shape)
{
    // Any value other than Square becomes Rectangular; for example, 0 or 5 both become 1.
    const int value = shape == ScanTarget::Square ? ScanTarget::Square : ScanTarget::Rectangular;
    QMutexLocker lock(&m_stateMutex);
    if (m_shape.load() == value)
        return;
    m_shape = value;
    // A frame already in flight was cropped for the old shape, so its reading is thrown away. The
    // epoch bump also hides any result still queued for the main thread.
    m_discardNext = true;
    m_capture.plateStr.clear();
    ++m_epoch;
}

void PlateScanPipeline::unlock()
{
    QMutexLocker lock(&m_stateMutex);
    // With an empty plateStr, the next valid reading counts as the first lock.
    m_capture.plateStr.clear();
    ++m_epoch;
}

void PlateScanPipeline::resetVotes()
{
    QMutexLocker lock(&m_stateMutex);
    m_resetVotes = true;
}

void PlateScanPipeline::stop()
{
    QMutexLocker lock(&m_queueMutex);
    m_stopped = true;
    // handle() and a refused offerFrame() wake m_idle. wait() releases m_queueMutex while it
    // sleeps, so those callers can take the mutex.
    while (m_busy.load())
        m_idle.wait(&m_queueMutex);
}

PlateScanPipeline::Capture PlateScanPipeline::capture() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_capture;
}

PlateScanPipeline::Stats PlateScanPipeline::stats() const
{
    // Each counter is read on its own, so the three values may come from slightly different
    // moments.
    return {m_offered.load(), m_dropped.load(), m_handled.load()};
}

void PlateScanPipeline::setWorkerHook(std::function<void()> hook)
{
    QMutexLocker lock(&m_queueMutex);
    m_hook = std::move(hook);
}

void PlateScanPipeline::run()
{
    for (;;) {
        QImage frame;
        int orientation = 0;
        std::function<void()> hook;
        {
            QMutexLocker lock(&m_queueMutex);
            // A pending frame is still handled even after m_quit is set. The loop returns only
            // when no frame is left.
            while (!m_hasPending && !m_quit)
                m_wake.wait(&m_queueMutex);
            if (!m_hasPending)
                return;
            frame = std::move(m_pending);
            m_pending = QImage();
            orientation = m_pendingOrientation;
            m_hasPending = false;
            // The hook is copied under the lock and called outside it, so a hook that blocks does
            // not stall offerFrame() or setWorkerHook().
            hook = m_hook;
        }
        if (hook)
            hook();
        handle(frame, orientation);
    }
}

void PlateScanPipeline::handle(const QImage &frame, int orientation)
{
    QElapsedTimer timer;
    timer.start();
    // The shape is read once, so the crop and the square flag given to the engine always agree,
    // even if setShape() runs meanwhile.
    const int shape = m_shape.load();
    // Only Down, Left and Right are rotated. Any other code, upright included, uses the frame as
    // it is.
    const bool turned = orientation == ImageUtils::Down || orientation == ImageUtils::Left || orientation == ImageUtils::Right;
    const QImage upright = turned ? ImageUtils::rotateImage(frame, orientation) : frame;
    const QRect target = ScanTarget::frameRect(upright.size(), shape);
    QImage crop;
    if (!target.isEmpty()) {
        // The engine is tuned to the crop sizes of the scanner's view.
        crop = upright.copy(target);
        // For example, shape 1 on a 1080 x 1920 frame gives scale 2.25 and offset 240 rows. The
        // crop is (239, 1023) to (842, 1192), 603 x 169 pixels, and it is scaled to 268 x 75.
        const QSize size = ScanTarget::viewRect(shape).size();
        if (crop.size() != size)
            crop = crop.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    bool resetVotes = false;
    {
        QMutexLocker lock(&m_stateMutex);
        // The swap reads and clears the flag in one locked step, so each resetVotes() call empties
        // the history once.
        std::swap(resetVotes, m_resetVotes);
    }
    if (resetVotes && m_anpr)
        m_anpr->resetScan();
    bool valid = false;
    float minAccuracy = 0.0f;
    float avgAccuracy = 0.0f;
    const QString plate = m_anpr ? m_anpr->scan(crop, &valid, ScanTarget::isSquare(shape), &minAccuracy, &avgAccuracy)
                                 : QString();
    Reading reading;
    reading.nanoseconds = timer.nsecsElapsed();
    qCDebug(lcScanner, "plate scanned... %d", int(valid));

    bool discard = false;
    {
        QMutexLocker lock(&m_stateMutex);
        // The discard switch wins over validity: the reading is dropped whatever the engine said,
        // and m_capture is left untouched.
        if (m_discardNext) {
            m_discardNext = false;
            discard = true;
        } else if (valid) {
            reading.firstLock = m_capture.plateStr.isEmpty();
            m_capture.plateStr = plate;
            m_capture.veicoloImage = upright;
            m_capture.scannedImage = crop;
        } else {
            // An invalid frame replaces only the last-invalid images. The locked text and the
            // valid images stay.
            m_capture.lastFullImage = upright;
            m_capture.lastCroppedImage = crop;
        }
        reading.epoch = m_epoch;
    }
    if (discard) {
        if (m_anpr)
            m_anpr->resetScan();
    } else if (valid) {
        reading.valid = true;
        reading.plate = plate;
        reading.crop = crop;
        deliver(reading);
    }
    // Counts discarded and invalid frames as well as valid ones.
    ++m_handled;

    // Free for the next frame before the main thread hears of this one, so that a source that
    // waits for the result to send the next frame is never refused.
    {
        QMutexLocker lock(&m_queueMutex);
        m_busy = false;
        m_idle.wakeAll();
    }
    // frameHandled() reports reading.valid and reading.plate, which stay false and empty for a
    // discarded frame.
    QMetaObject::invokeMethod(
        this,
        [this, valid = reading.valid, plate = reading.plate, ns = reading.nanoseconds] { emit frameHandled(valid, plate, ns); },
        Qt::QueuedConnection);
}

void PlateScanPipeline::deliver(const Reading &reading)
{
    QMetaObject::invokeMethod(
        this,
        [this, reading] {
            {
                // An unlock or a shape change after this frame was read: its lock is not shown.
                QMutexLocker lock(&m_stateMutex);
                // Checked on the main thread when the queued call runs, so an unlock() made after
                // the frame was read still hides its result.
                if (reading.epoch != m_epoch)
                    return;
            }
            if (reading.firstLock)
                emit locked(reading.plate, reading.crop);
            emit plateRead(reading.plate, reading.crop);
        },
        Qt::QueuedConnection);
}
