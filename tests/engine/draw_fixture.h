// Shared helpers of the brush, stroke and curve tests: a fresh canvas, whole
// picture checksums, running one record through the executor, and a PPM dump
// of a picture for a person to look at when a checksum no longer matches.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "brush.h"
#include "generators.h"
#include "composite.h"
#include "descriptor.h"
#include "engine_test_util.h"
#include "executor.h"
#include "imagestore.h"
#include "random.h"
#include "record.h"

namespace drawtest {

// The kit's canvas, w x h with one buffer, drawing into the layer in white
// with a thickness-1 brush, step 1.
inline void UseCanvas(int w, int h) {
    testkit::UseCanvas(w, h, 1);
    g_drawTarget = g_layer;
    g_brushThickness = 1;
    g_brushHardness = 0.5f;
    g_lineStep = 1;
    SetDrawColor({255, 255, 255});
}

using testkit::Checksum;

// The picture as a binary PPM (colour bytes only) in the test's temp folder.
inline std::string DumpPpm(const uint8_t* plane, const std::string& name) {
    const std::string path = (std::filesystem::temp_directory_path() / (name + ".ppm")).string();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fprintf(f, "P6\n%d %d\n255\n", g_canvasWidth, g_canvasHeight);
        for (int y = 0; y < g_canvasHeight; ++y)
            for (int x = 0; x < g_canvasWidth; ++x) {
                const uint8_t* p = PixelAt(plane, x, y);
                const uint8_t rgb[3] = {p[2], p[1], p[0]};
                std::fwrite(rgb, 1, 3, f);
            }
        std::fclose(f);
    }
    return path;
}

// The default record of a kind with some words replaced.
struct Record {
    EffectRecord* r = nullptr;
    explicit Record(int32_t effectId, std::initializer_list<std::pair<const char*, int32_t>> words = {}) {
        r = NewDefaultRecord(effectId);
        if (!r) return;
        const KindDesc* kind = FindKind(effectId);
        for (const auto& [name, value] : words) {
            const WordDesc* d = FindWord(*kind, name);
            EXPECT_NE(d, nullptr) << name;
            if (d) (*r)[d->index] = value;
        }
    }
    ~Record() { FreeRecord(r); }
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
    int32_t& operator[](const char* name) {
        return (*r)[FindWord(*FindKind(r->effectId), name)->index];
    }
};

// Runs the record on the image as it stands with the given seamless flag and
// random generator (both generators reset first); returns the image checksum.
inline uint32_t RunOnImage(Record& rec, int seamless, int generator) {
    ResetRandomGenerators();
    g_randomGenerator = generator;
    g_seamless = static_cast<uint8_t>(seamless);
    g_progressPos = 0;
    RunEffect(rec.r);
    return Checksum(g_image);
}

// The same on a black image.
inline uint32_t Render(Record& rec, int seamless, int generator) {
    FillBytes(g_image, 0, static_cast<size_t>(g_imageBytes));
    return RunOnImage(rec, seamless, generator);
}

// The colour bytes 0, 1, 2 of pixel (x, y) of a plane.
inline std::array<int, 3> ColourBytes(const uint8_t* plane, int x, int y) {
    const uint8_t* p = PixelAt(plane, x, y);
    return {p[0], p[1], p[2]};
}

// The colour bytes of pixel (x, y) of the layer.
inline std::array<int, 3> LayerBytes(int x, int y) { return ColourBytes(g_layer, x, y); }

// Pixel (x, y) of a plane is not black.
inline bool Lit(const uint8_t* plane, int x, int y) {
    const uint8_t* p = PixelAt(plane, x, y);
    return p[0] | p[1] | p[2];
}

using PixelSet = std::set<std::pair<int, int>>;

inline PixelSet LitPixels(const uint8_t* plane) {
    PixelSet out;
    for (int y = 0; y < g_canvasHeight; ++y)
        for (int x = 0; x < g_canvasWidth; ++x)
            if (Lit(plane, x, y)) out.emplace(x, y);
    return out;
}

inline int Mod(int v, int n) { return ((v % n) + n) % n; }

// Starts the generator as a run does, to replay its draws in a test.
inline void Replay(int variant, int generator) {
    ResetRandomGenerators();
    g_randomGenerator = generator;
    SetRandomSeed(variant);
}

inline void SkipColorDraws() {
    for (int i = 0; i < 3; ++i) Random(255);
}

// A stored word and what the run leaves in the record.
struct ClampCase {
    int kind;
    const char* word;
    int32_t stored, expected;
};

// Runs each case on the current canvas (two items, where the kind counts
// items) and checks the word written back.
inline void ExpectClamps(std::span<const ClampCase> cases) {
    for (const ClampCase& c : cases) {
        Record rec(c.kind, {{c.word, c.stored}});
        if (FindWord(*FindKind(c.kind), "amount")) rec["amount"] = 2;
        Render(rec, 1, 1);
        EXPECT_EQ(rec[c.word], c.expected) << c.kind << " " << c.word << " " << c.stored;
    }
}

// One row of a checksum table: a kind's default record with some words
// replaced, and its picture for seamless 1 / generator 1, 1/0, 0/1 and 0/0.
struct PictureCase {
    int kind;
    std::initializer_list<std::pair<const char*, int32_t>> words;
    uint32_t sums[4];
};

inline void ExpectPictures(std::span<const PictureCase> cases, const std::string& name) {
    int row = 0;
    for (const PictureCase& c : cases) {
        int column = 0;
        for (int seamless : {1, 0})
            for (int generator : {1, 0}) {
                Record rec(c.kind, c.words);
                const uint32_t sum = Render(rec, seamless, generator);
                EXPECT_EQ(sum, c.sums[column])
                    << "case " << row << " seamless " << seamless << " generator " << generator << ": 0x"
                    << std::hex << sum << " "
                    << DumpPpm(g_image, name + "_" + std::to_string(row) + "_" + std::to_string(column));
                ++column;
            }
        ++row;
    }
}

// A seamless picture composited with offset (dx, dy) is the picture without
// offset shifted cyclically: pixel (x, y) shows (x + dx, y + dy).
inline void ExpectShiftedByOffset(Record& rec, int dx, int dy) {
    rec["xOffset"] = 0;
    rec["yOffset"] = 0;
    Render(rec, 1, 1);
    const std::vector<uint8_t> base(g_image, g_image + g_imageBytes);
    rec["xOffset"] = dx;
    rec["yOffset"] = dy;
    Render(rec, 1, 1);
    const int w = g_canvasWidth, h = g_canvasHeight;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(0, std::memcmp(PixelAt(g_image, x, y),
                                     base.data() + (size_t(Mod(y + dy, h)) * w + Mod(x + dx, w)) * 4, 3))
                << rec.r->effectId << " at " << x << "," << y;
}

}  // namespace drawtest
