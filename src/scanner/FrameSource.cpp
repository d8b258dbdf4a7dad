/*
 * Builds the right source for the camera or a path and holds what every source shares: the last
 * delivered frame and the consumer's busy test. Both sit under one mutex, since frames come from
 * capture or reader threads while other threads call preview() and setConsumerBusy().
 */
#include "scanner/FrameSource.h"

#include "scanner/FrameSources.h"
#include "scanner/ScannerTexts.h"

#include <QFileInfo>
#include <QMediaDevices>

std::unique_ptr<FrameSource> FrameSource::createDefault(QObject *parent)
{
    if (!cameraAvailable())
        return std::make_unique<UnavailableFrameSource>(ScannerTexts::noCamera(), parent);
    return std::make_unique<CameraFrameSource>(parent);
}

std::unique_ptr<FrameSource> FrameSource::createForPath(const QString &path, QObject *parent)
{
    const QFileInfo info(path);
    // A folder is tried first; any existing file goes to the video reader, which reports an
    // unreadable one through errorText().
    if (info.isDir())
        return std::make_unique<ImageFolderFrameSource>(path, parent);
    if (info.isFile())
        return std::make_unique<VideoFileFrameSource>(path, parent);
    return std::make_unique<UnavailableFrameSource>(ScannerTexts::missingPath(path), parent);
}

bool FrameSource::cameraAvailable()
{
    return !QMediaDevices::videoInputs().isEmpty();
}

QImage FrameSource::preview() const
{
    QMutexLocker lock(&m_frameMutex);
    return m_preview;
}

void FrameSource::setConsumerBusy(std::function<bool()> busy)
{
    QMutexLocker lock(&m_frameMutex);
    m_consumerBusy = std::move(busy);
}

void FrameSource::deliverFrame(const QImage &frame, int orientation)
{
    {
        QMutexLocker lock(&m_frameMutex);
        m_preview = frame;
    }
    emit frameReady(frame, orientation);
}

bool FrameSource::consumerBusy() const
{
    // The test is copied under the lock and called outside it, so a slow test does not hold up
    // preview() or setConsumerBusy().
    std::function<bool()> busy;
    {
        QMutexLocker lock(&m_frameMutex);
        busy = m_consumerBusy;
    }
    return busy && busy();
}
