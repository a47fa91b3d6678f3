// Colour adjustments: exact tables, edge cases of each kind, progress,
// pinned pictures and hostile words on odd canvases.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

#include "catalogue.h"
#include "fx_adjust.h"
#include "kinds.h"
#include "picture_fixture.h"

using namespace fixture;

namespace {

constexpr int kGamma = kGammaCorrectionId, kBrightness = kBrightnessId, kColorize = kColorizeId,
              kInversion = kInversionId, kThreshold = kThresholdId, kContrast = kContrastId, kHsv = kHSVId,
              kShifter = kShifterId;

// A 16 x 16 canvas whose pixel i holds i in all four bytes.
void RampCanvas() {
    Canvas(16, 16);
    for (int32_t i = 0; i < g_imageBytes; ++i) g_image[i] = static_cast<uint8_t>(i / 4);
}
// Byte c of pixel i after the run (pixel i held i).
int Mapped(int i, int c) { return g_image[i * 4 + c]; }

// One pixel canvas holding (b0, b1, b2, b3).
void PixelCanvas(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3 = 9) {
    Canvas(1, 1);
    g_image[0] = b0, g_image[1] = b1, g_image[2] = b2, g_image[3] = b3;
}
std::vector<int> Pixel0() { return {g_image[0], g_image[1], g_image[2], g_image[3]}; }

// A kind's three parameters, set by `set` in the order given, on one pixel
// (b0, b1, b2, 9).
struct PixelCase {
    int32_t v0, v1, v2;
    uint8_t b0, b1, b2;
    std::vector<int> want;
};
template <class R>
void ExpectPixels(int id, void (*set)(R&, int32_t, int32_t, int32_t), const std::vector<PixelCase>& cases) {
    for (const PixelCase& c : cases) {
        PixelCanvas(c.b0, c.b1, c.b2);
        RunKind(id, Edit<R>([&](R& r) { set(r, c.v0, c.v1, c.v2); }));
        EXPECT_EQ(Pixel0(), c.want) << id << ": " << c.v0 << "/" << c.v1 << "/" << c.v2 << " on "
                                    << int(c.b0) << "," << int(c.b1) << "," << int(c.b2);
    }
}

TEST(AdjustKinds, DescriptorTables) {
    ExpectDefaultRecords(AdjustKinds(), {
        {kGamma, 16, {100}},          {kBrightness, 24, {100, 100, 100}},
        {kThreshold, 24, {64, 192, 0}}, {kInversion, 16, {0}},
        {kContrast, 16, {100}},       {kColorize, 24, {256, 256, 256}},
        {kShifter, 36, {0, 0, 0, 0, 0, 0}}, {kHsv, 24, {180, 100, 100}},
    });
}

TEST(Gamma, TablesOnEveryByte) {
    // 100 percent: i x 0.00392156862745098 x 255 falls just short of i for
    // these bytes, which therefore come out one lower.
    const std::vector<int> lower = {33,  37,  41,  45,  49,  53,  57,  61,  66,  74,  82,  90,
                                    98,  106, 114, 122, 132, 148, 164, 180, 196, 212, 228, 244};
    RampCanvas();
    RunKind(kGamma);
    std::vector<int> got;
    for (int i = 0; i < 256; ++i) {
        for (int c = 1; c < 4; ++c) ASSERT_EQ(Mapped(i, c), Mapped(i, 0));  // byte 3 too
        if (Mapped(i, 0) != i) {
            EXPECT_EQ(Mapped(i, 0), i - 1);
            got.push_back(i);
        }
    }
    EXPECT_EQ(got, lower);
    // 200 and 50 percent: (i / 255)^2 x 255 and sqrt(i / 255) x 255.
    for (auto [percent, i, want] : {std::tuple{200, 128, 64}, {200, 64, 16}, {200, 1, 0}, {200, 255, 255},
                                    {50, 1, 15}, {50, 64, 127}, {50, 128, 180}, {50, 0, 0},
                                    {1, 0, 0}, {1, 1, 241}, {0, 0, 255}}) {
        RampCanvas();
        RunKind(kGamma, Set(&GammaRecord::gammaPercent, percent));
        EXPECT_EQ(Mapped(i, 3), want) << percent << " " << i;
    }
}

TEST(Brightness, FactorsPerChannel) {
    RampCanvas();
    RunKind(kBrightness);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 4; ++c) ASSERT_EQ(Mapped(i, c), i);
    // red 50 (factor 128), green 0, blue 200 (factor 512); byte 3 untouched.
    RampCanvas();
    RunKind(kBrightness, Edit<BrightnessRecord>([](auto& r) {
                r.redPercent = 50;
                r.greenPercent = 0;
                r.bluePercent = 200;
            }));
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(Mapped(i, 0), std::min(255, 2 * i));
        EXPECT_EQ(Mapped(i, 1), 0);
        EXPECT_EQ(Mapped(i, 2), i / 2);
        EXPECT_EQ(Mapped(i, 3), i);
    }
    // 33 percent: factor trunc(84.48) = 84; 255 x 84 >> 8 = 83.
    RampCanvas();
    RunKind(kBrightness, Set(&BrightnessRecord::redPercent, 33));
    EXPECT_EQ(Mapped(255, 2), 83);
}

TEST(Contrast, Tables) {
    struct Case {
        int32_t percent;
        int i, want;
    } cases[] = {
        {0, 0, 128},   {0, 255, 128}, {200, 0, 0},   {200, 100, 72},
        {200, 200, 255}, {50, 0, 64}, {50, 255, 191}, {33, 0, 86},  // c = 84: (84 x -128) >> 8 = -42
    };
    RampCanvas();
    RunKind(kContrast);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 4; ++c) ASSERT_EQ(Mapped(i, c), i);
    for (const Case& c : cases) {
        RampCanvas();
        RunKind(kContrast, Set(&ContrastRecord::contrastPercent, c.percent));
        for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(Mapped(c.i, ch), c.want) << c.percent << " " << c.i;
    }
}

TEST(Inversion, EveryByteAndTwiceRestores) {
    Canvas(15, 17);
    Picture(g_image, 8);
    const auto before = Copy(g_image);
    RunKind(kInversion);
    for (int32_t i = 0; i < g_imageBytes; ++i) ASSERT_EQ(g_image[i], 255 - before[size_t(i)]);
    RunKind(kInversion);
    EXPECT_TRUE(Same(g_image, before));
}

TEST(Threshold, BandAndSmoothing) {
    // minimum, maximum, smooth: white inside 3 x minimum .. 3 x maximum
    const auto set = [](ThresholdRecord& r, int32_t minimum, int32_t maximum, int32_t smooth) {
        r.minimum = minimum;
        r.maximum = maximum;
        r.smooth = smooth;
    };
    ExpectPixels<ThresholdRecord>(kThreshold, set, {
        {64, 192, 0, 10, 20, 30, {0, 0, 0, 9}},
        {64, 192, 0, 100, 100, 100, {255, 255, 255, 9}},
        {64, 192, 0, 64, 64, 64, {255, 255, 255, 9}},
        {64, 192, 0, 64, 64, 63, {0, 0, 0, 9}},
        {64, 192, 0, 192, 192, 192, {255, 255, 255, 9}},
        {64, 192, 0, 193, 192, 192, {0, 0, 0, 9}},
        {200, 100, 0, 150, 150, 150, {0, 0, 0, 9}},
        {0, 255, 0, 0, 0, 0, {255, 255, 255, 9}},
    });
    // Minimum above maximum: everything black; no pass, no progress step.
    for (int32_t smooth : {0, -4, INT32_MIN}) {
        Canvas(15, 17);
        Picture(g_image, 2);
        g_progressStep = 0.5f;
        RunKind(kThreshold, Edit<ThresholdRecord>([&](auto& r) { set(r, 200, 100, smooth); }));
        EXPECT_EQ(g_progressPos, 0);
        EXPECT_EQ(g_progressStep, 0.5f);
        for (int32_t i = 0; i < g_imageBytes; ++i) ASSERT_EQ(g_image[i], i % 4 == 3 ? g_image[i] : 0) << i;
    }
    // Two passes spread 32 units over 2 x height rows.
    Canvas(15, 16);
    Picture(g_image, 2);
    RunKind(kThreshold, Set(&ThresholdRecord::smooth, 2));
    EXPECT_EQ(g_progressStep, 1.0f);
    EXPECT_EQ(g_progressPos, 32);
}

TEST(Colorize, GreyOfTheBrightness) {
    // red, green, blue factors
    const auto set = [](ColorizeRecord& r, int32_t red, int32_t green, int32_t blue) { r.color = {red, green, blue}; };
    ExpectPixels<ColorizeRecord>(kColorize, set, {
        {256, 256, 256, 255, 255, 255, {254, 254, 254, 9}},
        // l = 7 + 12 + 1 = 20 for bytes (10, 20, 30).
        {256, 256, 256, 10, 20, 30, {20, 20, 20, 9}},
        {512, 128, 0, 10, 20, 30, {0, 10, 40, 9}},
        {512, 512, 512, 255, 255, 255, {255, 255, 255, 9}},
        {-256, 256, INT32_MAX, 255, 255, 255, {255, 254, 0, 9}},  // hand-made factors limited to a byte
    });
}

TEST(Shifter, ChannelsMoveByTheirShifts) {
    for (uint8_t seamless : {0, 1}) {
        Canvas(15, 17);
        Picture(g_image, 4);
        g_seamless = seamless;
        const auto before = Copy(g_image);
        RunKind(kShifter, Edit<ShifterRecord>([](auto& r) {
                    r.xRedShift = 1;
                    r.yGreenShift = -2;
                }));
        auto old = [&](int x, int y, int c) { return before[size_t((y * 15 + x) * 4 + c)]; };
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 15; ++x) {
                const uint8_t* p = PixelAt(g_image, x, y);
                // Red one to the left; the last column keeps its red without wrapping.
                EXPECT_EQ(p[2], x < 14 ? old(x + 1, y, 2) : (seamless ? old(0, y, 2) : old(x, y, 2)));
                // Green two down; the first two rows keep theirs without wrapping.
                EXPECT_EQ(p[1], y >= 2 ? old(x, y - 2, 1) : (seamless ? old(x, y + 15, 1) : old(x, y, 1)));
                EXPECT_EQ(p[0], old(x, y, 0));
                EXPECT_EQ(p[3], old(x, y, 3));
            }
    }
}

TEST(Shifter, ClampsWrittenBackInWordOrder) {
    Canvas(64, 32);
    Rec r = KindRecord(kShifter, Edit<ShifterRecord>([](auto& s) {
                           s.xRedShift = 500;
                           s.yRedShift = 500;
                           s.xGreenShift = -500;
                           s.yGreenShift = -500;
                           s.xBlueShift = INT32_MIN;
                           s.yBlueShift = INT32_MAX;
                       }));
    RunEffect(r.get());
    const ShifterRecord& s = As<ShifterRecord>(r);
    EXPECT_EQ((std::vector<int32_t>{s.xRedShift, s.yRedShift, s.xGreenShift, s.yGreenShift, s.xBlueShift,
                                    s.yBlueShift}),
              (std::vector<int32_t>{63, 31, -63, -31, -63, 31}));
    // Three passes of 32 / 32 x 1/3 per row.
    EXPECT_NEAR(g_progressPos, 32, 1e-3);
}

TEST(Hsv, HueSaturationAndValueFactors) {
    // hue, saturation, value
    const auto set = [](HsvRecord& r, int32_t hue, int32_t saturation, int32_t value) {
        r.hue = hue;
        r.saturation = saturation;
        r.value = value;
    };
    ExpectPixels<HsvRecord>(kHsv, set, {
        // Hue 0: byte 0 plays red, so a pure red pixel turns pure blue.
        {0, 100, 100, 0, 0, 255, {255, 0, 0, 9}},
        // Hue 360 doubles hues; 240 (bytes 0, 0, 255) becomes 480: no sector,
        // the pixel is kept, saturation and value not applied.
        {360, 100, 40, 0, 0, 255, {0, 0, 255, 9}},
        // Hue 360 on a hue of 60 (bytes 255, 255, 0) gives 120: (0, 255, 0).
        {360, 100, 100, 255, 255, 0, {0, 255, 0, 9}},
        // Grey stays grey, its value scaled; and limited to 255.
        {180, 100, 50, 100, 100, 100, {50, 50, 50, 9}},
        {180, 100, 200, 200, 200, 200, {255, 255, 255, 9}},
        // Saturation 0 makes grey of the value; 200 limits saturation to 1.
        {180, 0, 100, 40, 80, 200, {200, 200, 200, 9}},
        {180, 200, 100, 40, 80, 200, {0, 50, 200, 9}},
        // 180/100/100 is not quite the identity: the round trip truncates.
        {180, 100, 100, 40, 80, 200, {39, 79, 200, 9}},
        // The value factor is the double 0.01 (the single 0.01 would give 0, 0, 1).
        {180, 100, 1, 0, 100, 133, {0, 1, 1, 9}},
    });
}

TEST(Hsv, HueOf180OrMoreKeptAt360) {
    Canvas(15, 17);
    Picture(g_image, 12);
    const auto before = Copy(g_image);
    RunKind(kHsv, Set(&HsvRecord::hue, 360));
    int kept = 0;
    for (int32_t i = 0; i < g_pixelCount; ++i) {
        g_hsvComponents[0] = before[size_t(i) * 4];
        g_hsvComponents[1] = before[size_t(i) * 4 + 1];
        g_hsvComponents[2] = before[size_t(i) * 4 + 2];
        RgbToHsv();
        if (g_hsvHue >= 180) {
            ++kept;
            for (int c = 0; c < 4; ++c) ASSERT_EQ(g_image[i * 4 + c], before[size_t(i * 4 + c)]) << i;
        }
    }
    EXPECT_GT(kept, 50);
}

// The conversion globals hold the last pixel's conversion afterwards, as a
// pass through them pixel after pixel leaves them.
TEST(Hsv, LeavesTheLastPixelsConversionInTheGlobals) {
    for (int32_t threads : kThreadCounts) {
        ScopedThreads scope(threads);
        Canvas(15, 17);
        Picture(g_image, 13);
        const auto before = Copy(g_image);
        RunKind(kHsv, Edit<HsvRecord>([](auto& r) {
                    r.hue = 250;
                    r.saturation = 130;
                    r.value = 90;
                }));
        const float hue = g_hsvHue, saturation = g_hsvSaturation, value = g_hsvValue;
        const int32_t c[3] = {g_hsvComponents[0], g_hsvComponents[1], g_hsvComponents[2]};
        const size_t last = before.size() - 4;
        for (int k = 0; k < 3; ++k) g_hsvComponents[k] = before[last + size_t(k)];
        RgbToHsv();
        g_hsvHue = static_cast<float>(250 * double(g_hsvHue) * double(0.0055555557f));
        g_hsvSaturation = static_cast<float>(130 * double(g_hsvSaturation) * double(0.01f));
        g_hsvValue = static_cast<float>(90 * double(g_hsvValue) * 0.01);
        HsvToRgb();
        EXPECT_EQ(hue, g_hsvHue);
        EXPECT_EQ(saturation, g_hsvSaturation);
        EXPECT_EQ(value, g_hsvValue);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(c[k], g_hsvComponents[k]);
    }
}

TEST(AdjustKinds, ProgressOnePerRow) {
    for (int id : {kGamma, kBrightness, kInversion, kContrast, kColorize, kHsv}) {
        Canvas(5, 8);
        RunKind(id);
        EXPECT_EQ(g_progressStep, 4.0f) << id;
        EXPECT_EQ(g_progressPos, 32) << id;
    }
}

TEST(AdjustKinds, PinnedPictures) {
    struct Case {
        const char* name;
        int id;
        RecordEdit edit;
        uint32_t clip, wrap;
    } cases[] = {
        {"gamma 170", kGamma, Set(&GammaRecord::gammaPercent, 170), 0x36d2f6c6u, 0x36d2f6c6u},
        {"brightness", kBrightness, Edit<BrightnessRecord>([](auto& r) {
             r.redPercent = 120;
             r.greenPercent = 80;
             r.bluePercent = 145;
         }),
         0x7a49a275u, 0x7a49a275u},
        {"threshold", kThreshold, Edit<ThresholdRecord>([](auto& r) {
             r.minimum = 40;
             r.maximum = 170;
             r.smooth = 3;
         }),
         0xbae475c3u, 0x2ac3b502u},
        {"inversion", kInversion, {}, 0x5664fe93u, 0x5664fe93u},
        {"contrast", kContrast, Set(&ContrastRecord::contrastPercent, 230), 0x5b615bb7u, 0x5b615bb7u},
        {"colorize", kColorize, Edit<ColorizeRecord>([](auto& r) { r.color = {300, 200, 100}; }), 0x1ac346e4u,
         0x1ac346e4u},
        {"shifter", kShifter, Edit<ShifterRecord>([](auto& r) {
             r.xRedShift = 3;
             r.yRedShift = -2;
             r.xGreenShift = -7;
             r.yGreenShift = 5;
             r.xBlueShift = 14;
             r.yBlueShift = -16;
         }),
         0xd066e648u, 0xb4b47e37u},
        {"hsv", kHsv, Edit<HsvRecord>([](auto& r) {
             r.hue = 250;
             r.saturation = 130;
             r.value = 90;
         }),
         0x28150ebfu, 0x28150ebfu},
    };
    for (const Case& c : cases) {
        uint32_t got[2];
        for (uint8_t seamless : {0, 1}) {
            Canvas(15, 17);
            Picture(g_image, 21);
            g_seamless = seamless;
            RunKind(c.id, c.edit);
            got[seamless] = Checksum(g_image);
        }
        EXPECT_EQ(got[0], c.clip) << c.name;
        EXPECT_EQ(got[1], c.wrap) << c.name;
    }
}

TEST(AdjustKinds, OddCanvasesAndHostileWords) {
    // Run under the sanitizers: no word value overflows or reaches outside.
    const int32_t values[] = {INT32_MIN, -1000, -1, 0, 1, 1000, INT32_MAX};
    for (auto [w, h] : {std::pair{1, 1}, {1, 9}, {9, 1}, {15, 17}})
        for (uint8_t seamless : {0, 1})
            for (int id : {kGamma, kBrightness, kColorize, kInversion, kThreshold, kContrast, kHsv, kShifter})
                for (int32_t v : values) {
                    Canvas(w, h);
                    Picture(g_image, 31);
                    g_seamless = seamless;
                    // Every parameter in turn v, -v, v; the smoothing count
                    // stays small so the sweep stays quick.
                    const int32_t neg = v == INT32_MIN ? INT32_MAX : -v;
                    Rec r = KindRecord(id);
                    int k = 0;
                    for (const WordDesc& d : FindKind(id)->words) {
                        const int32_t value = k++ % 3 == 1 ? neg : v;
                        (*r)[d.index] = d.name == std::string_view("smooth") ? std::clamp(v, -5, 5) : value;
                    }
                    RunEffect(r.get());
                }
}

}  // namespace
