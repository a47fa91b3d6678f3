// The deformations: one run of each kind through RunEffect at 256, 1024 and
// 4096 pixels square (seamless, subtractive generator, variant 7), with their
// default records and a few heavier settings.
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "bench_store.h"
#include "catalogue.h"
#include "imagestore.h"

namespace {

// Here the words are named by their field names instead of by index. A row's position is the
// second benchmark argument, so reordering rows renames the results.
const std::vector<BenchKind>& Kinds() {
    static const std::vector<BenchKind> kinds = {
        {"Twirl", kTwirlId, {}},
        {"Twirl 4x4 cells unlocked", kTwirlId, {{"xAmount", 4}, {"yAmount", 4}, {"lockAngle", 0}}},
        {"Pinch", kPinchId, {}},
        {"Pinch 4x4 cells unlocked", kPinchId, {{"xAmount", 4}, {"yAmount", 4}, {"lockHeight", 0}}},
        {"Sine Distortion", kSineDistortionId, {}},
        {"Sine Distortion clamped", kSineDistortionId, {{"wrapAround", 0}}},
        {"Distortion by Buffer", kDistortionByBufferId, {}},
        {"Waves", kWavesId, {}},
        {"Kaleidoscope", kKaleidoscopeId, {}},
        {"Kaleidoscope 12 faces", kKaleidoscopeId, {{"faces", 1}, {"zoomFactor", 8}}},
        {"Divider", kDividerId, {}},
        {"Carpet", kCarpetId, {}},
        {"Offset", kOffsetId, {{"xOffset", 37}, {"yOffset", -11}}},
        {"Flip both", kFlipId, {{"flipHorizontal", 1}, {"flipVertical", 1}}},
        {"Glass", kGlassId, {}},
        {"Voxel", kVoxelId, {}},
        {"Scratch", kScratchId, {{"length", 16}}},
        {"Scratch gradient", kScratchId, {{"length", 16}, {"gradientLines", 1}}},
    };
    return kinds;
}

void BM_DeformKind(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const BenchKind& kind = Kinds()[static_cast<size_t>(state.range(1))];
    // Only a freshly prepared store is filled. The image and buffer 0 get different bytes from one
    // generator step, the layer is zeroed, and a store that already exists is left as it is.
    if (PrepareStore(side, 1, "deform")) {
        uint32_t seed = 99;
        for (int32_t i = 0; i < g_imageBytes; ++i) {
            seed = seed * 1664525u + 1013904223u;
            g_image[i] = static_cast<uint8_t>(seed >> 24);
            g_buffers[0][i] = static_cast<uint8_t>(seed >> 16);
        }
        FillBytes(g_layer, 0, static_cast<size_t>(g_imageBytes));
    }
    // The shared helper sets the named words on the kind's record and does the timing. This
    // function only chooses the row and the picture.
    RunKindBenchmark(state, kind.effectId, kind.name, kind.words);
}

// 3 sizes times 18 rows gives 54 registered runs, each with the arguments {side, row index}.
void DeformArgs(benchmark::internal::Benchmark* b) {
    for (int side : {256, 1024, 4096})
        for (int k = 0; k < static_cast<int>(Kinds().size()); ++k) b->Args({side, k});
}

}  // namespace

// Milliseconds rather than microseconds, because the 4096 runs take that long.
BENCHMARK(BM_DeformKind)->Apply(DeformArgs)->Unit(benchmark::kMillisecond);
