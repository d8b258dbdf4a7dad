/*
 * Drives the scanner screen's view model. load builds the plate pipeline and a frame source once.
 * viewWillAppear and viewWillDisappear switch frames and position updates on and off, and shutter
 * saves the captured photos before emitting openSelector. Frames reach frameArrived on the
 * source's thread and are offered to the pipeline there; only the newest one is handed to the main
 * thread, under m_frameMutex. Pipeline signals drive the lock display, and its delayed steps are
 * dropped once m_lockGeneration has moved on; m_shutterGeneration does the same for the shutter's
 * enable timer.
 */
#include "ui/scanner/PlateRecognizerViewController.h"

#include "core/FSUtils.h"
#include "core/Logging.h"
#include "core/PageViewReporter.h"
#include "core/UserSettings.h"
#include "scanner/FrameSource.h"
#include "scanner/ImageUtils.h"
#include "scanner/PlateScanPipeline.h"
#include "scanner/ScanTarget.h"
#include "scanner/ScannerPhotos.h"
#include "scanner/libANPR_iOS.h"
#include "ui/scanner/ScannerScreenOptions.h"

#include <QFileInfo>
#include <QGeoPositionInfoSource>
#include <QTimer>

namespace {

// UserSettings key for the last target shape. load reads it, and every shutter press writes it.
const QString kShapeSetting = QStringLiteral("targaType");

// The view model lives on the main thread; a delayed step that outlives it does nothing.
template <typename F>
void after(int milliseconds, QObject *context, F &&step)
{
    // A negative delay is clamped to 0, so the step still runs on a later turn of the event loop.
    QTimer::singleShot(std::max(0, milliseconds), context, std::forward<F>(step));
}

QVariant imageOrNull(const QImage &image)
{
    // A null image is passed on as an invalid QVariant rather than as an empty image.
    return image.isNull() ? QVariant() : QVariant::fromValue(image);
}

} // namespace

ScannerScreenOptions &ScannerScreenOptions::current()
{
    // A function-local static: one shared options object, built on the first call.
    static ScannerScreenOptions options;
    return options;
}

// Removes every --frames option from arguments and returns the rest in their order. Both "--frames
// PATH" and "--frames=PATH" set framesPath, and a later option overrides an earlier one. E.g.
// {app, --frames, a, -v, --frames=b} leaves framesPath as b and returns {app, -v}.
QStringList ScannerScreenOptions::takeFramesOption(const QStringList &arguments, QString *error)
{
    const QString option = QStringLiteral("--frames");
    QStringList remaining;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == option) {
            // A trailing --frames with no value sets error when one is given and is dropped;
            // framesPath keeps its previous value.
            if (i + 1 >= arguments.size()) {
                if (error)
                    *error = QStringLiteral("Manca il valore dell'opzione --frames");
                continue;
            }
            framesPath = arguments.at(++i);
        } else if (argument.startsWith(option + u'=')) {
            framesPath = argument.mid(option.size() + 1);
        } else {
            remaining.append(argument);
        }
    }
    return remaining;
}

PlateRecognizerViewController::PlateRecognizerViewController(QObject *parent)
    : QObject(parent)
{
}

PlateRecognizerViewController::~PlateRecognizerViewController()
{
    // The source first: it may still be delivering from its own thread into the pipeline.
    if (m_source) {
        m_source->stop();
        m_source.reset();
    }
    m_pipeline.reset();
}

void PlateRecognizerViewController::setTitle(const QString &title)
{
    // An empty title is ignored, so the default title stays.
    if (title.isEmpty() || title == m_title)
        return;
    m_title = title;
    emit titleChanged();
}

void PlateRecognizerViewController::setCaller(QObject *caller)
{
    if (m_caller == caller)
        return;
    m_caller = caller;
    emit callerChanged();
}

void PlateRecognizerViewController::setIsExternalCall(bool external)
{
    if (m_isExternalCall == external)
        return;
    m_isExternalCall = external;
    emit isExternalCallChanged();
}

void PlateRecognizerViewController::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

QString PlateRecognizerViewController::overlayImage() const
{
    return m_shape == ScanTarget::Square ? QStringLiteral("radarNetSquare.png") : QStringLiteral("radarNetRect.png");
}

QRect PlateRecognizerViewController::targetRect() const
{
    return ScanTarget::viewRect(m_shape);
}

// The thumbnail and "LOCKED" below the target and clear of the lock corners, near the places of the
// phone layout scaled to the view.
QRect PlateRecognizerViewController::thumbnailRect() const
{
    return m_shape == ScanTarget::Square ? QRect(33, 492, 128, 88) : QRect(15, 502, 161, 45);
}

QRect PlateRecognizerViewController::lockedLabelRect() const
{
    return m_shape == ScanTarget::Square ? QRect(50, 446, 150, 60) : QRect(50, 462, 150, 60);
}

QString PlateRecognizerViewController::positionText() const
{
    // Reads "GPS" only when a fix exists and PositionFilter::isAccurate accepts it; an inaccurate
    // fix still reads "no GPS".
    return m_gpsCoord && PositionFilter::isAccurate(*m_gpsCoord) ? QStringLiteral("GPS") : QStringLiteral("no GPS");
}

QVariantMap PlateRecognizerViewController::gpsCoord() const
{
    // Without a fix the map is empty.
    if (!m_gpsCoord)
        return {};
    return {{QStringLiteral("latitude"), m_gpsCoord->latitude},
            {QStringLiteral("longitude"), m_gpsCoord->longitude},
            {QStringLiteral("horizontalAccuracy"), m_gpsCoord->horizontalAccuracy},
            {QStringLiteral("timestamp"), m_gpsCoord->timestamp}};
}

QStringList PlateRecognizerViewController::videoNameFilters()
{
    return {QStringLiteral("Video (*.avi *.mp4 *.m4v *.mov *.mkv *.webm *.mpg *.mpeg *.wmv)"),
            QStringLiteral("Tutti i file (*)")};
}

bool PlateRecognizerViewController::torchAvailable() const
{
    // False when there is no source, so toggleTorch then returns without touching anything.
    return m_source && m_source->hasTorch();
}

bool PlateRecognizerViewController::torchOn() const
{
    return m_source && m_source->torchOn();
}

int PlateRecognizerViewController::lockAnimationDuration() const
{
    return ScannerScreenOptions::current().lockAnimationDuration;
}

int PlateRecognizerViewController::radarSweepDuration() const
{
    return ScannerScreenOptions::current().radarSweepDuration;
}

void PlateRecognizerViewController::load()
{
    // Runs at most once, although viewWillAppear calls it on every appearance.
    if (m_loaded)
        return;
    m_loaded = true;
    setLoading(true);
    const ScannerScreenOptions &options = ScannerScreenOptions::current();

    // Falls back to Rectangular both when nothing is stored and when the normalised value is
    // neither of the two known shapes.
    m_shape = ScanTarget::normalizedShape(UserSettings::intValue(kShapeSetting, ScanTarget::Rectangular));
    if (m_shape != ScanTarget::Rectangular && m_shape != ScanTarget::Square)
        m_shape = ScanTarget::Rectangular;
    emit shapeChanged();

    auto anpr = std::make_unique<libANPR_iOS>();
    // An engine that is not ready only raises a warning and an alert; the pipeline is built on it
    // anyway.
    if (!anpr->isReady()) {
        qCWarning(lcScanner, "%s", qPrintable(anpr->errorText()));
        emit showAlert(QStringLiteral("Scanner non disponibile"),
                       QStringLiteral("Il modello per la lettura delle targhe non è stato trovato."));
    }
    m_pipeline = std::make_unique<PlateScanPipeline>(std::move(anpr));
    m_pipeline->setShape(m_shape);
    connect(m_pipeline.get(), &PlateScanPipeline::locked, this, &PlateRecognizerViewController::onLocked);
    connect(m_pipeline.get(), &PlateScanPipeline::plateRead, this, &PlateRecognizerViewController::onPlateRead);
    // For a source that waits for each result, each handled frame asks for the next one, so
    // playback keeps pace with the pipeline.
    connect(m_pipeline.get(), &PlateScanPipeline::frameHandled, this, [this] {
        if (m_source && m_fileSourceWaitsForResult)
            m_source->nextFrameWanted();
    });

    // --frames takes precedence over the camera. A path that fails leaves no source, and its error
    // text becomes the empty-state message.
    if (!options.framesPath.isEmpty()) {
        std::unique_ptr<FrameSource> source = FrameSource::createForPath(options.framesPath);
        if (source && source->errorText().isEmpty()) {
            setSource(std::move(source), QFileInfo(options.framesPath).fileName());
        } else {
            m_emptyStateText = source ? source->errorText() : QStringLiteral("Sorgente non disponibile");
            qCWarning(lcScanner, "--frames %s: %s", qPrintable(options.framesPath), qPrintable(m_emptyStateText));
        }
    } else if (options.useCamera && FrameSource::cameraAvailable()) {
        std::unique_ptr<FrameSource> camera = FrameSource::createDefault();
        if (camera && camera->errorText().isEmpty())
            setSource(std::move(camera), QStringLiteral("Fotocamera"));
        else if (camera)
            m_emptyStateText = camera->errorText();
    }
    // With no source, the default empty-state text is used only when no error text was set above.
    if (!m_source) {
        if (m_emptyStateText.isEmpty())
            m_emptyStateText = QStringLiteral("Nessuna fotocamera disponibile");
        qCInfo(lcScanner, "Couldn't create video capture device");
    }
    emit sourceChanged();

    if (options.usePositionSource) {
        m_positionSource = QGeoPositionInfoSource::createDefaultSource(this);
        if (m_positionSource) {
            m_positionSource->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
            // An accuracy of -1 marks a fix that carries no horizontal accuracy attribute.
            connect(m_positionSource, &QGeoPositionInfoSource::positionUpdated, this, [this](const QGeoPositionInfo &info) {
                const double accuracy = info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy)
                                            ? info.attribute(QGeoPositionInfo::HorizontalAccuracy)
                                            : -1.0;
                positionFix(info.coordinate().latitude(), info.coordinate().longitude(), accuracy, info.timestamp());
            });
            connect(m_positionSource, &QGeoPositionInfoSource::errorOccurred, this,
                    [this](QGeoPositionInfoSource::Error error) {
                        qCInfo(lcScanner, "position source error %d", int(error));
                        // A source that cannot deliver is no source: without any fix the label goes.
                        if (!m_gpsCoord && m_positionShown) {
                            m_positionShown = false;
                            emit positionChanged();
                        }
                    });
            // The position label appears as soon as a source exists, before any fix arrives; the
            // error handler hides it again if no fix has come.
            m_positionShown = true;
            emit positionChanged();
        }
    }

    // The shutter stays disabled for shutterEnableDelay after loading. loading ends only after
    // this timer is armed.
    setShutterEnabledAfter(options.shutterEnableDelay);
    setLoading(false);
}

void PlateRecognizerViewController::viewWillAppear()
{
    load();
    m_visible = true;
    // Reset so that the first radar sweep after each appearance is silent.
    m_sonarPlay = false;
    // Shown again, the scanner is aimed at a new car: the previous one's readings must not
    // outvote it.
    unlockTarget();
    if (m_pipeline)
        m_pipeline->resetVotes();
    startSource();
    if (m_positionSource)
        m_positionSource->startUpdates();
    PageViewReporter::instance()->pageView(QStringLiteral("PlateRecognizerViewController"));
}

void PlateRecognizerViewController::viewWillDisappear()
{
    m_visible = false;
    stopSource();
    if (m_positionSource)
        m_positionSource->stopUpdates();
}

void PlateRecognizerViewController::setSource(std::unique_ptr<FrameSource> source, const QString &name)
{
    // The old source is stopped before it is destroyed, so it delivers no more frames. The name
    // and empty-state text are replaced even when source is null.
    if (m_source) {
        m_source->stop();
        m_source.reset();
    }
    m_source = std::move(source);
    m_sourceName = name;
    m_emptyStateText.clear();
    if (!m_source)
        return;
    const ScannerScreenOptions &options = ScannerScreenOptions::current();
    m_fileSourceWaitsForResult = false;
    // Only non-camera sources take fileFrameRate. A rate of 0 or below makes the source wait, and
    // then frameHandled, or a refused offer in frameArrived, requests each next frame.
    if (m_source->kind() != FrameSource::Camera && options.fileFrameRate) {
        m_source->setFrameRate(*options.fileFrameRate);
        m_fileSourceWaitsForResult = *options.fileFrameRate <= 0;
    }
    // A camera does not even convert the frames that the busy queue would drop.
    if (m_pipeline && m_source->kind() == FrameSource::Camera)
        m_source->setConsumerBusy([pipeline = m_pipeline.get()] { return pipeline->isBusy(); });
    // Straight from the source's thread: the queue drops what it cannot take.
    connect(m_source.get(), &FrameSource::frameReady, this,
            [this](const QImage &frame, int orientation) { frameArrived(frame, orientation); }, Qt::DirectConnection);
    // An auto connection, so the alert is emitted on this object's thread.
    connect(m_source.get(), &FrameSource::errorOccurred, this,
            [this](const QString &message) { emit showAlert(QStringLiteral("Errore"), message); });
}

void PlateRecognizerViewController::startSource()
{
    // Not started while the shutter is busy, so frames stay off until the photos are saved.
    if (m_source && !m_source->isRunning() && !m_shutterBusy)
        m_source->start();
}

void PlateRecognizerViewController::stopSource()
{
    if (m_source && m_source->isRunning())
        m_source->stop();
}

void PlateRecognizerViewController::frameArrived(const QImage &frame, int orientation)
{
    // A frame the busy queue drops is only shown (the queue counts it). A file source that waits
    // for each result would wait for ever on a dropped frame: it is asked for the next one at once.
    if (m_pipeline && !m_pipeline->offerFrame(frame, orientation) && m_fileSourceWaitsForResult)
        QMetaObject::invokeMethod(this, [this] { if (m_source) m_source->nextFrameWanted(); }, Qt::QueuedConnection);
    QMutexLocker lock(&m_frameMutex);
    m_latestFrame = frame;
    m_latestOrientation = orientation;
    // While a showLatestFrame call is queued, newer frames only replace m_latestFrame, so at most
    // one call is queued. E.g. three frames arriving before the main thread runs show only the
    // third.
    if (m_frameUpdatePending)
        return;
    m_frameUpdatePending = true;
    QMetaObject::invokeMethod(this, &PlateRecognizerViewController::showLatestFrame, Qt::QueuedConnection);
}

void PlateRecognizerViewController::showLatestFrame()
{
    QImage frame;
    int orientation = 0;
    {
        QMutexLocker lock(&m_frameMutex);
        // The frame is taken and the pending flag cleared under the lock, so the source thread's
        // next frame queues a new update.
        frame = std::move(m_latestFrame);
        m_latestFrame = QImage();
        orientation = m_latestOrientation;
        m_frameUpdatePending = false;
    }
    if (frame.isNull())
        return;
    // An orientation outside Down..Right is shown as delivered.
    if (orientation >= ImageUtils::Down && orientation <= ImageUtils::Right)
        frame = ImageUtils::rotateImage(frame, orientation);
    m_frame = frame;
    emit frameChanged();
}

void PlateRecognizerViewController::onLocked(const QString &, const QImage &)
{
    // A lock arriving during a capture is ignored, so the display stays as it was when the shutter
    // was pressed.
    if (m_shutterBusy)
        return;
    qCInfo(lcScanner, "Target Locked");
    m_cornersShown = true;
    emit lockChanged();
    emit lockAnimationRequested();
}

void PlateRecognizerViewController::onPlateRead(const QString &plate, const QImage &crop)
{
    if (m_shutterBusy)
        return;
    // The generation is captured now. If unlockTarget runs before a delay ends, the step sees a
    // newer m_lockGeneration and does nothing.
    const quint64 generation = m_lockGeneration;
    m_thumbnail = ScannerPhotos::greenMonochrome(crop);
    emit lockChanged();
    const ScannerScreenOptions &options = ScannerScreenOptions::current();
    after(options.plateLabelDelay, this, [this, generation, plate] {
        // Also skips the emit when the same plate is already shown.
        if (generation != m_lockGeneration || m_plateText == plate)
            return;
        m_plateText = plate;
        emit plateTextChanged();
    });
    after(options.lockedLabelDelay, this, [this, generation] {
        if (generation != m_lockGeneration || m_lockedShown)
            return;
        m_lockedShown = true;
        emit lockChanged();
    });
}

void PlateRecognizerViewController::unlockTarget()
{
    // Bumping first invalidates every pending plate-label and LOCKED step queued by onPlateRead.
    ++m_lockGeneration;
    if (m_pipeline)
        m_pipeline->unlock();
    m_cornersShown = false;
    m_lockedShown = false;
    m_thumbnail = QImage();
    emit lockChanged();
    if (!m_plateText.isEmpty()) {
        m_plateText.clear();
        emit plateTextChanged();
    }
}

void PlateRecognizerViewController::setShutterEnabledAfter(int milliseconds)
{
    // Each call disables the shutter and arms a new timer, and only the latest timer's generation
    // matches. E.g. a shape change during the load delay restarts the wait with shapeShutterDelay.
    const quint64 generation = ++m_shutterGeneration;
    m_shutterEnabled = false;
    emit shutterChanged();
    after(milliseconds, this, [this, generation] {
        if (generation != m_shutterGeneration)
            return;
        m_shutterEnabled = true;
        emit shutterChanged();
    });
}

void PlateRecognizerViewController::changeShape()
{
    // Ignored before load has built the pipeline and while a capture is in progress.
    if (!m_pipeline || m_shutterBusy)
        return;
    m_shape = m_shape == ScanTarget::Square ? ScanTarget::Rectangular : ScanTarget::Square;
    // The queue throws the next reading away and starts a new vote.
    m_pipeline->setShape(m_shape);
    emit shapeChanged();
    unlockTarget();
    // The shutter is held off for shapeShutterDelay after the change.
    setShutterEnabledAfter(ScannerScreenOptions::current().shapeShutterDelay);
}

void PlateRecognizerViewController::toggleTorch()
{
    if (!torchAvailable())
        return;
    m_source->setTorchOn(!m_source->torchOn());
    emit torchChanged();
}

void PlateRecognizerViewController::chooseSource(const QUrl &pathOrUrl)
{
    // A local file URL gives its path; any other URL gives its string form.
    const QString path = pathOrUrl.isLocalFile() ? pathOrUrl.toLocalFile() : pathOrUrl.toString();
    if (path.isEmpty() || m_shutterBusy || !m_pipeline)
        return;
    std::unique_ptr<FrameSource> source = FrameSource::createForPath(path);
    const QString error = source ? source->errorText() : QStringLiteral("Sorgente non disponibile");
    // An invalid choice leaves the current source in place and running.
    if (!error.isEmpty()) {
        emit showAlert(QStringLiteral("Sorgente non valida"), error);
        return;
    }
    setSource(std::move(source), QFileInfo(path).fileName());
    {
        // The pending and shown frames are cleared, so nothing from the old source is displayed; a
        // queued showLatestFrame then finds no frame and returns.
        QMutexLocker lock(&m_frameMutex);
        m_latestFrame = QImage();
    }
    m_frame = QImage();
    emit frameChanged();
    unlockTarget();
    m_pipeline->resetVotes();
    emit sourceChanged();
    emit torchChanged();
    // Started only while visible; otherwise viewWillAppear starts it.
    if (m_visible)
        startSource();
}

bool PlateRecognizerViewController::radarSweepStarted()
{
    // Returns the old flag and flips it, so the sweeps after appearing return false, true, false,
    // and so on.
    const bool play = m_sonarPlay;
    m_sonarPlay = !m_sonarPlay;
    if (play)
        emit playSound(QStringLiteral("sonar"));
    return play;
}

void PlateRecognizerViewController::positionFix(double latitude, double longitude, double horizontalAccuracy,
                                                const QDateTime &timestamp)
{
    const PositionFix fix{latitude, longitude, horizontalAccuracy, timestamp};
    // A stale fix is dropped and the current one stays. An accepted fix shows the label again even
    // after a source error hid it.
    if (!PositionFilter::isFresh(fix, QDateTime::currentDateTimeUtc()))
        return;
    m_gpsCoord = fix;
    m_positionShown = true;
    emit positionChanged();
}

void PlateRecognizerViewController::shutter()
{
    // shutterEnabled also requires a pipeline and no capture in progress, so a second press during
    // a capture is ignored.
    if (!shutterEnabled())
        return;
    m_shutterBusy = true;
    emit shutterChanged();
    const ScannerScreenOptions &options = ScannerScreenOptions::current();
    // Two steps: after shutterStopDelay the source stops, the click plays and the shape is stored;
    // photoSaveDelay later the photos are saved. The second delay is copied into the lambda when
    // the shutter is pressed.
    after(options.shutterStopDelay, this, [this, delay = options.photoSaveDelay] {
        stopSource();
        emit playSound(QStringLiteral("Click"));
        UserSettings::setValue(kShapeSetting, m_shape);
        after(delay, this, [this] { savePhotosAndOpenSelector(); });
    });
}

void PlateRecognizerViewController::savePhotosAndOpenSelector()
{
    PlateScanPipeline::Capture capture = m_pipeline->capture();
    // A reading whose lock was given up (shape change) names no plate any more: its pictures are
    // kept as those of an unread frame when there is no newer one.
    if (capture.plateStr.isEmpty() && !capture.scannedImage.isNull()) {
        // E.g. a scanned and a vehicle image with no plate and no last crop become the last crop
        // and full image, and the plate picture slots are left empty.
        if (capture.lastCroppedImage.isNull()) {
            capture.lastCroppedImage = capture.scannedImage;
            capture.lastFullImage = capture.veicoloImage;
        }
        capture.scannedImage = QImage();
        capture.veicoloImage = QImage();
    }
    const ScannerPhotos::Saved saved =
        ScannerPhotos::savePhotos(FSUtils::applicationDocumentsDirectory(), capture.plateStr, capture.scannedImage,
                                  capture.veicoloImage, capture.lastCroppedImage, capture.lastFullImage);
    // Logged only when a plate picture path came back.
    if (!saved.platePath.isEmpty())
        qCInfo(lcScanner, "saved %s and %s", qPrintable(saved.platePath), qPrintable(saved.framePath));

    // Busy is cleared before openSelector, so the shutter state is already settled when the next
    // screen opens.
    m_shutterBusy = false;
    emit shutterChanged();
    // gpsCoord is passed as a null value when there is no fix, not as an empty map. caller is null
    // when the QPointer's object has been destroyed.
    QVariantMap properties{
        {QStringLiteral("plateText"), capture.plateStr},
        {QStringLiteral("shape"), m_shape},
        {QStringLiteral("plateImage"), imageOrNull(capture.scannedImage)},
        {QStringLiteral("fallbackPlateImage"), imageOrNull(capture.lastCroppedImage)},
        {QStringLiteral("vehicleImage"), imageOrNull(capture.veicoloImage)},
        {QStringLiteral("fallbackVehicleImage"), imageOrNull(capture.lastFullImage)},
        {QStringLiteral("caller"), QVariant::fromValue<QObject *>(m_caller.data())},
        {QStringLiteral("isExternalCall"), m_isExternalCall},
        {QStringLiteral("gpsCoord"), m_gpsCoord ? QVariant(gpsCoord()) : QVariant()},
    };
    emit openSelector(properties);
}
