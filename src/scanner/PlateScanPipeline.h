#pragma once

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>

class libANPR_iOS;

// The scanner's frame queue: every offered frame is turned upright, cropped to the target of the
// current shape and read by the plate engine on one worker thread named "MyQueue". A frame offered
// while the worker is still busy is dropped (counted), never queued. Results come back as queued
// signals on the pipeline's own (main) thread.
//
// The pipeline keeps the scanner's reading state: the locked plate text, the whole upright frame
// and crop of the last valid reading and of the last invalid frame. A shape change sets the
// "discard next reading" switch: the next handled frame's reading is thrown away and the vote
// history emptied.
class PlateScanPipeline : public QObject
{
    Q_OBJECT
public:
    // Takes the engine facade (created on the calling thread, used only on "MyQueue" afterwards).
    explicit PlateScanPipeline(std::unique_ptr<libANPR_iOS> anpr, QObject *parent = nullptr);
    // Stops the worker (waits for the frame in progress) and destroys the facade. Stop or
    // disconnect the frame source first.
    ~PlateScanPipeline() override;

    // Offers one frame as the source delivered it, with the orientation code of ImageUtils
    // (0 upright, 3 turned right as a phone sensor delivers them). Thread-safe. False when the
    // frame was dropped because the worker is busy or the pipeline is stopped.
    bool offerFrame(const QImage &frame, int orientation = 0);
    bool isBusy() const { return m_busy.load(); }

    // 1 rectangular, 2 square. Changing it sets the discard switch and unlocks.
    int shape() const { return m_shape.load(); }
    void setShape(int shape);

    // Forgets the locked plate so the next valid reading locks again (the vote history stays).
    void unlock();
    // Empties the engine's vote history before the next frame is read (a new car is aimed at:
    // readings of the previous one would otherwise outvote it for a few frames).
    void resetVotes();
    // Stops accepting frames and waits until the frame in progress is done; idempotent.
    void stop();

    // What the shutter keeps, read after stop() or between frames.
    struct Capture {
        QString plateStr;          // locked plate text, empty when none
        QImage veicoloImage;       // whole upright frame of the last valid reading
        QImage scannedImage;       // its crop
        QImage lastFullImage;      // whole upright frame of the last invalid frame
        QImage lastCroppedImage;   // its crop
    };
    Capture capture() const;

    // Counters since construction.
    struct Stats {
        qint64 offered = 0;
        qint64 dropped = 0;
        qint64 handled = 0;
    };
    Stats stats() const;

    // Called on the worker thread when it takes a frame, before anything else is done with it.
    // Lets a test hold the worker busy; set it before the first frame is offered.
    void setWorkerHook(std::function<void()> hook);

signals:
    // After every handled frame (also discarded ones, reported as not valid with an empty text):
    // whether the reading was valid, its text, and the worker's time for turn + crop + engine, in
    // nanoseconds. Sent once the worker is free again, so the next frame offered then is taken.
    void frameHandled(bool valid, const QString &plate, qint64 nanoseconds);
    // First valid reading since construction, unlock() or a shape change: play the lock display.
    void locked(const QString &plate, const QImage &crop);
    // Every valid reading (the first one too, after locked()): show the text and the thumbnail.
    void plateRead(const QString &plate, const QImage &crop);

private:
    struct Reading;
    void run();
    void handle(const QImage &frame, int orientation);
    void deliver(const Reading &reading);

    std::unique_ptr<libANPR_iOS> m_anpr;
    QThread *m_thread = nullptr;

    // Hand-over of one frame to the worker, and the stop.
    QMutex m_queueMutex;
    QWaitCondition m_wake;     // a frame or the end for the worker
    QWaitCondition m_idle;     // the worker finished a frame
    QImage m_pending;
    int m_pendingOrientation = 0;
    bool m_hasPending = false;
    bool m_stopped = false;
    bool m_quit = false;
    std::function<void()> m_hook;

    // Reading state, shared by the worker and the callers.
    mutable QMutex m_stateMutex;
    Capture m_capture;
    bool m_discardNext = false;
    bool m_resetVotes = false;
    quint64 m_epoch = 0; // bumped by unlock() and shape changes: results of older frames are not shown

    std::atomic<qint64> m_offered{0};
    std::atomic<qint64> m_dropped{0};
    std::atomic<qint64> m_handled{0};
    std::atomic<bool> m_busy{false};
    std::atomic<int> m_shape{1};
};
