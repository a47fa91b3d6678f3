// Words that bound a loop (item counts, passes, sizes the work grows with):
// a hand-made record may hold any int32 in any word, and every run still
// ends, because such words are brought to at most their panel's largest
// value for the run. The record keeps what it holds: nothing of the run
// range is written back.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "descriptor.h"
#include "engine_test_util.h"
#include "executor.h"
#include "record.h"
#include "watchdog.h"

namespace {

bool HasRunRange(const WordDesc& d) { return d.run.hasLo || d.run.hasHi; }

// What the record holds after a run: the value, or its clamp where the word
// has one; never the run range.
int32_t Stored(const WordDesc& d, int32_t value) {
    return d.clamp.hasLo || d.clamp.hasHi ? Clamped(value, d.clamp) : value;
}

// The image and the buffers in a pattern, so that every kind has something
// to move, blur or read as a map.
void FillPlanes() {
    FillPattern(g_image, 11);
    for (int32_t b = 0; b < g_bufferCount; ++b) FillPattern(g_buffers[static_cast<size_t>(b)], 23 + b);
}

// The kind's default record with one word replaced.
EffectRecord* WithWord(const KindDesc& kind, const WordDesc& d, int32_t value) {
    EffectRecord* r = NewDefaultRecord(kind.effectId);
    if (r) (*r)[d.index] = value;
    return r;
}

// The image after a run of the record on the patterned planes.
uint64_t RenderOnPattern(EffectRecord* r, int seamless, int generator) {
    FillPlanes();
    ResetRandomGenerators();
    g_randomGenerator = generator;
    g_seamless = static_cast<uint8_t>(seamless);
    g_progressPos = 0;
    RunEffect(r);
    return PlaneHash(g_image);
}

std::string Name(const KindDesc& kind, const WordDesc& d, int32_t value) {
    return "kind " + std::to_string(kind.effectId) + " " + d.name + " = " + std::to_string(value);
}

// The values a hand-made file may hold in a word, and the bounds of its
// run range on this canvas with the values just beyond them.
std::vector<int32_t> SweepValues(const WordDesc& d) {
    std::vector<int32_t> v = {INT32_MIN, -1, 0, 1, INT32_MAX};
    if (d.run.hasHi) {
        const int32_t hi = EvaluateLimit(d.run.hi);
        v.insert(v.end(), {hi, hi + 1});
    }
    if (d.run.hasLo) {
        const int32_t lo = EvaluateLimit(d.run.lo);
        v.insert(v.end(), {lo, lo - 1});
    }
    return v;
}

// On 32 x 32 pixels, and on one pixel, where some bounds that follow the
// canvas fall below 0.
TEST(RunRanges, EveryWordOfEveryKindEndsItsRun) {
    testkit::Watchdog watchdog;
    for (int side : {32, 1}) {
        MakeStore(side, side);
        for (const KindDesc* kind : AllKinds())
            for (const WordDesc& d : kind->words)
                for (int32_t value : SweepValues(d))
                    for (int generator : {1, 0})
                        for (int seamless : {0, 1}) {
                            EffectRecord* r = WithWord(*kind, d, value);
                            ASSERT_NE(r, nullptr);
                            {
                                const testkit::Watched run(watchdog, Name(*kind, d, value) + " on " +
                                                                         std::to_string(side) + " pixels");
                                RenderOnPattern(r, seamless, generator);
                            }
                            // The run range is the run's alone.
                            if (HasRunRange(d)) {
                                EXPECT_EQ((*r)[d.index], Stored(d, value)) << Name(*kind, d, value);
                            }
                            FreeRecord(r);
                        }
    }
}

// Beyond its run range a word draws what the range's end draws, with either
// generator and with wrapping on and off, and keeps its stored value.
TEST(RunRanges, AWordBeyondItsPanelsRangeDrawsAsTheRangesEnd) {
    MakeStore(24, 20);
    testkit::Watchdog watchdog;
    int ranged = 0;
    for (const KindDesc* kind : AllKinds())
        for (const WordDesc& d : kind->words) {
            if (!HasRunRange(d)) continue;
            ++ranged;
            struct End {
                int32_t at;
                std::vector<int32_t> beyond;
            };
            std::vector<End> ends;
            if (d.run.hasHi) {
                const int32_t hi = EvaluateLimit(d.run.hi);
                ends.push_back({hi, {hi + 1, hi + 1000, INT32_MAX}});
            }
            if (d.run.hasLo) {
                const int32_t lo = EvaluateLimit(d.run.lo);
                ends.push_back({lo, {lo - 1, INT32_MIN}});
            }
            for (const End& end : ends)
                for (int generator : {1, 0})
                    for (int seamless : {0, 1}) {
                        EffectRecord* at = WithWord(*kind, d, end.at);
                        uint64_t want = 0;
                        {
                            const testkit::Watched run(watchdog, Name(*kind, d, end.at));
                            want = RenderOnPattern(at, seamless, generator);
                        }
                        FreeRecord(at);
                        for (int32_t value : end.beyond) {
                            EffectRecord* r = WithWord(*kind, d, value);
                            const testkit::Watched run(watchdog, Name(*kind, d, value));
                            EXPECT_EQ(RenderOnPattern(r, seamless, generator), want)
                                << Name(*kind, d, value) << " generator " << generator << " seamless " << seamless;
                            EXPECT_EQ((*r)[d.index], Stored(d, value));
                            FreeRecord(r);
                        }
                    }
        }
    EXPECT_GT(ranged, 0);
}

}  // namespace
