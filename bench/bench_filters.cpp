// Filters and special effects: one run of each kind through RunEffect at
// 256, 1024 and 4096 pixels square (seamless, subtractive generator), with
// their default records and a few heavier settings.
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "bench_store.h"
#include "catalogue.h"
#include "imagestore.h"

namespace {

// Twenty settings, each a kind's default record with the named words changed. A row's position is
// the benchmark's second argument.
const std::vector<BenchKind>& Kinds() {
    static const std::vector<BenchKind> kinds = {
        {"Blur", kBlurId, {}},
        {"Blur soft 2 hard 2", kBlurId, {{"softBlur", 2}, {"hardBlur", 2}}},
        {"Gaussian Blur poor 8", kGaussianBlurId, {{"radius", 8}}},
        {"Gaussian Blur good 8", kGaussianBlurId, {{"radius", 8}, {"poorQuality", 0}}},
        {"Unsharp Mask 150 r3", kUnsharpMaskId, {{"amount", 150}, {"radius", 3}}},
        {"Motion Blur 5", kMotionBlurId, {}},
        {"Motion Blur 20 at 30", kMotionBlurId, {{"length", 20}, {"angle", 30}}},
        {"Edge 1 1", kEdgeId, {{"xOffset", 1}, {"yOffset", 1}}},
        {"Bump", kBumpId, {}},
        {"Emboss", kEmbossId, {}},
        {"Emboss distance 4", kEmbossId, {{"distance", 4}}},
        {"Maximum 3", kMaximumId, {{"amount", 3}}},
        {"Minimum", kMinimumId, {}},
        {"Median", kMedianId, {}},
        {"Zoom 150", kZoomId, {{"zoomInPercents", 150}}},
        {"Zoom 150 bilinear", kZoomId, {{"zoomInPercents", 150}, {"antialiasing", 1}}},
        {"Rotate 30", kRotateId, {{"angle", 30}}},
        {"Seamless 64", kSeamlessId, {{"distribution", 64}}},
        {"Border 16", kBorderId, {{"size", 16}}},
        {"Tilt", kTiltId, {{"xOffset", 100}, {"yOffset", -60}}},
    };
    return kinds;
}

void BM_FilterKind(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const BenchKind& kind = Kinds()[static_cast<size_t>(state.range(1))];
    // Only the image gets noise; the layer is zeroed and the buffers are not filled here. A store
    // that PrepareStore reports as not new keeps its earlier contents.
    if (PrepareStore(side, 1, "filters")) {
        uint32_t seed = 99;
        for (int32_t i = 0; i < g_imageBytes; ++i) {
            seed = seed * 1664525u + 1013904223u;
            g_image[i] = static_cast<uint8_t>(seed >> 24);
        }
        FillBytes(g_layer, 0, static_cast<size_t>(g_imageBytes));
    }
    // The shared helper applies the row's words and runs the timed loop.
    RunKindBenchmark(state, kind.effectId, kind.name, kind.words);
}

}  // namespace

// ArgsProduct crosses the three sizes with rows 0 through 19, since CreateDenseRange includes both
// ends, giving 60 runs. Kinds() is called while the benchmark is being registered, so the table is
// built before main.
BENCHMARK(BM_FilterKind)
    ->ArgsProduct({{256, 1024, 4096}, benchmark::CreateDenseRange(0, static_cast<int>(Kinds().size()) - 1, 1)})
    ->Unit(benchmark::kMillisecond);
