// ResetEngineState: whatever ran before it, every kind then gives what it
// gives after a reset on its own, so that no test depends on the ones that
// ran before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "brush.h"
#include "catalogue.h"
#include "descriptor.h"
#include "enginecanvas.h"
#include "executor.h"
#include "kindrecord.h"
#include "picture.h"
#include "random.h"
#include "render.h"
#include "samplers.h"

namespace {

using testkit::Checksum;
using testkit::FillSeeded;
using testkit::Rec;
using testkit::UseCanvas;

constexpr int kW = 23, kH = 19;

// The kind's default record, a picture kind's with a picture of the canvas.
Rec DefaultRecord(const KindDesc& kind) {
    if (!kind.picture) return Rec(NewDefaultRecord(kind.effectId));
    const size_t bytes = kPictureHeadBytes + size_t(g_imageBytes);
    Rec r(AllocRecord(bytes));
    BuildDefaultRecord(kind, r.get());
    r->size = static_cast<int32_t>(bytes);
    FillSeeded(r->bytes() + kPictureHeadBytes, 5);
    return r;
}

struct Outcome {
    std::vector<uint32_t> planes;
    std::vector<int32_t> record;
    float progressPos;
    uint32_t lcg;
    int32_t subtractive[3];
    bool operator==(const Outcome&) const = default;
};

// A fresh canvas holding seeded pictures, the kind's default record run over
// it (a variant of 0 carries on from the generator as it stands).
Outcome RunAfterReset(const KindDesc& kind) {
    UseCanvas(kW, kH, 3);
    // A fresh store is black: no host picture shows in it.
    EXPECT_EQ(std::count(g_image, g_image + g_imageBytes, 0), g_imageBytes);
    FillSeeded(g_image, 1);
    for (size_t i = 0; i < g_buffers.size(); ++i) FillSeeded(g_buffers[i], 2 + uint32_t(i));
    Rec r = DefaultRecord(kind);
    EXPECT_TRUE(r) << kind.effectId;
    if (!r) return {};
    RunEffect(r.get());
    Outcome o{{Checksum(g_image), Checksum(g_layer)}, {}, g_progressPos, g_lcgState, {}};
    for (uint8_t* b : g_buffers) o.planes.push_back(Checksum(b));
    o.record.assign(r->words(), r->words() + std::min(r->size / 4, int32_t(kPictureHeadBytes / 4)));
    o.subtractive[0] = g_subtractiveState.seed;
    o.subtractive[1] = g_subtractiveState.a;
    o.subtractive[2] = g_subtractiveState.b;
    return o;
}

// Every kind run with other words, wrapping on, the linear generator, and
// the globals no kind sets left at other values: what a style, a batch run
// or the plug-in may leave behind.
void LeaveEverythingElsewhere() {
    UseCanvas(kW, kH, 3);
    FillSeeded(g_image, 9);
    for (uint8_t* b : g_buffers) FillSeeded(b, 10);
    g_seamless = 1;
    g_randomGenerator = 0;
    g_styleWidth = 3 * kW;
    g_styleHeight = 2 * kH;
    for (const KindDesc* kind : AllKinds()) {
        Rec r = DefaultRecord(*kind);
        if (!r) continue;  // a kind the plug-in's set leaves out
        for (const WordDesc& d : kind->words)
            if (d.name == std::string_view("variant")) (*r)[d.index] = 4321;
        RunEffect(r.get());
    }
    SetRandomSeed(77);
    Random(1000);
    g_randomGenerator = 0;
    g_progressPos = 5;
    g_progressStep = 3;
    g_opacity = 17;
    g_offsetX = 3;
    g_offsetY = -2;
    g_blendCode = kBlendXor;
    g_selectedBuffer = g_buffers[1];
    g_sampleCursor = 12;
    g_plotColor = {10, 20, 30};
    g_drawTarget = g_image;
    g_brushThickness = 9;
    g_brushHardness = 0.9f;
    BuildBrush();
    g_lineStep = 3;
    SetDrawColor({1, 2, 3});
    g_canvasResized = 1;
    g_pictureWidth = kW + 1;
    g_pictureHeight = kH;
    g_batchRunning = 1;
    g_renderIndex = 2;
    SetKindSet({.sprites = false, .connectBufferMask = false});
    static std::vector<uint8_t> hostPixels;
    hostPixels.assign(size_t(PlaneBytes(kW, kH)), 0x55);
    g_hostPicture = hostPixels.data();
    g_hostPictureWidth = kW;
    g_hostPictureHeight = kH;
    g_aviRecording = 1;
    g_zoomPercent = 300;
    SetMemoryBudget(1);
}

TEST(EngineState, EveryKindRunsAfterAResetAsAfterNothing) {
    std::vector<Outcome> alone;
    for (const KindDesc* kind : AllKinds()) alone.push_back(RunAfterReset(*kind));
    size_t i = 0;
    for (const KindDesc* kind : AllKinds()) {
        LeaveEverythingElsewhere();
        EXPECT_EQ(RunAfterReset(*kind), alone[i++]) << "kind " << kind->effectId;
    }
}

}  // namespace
