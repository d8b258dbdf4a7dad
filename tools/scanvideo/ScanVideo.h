// Test videos for the plate scanner: cars with synthetic Italian plates drive into the scanner's
// target, stay there with a little shake, and drive off, in front of procedurally drawn streets,
// with motion blur, changing light and sensor noise. Every frame's truth (which plate is in view
// and whether it can be read) comes with the video.
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace scanvideo {

struct Options {
    int frames = 300;
    int width = 1280;
    int height = 720;
    double fps = 30.0;
    std::uint32_t seed = 1;
    int plates = 5;
    // The scanner's target the cars drive into (ScanTarget shapes): 1 one-row plates into the long
    // target, 2 two-row car plates into the square one.
    int shape = 1;
};

// One frame's truth: the plate of the car in view (empty when none) and whether it is readable,
// that is wholly inside the target and nearly still.
struct FrameTruth {
    int frame = 0;
    int car = 0; // index into Result::plates of the car this frame belongs to
    std::string plate;
    bool readable = false;
};

struct Result {
    QString error; // empty on success (Italian text otherwise)
    std::vector<FrameTruth> truth;
    std::vector<std::string> plates; // in the order they appear
};

// Writes the video (MJPG in AVI) to `videoPath`. Needs a QGuiApplication (the offscreen platform
// is enough) for the plate fonts. Options out of range (an unknown shape too) are reported as an
// error.
Result generate(const Options &options, const QString &videoPath);

// "frame,plate,readable" with one line per frame; false when the file cannot be written.
bool writeTruthCsv(const std::vector<FrameTruth> &truth, const QString &path);

} // namespace scanvideo
