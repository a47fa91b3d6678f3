// A tiny GIF file that declares a huge picture (no image data): what the GIF
// reader and the picture loader cost for it, against writing the same planes
// once (fresh zeroed blocks of the 3-byte and the 4-byte planes, each set
// with memset over bands of rows as the loader writes them), at
// 20000 x 20000 and 32768 x 16000. Most of a fresh plane's cost is the first
// touch of its pages; BM_GifBombPlanesOnceSmallPages shows it with the
// 4 KiB pages of a plain allocation, written on one thread.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gifreader.h"
#include "imagefile.h"
#include "imagestore.h"
#include "parallel.h"
#include "zeroedblock.h"

namespace {

std::vector<uint8_t> DeclaringGif(int w, int h) {
    const auto lo = [](int v) { return static_cast<uint8_t>(v & 255); };
    const auto hi = [](int v) { return static_cast<uint8_t>(v >> 8); };
    return {'G', 'I', 'F', '8', '9', 'a', lo(w), hi(w), lo(h), hi(h), 0x80, 0, 0, 200, 10, 30, 0, 0, 0,
            ',',  0,   0,   0,   0,   lo(w), hi(w), lo(h), hi(h), 0, 2, 0, ';'};
}

std::string WrittenGif(int w, int h) {
    const std::string path = "/tmp/ve_bench_bomb_" + std::to_string(::getpid()) + "_" + std::to_string(w) + ".gif";
    const std::vector<uint8_t> bytes = DeclaringGif(w, h);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

void BM_GifBombRead(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const std::vector<uint8_t> bytes = DeclaringGif(w, h);
    SetMemoryBudget(uint64_t(16) << 30);
    for (auto _ : state) {
        GifMemoryStream in(bytes);
        CGifReader reader;
        int32_t gw = 0, gh = 0;
        const ZeroedBlock rgb = reader.GIFRead(in, "bomb.gif", gw, gh);
        if (!rgb) state.SkipWithError(reader.ErrorText().c_str());
        benchmark::DoNotOptimize(rgb.get());
    }
    SetMemoryBudget(0);
}

void BM_GifBombLoad(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const std::string path = WrittenGif(w, h);
    SetMemoryBudget(uint64_t(16) << 30);
    for (auto _ : state) {
        Picture p;
        std::string error;
        if (!LoadPictureFile(path, p, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(p.pixels.data());
    }
    SetMemoryBudget(0);
    std::remove(path.c_str());
}

// The floor: both planes allocated and written once.
void BM_GifBombPlanesOnce(benchmark::State& state) {
    const int h = static_cast<int>(state.range(1));
    const size_t row = size_t(state.range(0));
    for (auto _ : state) {
        const ZeroedBlock rgb = MakeZeroedBlock(row * h * 3), pixels = MakeZeroedBlock(row * h * 4);
        for (auto [plane, bytes] : {std::pair{rgb.get(), row * 3}, std::pair{pixels.get(), row * 4}})
            ForEachBand(h, RowsPerBand(int64_t(bytes)), [&](int32_t begin, int32_t end) {
                std::memset(plane + size_t(begin) * bytes, 7, size_t(end - begin) * bytes);
            });
        benchmark::DoNotOptimize(rgb.get());
        benchmark::DoNotOptimize(pixels.get());
    }
}

void BM_GifBombPlanesOnceSmallPages(benchmark::State& state) {
    const size_t count = size_t(state.range(0)) * size_t(state.range(1));
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> rgb(new uint8_t[count * 3]);
        std::memset(rgb.get(), 7, count * 3);
        std::vector<uint8_t> pixels(count * 4, 0);
        benchmark::DoNotOptimize(rgb.get());
        benchmark::DoNotOptimize(pixels.data());
    }
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({20000, 20000})->Args({32768, 16000})->Unit(benchmark::kMillisecond)->Iterations(2);
}

BENCHMARK(BM_GifBombPlanesOnce)->Apply(Sizes);
BENCHMARK(BM_GifBombPlanesOnceSmallPages)->Apply(Sizes);
BENCHMARK(BM_GifBombRead)->Apply(Sizes);
BENCHMARK(BM_GifBombLoad)->Apply(Sizes);

}  // namespace
