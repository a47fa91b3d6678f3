// The vector forms of the HSV effect's conversion and of the Value and Color
// blends against the pixel-by-pixel conversion, on every colour.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "composite.h"
#include "engine_test_util.h"
#include "hsvrows.h"
#include "parallel.h"

namespace {

// Every step-th colour once (byte 0 fastest), byte 3 patterned.
std::vector<uint8_t> Colours(uint32_t step) {
    std::vector<uint8_t> px;
    for (uint32_t i = 0; i < (1u << 24); i += step) {
        const uint32_t v = i | ((i * 37u) & 0xFFu) << 24;
        px.resize(px.size() + 4);
        std::memcpy(&px[px.size() - 4], &v, 4);
    }
    return px;
}

struct VectorLimit {
    explicit VectorLimit(int32_t level) { SetVectorLimit(level); }
    ~VectorLimit() { SetVectorLimit(kAvx512); }
};

// The first pixel that differs, or -1.
int64_t FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return int64_t(i / 4);
    return -1;
}

}  // namespace

// Every fifth colour with one record, a spread of colours with words in and far
// outside the panels' ranges: hues past 360 and negative ones, saturation
// above 1, values past 255 and the int32 ends.
TEST(HsvRows, ScaleRunsGiveThePixelByPixelConversion) {
    const HsvScale scales[] = {{200, 120, 100}, {360, 100, 100}, {0, 300, 40},  {-90, -20, -30},
                               {181, 0, 255},   {INT_MAX, INT_MAX, INT_MAX},   {INT_MIN, 100, INT_MIN}};
    const std::vector<uint8_t> every = Colours(5), spread = Colours(61);
    for (const HsvScale& s : scales) {
        SCOPED_TRACE(testing::Message() << s.hue << " " << s.saturation << " " << s.value);
        const std::vector<uint8_t>& colours = &s == scales ? every : spread;
        const int64_t n = int64_t(colours.size() / 4);
        std::vector<uint8_t> want = colours;
        for (int64_t i = 0; i < n; ++i) ScaleHsvPixel(&want[size_t(i) * 4], s);
        std::vector<uint8_t> got = colours;
        HsvScaleRun(got.data(), n, s);
        EXPECT_EQ(FirstDifference(got, want), -1);
        // Runs of every length up to a few vectors, and without the vector forms.
        for (int32_t level : {kAvx512, kAvx2, kSse2}) {
            const VectorLimit limit(level);
            for (int64_t len = 0; len < 20; ++len) {
                std::vector<uint8_t> part(colours.begin() + 4000, colours.begin() + 4000 + len * 4);
                HsvScaleRun(part.data(), len, s);
                ASSERT_TRUE(std::equal(part.begin(), part.end(), want.begin() + 4000)) << level << " " << len;
            }
        }
    }
}

// The single-precision divisions of the widest form give FromRgb's hue and
// saturation bit for bit, on every colour.
TEST(HsvRows, VectorHueAndSaturationAreFromRgbsOnEveryColour) {
    const std::vector<uint8_t> colours = Colours(1);
    const int64_t n = int64_t(colours.size() / 4);
    std::vector<float> hue(size_t(n), 7.0f), saturation(size_t(n), 7.0f);
    const int64_t done = HueAndSaturationVector(colours.data(), n, hue.data(), saturation.data());
    if (done == 0) GTEST_SKIP() << "no vector form on this processor";
    ASSERT_EQ(done, n);
    int64_t wrong = 0;
    for (int64_t i = 0; i < n; ++i) {
        HsvColor c{{colours[size_t(i) * 4], colours[size_t(i) * 4 + 1], colours[size_t(i) * 4 + 2]}, 0, 0, 0};
        c.FromRgb();
        if (std::memcmp(&c.hue, &hue[size_t(i)], 4) != 0 || std::memcmp(&c.saturation, &saturation[size_t(i)], 4) != 0)
            if (wrong++ == 0) ADD_FAILURE() << "colour " << i << ": " << hue[size_t(i)] << " " << saturation[size_t(i)];
    }
    EXPECT_EQ(wrong, 0);
}

// A spread of destination colours under changing sources, and of source
// colours over changing destinations, at full and at partial opacity.
TEST(HsvRows, BlendRunsGiveThePixelByPixelBlend) {
    const std::vector<uint8_t> colours = Colours(29);
    const int64_t n = int64_t(colours.size() / 4);
    std::vector<uint8_t> other(colours.size());
    for (int64_t i = 0; i < n; ++i) {
        const uint32_t v = uint32_t(i) * 2654435761u;
        std::memcpy(&other[size_t(i) * 4], &v, 4);
    }
    for (int32_t code : {kBlendValue, kBlendColor})
        for (int32_t opacity : {255, 37})
            for (bool colourIsSource : {false, true})
                for (int32_t level : {kAvx512, kAvx2}) {
                    const VectorLimit limit(level);
                    SCOPED_TRACE(testing::Message() << code << " " << opacity << " " << colourIsSource << " " << level);
                    const std::vector<uint8_t>& src = colourIsSource ? colours : other;
                    const std::vector<uint8_t>& dst = colourIsSource ? other : colours;
                    g_blendCode = code;
                    g_opacity = opacity;
                    BuildOpacityTable();
                    std::vector<uint8_t> want = dst, got = dst;
                    for (int64_t i = 0; i < n; ++i) BlendPixel(&src[size_t(i) * 4], &want[size_t(i) * 4]);
                    const int64_t done = HsvBlendRunVector(code == kBlendValue, opacity, src.data(), got.data(), n);
                    std::copy(want.begin() + done * 4, want.end(), got.begin() + done * 4);
                    EXPECT_EQ(FirstDifference(got, want), -1);
                }
    g_opacity = 255;
}

