// The operations of the side-by-side comparison with OpenCV
// (bench/compare_opencv.sh), and the sample styles rendered whole: each with
// one thread (last argument 1) and with every processor (0).
//
//   BM_Compare/op/side/threads    op: 0 GaussianBlur radius 8, 1 BoxBlur
//                                 radius 8, 2 GaussianBlur radius 100,
//                                 3 CompositeLayer Normal opacity 200,
//                                 4 CompositeLayer Multiply, 5 memory copy;
//                                 edges clamped, as OpenCV's replicated border;
//                                 6 Twirl, 7 Pinch, 8 Waves, 9 Sine
//                                 Distortion, 10 Distortion by Buffer,
//                                 11 Kaleidoscope (default records, wrapping;
//                                 the peer is a bilinear remap over a map
//                                 made beforehand)
//                                 12 on: the filters and special effects in
//                                 kKindRows, each through RunEffect with its
//                                 record, edges clamped
//   BM_CompareCold/op/side/threads the deformations 6 .. 11 with the tables
//                                 kept from the run before forgotten (outside
//                                 the timing), as after an edit of the
//                                 kind's record: Twirl, Pinch and Waves build
//                                 theirs again; BM_Compare's rows run warm
//   BM_SampleStyle/n/side/threads a full render of sample style n
//   BM_FirstRender/n/side/threads the same on a store just allocated (its
//                                 page faults included)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_store.h"
#include "catalogue.h"
#include "composite.h"
#include "executor.h"
#include "fx_resample.h"
#include "imagestore.h"
#include "parallel.h"
#include "random.h"
#include "record.h"
#include "render.h"
#include "smoothing.h"
#include "stylefile.h"

namespace {

struct Threads {
    explicit Threads(int64_t n) { SetParallelThreads(static_cast<int32_t>(n)); }
    ~Threads() { SetParallelThreads(0); }
};

void Picture(int side) {
    if (!PrepareStore(side, 1, "compare")) return;
    uint32_t seed = 4242;
    for (int i = 0; i < g_imageBytes; ++i) {
        seed = seed * 1664525u + 1013904223u;
        g_image[i] = static_cast<uint8_t>(seed >> 24);
        g_buffers[0][i] = static_cast<uint8_t>(seed >> 16);
    }
}

struct Operation {
    const char* name;
    void (*run)();
};

// The default record of a kind, run once.
template <int32_t Id>
void RunDefault() {
    static EffectRecord* const record = NewDefaultRecord(Id);
    g_seamless = 1;
    RunEffect(record);
}

const Operation kOperations[] = {
    {"GaussianBlur 8", [] { GaussianBlur(8, 50); }},
    {"BoxBlur 8", [] { BoxBlur(8); }},
    {"GaussianBlur 100", [] { GaussianBlur(100, 50); }},
    {"Normal 200", [] {
         g_blendCode = kBlendNormal;
         g_opacity = 200;
         CompositeLayer(g_buffers[0]);
     }},
    {"Multiply", [] {
         g_blendCode = kBlendMultiply;
         g_opacity = 255;
         CompositeLayer(g_buffers[0]);
     }},
    {"memory copy", [] { FastCopy(g_layer, g_image, static_cast<size_t>(g_imageBytes)); }},
    {"Twirl", RunDefault<kTwirlId>},
    {"Pinch", RunDefault<kPinchId>},
    {"Waves", RunDefault<kWavesId>},
    {"Sine Distortion", RunDefault<kSineDistortionId>},
    {"Distortion by Buffer", RunDefault<kDistortionByBufferId>},
    {"Kaleidoscope", RunDefault<kKaleidoscopeId>},
};

// Filters and special effects beside their OpenCV peers: a kind's default
// record with the named words set.
const BenchKind kKindRows[] = {
    {"Gaussian Blur good 8", kGaussianBlurId, {{"radius", 8}, {"poorQuality", 0}}},
    {"Gaussian Blur poor 8", kGaussianBlurId, {{"radius", 8}}},
    {"Median", kMedianId, {}},
    {"Maximum", kMaximumId, {}},
    {"Minimum", kMinimumId, {}},
    {"Motion Blur 5", kMotionBlurId, {}},
    {"Motion Blur 10 at 30", kMotionBlurId, {{"length", 10}, {"angle", 30}}},
    {"Unsharp Mask 150 r3", kUnsharpMaskId, {{"amount", 150}, {"radius", 3}}},
    {"Emboss", kEmbossId, {}},
    {"Edge 1 0", kEdgeId, {{"xOffset", 1}}},
    {"Zoom 150", kZoomId, {{"zoomInPercents", 150}}},
    {"Zoom 150 bilinear", kZoomId, {{"zoomInPercents", 150}, {"antialiasing", 1}}},
    {"Rotate 30", kRotateId, {{"angle", 30}}},
};

EffectRecord* KindRecord(const BenchKind& kind) {
    EffectRecord* rec = NewDefaultRecord(kind.effectId);
    const KindDesc* desc = FindKind(kind.effectId);
    for (const auto& [name, value] : kind.words) (*rec)[FindWord(*desc, name)->index] = value;
    return rec;
}

constexpr int64_t kOperationCount = int64_t(std::size(kOperations));
constexpr int64_t kFirstDeformation = 6;  // Twirl .. Kaleidoscope: 6 .. 11

void CompareBenchmark(benchmark::State& state, bool cold) {
    const int64_t index = state.range(0);
    const int side = static_cast<int>(state.range(1));
    Threads threads(state.range(2));
    Picture(side);
    g_offsetX = g_offsetY = 0;
    g_progressStep = 0;
    if (index < kOperationCount) {
        const Operation& op = kOperations[index];
        for (auto _ : state) {
            if (cold) {
                state.PauseTiming();
                ForgetKeptTables();
                state.ResumeTiming();
            }
            g_seamless = 0;
            op.run();
            benchmark::ClobberMemory();
        }
        state.SetLabel(op.name);
    } else {
        const BenchKind& kind = kKindRows[index - kOperationCount];
        EffectRecord* rec = KindRecord(kind);
        for (auto _ : state) {
            g_seamless = 0;
            g_progressPos = 0;
            RunEffect(rec);
            benchmark::ClobberMemory();
        }
        FreeRecord(rec);
        state.SetLabel(kind.name);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
}

void BM_Compare(benchmark::State& state) { CompareBenchmark(state, false); }
void BM_CompareCold(benchmark::State& state) { CompareBenchmark(state, true); }

void CompareArgs(benchmark::internal::Benchmark* b) {
    for (int64_t side : {1024, 4096})
        for (int64_t op = 0; op < kOperationCount + int64_t(std::size(kKindRows)); ++op)
            for (int64_t threads : {1, 0}) b->Args({op, side, threads});
}

void ColdArgs(benchmark::internal::Benchmark* b) {
    for (int64_t side : {1024, 4096})
        for (int64_t op = kFirstDeformation; op < kOperationCount; ++op)
            for (int64_t threads : {1, 0}) b->Args({op, side, threads});
}

std::vector<std::filesystem::path> SampleStyles() {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(VE_SOURCE_DIR) / "resources/styles"))
        if (e.path().extension() == ".vef") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The style's script on a side x side store; the render may replace picture
// records, so the script holds copies that are freed afterwards.
bool LoadScript(const std::filesystem::path& path, int side, LoadedStyle& style) {
    if (ReadStyleFile(path.string(), style) != StyleError::None) return false;
    for (EffectRecord* r : g_effectList) FreeRecord(r);
    g_effectList.clear();
    for (auto& r : style.records) g_effectList.push_back(CloneRecord(r.get()));
    g_effectCount = static_cast<int32_t>(g_effectList.size());
    g_addingEffect = 0;
    g_seamlessFlags = style.seamlessFlags;
    g_randomGenerator = style.randomGenerator;
    g_bufferCount = style.bufferCount;
    return !AllocImageStore(side, side);
}

void FreeScript() {
    for (EffectRecord* r : g_effectList) FreeRecord(r);
    g_effectList.clear();
    g_effectCount = 0;
}

void StyleBenchmark(benchmark::State& state, bool fresh) {
    const auto styles = SampleStyles();
    const size_t index = static_cast<size_t>(state.range(0));
    const int side = static_cast<int>(state.range(1));
    if (index >= styles.size()) {
        state.SkipWithError("no such sample style");
        return;
    }
    Threads threads(state.range(2));
    InitBlendTables();
    LoadedStyle style;
    if (!LoadScript(styles[index], side, style)) {
        state.SkipWithError("style not loaded");
        return;
    }
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            FreeImageStore();
            state.ResumeTiming();
            AllocStoreOrExit(side);
        }
        SetRandomSeed(1);
        RunScript(true);
        benchmark::ClobberMemory();
    }
    FreeScript();
    // The next benchmark that uses the shared store builds its own.
    PrepareStore(1, 0, "styles");
    state.SetLabel(styles[index].filename().string());
}

void BM_SampleStyle(benchmark::State& state) { StyleBenchmark(state, false); }
void BM_FirstRender(benchmark::State& state) { StyleBenchmark(state, true); }

void StyleArgs(benchmark::internal::Benchmark* b) {
    for (int64_t side : {1024, 4096})
        for (int64_t style = 0; style < 4; ++style)
            for (int64_t threads : {1, 0}) b->Args({style, side, threads});
}

}  // namespace

BENCHMARK(BM_Compare)->Apply(CompareArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompareCold)->Apply(ColdArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SampleStyle)->Apply(StyleArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstRender)->Apply(StyleArgs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
