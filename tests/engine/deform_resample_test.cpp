// The resampling deformations: identity records, the displacement each kind
// gives against a plain row-major walk with the samplers, the cells of Twirl
// and Pinch with their draws, Kaleidoscope's faces and offsets, the clamps
// written back and the records only a hand-made file can hold.
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <vector>

#include "catalogue.h"
#include "deform_fixture.h"
#include "samplers.h"

using namespace deformtest;
using drawtest::Replay;

namespace {

// The picture a row-major walk of SampleWrap (or SampleClamp) gives at the
// positions position(x, y), over the original picture.
std::vector<uint8_t> Walk(bool wrap, const std::function<void(int, int, float&, float&)>& position) {
    FillPicture();
    FastCopy(g_layer, g_image, static_cast<size_t>(g_imageBytes));
    g_sampleCursor = 0;
    for (int y = 0; y < g_canvasHeight; ++y)
        for (int x = 0; x < g_canvasWidth; ++x) {
            float u, v;
            position(x, y, u, v);
            if (wrap) SampleWrap(u, v);
            else SampleClamp(u, v);
        }
    return Picture();
}

void ExpectPicture(Record& rec, int seamless, const std::vector<uint8_t>& expected, const char* what) {
    RenderOver(rec, seamless);
    ASSERT_EQ(0, std::memcmp(g_image, expected.data(), expected.size())) << what << " seamless " << seamless;
}

}  // namespace

TEST(Resample, IdentityRecordsLeaveThePicture) {
    UsePicture(64, 64);
    Record twirl(kTwirlId, {{"angle", 0}});
    Record pinch(kPinchId, {{"height", 0}});
    Record sine(kSineDistortionId, {{"xAmplitude", 0}, {"yAmplitude", 0}});
    Record byBuffer(kDistortionByBufferId, {{"xAmplitude", 0}, {"yAmplitude", 0}});
    Record waves(kWavesId, {{"amplitude", 0}});
    Record kaleidoscope(kKaleidoscopeId, {{"zoomFactor", 0}});
    const std::vector<uint8_t> original = Original();
    for (Record* rec : {&twirl, &pinch, &sine, &byBuffer, &waves, &kaleidoscope})
        for (int seamless : {0, 1}) ExpectPicture(*rec, seamless, original, "identity");
    // Twirl's zero twist is exact in cells of any shape.
    UsePicture(70, 40);
    Record cells(kTwirlId, {{"angle", 0}, {"xAmount", 3}, {"yAmount", 2}});
    ExpectPicture(cells, 1, Original(), "twirl cells");
}

TEST(Resample, DisplacementFieldsMatchARowMajorWalk) {
    constexpr double kPi = std::numbers::pi;
    UsePicture(53, 38);
    const int w = g_canvasWidth, h = g_canvasHeight;
    for (int wrap : {1, 0}) {
        Record sine(kSineDistortionId, {{"xAmplitude", 5}, {"yAmplitude", 7}, {"width", 3}, {"height", 2},
                                        {"xPhase", 11}, {"yPhase", 4}, {"wrapAround", wrap}});
        ExpectPicture(sine, 1, Walk(wrap == 1, [&](int x, int y, float& u, float& v) {
                          u = float(x + 5 + 5 * std::sin((y + 4) * kPi / (h / (2.0 * 2))));
                          v = float(y + 7 + 7 * std::cos((x + 11) * kPi / (w / (2.0 * 3))));
                      }), "sine");
        // The map is Buffer 2; the brightness is the sum of the weight tables.
        Record byBuffer(kDistortionByBufferId, {{"xAmplitude", 9}, {"yAmplitude", 4}, {"xTurbulence", 100},
                                                {"yTurbulence", 7}, {"wrapAround", wrap}, {"bufferIndex", 1}});
        ExpectPicture(byBuffer, 0, Walk(wrap == 1, [&](int x, int y, float& u, float& v) {
                          const uint8_t* p = PixelAt(g_buffers[1], x, y);
                          const int b = g_weightBlue[p[0]] + g_weightGreen[p[1]] + g_weightRed[p[2]];
                          u = float(x + 9 + 9 * std::sin(b * kPi / (129 - 100)));
                          v = float(y + 4 + 4 * std::cos(b * kPi / (129 - 7)));
                      }), "by buffer");
        // Waves: one displacement along the diagonal, from the integer centre.
        for (int amplitude : {300, 7, -40}) {
            Record waves(kWavesId, {{"amplitude", amplitude}, {"length", 45}, {"phase", 30}, {"wrapAround", wrap}});
            ExpectPicture(waves, 1, Walk(wrap == 1, [&](int x, int y, float& u, float& v) {
                              const double d = std::sqrt(double((x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2)));
                              const double s = std::sin(d * (45 * double(0.00390625f)) + 30 * double(0.01745329238474369f)) *
                                               amplitude * double(0.03125f);
                              u = float(x + amplitude / 16 + s);
                              v = float(y + amplitude / 16 + s);
                          }), "waves");
        }
    }
}

TEST(Resample, ZeroPeriodsAndAZeroDivisorGiveTheTermOfAngleZero) {
    UsePicture(40, 30);
    // Sine Distortion with width 0: cos 0 = 1, the picture moves up by twice
    // the amplitude; turbulence 129: sin 0 and cos 0, a whole-pixel shift.
    Record sine(kSineDistortionId, {{"xAmplitude", 0}, {"yAmplitude", 3}, {"width", 0}});
    Record byBuffer(kDistortionByBufferId, {{"xAmplitude", 2}, {"yAmplitude", 5}, {"xTurbulence", 129}, {"yTurbulence", 129}});
    const std::vector<uint8_t> original = Original();
    for (auto [rec, dx, dy] : {std::tuple{&sine, 0, 6}, std::tuple{&byBuffer, 2, 10}}) {
        RenderOver(*rec);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(0, std::memcmp(PixelAt(g_image, x, y), Px(original, (x + dx) % 40, (y + dy) % 30), 3))
                    << rec->r->effectId << " " << x << "," << y;
    }
}

TEST(Resample, TwirlAndPinchKeepTheCellMarginsAndDrawTwiceACell) {
    UsePicture(70, 50);
    // Cells of 17 by 16: five across and four down, the last column and row
    // of cells empty (they start past w - 4 and h - 4), with their draws.
    for (int id : {kTwirlId, kPinchId}) {
        const char* lock = id == kTwirlId ? "lockAngle" : "lockHeight";
        Record rec(id, {{"xAmount", 4}, {"yAmount", 3}, {lock, 0}, {"variant", 77}});
        const std::vector<uint8_t> original = Original();
        for (int generator : {0, 1}) {
            RenderOver(rec, 1, generator);
            const int afterRun = Random(1 << 30);
            Replay(77, generator);
            const int cellW = 70 / 4, cellH = 50 / 3;
            for (int cell = 0; cell < 5 * 4; ++cell) {
                Random(90);
                Random(120);
            }
            EXPECT_EQ(Random(1 << 30), afterRun) << id;
            int changed = 0;
            for (int y = 0; y < 50; ++y)
                for (int x = 0; x < 70; ++x) {
                    const bool same = std::memcmp(PixelAt(g_image, x, y), Px(original, x, y), 4) == 0;
                    if (x % cellW < 4 || y % cellH < 4 || x >= 66 || y >= 46) {
                        ASSERT_TRUE(same) << x << "," << y;
                    }
                    changed += !same;
                }
            EXPECT_GT(changed, 500) << id;
        }
        // Locked, the variant plays no part.
        rec[lock] = 1;
        const uint32_t a = RenderOver(rec);
        rec["variant"] = 5;
        EXPECT_EQ(RenderOver(rec), a);
    }
}

TEST(Resample, PinchAtACellCentreSamplesTheCentre) {
    // One cell, box 4 .. 16 both ways: (10, 10) is its exact centre, where a
    // negative exponent would raise 0 to a negative power.
    UsePicture(21, 21);
    Record rec(kPinchId, {{"height", -200}});
    const std::vector<uint8_t> original = Original();
    RenderOver(rec);
    EXPECT_EQ(0, std::memcmp(PixelAt(g_image, 10, 10), Px(original, 10, 10), 4));
    // Magnified: the neighbours come from nearer the centre and differ.
    rec["height"] = 300;
    RenderOver(rec);
    EXPECT_EQ(0, std::memcmp(PixelAt(g_image, 10, 10), Px(original, 10, 10), 4));
    EXPECT_NE(0, std::memcmp(PixelAt(g_image, 13, 8), Px(original, 13, 8), 3));
}

TEST(Resample, KaleidoscopeCopiesItsFirstFaceAndScalesItsOffsets) {
    UsePicture(64, 64);
    Record rec(kKaleidoscopeId, {{"zoomFactor", 1}});
    const std::vector<uint8_t> original = Original();
    RenderOver(rec);
    // Face 1 maps the lower left half of the top-left quadrant onto itself.
    for (int y = 1; y < 31; ++y)
        for (int x = 0; x < y - 1; ++x)
            ASSERT_EQ(0, std::memcmp(PixelAt(g_image, x, y), Px(original, x, y), 4)) << x << "," << y;
    // On a canvas smaller than the style's, the offsets scale down for the
    // run (trunc((w - 1) / ((style - 1) / offset))) and stay in the record.
    rec["xOffset"] = 42;
    rec["yOffset"] = 9;
    g_styleWidth = 127;
    g_styleHeight = 64;
    const uint32_t scaled = RenderOver(rec);
    EXPECT_EQ(rec["xOffset"], 42);
    g_styleWidth = 64;
    rec["xOffset"] = 21;  // 63 / (126 / 42)
    EXPECT_EQ(RenderOver(rec), scaled);
    // Twelve faces differ from eight.
    rec["faces"] = 1;
    EXPECT_NE(RenderOver(rec), scaled);
}

TEST(Resample, ClampsAreWrittenBack) {
    UsePicture(100, 60);
    const drawtest::ClampCase cases[] = {
        {kTwirlId, "xAmount", 500, 6},       {kTwirlId, "xAmount", -1, 6},         {kTwirlId, "yAmount", 4, 3},
        {kPinchId, "yAmount", -9, 3},         {kPinchId, "xAmount", 0, 0},          {kSineDistortionId, "xAmplitude", 101, 100},
        {kSineDistortionId, "yPhase", -1, 59}, {kSineDistortionId, "xPhase", 99, 99}, {kDistortionByBufferId, "xAmplitude", 51, 50},
        {kDistortionByBufferId, "yAmplitude", -3, 30}, {kKaleidoscopeId, "xOffset", 100, 99},
        {kKaleidoscopeId, "zoomFactor", 7, 6}, {kKaleidoscopeId, "zoomFactor", -2, 6},
        {kWavesId, "amplitude", -5000, -5000},
    };
    drawtest::ExpectClamps(cases);
}

TEST(Resample, MissingMapsDoNothing) {
    UsePicture(30, 20);
    const std::vector<uint8_t> original = Original();
    for (int index : {3, -1, 1 << 30}) {
        Record rec(kDistortionByBufferId, {{"bufferIndex", index}});
        ExpectPicture(rec, 1, original, "missing map");
    }
}

TEST(Resample, PictureChecksums) {
    UsePicture(45, 37);
    struct Case {
        int kind;
        std::initializer_list<std::pair<const char*, int32_t>> words;
        uint32_t sums[2];  // generator 1, generator 0
    } cases[] = {
        {kTwirlId, {{"angle", 90}, {"xAmount", 2}, {"yAmount", 2}, {"lockAngle", 0}}, {0x89faf8fdu, 0xdfe255d5u}},
        {kPinchId, {{"height", -150}, {"xAmount", 2}, {"lockHeight", 0}, {"variant", 9}}, {0x5902a74cu, 0x14b7e3d9u}},
        {kSineDistortionId, {{"xAmplitude", 6}, {"yAmplitude", 4}, {"width", 3}, {"height", 5}}, {0xa5737510u, 0xa5737510u}},
        {kDistortionByBufferId, {{"xAmplitude", 8}, {"wrapAround", 0}, {"bufferIndex", 2}}, {0x7889f271u, 0x7889f271u}},
        {kWavesId, {{"amplitude", 500}, {"length", 80}, {"phase", 45}}, {0xcd48bd15u, 0xcd48bd15u}},
        {kKaleidoscopeId, {{"xOffset", 5}, {"yOffset", 3}, {"zoomFactor", 2}, {"faces", 1}}, {0xc1dc5cb0u, 0xc1dc5cb0u}},
    };
    int row = 0;
    for (const Case& c : cases) {
        for (int generator : {1, 0}) {
            Record rec(c.kind, c.words);
            // None of the six reads the seamless switch.
            const uint32_t sum = RenderOver(rec, 1, generator);
            EXPECT_EQ(RenderOver(rec, 0, generator), sum);
            EXPECT_EQ(sum, c.sums[generator == 1 ? 0 : 1]) << "case " << row << " generator " << generator << ": 0x"
                                                          << std::hex << sum;
        }
        ++row;
    }
}
