#include "cli/CliCommand.h"

#include "anpr/XDiagnostics.h"
#include "anpr/XPlateEngine.h"
#include "core/AppResources.h"
#include "core/Logging.h"
#include "scanner/libANPR_iOS.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QMap>

#include <opencv2/core.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

namespace {

// The engine over the model given with --model, or the app's "data.cnf".
std::unique_ptr<XPlateEngine> openEngine(CliContext &ctx, int *status)
{
    bool given = false;
    QString model = ctx.takeOption(QStringLiteral("--model"), &given);
    if (given && model.isEmpty()) {
        *status = ctx.fail(QStringLiteral("Indicare il file del modello dopo --model"), 2);
        return nullptr;
    }
    if (!given) {
        model = AppResources::path(QStringLiteral("data.cnf"));
        if (model.isEmpty()) {
            *status = ctx.fail(QStringLiteral("Modello non trovato: data.cnf (usare --model FILE)"));
            return nullptr;
        }
    }
    // The engine's progress lines join the diagnostics (--verbose), on standard error.
    if (lcScanner().isInfoEnabled()) {
        XDiagnostics::set_sink([](const std::string &line) {
            qCInfo(lcScanner).noquote() << QString::fromStdString(line).trimmed();
        });
    }
    // The scanner runs the engine on its one frame thread; the timings here do the same.
    cv::setNumThreads(1);
    auto engine = std::make_unique<XPlateEngine>(model.toStdString(), std::string());
    if (!engine->ok()) {
        *status = ctx.fail(QStringLiteral("Impossibile leggere il modello: %1").arg(model));
        return nullptr;
    }
    return engine;
}

struct Reading {
    QString plate;
    bool valid = false;
    bool refused = true;
    float minAccuracy = 0.0f;
    float avgAccuracy = 0.0f;
    double ms = 0.0;
};

Reading readFrame(XPlateEngine &engine, const cv::Mat &image, bool square)
{
    Reading r;
    const auto start = std::chrono::steady_clock::now();
    const std::optional<std::string> plate =
        engine.scan(image, square, true, r.valid, r.minAccuracy, r.avgAccuracy);
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    r.refused = !plate.has_value();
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

QString yesNo(bool value)
{
    return value ? QStringLiteral("sì") : QStringLiteral("no");
}

int plateRead(CliContext &ctx)
{
    const bool square = ctx.takeFlag(QStringLiteral("--square"));
    const bool vote = ctx.takeFlag(QStringLiteral("--vote"));
    int status = 0;
    std::unique_ptr<XPlateEngine> engine = openEngine(ctx, &status);
    if (!engine)
        return status;
    if (ctx.args.isEmpty())
        return ctx.fail(QStringLiteral("Indicare almeno un'immagine"), 2);
    for (const QString &arg : std::as_const(ctx.args))
        if (arg.startsWith(QStringLiteral("--")))
            return ctx.fail(QStringLiteral("Opzione sconosciuta: %1").arg(arg), 2);

    QJsonArray results;
    bool allRead = true;
    for (const QString &file : std::as_const(ctx.args)) {
        cv::Mat image;
        if (!loadImage(file, &image)) {
            allRead = false;
            if (ctx.json)
                results.append(QJsonObject{{"file", file}, {"errore", QStringLiteral("Immagine non leggibile")}});
            else
                ctx.err << QStringLiteral("Immagine non leggibile: %1").arg(file) << Qt::endl;
            continue;
        }
        if (!vote)
            engine->reset();
        const Reading r = readFrame(*engine, image, square);
        if (ctx.json) {
            QJsonObject row{{"file", file}, {"plate", r.valid ? r.plate : QString()}, {"valid", r.valid},
                            {"ms", r.ms}};
            if (!r.refused) {
                row.insert("minAccuracy", r.minAccuracy);
                row.insert("avgAccuracy", r.avgAccuracy);
            }
            results.append(row);
        } else {
            ctx.out << QStringLiteral("%1: targa %2, valida %3, accuratezza minima %4, media %5, %6 ms")
                           .arg(file, r.valid ? r.plate : QStringLiteral("-"), yesNo(r.valid),
                                r.refused ? QStringLiteral("-") : QString::number(r.minAccuracy, 'f', 4),
                                r.refused ? QStringLiteral("-") : QString::number(r.avgAccuracy, 'f', 4),
                                QString::number(r.ms, 'f', 2))
                    << Qt::endl;
        }
    }
    if (ctx.json)
        ctx.printJson(QJsonObject{{"risultati", results}});
    return allRead ? 0 : 1;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    // Nearest rank.
    const size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(values.size())));
    return values[std::min(values.size(), std::max<size_t>(rank, 1)) - 1];
}

// Exact plates and characters right at each of the seven positions, over one set of crops.
struct Tally {
    int total = 0;
    int exact = 0;
    int valid = 0;
    int positions[7] = {0, 0, 0, 0, 0, 0, 0};
    QMap<QString, int> confusions;

    void add(const QString &expected, const QString &read, bool isValid)
    {
        ++total;
        valid += isValid ? 1 : 0;
        if (!isValid)
            return;
        exact += read == expected ? 1 : 0;
        for (int i = 0; i < 7; ++i) {
            if (i >= expected.size() || i >= read.size())
                continue;
            if (read.at(i) == expected.at(i))
                ++positions[i];
            else
                ++confusions[QStringLiteral("%1>%2").arg(expected.at(i), read.at(i))];
        }
    }
    // Character pairs read wrongly ("expected>read"), the most frequent first.
    QList<QPair<QString, int>> topConfusions() const
    {
        QList<QPair<QString, int>> pairs;
        for (auto it = confusions.cbegin(); it != confusions.cend(); ++it)
            pairs.append({it.key(), it.value()});
        std::stable_sort(pairs.begin(), pairs.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
        return pairs;
    }
    double share(int count) const { return total ? static_cast<double>(count) / total : 0.0; }

    QJsonObject json() const
    {
        QJsonArray perPosition;
        for (int count : positions)
            perPosition.append(share(count));
        QJsonObject pairs;
        for (auto it = confusions.cbegin(); it != confusions.cend(); ++it)
            pairs.insert(it.key(), it.value());
        return QJsonObject{{"crops", total},
                           {"exact", exact},
                           {"valid", valid},
                           {"accuracy", share(exact)},
                           {"positions", perPosition},
                           {"confusions", pairs}};
    }
    QString text() const
    {
        return QStringLiteral("%1/%2 esatte (%3%), %4 letture valide")
            .arg(exact)
            .arg(total)
            .arg(100.0 * share(exact), 0, 'f', 1)
            .arg(valid);
    }
    QString positionsText() const
    {
        QStringList parts;
        for (int i = 0; i < 7; ++i)
            parts << QStringLiteral("%1: %2%").arg(i + 1).arg(100.0 * share(positions[i]), 0, 'f', 1);
        return parts.join(QStringLiteral(", "));
    }
};

// One line of a CSV file: fields separated by commas, a field in double quotes may hold commas,
// and a doubled quote inside it stands for one quote.
QStringList csvFields(const QString &line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

int plateEval(CliContext &ctx)
{
    int status = 0;
    std::unique_ptr<XPlateEngine> engine = openEngine(ctx, &status);
    if (!engine)
        return status;
    if (ctx.args.size() != 1)
        return ctx.fail(QStringLiteral("Indicare una cartella con manifest.csv"), 2);
    const QString dir = ctx.args.first();
    QFile manifest(dir + QStringLiteral("/manifest.csv"));
    if (!manifest.open(QIODevice::ReadOnly | QIODevice::Text))
        return ctx.fail(QStringLiteral("Impossibile leggere %1").arg(manifest.fileName()));

    QStringList header = csvFields(QString::fromUtf8(manifest.readLine()).trimmed());
    for (QString &name : header)
        name = name.trimmed();
    const int fileColumn = header.indexOf(QStringLiteral("file"));
    const int plateColumn = header.indexOf(QStringLiteral("plate"));
    const int shapeColumn = header.indexOf(QStringLiteral("shape"));
    if (fileColumn < 0 || plateColumn < 0 || shapeColumn < 0)
        return ctx.fail(QStringLiteral("manifest.csv deve avere le colonne file, plate e shape"));

    Tally rect, square, all;
    std::vector<double> times;
    QJsonArray misses;
    int unreadable = 0;
    while (!manifest.atEnd()) {
        const QString line = QString::fromUtf8(manifest.readLine()).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList fields = csvFields(line);
        if (fields.size() <= std::max({fileColumn, plateColumn, shapeColumn})) {
            ++unreadable;
            continue;
        }
        const QString file = fields.at(fileColumn).trimmed();
        const QString expected = fields.at(plateColumn).trimmed().toUpper();
        const QString shape = fields.at(shapeColumn).trimmed().toLower();
        if (shape != QStringLiteral("rect") && shape != QStringLiteral("square")) {
            ++unreadable;
            continue;
        }
        const bool isSquare = shape == QStringLiteral("square");
        // Only names inside the folder are read.
        if (file.isEmpty() || QFileInfo(file).isAbsolute() || file.contains(QStringLiteral(".."))) {
            ++unreadable;
            continue;
        }
        cv::Mat image;
        if (!loadImage(dir + QLatin1Char('/') + file, &image)) {
            ++unreadable;
            continue;
        }
        engine->reset();
        const Reading r = readFrame(*engine, image, isSquare);
        times.push_back(r.ms);
        const bool exact = r.valid && r.plate == expected;
        for (Tally *t : {isSquare ? &square : &rect, &all})
            t->add(expected, r.plate, r.valid);
        if (!exact)
            misses.append(QJsonObject{{"file", file}, {"expected", expected}, {"read", r.valid ? r.plate : QString()}});
    }

    const double median = percentile(times, 0.5);
    const double p95 = percentile(times, 0.95);
    if (ctx.json) {
        ctx.printJson(QJsonObject{{"rect", rect.json()},
                                  {"square", square.json()},
                                  {"all", all.json()},
                                  {"unreadable", unreadable},
                                  {"msMedian", median},
                                  {"msP95", p95},
                                  {"misses", misses}});
        return 0;
    }
    ctx.out << QStringLiteral("Rettangolari: %1").arg(rect.text()) << Qt::endl;
    ctx.out << QStringLiteral("Quadrate: %1").arg(square.text()) << Qt::endl;
    ctx.out << QStringLiteral("Tutte: %1").arg(all.text()) << Qt::endl;
    ctx.out << QStringLiteral("Caratteri esatti per posizione: %1").arg(all.positionsText()) << Qt::endl;
    const QList<QPair<QString, int>> confused = all.topConfusions();
    if (!confused.isEmpty()) {
        QStringList parts;
        for (qsizetype i = 0; i < confused.size() && i < 10; ++i)
            parts << QStringLiteral("%1 (%2)").arg(confused.at(i).first).arg(confused.at(i).second);
        ctx.out << QStringLiteral("Scambi più frequenti (atteso>letto): %1").arg(parts.join(QStringLiteral(", ")))
                << Qt::endl;
    }
    if (unreadable)
        ctx.out << QStringLiteral("Righe scartate o immagini non leggibili: %1").arg(unreadable) << Qt::endl;
    ctx.out << QStringLiteral("Tempo per ritaglio: mediana %1 ms, 95° percentile %2 ms")
                   .arg(median, 0, 'f', 2)
                   .arg(p95, 0, 'f', 2)
            << Qt::endl;
    return 0;
}

QList<CliCommand> plateCommands()
{
    return {
        {"plate read", "plate read [--model FILE] [--square] [--vote] [--json] IMMAGINE...",
         "Legge la targa di ogni immagine (ritaglio); con --vote le immagini sono fotogrammi consecutivi", plateRead},
        {"plate eval", "plate eval [--model FILE] [--json] CARTELLA",
         "Misura l'accuratezza e il tempo di lettura sui ritagli elencati in CARTELLA/manifest.csv", plateEval},
    };
}

const CliRegistration registration(plateCommands);

} // namespace
