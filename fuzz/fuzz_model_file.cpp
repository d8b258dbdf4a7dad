// The plate model file ("data.cnf"): the text read into a configuration store, handed to the
// character classifier and to an engine, then one character and one plate crop read with it.
#include "AnprTestModels.h"

#include "anpr/XCharClassifier.h"
#include "anpr/XConfig.h"
#include "anpr/XPlateEngine.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const cv::Mat character = anprtest::code_image(12);
    static const cv::Mat rect = anprtest::rect_crop();
    static const cv::Mat square = anprtest::square_crop();

    const XConfig config = anprtest::config_from_text(std::string(reinterpret_cast<const char *>(data), size));

    XCharClassifier classifier;
    classifier.load(config);
    float score = 0.0f;
    (void)classifier.classify(character, XCharClassifier::characters(), score);

    // The crop shape follows the input so that both reading paths are taken.
    const bool useSquare = (size & 1) != 0;
    XPlateEngine engine(config, std::string());
    (void)engine.scan(useSquare ? square : rect, useSquare, true);
    return 0;
}
