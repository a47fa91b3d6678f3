/*
 * Checks the effect executor against its descriptor tables. ApplyClamps must write clamped word
 * values back into a record, and RunEffect must leave the image and record alone for blank,
 * unknown, null, disabled or short records. Every kind must agree with the catalogue and its
 * default record. StepProgress must move the bar one step at a time, and the default-record store
 * must pad, look up and copy records. MakeStore sets the canvas that the offset clamps measure
 * against, so each test calls it before clamping.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "brush.h"
#include "catalogue.h"
#include "defaults.h"
#include "descriptor.h"
#include "engine_test_util.h"
#include "executor.h"
#include "fx_adjust.h"
#include "fx_buffer.h"
#include "kinds.h"

namespace {

// A kind of the test's own, to exercise the clamp machinery alone.
constexpr WordDesc kProbeWords[] = {
    {3, "xOffset", 0, kClampOffsetX},
    {4, "yOffset", 0, kClampOffsetY},
    {5, "length", 40, ClampAtMostUnsigned(Dim::Big, 1, -1)},
    {6, "range", 80, ClampAtMostUnsigned(Dim::Big, 2, 0)},
    {7, "pomp", 50, ClampRange(1, 100)},
    {8, "level", 5, UpperFirst(WithLower(ClampAtMost(Dim::Width, 1, 0), Limit{Dim::Const, 1, 1, 10}))},
    {9, "free", 7, kNoClamp},
};
// AllocRecord(44) below matches the 44 here, and words 3 to 9 end at byte 40, inside the record.
const KindDesc kProbe{99, 44, kProbeWords, nullptr};

}  // namespace

// On a 100 x 80 canvas, offsets clamp to one less than the dimension (500 gives 99, -500 gives
// -79). The unsigned clamps treat -1 and -7 as too large, so they take their limits of 99 and 50.
// The level word's lower limit of 10 lifts 3, and its width limit cuts 150 to 100.
TEST(Executor, ClampsAreWrittenBackInWordOrder) {
    MakeStore(100, 80, 1);
    EffectRecord* r = AllocRecord(44);
    int32_t* w = r->words();
    const struct {
        int word;
        int32_t stored, want;
    } cases[] = {
        {3, 500, 99}, {4, -500, -79}, {5, -1, 99}, {5, 120, 99}, {5, 30, 30}, {6, -7, 50}, {6, 50, 50},
        {7, 0, 1},    {7, 200, 100},  {8, 150, 100}, {8, 3, 10},  {8, 50, 50}, {9, INT_MIN, INT_MIN},
        {3, INT_MIN, -99}, {4, INT_MAX, 79},
    };
    // All cases share one record, and each one sets only its own word. ApplyClamps then clamps
    // every word, so the words fixed by earlier cases must stay put.
    for (const auto& c : cases) {
        w[c.word] = c.stored;
        ApplyClamps(kProbe, *r);
        EXPECT_EQ(w[c.word], c.want) << "word " << c.word << " stored " << c.stored;
    }
    // On a 1 x 1 canvas the offsets become 0.
    MakeStore(1, 1, 1);
    // The record is unchanged by MakeStore, and only the canvas the limits come from shrinks.
    w[3] = 500;
    w[4] = -500;
    ApplyClamps(kProbe, *r);
    EXPECT_EQ(w[3], 0);
    EXPECT_EQ(w[4], 0);
    FreeRecord(r);
}

TEST(Executor, NothingRunsForBlankUnknownDisabledOrShortRecords) {
    MakeStore(8, 6, 1);
    FillPattern(g_image, 3);
    const uint64_t before = PlaneHash(g_image);
    // None of these ids has a kind (61 is checked to have none below), so each run must leave the
    // image hash unchanged.
    for (int32_t id : {0, 61, -1, 1000, INT_MIN}) {
        EffectRecord* r = AllocRecord(40);
        r->effectId = id;
        RunEffect(r);
        EXPECT_EQ(PlaneHash(g_image), before) << id;
        FreeRecord(r);
    }
    RunEffect(nullptr);
    // Every kind: disabled leaves image and record untouched, even with
    // offsets far out of range; a record shorter than its layout does nothing.
    for (const KindDesc* kind : AllKinds()) {
        if (kind->picture) continue;
        EffectRecord* r = NewDefaultRecord(kind->effectId);
        ASSERT_NE(r, nullptr);
        for (const WordDesc& d : kind->words)
            if (d.clamp.hasLo || d.clamp.hasHi) r->words()[d.index] = 1 << 30;
        r->disabled = 1;
        std::vector<uint8_t> copy(r->bytes(), r->bytes() + r->size);
        RunEffect(r);
        EXPECT_EQ(PlaneHash(g_image), before) << kind->effectId;
        EXPECT_EQ(std::memcmp(copy.data(), r, copy.size()), 0) << kind->effectId;
        r->disabled = 0;
        // Four bytes short of the kind's layout.
        r->size = kind->sizeBytes - 4;
        RunEffect(r);
        EXPECT_EQ(PlaneHash(g_image), before) << kind->effectId;
        FreeRecord(r);
    }
    // After all these early returns, the draw target must still be the layer.
    EXPECT_EQ(g_drawTarget, g_layer);
}

TEST(Executor, DescriptorTablesAreConsistent) {
    for (const KindDesc* kind : AllKinds()) {
        const int pos = FindCataloguePosition(kind->effectId);
        EXPECT_GT(pos, 0) << kind->effectId;
        EXPECT_EQ(FindKind(kind->effectId), kind);
        EXPECT_GE(kind->sizeBytes, 16);
        EXPECT_EQ(kind->sizeBytes % 4, 0);
        EXPECT_NE(kind->run, nullptr);
        // Starting at 2 makes the first word index at least 3, and each later index strictly
        // larger.
        int last = 2;
        for (const WordDesc& d : kind->words) {
            EXPECT_GT(d.index, last) << kind->effectId << " " << d.name;  // ascending word order
            // Index times 4 below the size keeps every word inside the record.
            EXPECT_LT(d.index * 4, kind->sizeBytes) << kind->effectId << " " << d.name;
            // A picture kind's run may replace its record: nothing to put back.
            if (kind->picture) {
                EXPECT_FALSE(d.run.hasLo || d.run.hasHi) << kind->effectId << " " << d.name;
            }
            last = d.index;
        }
        EffectRecord* r = NewDefaultRecord(kind->effectId);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->size, kind->sizeBytes);
        EXPECT_EQ(r->effectId, kind->effectId);
        EXPECT_EQ(r->disabled, 0);
        FreeRecord(r);
    }
    EXPECT_EQ(FindKind(kBlankId), nullptr);
    EXPECT_EQ(FindKind(61), nullptr);
}

// A step of 0.32 taken 100 times adds 32 to the start of 32. Float accumulation may stop just
// short of 64, hence the range of 63 to 64 at the end.
TEST(Executor, StepProgressMovesTheBarOnIntegerChanges) {
    ScopedHost h;
    g_progressPos = 32;
    g_progressStep = 32.0f / 100;
    for (int i = 0; i < 100; ++i) StepProgress();
    // Positions 33 .. 63 each once, with 64 reached (or nearly) at the end.
    ASSERT_GE(h.host.progress.size(), 31u);
    // Each report is exactly one above the last: the bar is reported only when its integer part
    // changes, and never skips.
    for (size_t i = 0; i + 1 < h.host.progress.size(); ++i)
        EXPECT_EQ(h.host.progress[i + 1], h.host.progress[i] + 1);
    EXPECT_EQ(h.host.progress.front(), 33);
    EXPECT_GE(h.host.progress.back(), 63);
    EXPECT_LE(h.host.progress.back(), 64);
}

TEST(DefaultRecords, StoreLookupAndFallback) {
    ResetDefaultRecords();
    EffectRecord* a = AllocRecord(16);
    a->effectId = kClearImageId;
    RecordAs<NoParameterRecord>(*a).unused = 5;
    // 22 bytes are stored as 24, so the fill is 16 + 24 = 40.
    EffectRecord* b = AllocRecord(22);  // an odd size stays word-aligned in the store
    b->effectId = kGammaCorrectionId;
    RecordAs<GammaRecord>(*b).gammaPercent = 77;
    AppendDefaultRecord(a);
    AppendDefaultRecord(b);
    EXPECT_EQ(g_defaultRecordsFill, 16 + 24);
    ASSERT_NE(FindDefaultRecord(kGammaCorrectionId), nullptr);
    EXPECT_EQ(RecordAs<GammaRecord>(*FindDefaultRecord(kGammaCorrectionId)).gammaPercent, 77);
    EXPECT_EQ(RecordAs<NoParameterRecord>(*FindDefaultRecord(kClearImageId)).unused, 5);
    EXPECT_EQ(FindDefaultRecord(kBrightnessId), nullptr);
    // The copy keeps the record's own size of 22, not the padded 24.
    EffectRecord* c = CopyDefaultRecord(kGammaCorrectionId);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->size, 22);
    EXPECT_EQ(RecordAs<GammaRecord>(*c).gammaPercent, 77);
    EXPECT_EQ(CopyDefaultRecord(61), nullptr);
    FreeRecord(a);
    FreeRecord(b);
    FreeRecord(c);
    // Empties the store again so later tests start from no defaults.
    ResetDefaultRecords();
}

TEST(Executor, RunEffectWritesTheClampsBack) {
    // Connect Buffer carries the common offsets.
    ASSERT_NE(FindKind(kConnectBufferId), nullptr);
    MakeStore(100, 80, 2);
    EffectRecord* r = NewDefaultRecord(kConnectBufferId);
    CompositeWords& offsets = RecordAs<ConnectBufferRecord>(*r).composite;
    offsets.xOffset = 500;
    offsets.yOffset = -500;
    // Same limits as the probe kind on 100 x 80: 500 becomes 99 and -500 becomes -79.
    RunEffect(r);
    EXPECT_EQ(offsets.xOffset, 99);
    EXPECT_EQ(offsets.yOffset, -79);
    // Disabled: the out-of-range values stay as they are.
    offsets.xOffset = 500;
    r->disabled = 1;
    RunEffect(r);
    EXPECT_EQ(offsets.xOffset, 500);
    FreeRecord(r);
}
