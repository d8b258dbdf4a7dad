// scanvideo: writes a test video for the plate scanner and the truth of every frame.
#include "ScanVideo.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    // Uses the offscreen platform unless the user chose one, so the tool runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("scanvideo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Scrive un video di prova per lo scanner targhe (MJPG in AVI) e la verità di ogni fotogramma."));
    parser.addHelpOption();
    // Neither --out nor --truth has a default; both are required below.
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("File video da scrivere (.avi)."), QStringLiteral("FILE"));
    const QCommandLineOption truth(QStringLiteral("truth"), QStringLiteral("File CSV frame,plate,readable."), QStringLiteral("FILE"));
    const QCommandLineOption frames(QStringLiteral("frames"), QStringLiteral("Numero di fotogrammi (300)."), QStringLiteral("N"),
                                    QStringLiteral("300"));
    const QCommandLineOption width(QStringLiteral("width"), QStringLiteral("Larghezza (1280)."), QStringLiteral("PX"), QStringLiteral("1280"));
    const QCommandLineOption height(QStringLiteral("height"), QStringLiteral("Altezza (720)."), QStringLiteral("PX"), QStringLiteral("720"));
    const QCommandLineOption fps(QStringLiteral("fps"), QStringLiteral("Fotogrammi al secondo (30)."), QStringLiteral("N"), QStringLiteral("30"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seme del generatore (1)."), QStringLiteral("S"), QStringLiteral("1"));
    const QCommandLineOption plates(QStringLiteral("plates"), QStringLiteral("Numero di targhe, una dopo l'altra (5)."),
                                    QStringLiteral("K"), QStringLiteral("5"));
    const QCommandLineOption shape(QStringLiteral("shape"),
                                   QStringLiteral("Forma delle targhe e del mirino: rect (una riga) o square (due righe)."),
                                   QStringLiteral("FORMA"), QStringLiteral("rect"));
    parser.addOptions({out, truth, frames, width, height, fps, seed, plates, shape});
    // process() handles --help and reports unknown options itself, exiting the program.
    parser.process(app);

    // Usage errors exit with 2; failures in generating or writing exit with 1.
    if (!parser.isSet(out) || !parser.isSet(truth)) {
        std::fprintf(stderr, "Indicare --out FILE.avi e --truth FILE.csv.\n");
        return 2;
    }
    scanvideo::Options options;
    // Each flag records whether its field parsed; they are checked only after the shape, so a bad
    // shape is reported first.
    bool ok[6] = {};
    options.frames = parser.value(frames).toInt(&ok[0]);
    options.width = parser.value(width).toInt(&ok[1]);
    options.height = parser.value(height).toInt(&ok[2]);
    options.fps = parser.value(fps).toDouble(&ok[3]);
    // Parsed unsigned, so a negative seed fails the check.
    options.seed = parser.value(seed).toUInt(&ok[4]);
    options.plates = parser.value(plates).toInt(&ok[5]);
    const QString shapeName = parser.value(shape);
    if (shapeName != QLatin1String("rect") && shapeName != QLatin1String("square")) {
        std::fprintf(stderr, "Forma non valida: rect o square.\n");
        return 2;
    }
    // Maps the name to the Options code: 1 for one-row, 2 for two-row.
    options.shape = shapeName == QLatin1String("square") ? 2 : 1;
    for (bool b : ok) {
        if (!b) {
            std::fprintf(stderr, "Valore numerico non valido.\n");
            return 2;
        }
    }
    // generate applies its own range checks, such as even sizes, and reports them as an error.
    const scanvideo::Result result = scanvideo::generate(options, parser.value(out));
    if (!result.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(result.error));
        return 1;
    }
    // The CSV is written only once the video succeeded.
    if (!scanvideo::writeTruthCsv(result.truth, parser.value(truth))) {
        std::fprintf(stderr, "Impossibile scrivere «%s».\n", qPrintable(parser.value(truth)));
        return 1;
    }
    // Counts readable frames for the one-line summary.
    int readable = 0;
    for (const scanvideo::FrameTruth &t : result.truth)
        readable += t.readable ? 1 : 0;
    std::printf("%d fotogrammi, %d targhe, %d leggibili\n", int(result.truth.size()), int(result.plates.size()), readable);
    return 0;
}
