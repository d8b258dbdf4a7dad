/*
 * Scores the plate engine on a labelled set of crops. evaluate() reads the manifest row by row and
 * keeps only rows naming a regular file inside the folder. For each such crop it resets the
 * engine, reads the crop once, adds the result to its shape's tally and the overall one, and
 * records misses. Wall and thread CPU times per crop become a median and 95th percentile at the
 * end. Unusable rows are counted, never fatal.
 */
#include "scanner/PlateEvaluation.h"

#include "anpr/XPlateEngine.h"
#include "core/CsvReader.h"
#include "scanner/libANPR_iOS.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

void PlateTally::add(const QString &expected, const QString &read, bool isValid)
{
    ++total;
    valid += isValid ? 1 : 0;
    if (!isValid)
        return;
    exact += read == expected ? 1 : 0;
    // Positions past either string's end are neither right nor a confusion: expected "AB123CD"
    // read as "AB128CD" counts 6 right positions and one "3>8".
    for (int i = 0; i < positionCount; ++i) {
        if (i >= expected.size() || i >= read.size())
            continue;
        if (read.at(i) == expected.at(i))
            ++positions[i];
        else
            ++confusions[QStringLiteral("%1>%2").arg(expected.at(i), read.at(i))];
    }
}

double PlateTally::share(int count) const
{
    return total ? static_cast<double>(count) / total : 0.0;
}

QList<QPair<QString, int>> PlateTally::topConfusions() const
{
    QList<QPair<QString, int>> pairs;
    for (auto it = confusions.cbegin(); it != confusions.cend(); ++it)
        pairs.append({it.key(), it.value()});
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return pairs;
}

namespace {

// The processor time of the calling thread, in ms: on a machine shared with other work it
// measures the reading, where the clock on the wall also measures the waits for a core.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

} // namespace

namespace PlateEvaluation {

PlateReading read(XPlateEngine &engine, const cv::Mat &image, bool square)
{
    PlateReading r;
    // Both clocks bracket only the scan, not the queries after it.
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuMs();
    const std::optional<std::string> plate = engine.scan(image, square, true, r.valid, r.minAccuracy, r.avgAccuracy);
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    r.cpuMs = threadCpuMs() - cpuStart;
    r.refused = !plate.has_value();
    r.secondLook = engine.reader().took_second_look();
    r.plate = plate ? QString::fromStdString(*plate) : QString();
    return r;
}

bool loadImage(const QString &path, cv::Mat *out)
{
    const QImage image(path);
    if (image.isNull())
        return false;
    *out = libANPR_iOS::MatFromUIImage(image);
    return !out->empty();
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    // Nearest rank is the ceil(p * n)-th smallest, kept within 1 and n: for 20 values, p 0.95
    // gives the 19th and p 0.5 the 10th.
    const size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(values.size())));
    return values[std::min(values.size(), std::max<size_t>(rank, 1)) - 1];
}

std::optional<PlateEvaluationResult> evaluateFolder(XPlateEngine &engine, const QString &folder, QString *error)
{
    QFile manifest(folder + QStringLiteral("/manifest.csv"));
    if (!manifest.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Impossibile leggere %1").arg(manifest.fileName());
        return std::nullopt;
    }
    return evaluate(engine, &manifest, folder, error);
}

std::optional<PlateEvaluationResult> evaluate(XPlateEngine &engine, QIODevice *manifest, const QString &folder,
                                              QString *error)
{
    // One crop per line: a quote left open spoils its own line only.
    CsvReader reader(manifest);
    reader.setMultilineFields(false);
    QStringList header;
    reader.readRecord(&header);
    // Header names are trimmed, so "file, plate, shape" with spaces still matches.
    for (QString &name : header)
        name = name.trimmed();
    const qsizetype fileColumn = header.indexOf(QStringLiteral("file"));
    const qsizetype plateColumn = header.indexOf(QStringLiteral("plate"));
    const qsizetype shapeColumn = header.indexOf(QStringLiteral("shape"));
    if (fileColumn < 0 || plateColumn < 0 || shapeColumn < 0) {
        if (error)
            *error = QStringLiteral("manifest.csv deve avere le colonne file, plate e shape");
        return std::nullopt;
    }

    PlateEvaluationResult result;
    std::vector<double> times;
    std::vector<double> cpuTimes;
    QStringList fields;
    for (;;) {
        // readRecord fails both at the end and on a broken record; only the latter, with an error
        // set, counts the row and goes on.
        if (!reader.readRecord(&fields)) {
            if (reader.error() == CsvReader::NoError)
                break;
            ++result.unreadable;
            continue;
        }
        // A row too short to hold all three columns is counted as unreadable.
        if (fields.size() <= std::max({fileColumn, plateColumn, shapeColumn})) {
            ++result.unreadable;
            continue;
        }
        const QString file = fields.at(fileColumn).trimmed();
        // Expected text is upper-cased and shape lower-cased, so "ab123cd" and "Square" are
        // accepted.
        const QString expected = fields.at(plateColumn).trimmed().toUpper();
        const QString shape = fields.at(shapeColumn).trimmed().toLower();
        if (shape != QLatin1String("rect") && shape != QLatin1String("square")) {
            ++result.unreadable;
            continue;
        }
        const bool isSquare = shape == QLatin1String("square");
        // Only names inside the folder are read.
        if (file.isEmpty() || QFileInfo(file).isAbsolute() || file.contains(QLatin1String(".."))) {
            ++result.unreadable;
            continue;
        }
        // Only regular files that really lie inside the folder: no symbolic link, nothing it
        // would lead to outside.
        const QString path = folder + QLatin1Char('/') + file;
        const QFileInfo info(path);
        // canonicalFilePath() resolves links along the whole path; adding a slash to the folder's
        // canonical path keeps a sibling such as "crops2" from passing as inside "crops".
        if (info.isSymLink() || !info.isFile()
            || !info.canonicalFilePath().startsWith(QFileInfo(folder).canonicalFilePath() + QLatin1Char('/'))) {
            ++result.unreadable;
            continue;
        }
        cv::Mat image;
        if (!loadImage(path, &image)) {
            ++result.unreadable;
            continue;
        }
        // read() alone carries the engine's vote over from earlier images, so the engine is reset
        // to score each crop on its own.
        engine.reset();
        const PlateReading r = read(engine, image, isSquare);
        times.push_back(r.ms);
        cpuTimes.push_back(r.cpuMs);
        if (r.secondLook)
            ++result.secondLooks;
        // Each crop counts twice: in its shape's tally and in the combined one.
        for (PlateTally *t : {isSquare ? &result.square : &result.rect, &result.all})
            t->add(expected, r.plate, r.valid);
        // A miss is any reading not both valid and exact; an invalid one is stored with an empty
        // read text.
        if (!(r.valid && r.plate == expected))
            result.misses.append({file, expected, r.valid ? r.plate : QString()});
    }
    // Only crops actually read have times; with none, each percentile is 0.
    result.msMedian = percentile(times, 0.5);
    result.msP95 = percentile(times, 0.95);
    result.cpuMsMedian = percentile(cpuTimes, 0.5);
    result.cpuMsP95 = percentile(cpuTimes, 0.95);
    return result;
}

} // namespace PlateEvaluation
