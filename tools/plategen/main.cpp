// plategen: renders synthetic Italian plate crops.
//
//   plategen render --out DIR --count N [--seed S] [--shape rect|square|moto|mix]
//
// writes DIR/crops/NNNNNN.png and DIR/labels.csv ("file,plate,shape", paths relative to DIR).
#include "PlateRenderer.h"

#include <opencv2/imgcodecs.hpp>

#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "Uso: plategen render --out CARTELLA --count N [--seed S] [--shape rect|square|moto|mix]\n");
    return 2;
}

int renderCommand(int argc, char **argv)
{
    std::string out, shapeArg = "mix";
    long count = -1;
    unsigned long seed = 1;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc)
            return usage();
        if (a == "--out")
            out = argv[++i];
        else if (a == "--count")
            count = std::strtol(argv[++i], nullptr, 10);
        else if (a == "--seed")
            seed = std::strtoul(argv[++i], nullptr, 10);
        else if (a == "--shape")
            shapeArg = argv[++i];
        else
            return usage();
    }
    plategen::PlateShape fixedShape = plategen::PlateShape::Rectangular;
    const bool mixed = shapeArg == "mix";
    if (out.empty() || count < 0 || (!mixed && !plategen::shapeFromName(shapeArg, &fixedShape)))
        return usage();

    plategen::PlateRenderer renderer(static_cast<std::uint32_t>(seed));
    if (renderer.fontCount() == 0) {
        std::fprintf(stderr, "Nessun font disponibile per il disegno delle targhe\n");
        return 1;
    }
    if (!QDir().mkpath(QString::fromStdString(out + "/crops"))) {
        std::fprintf(stderr, "Impossibile creare la cartella %s\n", out.c_str());
        return 1;
    }
    std::ofstream labels(out + "/labels.csv");
    if (!labels) {
        std::fprintf(stderr, "Impossibile scrivere %s/labels.csv\n", out.c_str());
        return 1;
    }
    labels << "file,plate,shape\n";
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
    }
    return labels.good() ? 0 : 1;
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
    return usage();
}
