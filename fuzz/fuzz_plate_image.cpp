// The plate reader on a picture: the bytes decoded as a PNG or JPEG image, then one scan (with
// the vote over the history) by an engine on the shipped model, loaded once.
#include "anpr/XPlateEngine.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Only the two formats the camera and the photo picker hand over: the other decoders are
// library code the app never feeds.
bool isPngOrJpeg(const std::uint8_t *data, std::size_t size)
{
    static const std::uint8_t png[] = {0x89, 'P', 'N', 'G'};
    static const std::uint8_t jpeg[] = {0xFF, 0xD8, 0xFF};
    return (size >= sizeof png && std::memcmp(data, png, sizeof png) == 0)
        || (size >= sizeof jpeg && std::memcmp(data, jpeg, sizeof jpeg) == 0);
}

XPlateEngine &engine()
{
    static XPlateEngine *instance = [] {
        auto *e = new XPlateEngine(MOTORINA_MODEL_PATH, std::string());
        if (!e->ok())
            std::abort(); // without the model the target would fuzz nothing
        return e;
    }();
    return *instance;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***argv)
{
    // The decoder's bound on a picture's size is read from the environment when OpenCV loads, so
    // the target starts itself again with the bound set: a header claiming a huge picture is then
    // refused instead of exhausting the fuzzer's memory.
    if (!std::getenv("OPENCV_IO_MAX_IMAGE_PIXELS")) {
        setenv("OPENCV_IO_MAX_IMAGE_PIXELS", "1048576", 1);
        execv("/proc/self/exe", *argv);
        std::abort();
    }
    cv::setNumThreads(1);
    engine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (!isPngOrJpeg(data, size))
        return 0;
    const std::vector<std::uint8_t> buffer(data, data + size);
    cv::Mat image;
    try {
        image = cv::imdecode(buffer, cv::IMREAD_COLOR);
    } catch (const cv::Exception &) {
        return 0; // a picture over the size bound
    }
    // Camera crops are small; a huge picture would only measure the decoder's memory use.
    if (image.empty() || image.total() > 1024 * 1024)
        return 0;
    const bool square = image.cols < 2 * image.rows;
    XPlateEngine &e = engine();
    (void)e.scan(image, square, true);
    e.reset();
    return 0;
}
