// A full GenerateImage of a small script, at 256 and 1024 pixels square.
#include <benchmark/benchmark.h>

#include "catalogue.h"
#include "composite.h"
#include "descriptor.h"
#include "fx_buffer.h"
#include "bench_store.h"
#include "imagestore.h"
#include "random.h"
#include "render.h"

namespace {

// Lines, Circles, Splines, Move to Buffer, Inversion, Connect Buffer: the
// kinds of the script that this build has.
void BuildScript() {
    for (EffectRecord* r : g_effectList) FreeRecord(r);
    g_effectList.clear();
    for (int id : {kLinesId, kCirclesId, kSplinesId, kMoveToBufferId, kInversionId, kConnectBufferId}) {
        if (EffectRecord* r = NewDefaultRecord(id)) {
            if (id == kConnectBufferId) RecordAs<ConnectBufferRecord>(*r).composite.blendCode = kBlendNormal;
            g_effectList.push_back(r);
        }
    }
    g_effectCount = static_cast<int32_t>(g_effectList.size());
    g_seamlessFlags.assign(g_effectList.size(), 1);
    g_addingEffect = 0;
}

void BM_GenerateImage(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    PrepareStore(side, 3, "render");
    BuildScript();
    g_fullRender = 1;
    g_randomGenerator = 1;
    for (auto _ : state) {
        GenerateImage();
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(g_effectCount) + " entries");
    state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
}

}  // namespace

BENCHMARK(BM_GenerateImage)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
