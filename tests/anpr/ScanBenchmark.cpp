// Time of one scan on the crop sizes of the scanner, with a model of the trained shape.
#include "AnprTestModels.h"

#include "anpr/XPlateEngine.h"

#include <benchmark/benchmark.h>

namespace {

void scanCrop(benchmark::State &state, bool square)
{
    cv::setNumThreads(1); // one core, as on the phone's frame queue
    XPlateEngine engine(anprtest::config_from_text(anprtest::random_model_text()), std::string());
    const cv::Mat crop = square ? anprtest::square_crop() : anprtest::rect_crop();
    bool valid = false;
    float min_acc = 0.0f, avg_acc = 0.0f;
    for (auto _ : state) {
        auto plate = engine.scan(crop, square, true, valid, min_acc, avg_acc);
        benchmark::DoNotOptimize(plate);
    }
    if (!valid)
        state.SkipWithError("the crop gave no reading");
}

void BM_ScanRect268x75(benchmark::State &state)
{
    scanCrop(state, false);
}

void BM_ScanSquare214x147(benchmark::State &state)
{
    scanCrop(state, true);
}

} // namespace

BENCHMARK(BM_ScanRect268x75)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanSquare214x147)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
