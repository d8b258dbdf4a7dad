// Time of one scan on the crop sizes of the scanner, with a model of the trained shape: the
// localisation's reading alone, and with the second look taken to its end (no score counts as
// confident): the time of a crop that needs every cut.
#include "AnprTestModels.h"

#include "anpr/XPlateEngine.h"

#include <benchmark/benchmark.h>

namespace {

void scanCrop(benchmark::State &state, bool square, bool second_look = false)
{
    cv::setNumThreads(1); // one core, as on the phone's frame queue
    XConfig model = anprtest::config_from_text(anprtest::random_model_text());
    model["enable_second_look"].assign(second_look);
    model["second_look_min_score"].assign(2.0f);
    XPlateEngine engine(model, std::string());
    const cv::Mat crop = square ? anprtest::square_crop() : anprtest::rect_crop();
    bool valid = false;
    float min_acc = 0.0f, avg_acc = 0.0f;
    for (auto _ : state) {
        auto plate = engine.scan(crop, square, true, valid, min_acc, avg_acc);
        benchmark::DoNotOptimize(plate);
    }
    if (!valid)
        state.SkipWithError("the crop gave no reading");
    if (second_look && !engine.reader().took_second_look())
        state.SkipWithError("the second look was not taken");
}

void BM_ScanRect268x75(benchmark::State &state)
{
    scanCrop(state, false);
}

void BM_ScanSquare214x147(benchmark::State &state)
{
    scanCrop(state, true);
}

void BM_ScanRect268x75SecondLook(benchmark::State &state)
{
    scanCrop(state, false, true);
}

void BM_ScanSquare214x147SecondLook(benchmark::State &state)
{
    scanCrop(state, true, true);
}

} // namespace

BENCHMARK(BM_ScanRect268x75)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanSquare214x147)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanRect268x75SecondLook)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanSquare214x147SecondLook)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
