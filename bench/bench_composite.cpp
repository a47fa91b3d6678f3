// Compositing speed: CompositeLayer for every blend mode, at 256 and 1024
// pixels square, seamless on.
#include <benchmark/benchmark.h>

#include "catalogue.h"
#include "composite.h"
#include "bench_store.h"
#include "imagestore.h"

namespace {

// The image and the layer take the high and the middle byte of the same generator step, so the two
// planes differ at every pixel.
void Prepare(int side) {
    if (!PrepareStore(side, 1, "composite")) return;
    uint32_t seed = 12345;
    for (int i = 0; i < g_imageBytes; ++i) {
        seed = seed * 1664525u + 1013904223u;
        g_image[i] = static_cast<uint8_t>(seed >> 24);
        g_layer[i] = static_cast<uint8_t>(seed >> 16);
    }
}

void BM_CompositeLayer(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const int position = static_cast<int>(state.range(1));
    Prepare(side);
    // The same position picks both the blend code and its label, so g_blendCodes and g_blendNames
    // must stay in the same order.
    g_blendCode = g_blendCodes[position];
    g_opacity = 200;
    // Nonzero offsets with seamless on mean the layer is placed off-centre rather than exactly on
    // top of the image.
    g_offsetX = 3;
    g_offsetY = -5;
    g_seamless = 1;
    for (auto _ : state) {
        CompositeLayer(g_layer);
        benchmark::ClobberMemory();
    }
    state.SetLabel(g_blendNames[position]);
    state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
}

// 2 sizes times kBlendModeCount modes, each run with the arguments {side, mode}.
void CompositeArgs(benchmark::internal::Benchmark* b) {
    for (int side : {256, 1024})
        for (int mode = 0; mode < kBlendModeCount; ++mode) b->Args({side, mode});
}

}  // namespace

BENCHMARK(BM_CompositeLayer)->Apply(CompositeArgs)->Unit(benchmark::kMicrosecond);
