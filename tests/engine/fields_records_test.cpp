// The eight colour-field kinds on tiny and odd canvases and with records that
// only a hand-made file can hold: every run stays inside its tables and
// planes (the sanitizer build checks), and words outside the panels' ranges
// draw as the limits the run gives them.
#include <vector>

#include "catalogue.h"
#include "draw_fixture.h"

using namespace drawtest;

namespace {

constexpr int kPlasma = kPlasmaId, kPerlin = kPerlinNoiseId, kBlobs = kBlobsId, kNoise = kNoiseId,
              kSinePlasma = kSinePlasmaId, kPattern = kPatternId, kGradient = kGradientMapId,
              kFractal = kFractalPlasmaId;
constexpr int kAllKinds[] = {kNoise, kBlobs, kPlasma, kSinePlasma, kFractal, kPerlin, kGradient, kPattern};

// The word that picks a variety of the kind, and its values.
struct Variety {
    const char* word;
    std::vector<int32_t> values;
};
Variety VarietyOf(int kind) {
    switch (kind) {
        case kFractal:
        case kPerlin: return {"quality", {0, 1, 2}};
        case kGradient: return {"form", {0, 1, 2, 3}};
        case kPattern: return {"pattern", {0, 1, 2, 3, 4, 5}};
        case kPlasma:
        case kNoise:
        case kBlobs: return {"fixedColors", {0, 1}};
        default: return {"red", {255}};
    }
}

}  // namespace

TEST(ColourFields, TinyAndOddCanvases) {
    for (auto [w, h] : {std::pair{1, 1}, {1, 9}, {9, 1}, {2, 3}, {15, 17}, {300, 300}}) {
        UseCanvas(w, h);
        for (int kind : kAllKinds) {
            const Variety v = VarietyOf(kind);
            for (int32_t value : v.values)
                for (int seamless : {1, 0}) {
                    Record rec(kind, {{v.word, value}});
                    if (FindWord(*FindKind(kind), "variant")) rec["variant"] = 7;
                    if (kind == kPattern && w * h > 1000) rec["thickness"] = 2;
                    Render(rec, seamless, seamless);
                }
        }
    }
}

TEST(ColourFields, HandMadeWordsStayInsideTablesAndPlanes) {
    UseCanvas(13, 11);
    const std::vector<int32_t> extremes = {INT32_MIN, -1000, -1, 0, 1, 600, 100000, INT32_MAX};
    // Fractal Plasma's 355000 draws a run make it the slow one: fewer values.
    const std::vector<int32_t> fewer = {INT32_MIN, -1, 600, INT32_MAX};
    for (int kind : kAllKinds) {
        const KindDesc& desc = *FindKind(kind);
        Variety v = VarietyOf(kind);
        if (kind == kFractal) v.values = {0, 2};
        for (const WordDesc& word : desc.words) {
            const std::string name = word.name;
            // Counts run as often as they say: kept small.
            const bool count = name == "amount" || name == "smoothness";
            int n = 0;
            for (int32_t value : kind == kFractal ? fewer : extremes) {
                if (count && (value > 5 || value < -5)) continue;
                const int seamless = n++ % 2;
                for (int32_t variety : v.values) {
                    Record rec(kind, {{v.word, variety}});
                    rec[word.name] = value;
                    Render(rec, seamless, 1 - seamless);
                }
            }
        }
    }
}

TEST(ColourFields, OutOfRangeWordsDrawAsTheirLimits) {
    UseCanvas(31, 23);
    struct Same {
        int kind;
        std::initializer_list<std::pair<const char*, int32_t>> a, b;
    };
    const Same cases[] = {
        // Colour words beyond the product table take its last row, negative ones row 0.
        {kPlasma, {{"variant", 3}, {"red", 9999}, {"blue", -40}}, {{"variant", 3}, {"red", 523}, {"blue", 0}}},
        {kPlasma, {{"variant", 3}, {"fixedColors", 0}, {"green", INT32_MAX}}, {{"variant", 3}, {"fixedColors", 0}, {"green", 523}}},
        {kBlobs, {{"variant", 3}, {"fixedColors", 1}, {"red", 5000}, {"green", INT32_MIN}},
         {{"variant", 3}, {"fixedColors", 1}, {"red", 523}, {"green", 0}}},
        {kBlobs, {{"variant", 3}, {"red", 5000}}, {{"variant", 3}, {"red", 778}}},  // draw + 778 - 255 >= 523
        // Cells of 0 are one pixel.
        {kNoise, {{"variant", 3}, {"width", 0}, {"height", 0}}, {{"variant", 3}, {"width", 1}, {"height", 1}}},
        // Thickness and hardness beyond the brush draw as 64 and 100.
        {kPattern, {{"pattern", 2}, {"thickness", 1000}, {"hardness", 100000}}, {{"pattern", 2}, {"thickness", 64}, {"hardness", 100}}},
        // A maximum radius of 0 draws the additional value only (Random(0) = 0).
        {kBlobs, {{"variant", 3}, {"maximumRadius", 0}, {"additionalValue", 4}}, {{"variant", 3}, {"maximumRadius", 1}, {"additionalValue", 4}}},
    };
    for (const Same& c : cases)
        for (int seamless : {1, 0}) {
            Record a(c.kind, c.a), b(c.kind, c.b);
            EXPECT_EQ(Render(a, seamless, 1), Render(b, seamless, 1)) << c.kind << " " << c.a.begin()->first;
        }
    // Pattern amounts of 0 on canvases below 4 pixels stay 0 (the figures
    // they draw are pinned with the Pattern tests).
    UseCanvas(3, 2);
    for (int pattern = 0; pattern < 6; ++pattern) {
        Record zero(kPattern, {{"pattern", pattern}});
        Render(zero, 1, 1);
        EXPECT_EQ(zero["horizontalAmount"], 0);
        EXPECT_EQ(zero["verticalAmount"], 0);
    }
    // Perlin cells of 0 (a canvas below 64 pixels with a stored 0): one pixel.
    UseCanvas(20, 12);
    Record zero(kPerlin, {{"variant", 4}, {"width", 0}, {"height", 0}});
    Record one(kPerlin, {{"variant", 4}, {"width", 1}, {"height", 1}});
    EXPECT_EQ(Render(zero, 0, 1), Render(one, 0, 1));
    // A Sine Plasma period of 0 makes the term flat at its coefficient.
    Record flat(kSinePlasma, {{"periodOfXSine", 0}, {"xCoefficient", 100}, {"yCoefficient", 0}});
    Render(flat, 1, 1);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(PixelAt(g_layer, x, y)[0], (255 * 50) >> 8);
}

TEST(ColourFields, ThreadedPicturesEqualOneThread) {
    // The row passes split over threads: Plasma's colouring, Sine Plasma,
    // every Gradient Map form and the lattice interpolation.
    const std::initializer_list<std::pair<const char*, int32_t>> records[][1] = {
        {{{"fixedColors", 0}}}, {{{"fixedColors", 1}}}, {{{"periodOfYSine", 4}}}, {{{"form", 0}}}, {{{"form", 1}}},
        {{{"form", 2}}},        {{{"form", 3}}},        {{{"quality", 0}}},      {{{"quality", 1}}}, {{{"quality", 2}}},
    };
    const int kinds[] = {kPlasma, kPlasma, kSinePlasma, kGradient, kGradient, kGradient, kGradient, kFractal, kFractal, kFractal};
    for (auto [w, h] : {std::pair{70, 41}, {9, 1}, {33, 65}}) {
        UseCanvas(w, h);
        for (size_t i = 0; i < std::size(kinds); ++i)
            for (int kind : {kinds[i], kinds[i] == kFractal ? kPerlin : kinds[i]})
                for (int seamless : {1, 0}) {
                    Record rec(kind, records[i][0]);
                    if (FindWord(*FindKind(kind), "variant")) rec["variant"] = 5;
                    if (kind == kPerlin) rec["width"] = 5;
                    if (kind == kGradient) rec["factor"] = 20;
                    uint32_t one;
                    {
                        ScopedThreads scope(1);
                        one = Render(rec, seamless, 1);
                    }
                    for (int32_t threads : {5, 0}) {
                        ScopedThreads scope(threads);
                        EXPECT_EQ(Render(rec, seamless, 1), one) << kind << " " << i << " " << threads;
                    }
                }
    }
}

TEST(ColourFields, OnlySeamlessOneWraps) {
    // With no offset the composite is the same either way: a seamless flag
    // of 2 draws exactly what 0 draws.
    UseCanvas(37, 29);
    for (int kind : kAllKinds) {
        const Variety v = VarietyOf(kind);
        for (int32_t value : v.values) {
            Record rec(kind, {{v.word, value}});
            if (FindWord(*FindKind(kind), "variant")) rec["variant"] = 6;
            if (kind == kPattern) rec["thickness"] = 3;
            if (kind == kBlobs) rec["maximumRadius"] = 30;
            EXPECT_EQ(Render(rec, 2, 1), Render(rec, 0, 1)) << kind << " " << value;
        }
    }
}

TEST(ColourFields, ColourWordsKeepTheirLowByte) {
    UseCanvas(37, 29);
    // Random channels: draw + 511 - 255 stores as the draw, like a word of 255.
    for (int kind : {kNoise, kFractal, kPerlin}) {
        Record wide(kind, {{"variant", 3}, {"red", 511}, {"green", 511 + 256}, {"blue", 511}});
        Record plain(kind, {{"variant", 3}, {"red", 255}, {"green", 255}, {"blue", 255}});
        EXPECT_EQ(Render(wide, 1, 1), Render(plain, 1, 1)) << kind;
    }
    // Scaled bytes: (512 x v) >> 8 keeps the low byte of 2v.
    Record sine(kSinePlasma, {{"blue", 512}, {"green", 0}, {"red", 0}});
    Render(sine, 1, 1);
    Record unit(kSinePlasma, {{"blue", 256}, {"green", 0}, {"red", 0}});
    Render(unit, 1, 1);
    const std::vector<uint8_t> v(g_layer, g_layer + g_imageBytes);
    Render(sine, 1, 1);
    for (size_t i = 0; i < v.size(); i += 4) ASSERT_EQ(g_layer[i], static_cast<uint8_t>(2 * v[i])) << i;
}
