#pragma once

#include "scanner/FrameSource.h"

#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QStringList>
#include <QTimer>
#include <QVideoSink>
#include <QWaitCondition>

#include <atomic>

class QCamera;
class QThread;
class QVideoFrame;

// No frames: no camera, or a path that is neither a video nor a folder.
class UnavailableFrameSource : public FrameSource
{
    Q_OBJECT
public:
    UnavailableFrameSource(const QString &error, QObject *parent = nullptr);
    Kind kind() const override { return None; }
    QString errorText() const override { return m_error; }
    void start() override;
    void stop() override {}
    bool isRunning() const override { return false; }

private:
    QString m_error;
};

// The system's default camera through Qt Multimedia; upright frames (orientation 0).
class CameraFrameSource : public FrameSource
{
    Q_OBJECT
public:
    explicit CameraFrameSource(QObject *parent = nullptr);
    ~CameraFrameSource() override;
    Kind kind() const override { return Camera; }
    QString errorText() const override { return m_error; }
    void start() override;
    void stop() override;
    bool isRunning() const override;
    bool hasTorch() const override;
    bool torchOn() const override;
    void setTorchOn(bool on) override;

private:
    void onFrame(const QVideoFrame &frame);

    QString m_error;
    QCameraDevice m_device;
    std::unique_ptr<QCamera> m_camera;
    QMediaCaptureSession m_session;
    QVideoSink m_sink;
};

// A video file read with OpenCV on a thread of its own, played once.
class VideoFileFrameSource : public FrameSource
{
    Q_OBJECT
public:
    explicit VideoFileFrameSource(const QString &path, QObject *parent = nullptr);
    ~VideoFileFrameSource() override;
    Kind kind() const override { return VideoFile; }
    QString errorText() const override { return m_error; }
    void start() override;
    void stop() override;
    bool isRunning() const override { return m_running.load(); }
    // Frames per second; negative: the file's own rate (the default).
    void setFrameRate(double fps) override;
    double fileFrameRate() const { return m_fileRate; }

public slots:
    void nextFrameWanted() override;

private:
    void run();

    QString m_path;
    QString m_error;
    double m_fileRate = 30.0;
    QThread *m_thread = nullptr;
    QMutex m_mutex;
    QWaitCondition m_wake;
    double m_rate = -1.0;
    int m_credits = 0;
    bool m_stop = false;
    std::atomic<bool> m_running{false};
};

// The pictures of a folder (png, jpg, jpeg, bmp) in name order. At a frame rate each picture is
// delivered for a while (a second by default) and the folder loops; at rate 0 each picture once
// per request, then finished().
class ImageFolderFrameSource : public FrameSource
{
    Q_OBJECT
public:
    explicit ImageFolderFrameSource(const QString &folder, QObject *parent = nullptr);
    Kind kind() const override { return ImageFolder; }
    QString errorText() const override { return m_error; }
    void start() override;
    void stop() override;
    bool isRunning() const override { return m_running; }
    void setFrameRate(double fps) override;
    void setSecondsPerImage(double seconds);
    QStringList files() const { return m_files; }

public slots:
    void nextFrameWanted() override;

private:
    void tick();
    QImage imageAt(int index);

    QString m_folder;
    QString m_error;
    QStringList m_files;
    QTimer m_timer;
    double m_rate = 30.0;
    double m_secondsPerImage = 1.0;
    int m_index = 0;
    int m_repeats = 0;
    int m_loadedIndex = -1;
    QImage m_loaded;
    bool m_running = false;
};
