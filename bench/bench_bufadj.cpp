// Speed of the buffer effects, Sprites and the colour adjustments, each run
// through RunEffect, and of the smoothing passes, at 256 and 1024 pixels
// square, seamless on.
#include <benchmark/benchmark.h>

#include <cstring>
#include <utility>
#include <vector>

#include "catalogue.h"
#include "composite.h"
#include "descriptor.h"
#include "executor.h"
#include "bench_store.h"
#include "imagestore.h"
#include "random.h"
#include "record.h"
#include "smoothing.h"

namespace {

// One row of the table: the label shown in the report, the kind to run, and (word index, value)
// pairs written into that kind's default record before timing. For example, {3, 170} for Gamma
// Correction sets word 3 of the record to 170.
struct BenchKind {
    const char* name;
    int32_t effectId;
    std::vector<std::pair<int, int32_t>> words;
};

// The table is built once, on the first call. KindArgs passes a row's position as the second
// argument, so inserting or reordering rows changes which setting each registered benchmark times.
const std::vector<BenchKind>& Kinds() {
    static const std::vector<BenchKind> kinds = {
        {"Clear Image", kClearImageId, {}},
        {"Move to Buffer", kMoveToBufferId, {{3, 1}}},
        {"Exchange Buffer", kExchangeBufferId, {{3, 1}}},
        {"Connect Buffer", kConnectBufferId, {{3, 200}, {4, 5}, {5, -7}, {6, 12}, {7, 1}}},
        {"Connect Buffer mask", kConnectBufferId, {{3, 200}, {4, 5}, {5, -7}, {7, 1}, {8, 3}}},
        {"Add to Buffer", kAddToBufferId, {{3, 200}, {4, 5}, {5, -7}, {6, 2}, {7, 0}}},
        {"Sprites", kSpritesId, {{3, 1234}, {4, 32}, {5, 64}, {9, 0}, {11, 1}}},
        {"Gamma Correction", kGammaCorrectionId, {{3, 170}}},
        {"Brightness", kBrightnessId, {{3, 120}, {4, 80}, {5, 145}}},
        {"Threshold", kThresholdId, {{3, 40}, {4, 170}}},
        {"Threshold smooth 3", kThresholdId, {{3, 40}, {4, 170}, {5, 3}}},
        {"Inversion", kInversionId, {}},
        {"Contrast", kContrastId, {{3, 230}}},
        {"Colorize", kColorizeId, {{3, 300}, {4, 200}, {5, 100}}},
        {"Shifter", kShifterId, {{3, 3}, {4, -2}, {5, -7}, {6, 5}, {7, 14}, {8, -16}}},
        {"HSV", kHSVId, {{3, 250}, {4, 130}, {5, 90}}},
    };
    return kinds;
}

// The test picture: the image and the buffers hold different noise.
void Prepare(int side) {
    // When PrepareStore returns false the fill is skipped and the planes keep whatever they
    // already hold.
    if (!PrepareStore(side, 3, "bufadj")) return;
    // Every plane draws from one continuing sequence (seed * 69069 + 1, top byte kept). The image
    // and each buffer therefore get different noise, which the buffer kinds need so that mixing
    // two planes does real work.
    uint32_t seed = 777;
    std::vector<uint8_t*> planes{g_image};
    planes.insert(planes.end(), g_buffers.begin(), g_buffers.end());
    for (uint8_t* plane : planes)
        for (int i = 0; i < g_imageBytes; ++i) plane[i] = static_cast<uint8_t>((seed = seed * 69069u + 1u) >> 24);
}

// Each benchmark pairs one size with one row of Kinds(): the argument {1024, 7} times Gamma
// Correction on a 1024 x 1024 store.
void BM_Kind(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const BenchKind& kind = Kinds()[static_cast<size_t>(state.range(1))];
    Prepare(side);
    g_seamless = 1;
    g_randomGenerator = 1;
    EffectRecord* record = NewDefaultRecord(kind.effectId);
    // The clone is taken before the words are set, so working only receives them through the
    // memcpy inside the loop.
    EffectRecord* working = CloneRecord(record);
    for (auto [index, value] : kind.words) (*record)[index] = value;
    std::vector<uint8_t> original(g_image, g_image + g_imageBytes);
    for (auto _ : state) {
        // The picture and the working record are restored outside the timing, so every timed
        // RunEffect starts from identical input. Only the effect itself is measured, not the
        // copies.
        state.PauseTiming();
        std::memcpy(g_image, original.data(), original.size());
        std::memcpy(working, record, static_cast<size_t>(record->size));
        // The progress position is shared global state and would otherwise keep growing from one
        // run to the next.
        g_progressPos = 0;
        state.ResumeTiming();
        RunEffect(working);
        benchmark::ClobberMemory();
    }
    FreeRecord(working);
    FreeRecord(record);
    state.SetLabel(kind.name);
    // One item is one pixel, so the report shows pixels per second; a 1024 side counts 1,048,576
    // per iteration.
    state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
}

// 2 sizes times 16 rows gives 32 registered runs, each with the arguments {side, row index}.
void KindArgs(benchmark::internal::Benchmark* b) {
    for (int side : {256, 1024})
        for (size_t k = 0; k < Kinds().size(); ++k) b->Args({side, static_cast<int64_t>(k)});
}

// Captureless lambdas convert to plain function pointers, which lets kPasses be a constexpr array.
struct BenchPass {
    const char* name;
    void (*run)();
};
constexpr BenchPass kPasses[] = {
    {"BlurPass 1", [] { BlurPass(g_image, 1); }},
    {"HardBlurPass", [] { HardBlurPass(g_image); }},
    {"GaussianBlur 8/50", [] { GaussianBlur(8, 50); }},
    {"GaussianBlur 100/50", [] { GaussianBlur(100, 50); }},
    {"BoxBlur 8", [] { BoxBlur(8); }},
    {"BoxBlur 100", [] { BoxBlur(100); }},
};

// Unlike BM_Kind, the picture is not restored between iterations, so each pass works on the output
// of the one before.
void BM_Smoothing(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const BenchPass& pass = kPasses[state.range(1)];
    Prepare(side);
    g_seamless = 1;
    for (auto _ : state) {
        g_progressPos = 0;
        pass.run();
        benchmark::ClobberMemory();
    }
    state.SetLabel(pass.name);
    state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
}

// 2 sizes times 6 passes gives 12 registered runs.
void PassArgs(benchmark::internal::Benchmark* b) {
    for (int side : {256, 1024})
        for (size_t k = 0; k < std::size(kPasses); ++k) b->Args({side, static_cast<int64_t>(k)});
}

}  // namespace

BENCHMARK(BM_Smoothing)->Apply(PassArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Kind)->Apply(KindArgs)->Unit(benchmark::kMicrosecond);
