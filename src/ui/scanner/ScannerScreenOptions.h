#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// How the live scanner screen gets its frames and how long it waits: one object for the process,
// set by the app's options (--frames) and by tests (every delay 0, no camera, no position source).
struct ScannerScreenOptions {
    // A video file or a folder of images to read instead of the camera (--frames PATH).
    QString framesPath;
    // Use the camera when there is one and no framesPath.
    bool useCamera = true;
    // Ask the system for position updates.
    bool usePositionSource = true;
    // Frames per second of a file source; none keeps the source's own pace, 0 delivers each frame
    // as soon as the previous one was handled.
    std::optional<double> fileFrameRate;

    // Delays, in milliseconds.
    int shutterEnableDelay = 500;   // after the screen loads
    int plateLabelDelay = 500;      // a reading to the plate label
    int lockedLabelDelay = 600;     // a reading to "LOCKED" and the thumbnail
    int shapeShutterDelay = 2000;   // the shutter stays off after a shape change
    int shutterStopDelay = 10;      // the shutter press to the stop of the frames and the click
    int photoSaveDelay = 1000;      // the click to the saving of the photos
    // Animations, in milliseconds.
    int lockAnimationDuration = 500;
    int radarSweepDuration = 4000;

    static ScannerScreenOptions &current();

    // Takes "--frames PATH" and "--frames=PATH" out of the app's arguments into framesPath (the
    // last one counts); the other arguments come back in order. A --frames without its value
    // sets *error (Italian) and keeps framesPath.
    QStringList takeFramesOption(const QStringList &arguments, QString *error);
};
