// Twirl, Pinch and Waves keep their factor tables from one run to the next:
// whatever ran before, each run gives the bytes of the same run made first
// after ResetEngineState. Each sequence runs a record A, then one that
// differs in one thing a table depends on (or in one it does not), then A
// again, so a key that missed a field would hand B the tables of A.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue.h"
#include "enginecanvas.h"
#include "executor.h"
#include "fx_deform.h"
#include "fx_resample.h"
#include "imagestore.h"
#include "kindrecord.h"
#include "random.h"
#include "record.h"
#include "samplers.h"

namespace {

using testkit::Edit;
using testkit::Rec;
using testkit::RecordEdit;

// One run: a record of a kind on a canvas of w x h, wrapping on or off.
struct Step {
    int32_t kind;
    int w, h;
    int seamless;
    RecordEdit edit;
};

// A Twirl or Pinch record: its strength word, the cells across and down,
// the variant and the lock word (non-zero: every cell takes the strength).
template <class R>
RecordEdit Cells(int32_t R::*strength, int32_t R::*lock, int32_t value, int32_t across, int32_t down,
                 int32_t variant, int32_t locked) {
    return Edit<R>([=](R& r) {
        r.*strength = value;
        r.xAmount = across;
        r.yAmount = down;
        r.variant = variant;
        r.*lock = locked;
    });
}

RecordEdit Twirl(int32_t angle, int32_t across, int32_t down, int32_t variant = 3, int32_t lock = 1) {
    return Cells(&TwirlRecord::angle, &TwirlRecord::lockAngle, angle, across, down, variant, lock);
}

RecordEdit Pinch(int32_t height, int32_t across, int32_t down, int32_t variant = 3, int32_t lock = 1) {
    return Cells(&PinchRecord::height, &PinchRecord::lockHeight, height, across, down, variant, lock);
}

RecordEdit Waves(int32_t amplitude, int32_t length, int32_t phase) {
    return Edit<WavesRecord>([=](WavesRecord& r) {
        r.amplitude = amplitude;
        r.length = length;
        r.phase = phase;
        r.wrapAround = 1;
    });
}

// What a run leaves: the image and the cursor.
struct Outcome {
    uint64_t image;
    int32_t cursor;
    bool operator==(const Outcome&) const = default;
};

// The run on the current canvas (of its size) over a seeded picture, from
// the generators' start.
Outcome Render(const Step& run) {
    testkit::FillSeeded(g_image, 17);
    testkit::FillSeeded(g_layer, 18);
    ResetRandomGenerators();
    g_randomGenerator = 1;
    g_seamless = static_cast<uint8_t>(run.seamless);
    g_sampleCursor = 0;
    Rec r = testkit::KindRecord(run.kind, run.edit);
    RunEffect(r.get());
    return {testkit::PlaneHash(g_image), g_sampleCursor};
}

// The run as the first after ResetEngineState on a fresh canvas.
Outcome FirstRun(const Step& run) {
    testkit::UseCanvas(run.w, run.h);
    return Render(run);
}

// Runs the sequence one after another in one engine (the canvas resampled
// where the size changes) and compares each run with its first run.
void ExpectEachAsFirst(const std::string& name, const std::vector<Step>& runs) {
    std::vector<Outcome> first;
    for (const Step& run : runs) first.push_back(FirstRun(run));
    testkit::UseCanvas(runs[0].w, runs[0].h);
    for (size_t k = 0; k < runs.size(); ++k) {
        const Step& run = runs[k];
        if (run.w != g_canvasWidth || run.h != g_canvasHeight) {
            ASSERT_FALSE(AllocImageStore(run.w, run.h));
        }
        EXPECT_EQ(Render(run), first[k]) << name << ": run " << k;
    }
}

}  // namespace

TEST(KeptTables, EachRunGivesTheBytesOfAFirstRun) {
    const int32_t T = kTwirlId, P = kPinchId, W = kWavesId;
    // A, then B, then A again.
    auto aba = [](const Step& a, const Step& b) { return std::vector<Step>{a, b, a}; };
    const Step twirl{T, 96, 96, 1, Twirl(120, 1, 1)}, pinch{P, 90, 90, 1, Pinch(120, 1, 1)};
    const Step waves{W, 90, 77, 1, Waves(255, 32, 0)};
    struct Sequence {
        const char* name;
        std::vector<Step> runs;
    };
    const Sequence sequences[] = {
        {"Twirl strength", aba(twirl, {T, 96, 96, 1, Twirl(200, 1, 1)})},
        {"Twirl drawn strengths", aba({T, 96, 80, 1, Twirl(120, 2, 2, 5, 0)}, {T, 96, 80, 1, Twirl(120, 2, 2, 6, 0)})},
        {"Twirl cells", aba(twirl, {T, 96, 96, 1, Twirl(120, 2, 1)})},
        {"Twirl seamless", aba(twirl, {T, 96, 96, 0, Twirl(120, 1, 1)})},
        {"Twirl canvas",
         {twirl, {T, 97, 96, 1, Twirl(120, 1, 1)}, {T, 97, 97, 1, Twirl(120, 1, 1)}, {T, 64, 64, 1, Twirl(120, 1, 1)},
          twirl}},
        // Cells of two shapes in one run (the last column and row narrower),
        // then a style of two records with different cells.
        {"Twirl two shapes",
         {{T, 101, 70, 1, Twirl(150, 3, 2)}, {T, 101, 70, 1, Twirl(150, 1, 1)}, {T, 101, 70, 1, Twirl(150, 3, 2)},
          {T, 101, 70, 1, Twirl(150, 1, 1)}}},
        {"Pinch strength", aba(pinch, {P, 90, 90, 1, Pinch(-150, 1, 1)})},
        {"Pinch two shapes", aba({P, 101, 70, 0, Pinch(200, 3, 2, 4, 0)}, {P, 101, 70, 0, Pinch(200, 2, 3, 4, 0)})},
        {"Pinch canvas", aba(pinch, {P, 91, 90, 1, Pinch(120, 1, 1)})},
        {"Twirl then Pinch", aba({T, 90, 90, 1, Twirl(120, 1, 1)}, pinch)},
        {"Waves amplitude", aba(waves, {W, 90, 77, 1, Waves(400, 32, 0)})},
        {"Waves length", aba(waves, {W, 90, 77, 1, Waves(255, 40, 0)})},
        {"Waves phase", aba(waves, {W, 90, 77, 1, Waves(255, 32, 90)})},
        {"Waves canvas", {waves, {W, 91, 77, 1, Waves(255, 32, 0)}, {W, 90, 79, 0, Waves(255, 32, 0)}, waves}},
    };
    for (const Sequence& s : sequences) ExpectEachAsFirst(s.name, s.runs);
}

TEST(KeptTables, TablesBeyondTheSmallBlockAreKeptAndReplaced) {
    // One cell's table of 2100 x 2100 holds more than 8 MiB; the canvas then
    // shrinks below the kept block and grows back.
    const int32_t T = kTwirlId;
    ExpectEachAsFirst("large Twirl", {{T, 2100, 2100, 1, Twirl(120, 1, 1)}, {T, 2100, 2100, 1, Twirl(121, 1, 1)},
                                      {T, 2100, 2100, 1, Twirl(121, 1, 1)}, {T, 200, 200, 1, Twirl(121, 1, 1)},
                                      {T, 2100, 2100, 1, Twirl(120, 1, 1)}});
}

TEST(KeptTables, ATableLaidOutAnotherWayIsBuiltAgain) {
    // A square box's table kept whole is not read as a compact one, nor the
    // other way round; the bytes are the same in both layouts.
    struct Limit {
        ~Limit() { SetWholeTablesLimit(0); }
    } restore;
    const Step runs[] = {{kTwirlId, 96, 96, 1, Twirl(120, 1, 1)},
                         {kPinchId, 90, 90, 1, Pinch(120, 2, 2)},
                         {kWavesId, 90, 90, 1, Waves(255, 32, 0)}};
    for (const Step& run : runs) {
        SetWholeTablesLimit(0);
        const Outcome first = FirstRun(run);
        for (int64_t limit : {1, 0, 1}) {
            SetWholeTablesLimit(limit);
            EXPECT_EQ(Render(run), first) << "kind " << run.kind << " limit " << limit;
        }
    }
}
