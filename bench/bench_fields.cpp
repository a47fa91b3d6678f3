// Colour-field generators: one run of each kind through RunEffect at 256,
// 1024 and 4096 pixels square (seamless, subtractive generator, variant 7),
// with their default records and a few heavier settings.
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "bench_store.h"
#include "catalogue.h"
#include "composite.h"
#include "descriptor.h"
#include "executor.h"
#include "imagestore.h"
#include "random.h"
#include "record.h"

namespace {

// Seventeen settings. The quality 2 and named-form or named-pattern rows set words whose meanings
// the kind defines; the names here are only labels.
const std::vector<BenchKind>& Kinds() {
    static const std::vector<BenchKind> kinds = {
        {"Noise", kNoiseId, {}},
        {"Noise cells 8 smooth 2", kNoiseId, {{"width", 8}, {"height", 8}, {"smoothness", 2}}},
        {"Blobs", kBlobsId, {}},
        {"Blobs radius 200", kBlobsId, {{"maximumRadius", 200}}},
        {"Plasma", kPlasmaId, {}},
        {"Plasma palette", kPlasmaId, {{"fixedColors", 0}}},
        {"Sine Plasma", kSinePlasmaId, {{"periodOfXSine", 3}, {"periodOfYSine", 5}}},
        {"Fractal Plasma", kFractalPlasmaId, {}},
        {"Fractal Plasma Best", kFractalPlasmaId, {{"quality", 2}}},
        {"Perlin Noise", kPerlinNoiseId, {}},
        {"Perlin Noise Best", kPerlinNoiseId, {{"quality", 2}}},
        {"Gradient Map Square", kGradientMapId, {}},
        {"Gradient Map Radial", kGradientMapId, {{"form", 1}}},
        {"Gradient Map Horizontal", kGradientMapId, {{"form", 2}}},
        {"Pattern Checkerboard", kPatternId, {}},
        {"Pattern Vertical Lines", kPatternId, {{"pattern", 4}}},
        {"Pattern Filled Circles", kPatternId, {{"pattern", 5}}},
    };
    return kinds;
}

void BM_FieldKind(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const BenchKind& kind = Kinds()[static_cast<size_t>(state.range(1))];
    // The image and the layer are zeroed only when the store is new. Their pages are first touched
    // here, outside the timing, instead of inside the first timed run.
    if (PrepareStore(side, 1, "fields")) {
        FillBytes(g_image, 0, static_cast<size_t>(g_imageBytes));  // touch the pages once
        FillBytes(g_layer, 0, static_cast<size_t>(g_imageBytes));
    }
    // The row's words are applied to the default record, and the timing happens in the shared
    // helper.
    RunKindBenchmark(state, kind.effectId, kind.name, kind.words);
}

// 3 sizes times 17 rows gives 51 registered runs, each with the arguments {side, row index}.
void FieldArgs(benchmark::internal::Benchmark* b) {
    for (int side : {256, 1024, 4096})
        for (int k = 0; k < static_cast<int>(Kinds().size()); ++k) b->Args({side, k});
}

}  // namespace

// Reported in milliseconds because of the 4096 sizes.
BENCHMARK(BM_FieldKind)->Apply(FieldArgs)->Unit(benchmark::kMillisecond);
