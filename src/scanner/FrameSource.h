#pragma once

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// Where the scanner's frames come from: the camera, a video file or a folder of images. A source
// delivers frames through `frameReady` from any thread (connect it directly to
// PlateScanPipeline::offerFrame, which drops what it cannot take) and shows the last frame through
// `preview()`.
class FrameSource : public QObject
{
    Q_OBJECT
public:
    enum Kind { None, Camera, VideoFile, ImageFolder };

    // The camera when the system has one, else none.
    static std::unique_ptr<FrameSource> createDefault(QObject *parent = nullptr);
    // A video file (read with OpenCV's video reader) or a folder of images (sorted by name,
    // each shown for a second); a path that is neither gives a source whose errorText() says why.
    static std::unique_ptr<FrameSource> createForPath(const QString &path, QObject *parent = nullptr);
    // True when the system lists a video input.
    static bool cameraAvailable();

    virtual Kind kind() const = 0;
    // Empty when the source can deliver frames; else an Italian sentence for the user.
    virtual QString errorText() const = 0;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    virtual bool hasTorch() const { return false; }
    virtual bool torchOn() const { return false; }
    virtual void setTorchOn(bool) {}

    // Files: frames per second to deliver at. 0 delivers each frame as soon as the previous one
    // was handled (tests and the benchmark: nothing is dropped and nothing waits on a clock).
    virtual void setFrameRate(double) {}

    // The last frame delivered, as delivered (null before the first one). Thread-safe.
    QImage preview() const;
    // Camera: asked before each frame is converted; frames that arrive while it answers true are
    // skipped without being converted (the consumer would drop them anyway).
    void setConsumerBusy(std::function<bool()> busy);

public slots:
    // Files at frame rate 0: the previous frame was handled (or dropped); deliver the next one.
    virtual void nextFrameWanted() {}

signals:
    // One frame with the ImageUtils orientation code it carries (0 for files).
    void frameReady(const QImage &frame, int orientation);
    // Files: the last frame was delivered (a video plays once; the image folder loops).
    void finished();
    void errorOccurred(const QString &message);

protected:
    using QObject::QObject;
    // Keeps the frame as the preview and emits frameReady, on the calling thread.
    void deliverFrame(const QImage &frame, int orientation);
    bool consumerBusy() const;

private:
    mutable QMutex m_frameMutex;
    QImage m_preview;
    std::function<bool()> m_consumerBusy;
};
