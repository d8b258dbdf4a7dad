// motorina-cli plate ...: readings of single crops and the engine's accuracy over a folder of crops.

#include "cli/CliCommand.h"

#include "anpr/XDiagnostics.h"
#include "anpr/XPlateEngine.h"
#include "core/AppResources.h"
#include "core/Logging.h"
#include "scanner/PlateEvaluation.h"

#include <QJsonArray>

#include <opencv2/core.hpp>

#include <memory>

namespace {

// The engine over the model given with --model, or the app's "data.cnf".
std::unique_ptr<XPlateEngine> openEngine(CliContext &ctx, int *status)
{
    // given tells "--model" with an empty value apart from no --model at all.
    bool given = false;
    QString model = ctx.takeOption(QStringLiteral("--model"), &given);
    // "--model" followed by an empty value is a usage error (2) instead of falling back to the
    // app's model.
    if (given && model.isEmpty()) {
        *status = ctx.fail(QStringLiteral("Indicare il file del modello dopo --model"), 2);
        return nullptr;
    }
    if (!given) {
        // An empty path from AppResources means data.cnf was not found; the message suggests
        // --model.
        model = AppResources::path(QStringLiteral("data.cnf"));
        if (model.isEmpty()) {
            *status = ctx.fail(QStringLiteral("Modello non trovato: data.cnf (usare --model FILE)"));
            return nullptr;
        }
    }
    // The engine's progress lines join the diagnostics (--verbose), on standard error.
    if (lcScanner().isInfoEnabled()) {
        XDiagnostics::set_sink([](const std::string &line) {
            // trimmed drops the whitespace around each engine line, such as a trailing line end,
            // before it is logged.
            qCInfo(lcScanner).noquote() << QString::fromStdString(line).trimmed();
        });
    }
    // The scanner runs the engine on its one frame thread; the timings here do the same.
    cv::setNumThreads(1);
    auto engine = std::make_unique<XPlateEngine>(model.toStdString(), std::string());
    // A model file that exists but does not load fails with ctx.fail's default status.
    if (!engine->ok()) {
        *status = ctx.fail(QStringLiteral("Impossibile leggere il modello: %1").arg(model));
        return nullptr;
    }
    return engine;
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("sì") : QStringLiteral("no");
}

int plateRead(CliContext &ctx)
{
    // Flags are removed before openEngine takes --model; whatever still starts with "--"
    // afterwards is rejected as an unknown option.
    const bool square = ctx.takeFlag(QStringLiteral("--square"));
    const bool vote = ctx.takeFlag(QStringLiteral("--vote"));
    int status = 0;
    // The engine is opened before the images are checked, so a bad model is reported even when no
    // image is given.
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
    // Each file is read on its own; an unreadable image is reported and skipped, and the loop goes
    // on with the rest.
    for (const QString &file : std::as_const(ctx.args)) {
        cv::Mat image;
        if (!PlateEvaluation::loadImage(file, &image)) {
            allRead = false;
            if (ctx.json)
                results.append(QJsonObject{{"file", file}, {"errore", QStringLiteral("Immagine non leggibile")}});
            else
                ctx.err << QStringLiteral("Immagine non leggibile: %1").arg(file) << Qt::endl;
            continue;
        }
        // Without --vote the engine is reset before every image, so each crop is read alone; with
        // --vote its state carries from one image to the next, as for consecutive frames.
        if (!vote)
            engine->reset();
        const PlateReading r = PlateEvaluation::read(*engine, image, square);
        if (ctx.json) {
            // An invalid reading gives an empty plate in JSON and "-" in the text output.
            QJsonObject row{{"file", file}, {"plate", r.valid ? r.plate : QString()}, {"valid", r.valid},
                            {"ms", r.ms}};
            // A refused reading has no accuracies: the keys are left out in JSON and shown as "-"
            // in text.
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
    // Status 1 if any image could not be loaded, even when the others were read.
    return allRead ? 0 : 1;
}

QJsonObject tallyJson(const PlateTally &t)
{
    QJsonArray perPosition;
    // One share per position, in the order of t.positions.
    for (int count : t.positions)
        perPosition.append(t.share(count));
    QJsonObject pairs;
    // Each confusion key is copied with its count as a JSON number.
    for (auto it = t.confusions.cbegin(); it != t.confusions.cend(); ++it)
        pairs.insert(it.key(), it.value());
    return QJsonObject{{"crops", t.total},   {"exact", t.exact},          {"valid", t.valid},
                       {"accuracy", t.share(t.exact)}, {"positions", perPosition}, {"confusions", pairs}};
}

QString tallyText(const PlateTally &t)
{
    return QStringLiteral("%1/%2 esatte (%3%), %4 letture valide")
        .arg(t.exact)
        .arg(t.total)
        .arg(100.0 * t.share(t.exact), 0, 'f', 1)
        .arg(t.valid);
}

QString positionsText(const PlateTally &t)
{
    QStringList parts;
    // Positions are numbered from 1 in the text, one entry for each of the positionCount
    // positions.
    for (int i = 0; i < PlateTally::positionCount; ++i)
        parts << QStringLiteral("%1: %2%").arg(i + 1).arg(100.0 * t.share(t.positions[i]), 0, 'f', 1);
    return parts.join(QStringLiteral(", "));
}

int plateEval(CliContext &ctx)
{
    int status = 0;
    // The engine is opened before the folder argument is checked, as in plateRead.
    std::unique_ptr<XPlateEngine> engine = openEngine(ctx, &status);
    if (!engine)
        return status;
    if (ctx.args.size() != 1)
        return ctx.fail(QStringLiteral("Indicare una cartella con manifest.csv"), 2);
    QString error;
    const std::optional<PlateEvaluationResult> result =
        PlateEvaluation::evaluateFolder(*engine, ctx.args.first(), &error);
    // evaluateFolder returns no result and fills error when the folder cannot be evaluated.
    if (!result)
        return ctx.fail(error);
    const PlateEvaluationResult &e = *result;
    if (ctx.json) {
        QJsonArray misses;
        for (const PlateEvaluationMiss &m : e.misses)
            misses.append(QJsonObject{{"file", m.file}, {"expected", m.expected}, {"read", m.read}});
        ctx.printJson(QJsonObject{{"rect", tallyJson(e.rect)},
                                  {"square", tallyJson(e.square)},
                                  {"all", tallyJson(e.all)},
                                  {"unreadable", e.unreadable},
                                  {"secondLooks", e.secondLooks},
                                  {"msMedian", e.msMedian},
                                  {"msP95", e.msP95},
                                  {"cpuMsMedian", e.cpuMsMedian},
                                  {"cpuMsP95", e.cpuMsP95},
                                  {"misses", misses}});
        return 0;
    }
    ctx.out << QStringLiteral("Rettangolari: %1").arg(tallyText(e.rect)) << Qt::endl;
    ctx.out << QStringLiteral("Quadrate: %1").arg(tallyText(e.square)) << Qt::endl;
    ctx.out << QStringLiteral("Tutte: %1").arg(tallyText(e.all)) << Qt::endl;
    ctx.out << QStringLiteral("Caratteri esatti per posizione: %1").arg(positionsText(e.all)) << Qt::endl;
    const QList<QPair<QString, int>> confused = e.all.topConfusions();
    if (!confused.isEmpty()) {
        QStringList parts;
        // At most the first ten pairs are shown, in the order topConfusions returns them.
        for (qsizetype i = 0; i < confused.size() && i < 10; ++i)
            parts << QStringLiteral("%1 (%2)").arg(confused.at(i).first).arg(confused.at(i).second);
        ctx.out << QStringLiteral("Scambi più frequenti (atteso>letto): %1").arg(parts.join(QStringLiteral(", ")))
                << Qt::endl;
    }
    // Printed only when some manifest rows were dropped or some images could not be read.
    if (e.unreadable)
        ctx.out << QStringLiteral("Righe scartate o immagini non leggibili: %1").arg(e.unreadable) << Qt::endl;
    ctx.out << QStringLiteral("Tempo per ritaglio: mediana %1 ms, 95° percentile %2 ms (processore: %3 ms, %4 ms)")
                   .arg(e.msMedian, 0, 'f', 2).arg(e.msP95, 0, 'f', 2)
                   .arg(e.cpuMsMedian, 0, 'f', 2).arg(e.cpuMsP95, 0, 'f', 2)
            << Qt::endl;
    ctx.out << QStringLiteral("Seconda lettura: %1 ritagli su %2").arg(e.secondLooks).arg(e.all.total) << Qt::endl;
    // Status 0 whatever the accuracy; only setup errors fail.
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
