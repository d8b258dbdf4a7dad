// plategen: renders synthetic Italian plate crops.
//
//   plategen render --out DIR --count N [--seed S] [--shape rect|square|moto|mix] [--two-row SHARE]
//
// writes DIR/crops/NNNNNN.png, DIR/labels.csv ("file,plate,shape", shape rect|square|moto) and
// DIR/manifest.csv ("file,plate,shape", shape rect|square, as `plate eval` reads it). With "mix",
// SHARE (default 0.3) of the plates are two-row, half cars, half motorcycles.
//
//   plategen samples --out DIR --count N [--seed S] [--shape ...] [--two-row SHARE] [--settings FILE]
//
// renders N crops, runs the engine's plate localisation on each and labels the character images
// it makes by where each character was drawn (images of split or merged characters are left
// out); they go to DIR/chars/<class>/NNNNNN_K.pgm and DIR/samples.txt lists them as
// "<class><absolute path>" lines (classes: digits and lower-case letters), the trainer's input.
// Images of the rows that are no character (a band edge that joined the row), and the other
// character-sized blobs as tall as the characters (the band's "I", frame pieces), go to
// DIR/chars/non-caratteri/ with the class "#": no network's character, so every network learns
// to answer 0 to them.
//
//   plategen lettering --out FILE.png
//
// draws every character of the plate lettering in its shape variants (one row per variant), black
// on white, to check the glyphs by eye.
#include "CharacterSamples.h"
#include "PlateLettering.h"
#include "PlateRenderer.h"

#include "anpr/XConfig.h"

#include <opencv2/imgcodecs.hpp>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "Uso: plategen render --out CARTELLA --count N [--seed S] [--shape rect|square|moto|mix] [--two-row QUOTA]\n"
        "     plategen samples --out CARTELLA --count N [--seed S] [--shape rect|square|moto|mix] [--two-row QUOTA]\n"
        "                      [--settings FILE]\n"
        "     plategen lettering --out FILE.png\n");
    return 2;
}

struct Options {
    std::string out, shapeArg = "mix", settings;
    long count = -1;
    unsigned long seed = 1;
    plategen::PlateShape fixedShape = plategen::PlateShape::Rectangular;
    bool mixed = true;
    double twoRowShare = plategen::RenderSettings{}.twoRowShare;  // with "mix"
};

bool parseOptions(int argc, char **argv, bool allowSettings, Options *o)
{
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc)
            return false;
        if (a == "--out")
            o->out = argv[++i];
        else if (a == "--count")
            o->count = std::strtol(argv[++i], nullptr, 10);
        else if (a == "--seed")
            o->seed = std::strtoul(argv[++i], nullptr, 10);
        else if (a == "--shape")
            o->shapeArg = argv[++i];
        else if (a == "--two-row") {
            char *end = nullptr;
            o->twoRowShare = std::strtod(argv[++i], &end);
            if (end == argv[i] || *end != 0 || !(o->twoRowShare >= 0.0 && o->twoRowShare <= 1.0))
                return false;
        }
        else if (allowSettings && a == "--settings")
            o->settings = argv[++i];
        else
            return false;
    }
    o->mixed = o->shapeArg == "mix";
    return !o->out.empty() && o->count >= 0 && (o->mixed || plategen::shapeFromName(o->shapeArg, &o->fixedShape));
}

// The renderer of a command's options; none (with the message written) when no font is installed.
std::unique_ptr<plategen::PlateRenderer> makeRenderer(const Options &o)
{
    plategen::RenderSettings settings;
    settings.twoRowShare = o.twoRowShare;
    auto renderer = std::make_unique<plategen::PlateRenderer>(static_cast<std::uint32_t>(o.seed),
                                                              plategen::defaultFontFiles(), settings);
    if (renderer->fontCount() == 0) {
        std::fprintf(stderr, "Nessun font disponibile per il disegno delle targhe\n");
        return nullptr;
    }
    return renderer;
}

int renderCommand(int argc, char **argv)
{
    Options o;
    if (!parseOptions(argc, argv, false, &o))
        return usage();
    const std::string out = o.out;
    const long count = o.count;
    const bool mixed = o.mixed;
    const plategen::PlateShape fixedShape = o.fixedShape;

    const std::unique_ptr<plategen::PlateRenderer> made = makeRenderer(o);
    if (!made)
        return 1;
    plategen::PlateRenderer &renderer = *made;
    if (!QDir().mkpath(QString::fromStdString(out + "/crops"))) {
        std::fprintf(stderr, "Impossibile creare la cartella %s\n", out.c_str());
        return 1;
    }
    std::ofstream labels(out + "/labels.csv");
    std::ofstream manifest(out + "/manifest.csv");
    if (!labels || !manifest) {
        std::fprintf(stderr, "Impossibile scrivere %s/labels.csv\n", out.c_str());
        return 1;
    }
    labels << "file,plate,shape\n";
    manifest << "file,plate,shape\n";
    for (long i = 0; i < count; ++i) {
        const plategen::PlateShape shape = mixed ? renderer.randomShape() : fixedShape;
        const std::string text = renderer.randomPlateText(shape);
        const cv::Mat crop = renderer.render(text, shape);
        char name[32];
        std::snprintf(name, sizeof name, "crops/%06ld.png", i);
        if (crop.empty() || !cv::imwrite(out + "/" + name, crop)) {
            std::fprintf(stderr, "Impossibile scrivere %s/%s\n", out.c_str(), name);
            return 1;
        }
        labels << name << ',' << text << ',' << plategen::shapeName(shape) << '\n';
        manifest << name << ',' << text << ',' << (shape == plategen::PlateShape::Rectangular ? "rect" : "square") << '\n';
    }
    return labels.good() && manifest.good() ? 0 : 1;
}

// Settings of the localisation: the model's keys when a settings file is given.
XConfig localisationSettings(const std::string &path, bool *ok)
{
    XConfig config;
    *ok = true;
    if (!path.empty())
        *ok = config.load_from_file(path);
    else {
        config["expected_characters"].assign(7);
        config["min_characters"].assign(5);
    }
    return config;
}

int samplesCommand(int argc, char **argv)
{
    Options o;
    if (!parseOptions(argc, argv, true, &o))
        return usage();
    bool settingsOk = false;
    XConfig config = localisationSettings(o.settings, &settingsOk);
    if (!settingsOk) {
        std::fprintf(stderr, "Impossibile leggere le impostazioni %s\n", o.settings.c_str());
        return 1;
    }
    const std::unique_ptr<plategen::PlateRenderer> made = makeRenderer(o);
    if (!made)
        return 1;
    plategen::PlateRenderer &renderer = *made;
    const QString root = QDir(QString::fromStdString(o.out)).absolutePath();
    if (!QDir().mkpath(root + "/chars")) {
        std::fprintf(stderr, "Impossibile creare la cartella %s\n", o.out.c_str());
        return 1;
    }
    const std::string base = root.toStdString();
    std::ofstream list(base + "/samples.txt");
    if (!list) {
        std::fprintf(stderr, "Impossibile scrivere %s/samples.txt\n", base.c_str());
        return 1;
    }
    plategen::CharacterCutter cutter(config);
    long kept = 0, written = 0, others = 0;
    // One image into DIR/chars/<folder>/ and its line into the list.
    auto writeSample = [&](char label, const std::string &folder, const std::string &name, const cv::Mat &image) {
        const std::string dir = base + "/chars/" + folder;
        if (!QDir().mkpath(QString::fromStdString(dir)))
            return false;
        const std::string path = dir + "/" + name;
        if (!cv::imwrite(path, image)) {
            std::fprintf(stderr, "Impossibile scrivere %s\n", path.c_str());
            return false;
        }
        list << label << path << '\n';
        return true;
    };
    std::vector<plategen::CharacterCutter::LabelledImage> labelled;
    for (long i = 0; i < o.count; ++i) {
        const plategen::PlateShape shape = o.mixed ? renderer.randomShape() : o.fixedShape;
        const std::string text = renderer.randomPlateText(shape);
        const cv::Mat crop = renderer.render(text, shape);
        if (!cutter.cutByPosition(crop, shape, text, renderer.characterCentres(), &labelled))
            continue;
        char name[48];
        bool any = false;
        for (size_t k = 0; k < labelled.size(); ++k) {
            const char plateChar = labelled[k].plateChar;
            if (plateChar == 0) {
                std::snprintf(name, sizeof name, "%06ld_r%zu.pgm", i, k);
                if (!writeSample(plategen::CharacterCutter::kLookalikeClass, "non-caratteri", name, labelled[k].image))
                    return 1;
                ++others;
                continue;
            }
            const char label = plategen::CharacterCutter::sampleClass(plateChar);
            std::snprintf(name, sizeof name, "%06ld_%zu.pgm", i, k);
            if (!writeSample(label, std::string(1, label), name, labelled[k].image))
                return 1;
            ++written;
            any = true;
        }
        if (!any)
            continue;
        ++kept;
        const std::vector<cv::Mat> lookalikes = cutter.lookalikes();
        for (size_t k = 0; k < lookalikes.size(); ++k) {
            std::snprintf(name, sizeof name, "%06ld_x%zu.pgm", i, k);
            if (!writeSample(plategen::CharacterCutter::kLookalikeClass, "non-caratteri", name, lookalikes[k]))
                return 1;
            ++others;
        }
    }
    std::printf("%ld ritagli su %ld con caratteri localizzati, %ld campioni di caratteri, %ld sagome che non sono "
                "caratteri\n",
                kept, o.count, written, others);
    return list.good() ? 0 : 1;
}

int letteringCommand(int argc, char **argv)
{
    if (argc != 4 || std::string(argv[2]) != "--out")
        return usage();
    const std::string characters = "0123456789" + plategen::plateLetters();
    const std::vector<plategen::LetteringStyle> styles = plategen::letteringStyleRange();
    const double h = 70, w = 36, pitch = 46;
    QImage sheet(static_cast<int>(pitch * static_cast<double>(characters.size()) + 10),
                 static_cast<int>(static_cast<double>(styles.size()) * (h + 20) + 10), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (size_t row = 0; row < styles.size(); ++row)
        for (size_t i = 0; i < characters.size(); ++i) {
            QPainterPath glyph = plategen::plateGlyph(characters[i], styles[row], w, h);
            glyph.translate(10 + pitch * static_cast<double>(i) + w / 2, 15 + static_cast<double>(row) * (h + 20) + h / 2);
            p.drawPath(glyph);
        }
    p.end();
    if (!sheet.save(QString::fromLocal8Bit(argv[3]))) {
        std::fprintf(stderr, "Impossibile scrivere %s\n", argv[3]);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    if (command == "render")
        return renderCommand(argc, argv);
    if (command == "samples")
        return samplesCommand(argc, argv);
    if (command == "lettering")
        return letteringCommand(argc, argv);
    return usage();
}
