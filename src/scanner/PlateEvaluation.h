#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <opencv2/core.hpp>

#include <array>
#include <optional>
#include <vector>

class QIODevice;
class XPlateEngine;

// One reading of one crop by the plate engine, with the time it took.
struct PlateReading {
    QString plate;       // the text read; meaningful only when valid
    bool valid = false;  // the reading follows the plate rules
    bool refused = true; // the engine refused the image (too small): no accuracies
    float minAccuracy = 0.0f;
    float avgAccuracy = 0.0f;
    double ms = 0.0;
    double cpuMs = 0.0;      // processor time of the reading thread
    bool secondLook = false; // the engine cut the crop into characters again
};

// Exact plates, valid readings and characters right at each of the seven positions over one
// set of crops, with the characters read wrongly ("expected>read").
struct PlateTally {
    static constexpr int positionCount = 7;

    int total = 0;
    int exact = 0;
    int valid = 0;
    std::array<int, positionCount> positions{};
    QMap<QString, int> confusions;

    // Counts one crop. Only a valid reading is compared with the expected text.
    void add(const QString &expected, const QString &read, bool isValid);
    // count / total (0 without crops).
    double share(int count) const;
    // Character pairs read wrongly, the most frequent first (equal counts in key order).
    QList<QPair<QString, int>> topConfusions() const;
};

// A crop that was not read exactly: `read` is empty when the reading was not valid.
struct PlateEvaluationMiss {
    QString file;
    QString expected;
    QString read;
};

struct PlateEvaluationResult {
    PlateTally rect;
    PlateTally square;
    PlateTally all;
    int unreadable = 0; // manifest rows left out and images that could not be read
    int secondLooks = 0; // crops on which the engine looked a second time
    double msMedian = 0.0;
    double msP95 = 0.0;
    double cpuMsMedian = 0.0; // the same in processor time of the reading thread
    double cpuMsP95 = 0.0;
    QList<PlateEvaluationMiss> misses;
};

// Accuracy and timing of the plate engine over a folder of plate crops listed in its
// "manifest.csv": a header naming at least the columns "file" (a name inside the folder),
// "plate" (the expected text) and "shape" ("rect" or "square"), then one crop per line. Every
// crop is read alone (a new vote each time).
namespace PlateEvaluation {

// Reads and evaluates every crop of `folder`; nothing with an Italian message in *error when
// the manifest cannot be read or lacks a column.
std::optional<PlateEvaluationResult> evaluateFolder(XPlateEngine &engine, const QString &folder, QString *error);
// The same over a manifest read from `manifest`, with the crops' names relative to `folder`.
std::optional<PlateEvaluationResult> evaluate(XPlateEngine &engine, QIODevice *manifest, const QString &folder,
                                              QString *error);

// One reading of a crop (the engine's vote goes on from its previous frames).
PlateReading read(XPlateEngine &engine, const cv::Mat &image, bool square);
// An image file as the engine's BGR matrix; false when it cannot be read.
bool loadImage(const QString &path, cv::Mat *out);
// The nearest-rank percentile `p` (0 to 1) of `values`; 0 without values.
double percentile(std::vector<double> values, double p);

} // namespace PlateEvaluation
