// The row forms of the resampling deformations against their plain rule
// (RunResamplingRule, one sampler call a pixel in the order of the
// definition): the same image, layer and buffers to the last byte (margins
// included), the same record written back, cursor, progress positions and
// random state, over default, random and hostile records, small and odd
// canvases, seamless on and off, every thread count and every vector form.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "bytevec.h"
#include "catalogue.h"
#include "deform_fixture.h"
#include "fx_resample.h"
#include "samplers.h"

using namespace deformtest;

namespace {

// Everything a run leaves behind.
struct Outcome {
    std::vector<uint8_t> image, layer, record;
    std::vector<std::vector<uint8_t>> buffers;
    std::vector<int> progress;
    int32_t cursor;
    float position, step;
    int32_t nextDraw;
    bool operator==(const Outcome&) const = default;
};

size_t PlaneBytesWithMargins() { return size_t(g_canvasWidth + 4) * size_t(g_canvasHeight + 4) * 4; }

void FillPlane(uint8_t* plane, uint32_t seed) {
    for (size_t i = 0; i < PlaneBytesWithMargins(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        plane[i] = static_cast<uint8_t>(seed >> 24);
    }
}

// The record run over a fresh store by the executor's form or by the rule.
Outcome RunOnce(const std::vector<int32_t>& words, uint32_t seed, int seamless, int generator, bool rule) {
    ScopedHost host;
    const size_t bytes = PlaneBytesWithMargins();
    FillPlane(g_image, seed);
    FillPlane(g_layer, seed + 1);
    for (size_t i = 0; i < g_buffers.size(); ++i) FillPlane(g_buffers[i], seed + 2 + uint32_t(i));
    // A flat map meets whole-pixel positions.
    if (seed % 4 == 0) std::memset(g_buffers[0], 200, bytes);
    std::vector<int32_t> record = words;
    ResetRandomGenerators();
    g_randomGenerator = generator;
    // A seed of 0 continues the sequence of what ran before.
    SetRandomSeed(int32_t(seed % 7));
    g_seamless = static_cast<uint8_t>(seamless);
    g_progressPos = float(seed % 13) * 0.5f;
    g_progressStep = 0.37f;
    g_sampleCursor = int32_t(seed % 100) - 50;
    EffectRecord* r = reinterpret_cast<EffectRecord*>(record.data());
    if (rule) RunResamplingRule(r);
    else RunEffect(r);
    Outcome o;
    o.image.assign(g_image, g_image + bytes);
    o.layer.assign(g_layer, g_layer + bytes);
    for (uint8_t* b : g_buffers) o.buffers.emplace_back(b, b + bytes);
    o.record.assign(r->bytes(), r->bytes() + r->size);
    o.progress = host.host.progress;
    o.cursor = g_sampleCursor;
    o.position = g_progressPos;
    o.step = g_progressStep;
    o.nextDraw = Random(1 << 30);
    return o;
}

uint32_t g_draw = 12345;
uint32_t Next() {
    g_draw = g_draw * 1664525u + 1013904223u;
    return g_draw ^ (g_draw >> 15);
}

// A word of a record: a usual value, one of the values only a hand-made
// record holds, or any 32 bits.
int32_t WordFor(const std::string& name, int mode) {
    static const int32_t kHostile[] = {0, 1, -1, 2, INT32_MAX, INT32_MIN, 1 << 30, -(1 << 30), 127, 128, 129, 130,
                                       65536, -1000000, 15, 16, 17, 255, 360};
    if (mode == 1) return kHostile[Next() % std::size(kHostile)];
    if (mode == 2) return int32_t(Next());
    auto pick = [](int32_t lo, int32_t hi) { return lo + int32_t(Next() % uint32_t(hi - lo + 1)); };
    if (name == "xAmount" || name == "yAmount") return pick(0, 5);
    if (name == "lockAngle" || name == "lockHeight" || name == "wrapAround" || name == "faces") return pick(0, 2);
    if (name == "bufferIndex") return pick(-1, 3);
    if (name == "xTurbulence" || name == "yTurbulence") return pick(1, 129);
    if (name == "zoomFactor") return pick(0, 6);
    return pick(-400, 400);
}

std::vector<int32_t> RandomRecord(int32_t kind, int caseIndex) {
    const KindDesc* desc = FindKind(kind);
    EffectRecord* def = NewDefaultRecord(kind);
    std::vector<int32_t> words(def->words(), def->words() + def->size / 4);
    FreeRecord(def);
    if (caseIndex == 0) return words;
    const int mode = caseIndex % 3;
    for (const WordDesc& w : desc->words)
        if (Next() % 4 != 0) words[size_t(w.index)] = WordFor(w.name, Next() % 3 == 0 ? 0 : mode);
    return words;
}

constexpr int32_t kKinds[] = {kTwirlId, kPinchId, kSineDistortionId, kDistortionByBufferId, kWavesId, kKaleidoscopeId};

}  // namespace

TEST(ResampleRows, MatchThePlainRuleOverRandomAndHostileRecords) {
    struct Size {
        int w, h, cases;
    };
    const Size sizes[] = {{1, 1, 6},   {2, 3, 6},    {7, 5, 10},  {13, 1, 6},  {1, 17, 6},  {16, 16, 10},
                          {17, 16, 10}, {21, 21, 14}, {33, 17, 14}, {45, 37, 14}, {64, 65, 10}, {130, 97, 6},
                          // Rows wider than the strips a band is done in, the last strip short.
                          {2057, 3, 8}};
    for (const Size& s : sizes) {
        UsePicture(s.w, s.h);
        for (int32_t kind : kKinds)
            for (int c = 0; c < s.cases; ++c) {
                const std::vector<int32_t> words = RandomRecord(kind, c);
                const uint32_t seed = Next();
                const int seamless = int(Next() % 2), generator = int(Next() % 2);
                // The style's size above the canvas scales Kaleidoscope's offsets.
                g_styleWidth = Next() % 3 == 0 ? s.w * 3 : s.w;
                g_styleHeight = g_styleWidth == s.w ? s.h : s.h * 2 + 1;
                const Outcome expected = RunOnce(words, seed, seamless, generator, true);
                for (int32_t threads : kThreadCounts)
                    for (int32_t vectors : {kSse2, kAvx2, kAvx512}) {
                        ScopedThreads scope(threads);
                        SetVectorLimit(vectors);
                        const Outcome got = RunOnce(words, seed, seamless, generator, false);
                        SetVectorLimit(kAvx512);
                        ASSERT_TRUE(got == expected) << "kind " << kind << " on " << s.w << "x" << s.h << " case " << c
                                                     << " threads " << threads << " vectors " << vectors;
                    }
            }
    }
}

TEST(ResampleRows, MatchThePlainRuleOnALargerCanvas) {
    // Cells square and not, several cells sharing one table, rows of many
    // vectors, the tables split over bands.
    UsePicture(301, 257);
    const std::vector<std::vector<std::pair<const char*, int32_t>>> records[] = {
        {{{"angle", 200}}, {{"xAmount", 3}, {"yAmount", 3}, {"lockAngle", 0}, {"variant", 0}}, {{"xAmount", 2}}},
        {{{"height", -150}}, {{"xAmount", 4}, {"yAmount", 2}, {"lockHeight", 0}}, {{"height", 900}}},
        {{{"width", 7}, {"yPhase", 33}}, {{"wrapAround", 0}, {"xAmplitude", 300}}},
        {{{"bufferIndex", 2}}, {{"wrapAround", 0}, {"xTurbulence", 120}}},
        {{{"amplitude", 4000}}, {{"amplitude", 7}, {"wrapAround", 0}, {"length", 300}}},
        {{{"zoomFactor", 3}},
         {{"faces", 1}, {"zoomFactor", 5}, {"xOffset", 40}},
         // Faces past the right and bottom edges, and cells of odd sizes.
         {{"faces", 1}, {"zoomFactor", 1}, {"xOffset", 150}, {"yOffset", 200}},
         {{"zoomFactor", 7}, {"xOffset", 299}, {"yOffset", 3}},
         {{"faces", 1}, {"zoomFactor", 16}, {"yOffset", 256}}},
    };
    for (size_t k = 0; k < std::size(kKinds); ++k)
        for (const auto& words : records[k]) {
            Record rec(kKinds[k]);
            for (const auto& [name, value] : words) rec[name] = value;
            const std::vector<int32_t> record(rec.r->words(), rec.r->words() + rec.r->size / 4);
            const Outcome expected = RunOnce(record, 77, 1, 1, true);
            for (int32_t threads : kThreadCounts) {
                ScopedThreads scope(threads);
                ASSERT_TRUE(RunOnce(record, 77, 1, 1, false) == expected) << "kind " << kKinds[k] << " threads " << threads;
            }
        }
}

TEST(ResampleRows, MatchThePlainRuleInSquareCells) {
    // Square boxes work out each factor once for both orders of an offset
    // pair, in tiles, and lay the table out whole or (beyond the limit)
    // compact; boxes of even and odd sides.
    struct Limit {
        explicit Limit(int64_t doubles) { SetWholeTablesLimit(doubles); }
        ~Limit() { SetWholeTablesLimit(0); }
    };
    for (int64_t limit : {0, 1}) {
        const Limit scope(limit);
        for (int side : {203, 150}) {
            UsePicture(side, side);
            for (int32_t kind : {kTwirlId, kPinchId, kWavesId})
                for (int32_t cells : {1, 2}) {
                    Record rec(kind);
                    if (kind != kWavesId) {
                        rec["xAmount"] = cells;
                        rec["yAmount"] = cells;
                    }
                    const std::vector<int32_t> record(rec.r->words(), rec.r->words() + rec.r->size / 4);
                    const Outcome expected = RunOnce(record, 5, 1, 1, true);
                    for (int32_t threads : kThreadCounts) {
                        ScopedThreads scope(threads);
                        ASSERT_TRUE(RunOnce(record, 5, 1, 1, false) == expected) << "kind " << kind << " side " << side
                                                                                 << " cells " << cells << " threads "
                                                                                 << threads << " limit " << limit;
                    }
                }
        }
    }
}

TEST(ResampleRows, RowsOfPositionsMatchTheSamplerPixelByPixel) {
    // Every kind of position a row can hold: inside, past each edge by less
    // and by more than one period, huge, not finite, tiny negatives whose
    // fraction rounds up, the largest floats with a fraction and the first
    // without.
    UsePicture(23, 9);
    FillPicture();
    FastCopy(g_layer, g_image, static_cast<size_t>(g_imageBytes));
    const float odd[] = {0.0f, 3.25f, -0.25f, 22.5f, 23.0f, -23.0f, 45.9f, 46.0f, -46.5f, 1e9f, -1e9f, 3e38f,
                         INFINITY, -INFINITY, NAN, -1e-30f, 8.999f, -9.0f, 17.75f, 1073741824.0f,
                         -0.0f, 1e-45f, -1e-45f, 0.99999994f, -1.0000001f, 8388607.5f, -8388607.5f, 8388608.0f,
                         -8388609.0f, 2.2e9f};
    const int n = int(std::size(odd));
    std::vector<float> u, v;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            u.push_back(odd[i] + float(j % 5));
            v.push_back(odd[j] - float(i % 3));
        }
    const int count = int(u.size());
    // Byte 3 from a row of its own, or the destination's.
    std::vector<uint8_t> keep(static_cast<size_t>(count) * 4);
    for (int i = 0; i < count * 4; ++i) keep[size_t(i)] = uint8_t(i * 37 + 11);
    for (int32_t vectors : {kSse2, kAvx2, kAvx512}) {
        SetVectorLimit(vectors);
        for (bool kept : {false, true}) {
            // Rows of one position at a time: plain samples at the cursor.
            std::vector<uint8_t> expectWrap(size_t(count) * 4, 7), expectClamp(size_t(count) * 4, 9);
            std::vector<uint8_t> wrap = expectWrap, clamp = expectClamp;
            const LayerSampler layer;
            for (int i = 0; i < count; ++i) {
                if (kept) expectWrap[size_t(i) * 4 + 3] = expectClamp[size_t(i) * 4 + 3] = keep[size_t(i) * 4 + 3];
                layer.Sample<SampleEdge::Wrap>(expectWrap.data() + i * 4, u[size_t(i)], v[size_t(i)]);
                layer.Sample<SampleEdge::Clamp>(expectClamp.data() + i * 4, u[size_t(i)], v[size_t(i)]);
            }
            // In rows of every length, so that every lane of a vector meets them.
            for (int at = 0; at < count;) {
                const int len = std::min(count - at, 1 + at % 37);
                const uint8_t* k = kept ? keep.data() + at * 4 : nullptr;
                SampleRow<SampleEdge::Wrap>(u.data() + at, v.data() + at, len, wrap.data() + at * 4, k);
                SampleRow<SampleEdge::Clamp>(u.data() + at, v.data() + at, len, clamp.data() + at * 4, k);
                at += len;
            }
            EXPECT_EQ(wrap, expectWrap) << "vectors " << vectors << " kept " << kept;
            EXPECT_EQ(clamp, expectClamp) << "vectors " << vectors << " kept " << kept;
        }
    }
    SetVectorLimit(kAvx512);
}

TEST(ResampleRows, RunsWithAnEdgeInAnyLaneMatchTheSampler) {
    // Runs of 1..17 positions inside the layer with one at an edge (the last
    // column or row, or left of the first under clamping) in each place in
    // turn, or none; fractions up to the largest. Every vector form, byte 3
    // kept or taken from a row of its own.
    UsePicture(19, 7);
    FillPicture();
    FastCopy(g_layer, g_image, static_cast<size_t>(g_imageBytes));
    struct EdgeAt {
        float u, v;
    };
    const EdgeAt edges[] = {{18.5f, 3.25f}, {18.0f, 2.0f}, {4.75f, 6.5f}, {18.99609375f, 6.99609375f}, {-0.5f, 1.5f}};
    const LayerSampler layer;
    for (int32_t vectors : {kSse2, kAvx2, kAvx512}) {
        SetVectorLimit(vectors);
        for (int len = 1; len <= 17; ++len)
            for (const EdgeAt& edge : edges)
                for (int at = -1; at < len; ++at)
                    for (bool kept : {false, true}) {
                        std::vector<float> u(static_cast<size_t>(len)), v(static_cast<size_t>(len));
                        for (int i = 0; i < len; ++i) {
                            u[size_t(i)] = float(Next() % 17) + float(Next() % 256) / 256.0f;
                            v[size_t(i)] = float(Next() % 6) + float(Next() % 256) / 256.0f;
                        }
                        if (at >= 0) u[size_t(at)] = edge.u, v[size_t(at)] = edge.v;
                        std::vector<uint8_t> keep(static_cast<size_t>(len) * 4), wrap(static_cast<size_t>(len) * 4), clamp;
                        for (uint8_t& b : keep) b = uint8_t(Next());
                        for (uint8_t& b : wrap) b = uint8_t(Next());
                        clamp = wrap;
                        std::vector<uint8_t> expectWrap = wrap, expectClamp = clamp;
                        for (int i = 0; i < len; ++i) {
                            if (kept) expectWrap[size_t(i) * 4 + 3] = expectClamp[size_t(i) * 4 + 3] = keep[size_t(i) * 4 + 3];
                            layer.Sample<SampleEdge::Wrap>(expectWrap.data() + i * 4, u[size_t(i)], v[size_t(i)]);
                            layer.Sample<SampleEdge::Clamp>(expectClamp.data() + i * 4, u[size_t(i)], v[size_t(i)]);
                        }
                        const uint8_t* k = kept ? keep.data() : nullptr;
                        SampleRow<SampleEdge::Wrap>(u.data(), v.data(), len, wrap.data(), k);
                        SampleRow<SampleEdge::Clamp>(u.data(), v.data(), len, clamp.data(), k);
                        ASSERT_EQ(wrap, expectWrap) << "vectors " << vectors << " length " << len << " edge at " << at;
                        ASSERT_EQ(clamp, expectClamp) << "vectors " << vectors << " length " << len << " edge at " << at;
                    }
    }
    SetVectorLimit(kAvx512);
}

TEST(ResampleRows, FarRowsOnAWideCanvasMatchTheSampler) {
    // Rows millions of pixels away wrap by the sampler's slow path; the taps
    // the row form sets aside for them stay in range of its arithmetic.
    UsePicture(700, 3);
    FillPicture();
    FastCopy(g_layer, g_image, static_cast<size_t>(g_imageBytes));
    const float far[] = {8e6f, -8e6f, 8388607.5f, -8388607.5f, 4.2e6f, 3e6f};
    std::vector<float> u, v;
    for (float p : far)
        for (float q : {0.5f, 350.25f, 699.75f}) {
            u.push_back(q);
            v.push_back(p);
            u.push_back(p);
            v.push_back(q / 300.0f);
        }
    const int n = int(u.size());
    std::vector<uint8_t> got(size_t(n) * 4, 5), expected = got;
    const LayerSampler layer;
    for (int i = 0; i < n; ++i) layer.Sample<SampleEdge::Wrap>(expected.data() + i * 4, u[size_t(i)], v[size_t(i)]);
    SampleRow<SampleEdge::Wrap>(u.data(), v.data(), n, got.data());
    EXPECT_EQ(got, expected);
}
