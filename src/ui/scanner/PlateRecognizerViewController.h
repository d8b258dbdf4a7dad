#pragma once

#include "scanner/PositionFix.h"

#include <QDateTime>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class FrameSource;
class PlateScanPipeline;
class QGeoPositionInfo;
class QGeoPositionInfoSource;

// The live plate scanner: frames from the camera, a video file or a folder of images go through
// the plate engine on the frame queue; the first valid reading locks the target (corners, then
// "LOCKED" and the green thumbnail), every valid reading shows its plate. The shutter keeps the
// photos and opens the plate check with them. Positions in view points of the 480 x 640 view.
class PlateRecognizerViewController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PlateRecognizerViewModel)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QObject *caller READ caller WRITE setCaller NOTIFY callerChanged)
    Q_PROPERTY(bool isExternalCall READ isExternalCall WRITE setIsExternalCall NOTIFY isExternalCallChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

    // The source of the frames.
    Q_PROPERTY(bool hasSource READ hasSource NOTIFY sourceChanged)
    Q_PROPERTY(QString emptyStateText READ emptyStateText NOTIFY sourceChanged)
    Q_PROPERTY(QString sourceName READ sourceName NOTIFY sourceChanged)
    Q_PROPERTY(QString chooseSourceText READ chooseSourceText CONSTANT)
    // The file dialog's filter for videos, and the choice between a video and a folder.
    Q_PROPERTY(QStringList videoNameFilters READ videoNameFilters CONSTANT)
    Q_PROPERTY(QStringList sourceChoices READ sourceChoices CONSTANT)
    // The latest frame, upright (a QImage; QML shows it through ScannerImage).
    Q_PROPERTY(QVariant frame READ frameValue NOTIFY frameChanged)

    // The target.
    Q_PROPERTY(int shape READ shape NOTIFY shapeChanged)
    Q_PROPERTY(QString overlayImage READ overlayImage NOTIFY shapeChanged)
    Q_PROPERTY(QRect targetRect READ targetRect NOTIFY shapeChanged)
    Q_PROPERTY(QRect thumbnailRect READ thumbnailRect NOTIFY shapeChanged)
    Q_PROPERTY(QRect lockedLabelRect READ lockedLabelRect NOTIFY shapeChanged)

    // The lock display.
    Q_PROPERTY(bool cornersShown READ cornersShown NOTIFY lockChanged)
    Q_PROPERTY(bool lockedShown READ lockedShown NOTIFY lockChanged)
    // The locked plate's green picture (a QImage).
    Q_PROPERTY(QVariant thumbnail READ thumbnailValue NOTIFY lockChanged)
    Q_PROPERTY(QString plateText READ plateText NOTIFY plateTextChanged)
    Q_PROPERTY(QString hintText READ hintText CONSTANT)
    Q_PROPERTY(QString lockedText READ lockedText CONSTANT)

    // The position.
    Q_PROPERTY(bool positionShown READ positionShown NOTIFY positionChanged)
    Q_PROPERTY(QString positionText READ positionText NOTIFY positionChanged)
    Q_PROPERTY(QVariantMap gpsCoord READ gpsCoord NOTIFY positionChanged)

    // The buttons.
    Q_PROPERTY(bool shutterEnabled READ shutterEnabled NOTIFY shutterChanged)
    Q_PROPERTY(bool shutterBusy READ shutterBusy NOTIFY shutterChanged)
    Q_PROPERTY(bool torchAvailable READ torchAvailable NOTIFY sourceChanged)
    Q_PROPERTY(bool torchOn READ torchOn NOTIFY torchChanged)

    Q_PROPERTY(int lockAnimationDuration READ lockAnimationDuration CONSTANT)
    Q_PROPERTY(int radarSweepDuration READ radarSweepDuration CONSTANT)
public:
    explicit PlateRecognizerViewController(QObject *parent = nullptr);
    ~PlateRecognizerViewController() override;

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QObject *caller() const { return m_caller; }
    void setCaller(QObject *caller);
    bool isExternalCall() const { return m_isExternalCall; }
    void setIsExternalCall(bool external);
    bool loading() const { return m_loading; }

    bool hasSource() const { return m_source != nullptr; }
    QString emptyStateText() const { return m_emptyStateText; }
    QString sourceName() const { return m_sourceName; }
    QString chooseSourceText() const { return QStringLiteral("Scegli video o cartella…"); }
    QImage frame() const { return m_frame; }
    QVariant frameValue() const { return QVariant::fromValue(m_frame); }
    static QStringList videoNameFilters();
    QStringList sourceChoices() const { return {QStringLiteral("Video…"), QStringLiteral("Cartella di immagini…")}; }

    int shape() const { return m_shape; }
    QString overlayImage() const;
    QRect targetRect() const;
    QRect thumbnailRect() const;
    QRect lockedLabelRect() const;

    bool cornersShown() const { return m_cornersShown; }
    bool lockedShown() const { return m_lockedShown; }
    QImage thumbnail() const { return m_thumbnail; }
    QVariant thumbnailValue() const { return QVariant::fromValue(m_thumbnail); }
    QString plateText() const { return m_plateText; }
    QString hintText() const { return QStringLiteral("Inquadra una targa nello scanner"); }
    QString lockedText() const { return QStringLiteral("LOCKED"); }

    bool positionShown() const { return m_positionShown; }
    QString positionText() const;
    QVariantMap gpsCoord() const;

    bool shutterEnabled() const { return m_shutterEnabled && !m_shutterBusy && m_pipeline != nullptr; }
    bool shutterBusy() const { return m_shutterBusy; }
    bool torchAvailable() const;
    bool torchOn() const;

    int lockAnimationDuration() const;
    int radarSweepDuration() const;

    PlateScanPipeline *pipeline() const { return m_pipeline.get(); }
    FrameSource *source() const { return m_source.get(); }

    // The screen is made: the engine, the frame queue, the source and the position updates.
    Q_INVOKABLE void load();
    // The screen comes to the front (again): unlock, frames and position updates on.
    Q_INVOKABLE void viewWillAppear();
    // The screen left the front: frames and position updates off.
    Q_INVOKABLE void viewWillDisappear();
    Q_INVOKABLE void shutter();
    Q_INVOKABLE void changeShape();
    Q_INVOKABLE void toggleTorch();
    // A video file or a folder of images picked by the user (a local file URL or a path).
    Q_INVOKABLE void chooseSource(const QUrl &pathOrUrl);
    // A radar sweep starts: true when this one plays the sonar (every second sweep, the first
    // one after appearing silent).
    Q_INVOKABLE bool radarSweepStarted();
    // A position fix as the system would deliver it (tests and the position source).
    Q_INVOKABLE void positionFix(double latitude, double longitude, double horizontalAccuracy,
                                 const QDateTime &timestamp);

signals:
    void titleChanged();
    void callerChanged();
    void isExternalCallChanged();
    void loadingChanged();
    void sourceChanged();
    void frameChanged();
    void shapeChanged();
    void lockChanged();
    void plateTextChanged();
    void positionChanged();
    void shutterChanged();
    void torchChanged();
    // Play the lock corners' animation.
    void lockAnimationRequested();
    // Play the sound "Click" or "sonar".
    void playSound(const QString &name);
    void showAlert(const QString &title, const QString &message);
    // Push the plate check screen with these properties.
    void openSelector(const QVariantMap &properties);

private:
    void setSource(std::unique_ptr<FrameSource> source, const QString &name);
    void startSource();
    void stopSource();
    void frameArrived(const QImage &frame, int orientation);
    void showLatestFrame();
    void onLocked(const QString &plate, const QImage &crop);
    void onPlateRead(const QString &plate, const QImage &crop);
    void unlockTarget();
    void setShutterEnabledAfter(int milliseconds);
    void setLoading(bool loading);
    void savePhotosAndOpenSelector();
    void acceptFix(const PositionFix &fix);
    void startPositionUpdates();

    QString m_title = QStringLiteral("Scanner Targhe");
    QPointer<QObject> m_caller;
    bool m_isExternalCall = false;
    bool m_loading = false;
    bool m_loaded = false;
    bool m_visible = false;

    std::unique_ptr<PlateScanPipeline> m_pipeline;
    std::unique_ptr<FrameSource> m_source;
    QString m_sourceName;
    QString m_emptyStateText;
    bool m_fileSourceWaitsForResult = false;

    // The latest frame from the source's thread, shown once per turn of the main loop.
    QMutex m_frameMutex;
    QImage m_latestFrame;
    int m_latestOrientation = 0;
    bool m_frameUpdatePending = false;
    QImage m_frame;

    int m_shape = 1;
    // Bumped by every unlock: delayed display steps of older readings are dropped.
    quint64 m_lockGeneration = 0;
    bool m_cornersShown = false;
    bool m_lockedShown = false;
    QImage m_thumbnail;
    QString m_plateText;

    QGeoPositionInfoSource *m_positionSource = nullptr;
    bool m_positionShown = false;
    std::optional<PositionFix> m_gpsCoord;

    bool m_shutterEnabled = false;
    bool m_shutterBusy = false;
    // Bumped by every shape change: an older "enable the shutter" timer does nothing.
    quint64 m_shutterGeneration = 0;
    bool m_sonarPlay = false;
};
