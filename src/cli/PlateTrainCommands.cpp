/*
 * Trains the plate engine's character classifier from a list of sample images and writes the
 * result as a model file. Options are taken and checked first; the settings come from the
 * --settings file or from putDefaultSettings, and the classifier is loaded from them before an
 * XCharTrainer is built over it. While training, the diagnostics sink sends progress lines to
 * standard output, or to standard error with --json, and it is cleared right after. The
 * classifier's config is then saved to --out and loaded again through XPlateEngine, so a file that
 * does not load as a model is reported as a failure.
 */
#include "cli/CliCommand.h"

#include "anpr/XCharClassifier.h"
#include "anpr/XCharTrainer.h"
#include "anpr/XConfig.h"
#include "anpr/XDiagnostics.h"
#include "anpr/XPlateEngine.h"

#include <opencv2/core/utility.hpp>

#include <QFileInfo>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The settings for Italian plates that a trained model carries unless --settings gives others.
void putDefaultSettings(XConfig &config)
{
    config["force_country_format"].assign(std::string("it"));
    config["expected_characters"].assign(7);
    config["min_characters"].assign(5);
    config["force_italian_lastchars"].assign(true);
    config["enable_italian_spaced_letters"].assign(false);
    config["enable_swedish_plate_support"].assign(false);
}

// A character image of the sample list as an 8-bit grey matrix (empty when it cannot be read).
cv::Mat loadSampleImage(const std::string &path)
{
    QImage image(QString::fromStdString(path));
    if (image.isNull())
        return {};
    image = image.convertToFormat(QImage::Format_Grayscale8);
    // The matrix wraps the QImage's pixels with its bytesPerLine as the row step, since rows can
    // be padded beyond the width; clone copies them, so the result does not depend on image, which
    // is destroyed on return.
    const cv::Mat view(image.height(), image.width(), CV_8UC1, const_cast<uchar *>(image.constBits()),
                       static_cast<size_t>(image.bytesPerLine()));
    return view.clone();
}

int plateTrain(CliContext &ctx)
{
    bool outGiven = false, confusionGiven = false, seedGiven = false, settingsGiven = false;
    const QString out = ctx.takeOption(QStringLiteral("--out"), &outGiven);
    const QString confusion = ctx.takeOption(QStringLiteral("--confusion"), &confusionGiven);
    const QString seedText = ctx.takeOption(QStringLiteral("--seed"), &seedGiven);
    const QString settings = ctx.takeOption(QStringLiteral("--settings"), &settingsGiven);
    // Every known option is taken first, so anything left that starts with "--" is unknown and
    // gives status 2.
    for (const QString &arg : std::as_const(ctx.args))
        if (arg.startsWith(QStringLiteral("--")))
            return ctx.fail(QStringLiteral("Opzione sconosciuta: %1").arg(arg), 2);
    if (ctx.args.size() != 1)
        return ctx.fail(QStringLiteral("Indicare un elenco di campioni"), 2);
    // --out is required; an empty value counts as missing.
    if (!outGiven || out.isEmpty())
        return ctx.fail(QStringLiteral("Indicare il file del modello da scrivere con --out"), 2);
    if (confusionGiven && confusion.isEmpty())
        return ctx.fail(QStringLiteral("Indicare il file dopo --confusion"), 2);
    bool seedOk = true;
    // Without --seed the seed is 1; text that toUInt cannot read, such as "abc" or "-3", is a
    // usage error.
    const uint seed = seedGiven ? seedText.toUInt(&seedOk) : 1u;
    if (!seedOk)
        return ctx.fail(QStringLiteral("Seme non valido: %1").arg(seedText), 2);
    const QString samples = ctx.args.first();
    // Checked before any setup, so a missing sample list fails before the settings are read or
    // training starts.
    if (!QFileInfo(samples).isReadable())
        return ctx.fail(QStringLiteral("Impossibile leggere l'elenco dei campioni: %1").arg(samples));

    XConfig config;
    if (settingsGiven) {
        // --settings with an empty value and a file that will not load both end with the same
        // message.
        if (settings.isEmpty() || !config.load_from_file(settings.toStdString()))
            return ctx.fail(QStringLiteral("Impossibile leggere le impostazioni: %1").arg(settings));
    } else {
        putDefaultSettings(config);
    }

    // The trainer's progress lines: standard output, or standard error when stdout carries JSON.
    FILE *progress = ctx.json ? stderr : stdout;
    // Flushed first, because the sink writes straight to the C stream and must not overtake text
    // still buffered in ctx.out.
    ctx.out.flush();
    XDiagnostics::set_sink([progress](const std::string &line) {
        std::fwrite(line.data(), 1, line.size(), progress);
        std::fflush(progress);
    });

    XCharClassifier classifier;
    // The classifier is loaded from the config before the trainer is built over it.
    classifier.load(config);
    XCharTrainer trainer(classifier);
    trainer.set_image_loader(loadSampleImage);
    if (confusionGiven)
        trainer.set_confusion_path(confusion.toStdString());
    // One thread: OpenCV's parallel sums (PCA) would otherwise make the model differ from run
    // to run in its last digits, and the same samples and seed must give the same file.
    cv::setNumThreads(1);
    std::srand(seed);
    const XCharTrainer::Results results = trainer.train(samples.toStdString());
    // The sink is cleared so that the trainer's progress lines stop here.
    XDiagnostics::set_sink({});

    // Fewer than two readable samples is a failure, and no model file is written.
    if (results.samples < 2)
        return ctx.fail(QStringLiteral("Campioni insufficienti per l'addestramento (%1 leggibili)").arg(results.samples));
    // The trained model is saved as the classifier's config.
    if (!classifier.config().save_to_file(out.toStdString()))
        return ctx.fail(QStringLiteral("Impossibile scrivere il modello: %1").arg(out));
    // The written file must load as a model.
    XPlateEngine check(out.toStdString(), std::string());
    // The reloaded model must both load and have a PCA projection in its classifier.
    if (!check.ok() || !check.reader().classifier.pca())
        return ctx.fail(QStringLiteral("Il modello scritto non si carica: %1").arg(out));

    if (ctx.json) {
        ctx.printJson(QJsonObject{{"model", out},
                                  {"samples", static_cast<qint64>(results.samples)},
                                  {"inputs", results.selected},
                                  {"tp", results.true_positives},
                                  {"fp", results.false_positives},
                                  {"fn", results.misses},
                                  {"tpr", results.tpr}});
    } else {
        ctx.out << QStringLiteral("Modello scritto in %1: %2 campioni, %3 ingressi per rete, %4% corretti sul test")
                       .arg(out)
                       .arg(results.samples)
                       .arg(results.selected)
                       .arg(results.tpr, 0, 'f', 2)
                << Qt::endl;
    }
    return 0;
}

QList<CliCommand> plateTrainCommands()
{
    return {
        {"plate train", "plate train ELENCO --out FILE [--confusion FILE] [--seed N] [--settings FILE] [--json]",
         "Addestra proiezione e reti dei caratteri sui campioni dell'elenco e scrive il modello", plateTrain},
    };
}

const CliRegistration registration(plateTrainCommands);

} // namespace
