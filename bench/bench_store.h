// The benchmarks share one image store. Each file names itself as owner;
// the store is rebuilt (and the function returns true, so the caller fills
// its picture) whenever the side, the buffer count or the owner changes, so
// no benchmark measures a canvas another one left behind.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "composite.h"
#include "descriptor.h"
#include "executor.h"
#include "imagestore.h"
#include "random.h"

// A store of side x side; a benchmark cannot go on without it.
inline void AllocStoreOrExit(int side) {
    if (AllocImageStore(side, side)) {
        std::fprintf(stderr, "no image store of %d x %d\n", side, side);
        std::exit(1);
    }
}

inline bool PrepareStore(int side, int buffers, const char* owner) {
    static bool tables = false;
    static int currentSide = 0, currentBuffers = -1;
    static std::string currentOwner;
    if (!tables) {
        InitBlendTables();
        tables = true;
    }
    if (side == currentSide && buffers == currentBuffers && currentOwner == owner) return false;
    g_bufferCount = buffers;
    AllocStoreOrExit(side);
    currentSide = side;
    currentBuffers = buffers;
    currentOwner = owner;
    return true;
}

// A kind's benchmark: its label, its stored id and the words set.
struct BenchKind {
    const char* name;
    int32_t effectId;
    std::vector<std::pair<const char*, int32_t>> words;
};

// Runs the default record of a kind, variant 7 and the named words set, on
// a seamless canvas with the subtractive generator, once per iteration.
inline void RunKindBenchmark(benchmark::State& state, int32_t effectId, const char* label,
                             const std::vector<std::pair<const char*, int32_t>>& words) {
    EffectRecord* rec = NewDefaultRecord(effectId);
    if (!rec) {
        state.SkipWithError("kind not built");
        return;
    }
    const KindDesc* desc = FindKind(effectId);
    if (const WordDesc* variant = FindWord(*desc, "variant")) (*rec)[variant->index] = 7;
    for (const auto& [name, value] : words) (*rec)[FindWord(*desc, name)->index] = value;
    g_seamless = 1;
    g_randomGenerator = 1;
    for (auto _ : state) {
        g_progressPos = 0;
        RunEffect(rec);
        benchmark::ClobberMemory();
    }
    state.SetLabel(label);
    state.SetItemsProcessed(state.iterations() * int64_t(g_canvasWidth) * g_canvasHeight);
    FreeRecord(rec);
}
