// Stroke and curve generators: one run of each kind's default record
// (variant 7, seamless, subtractive generator) at 256 and 1024 pixels square,
// with the default brush and with a thickness of 8.
#include <benchmark/benchmark.h>

#include "catalogue.h"
#include "composite.h"
#include "descriptor.h"
#include "executor.h"
#include "bench_store.h"
#include "imagestore.h"
#include "random.h"
#include "record.h"

namespace {

struct Kind {
    int id;
    const char* name;
};
constexpr Kind kKinds[] = {{kLinesId, "Lines"},     {kPointsId, "Points"}, {kCirclesId, "Circles"},
                           {kRectanglesId, "Rectangles"}, {kSplinesId, "Splines"}, {kWormsId, "Worms"},
                           {kFibersId, "Fibers"}, {kTreesId, "Trees"}};

void Prepare(int side) {
    if (!PrepareStore(side, 1, "strokes")) return;
    FillBytes(g_image, 0, static_cast<size_t>(g_imageBytes));  // touch the pages once
    FillBytes(g_layer, 0, static_cast<size_t>(g_imageBytes));
}

void BM_StrokeKind(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const Kind& kind = kKinds[state.range(1)];
    const int thickness = static_cast<int>(state.range(2));
    Prepare(side);
    RunKindBenchmark(state, kind.id, kind.name, {{"thickness", thickness}});
}

void StrokeArgs(benchmark::internal::Benchmark* b) {
    for (int side : {256, 1024})
        for (int k = 0; k < 8; ++k)
            for (int thickness : {1, 8}) b->Args({side, k, thickness});
}

}  // namespace

BENCHMARK(BM_StrokeKind)->Apply(StrokeArgs)->Unit(benchmark::kMicrosecond);
