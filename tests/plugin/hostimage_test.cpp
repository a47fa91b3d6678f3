// The host picture in and the working image out, as functions over the
// filter record; and the host picture as the base of the image store.
#include <cstring>

#include "plugin_fixture.h"
#include "render.h"

namespace {

// These tests cover three steps. ConvertHostPixels turns host planes red, green, blue and optional
// transparency into store bytes blue, green, red, premultiplying colour with truncating division
// and leaving byte 3 alone. WriteHostResult writes the working image back into the host's
// requested output planes only where image and filter area overlap, and writes nothing when the
// record is unusable. AllocImageStore seeds g_image and g_cachedImage from g_hostPicture only when
// the size matches the host picture. Convert wraps one host pixel in a 1 by 1 record, with row
// length equal to planes, and prefills the output with 0x77 so untouched bytes show.
std::vector<uint8_t> Convert(int16_t planes, std::vector<uint8_t> hostPixel) {
    FilterRecord record{};
    record.planes = planes;
    record.inData = hostPixel.data();
    record.inRowBytes = planes;
    std::vector<uint8_t> out(4, 0x77);
    ConvertHostPixels(record, HostArea{1, 1, planes}, out.data());
    return out;
}

}  // namespace

// Premultiplication truncates: red 200 at transparency 128 gives 200 * 128 / 255 = 100.39, stored
// as 100. At transparency 254, 255 becomes 254, 254 becomes 253 and 1 becomes 0.
TEST(HostPixels, PlanesBecomeTheStoreLayout) {
    const struct {
        int16_t planes;
        std::vector<uint8_t> host;    // planes red, green, blue (, transparency)
        std::vector<uint8_t> stored;  // bytes blue, green, red, byte 3
    } cases[] = {
        {3, {200, 100, 50}, {50, 100, 200, 0x77}},
        {4, {200, 100, 50, 128}, {25, 50, 100, 0x77}},  // premultiplied, truncated
        {4, {200, 100, 50, 0}, {0, 0, 0, 0x77}},        // transparent is black
        {4, {255, 1, 254, 255}, {254, 1, 255, 0x77}},
        {4, {255, 1, 254, 254}, {253, 0, 254, 0x77}},
        {3, {0, 255, 7}, {7, 255, 0, 0x77}},
    };
    for (const auto& c : cases) EXPECT_EQ(Convert(c.planes, c.host), c.stored) << int(c.host[0]);
}

// Even though the window cancels, Start has already set the request rectangles and plane ranges
// and built g_hostPicture, so the import can be checked after the call.
TEST_F(PluginTest, ImportReadsTheFilterRectangleThroughPaddedRows) {
    const struct {
        int32_t w, h;
        int16_t planes;
        int32_t padding, left, top;
    } cases[] = {{7, 5, 3, 3, 5, 2}, {7, 5, 4, 0, 0, 0}, {1, 9, 4, 13, 11, 1}, {12, 1, 3, 1, 0, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + "x" + std::to_string(c.planes));
        testhost::FilterHost host(PluginMain, Document(c.w, c.h, c.planes, c.padding, c.left, c.top));
        ASSERT_EQ(host.Call(filterSelectorStart), userCanceledErr);  // the stand-in cancels
        const FilterRecord& r = host.Record();
        // All three request rectangles equal the filter area, with right and bottom one past the
        // last pixel.
        for (const FilterRect& rect : {r.inRect, r.outRect, r.maskRect}) {
            EXPECT_EQ(rect.left, c.left);
            EXPECT_EQ(rect.top, c.top);
            EXPECT_EQ(rect.right, c.left + c.w);
            EXPECT_EQ(rect.bottom, c.top + c.h);
        }
        // Every plane is requested, 0 through planes - 1, for both input and output.
        EXPECT_EQ(r.inLoPlane, 0);
        EXPECT_EQ(r.outLoPlane, 0);
        EXPECT_EQ(r.inHiPlane, c.planes - 1);
        EXPECT_EQ(r.outHiPlane, c.planes - 1);

        // The picture outlives the window; its fourth bytes and margin are 0.
        ASSERT_NE(g_hostPicture, nullptr);
        ASSERT_EQ(g_hostPictureWidth, c.w);
        ASSERT_EQ(g_hostPictureHeight, c.h);
        for (int32_t y = 0; y < c.h; ++y) {
            for (int32_t x = 0; x < c.w; ++x) {
                const uint8_t* in = host.InputPixel(c.left + x, c.top + y);
                // The picture is packed at width * 4 bytes per row, whatever the host's row
                // padding.
                const uint8_t* px = g_hostPicture + (size_t(y) * c.w + x) * 4;
                const unsigned a = c.planes == 4 ? in[3] : 255;
                ASSERT_EQ(px[0], in[2] * a / 255);
                ASSERT_EQ(px[1], in[1] * a / 255);
                ASSERT_EQ(px[2], in[0] * a / 255);
                // Byte 3 is zero even with four planes, so transparency is not kept in the
                // picture.
                ASSERT_EQ(px[3], 0);
            }
        }
        // The allocation covers (w + 4) by (h + 4) pixels, and everything past the w * h pixels is
        // zero. For 7 by 5, the 140 used bytes are followed by zeros up to 11 * 9 * 4 = 396.
        const size_t block = size_t(c.w + 4) * size_t(c.h + 4) * 4;
        for (size_t i = size_t(c.w) * c.h * 4; i < block; ++i) ASSERT_EQ(g_hostPicture[i], 0);
        // The store the window opened started from it.
        EXPECT_EQ(std::memcmp(openedImage.data(), g_hostPicture, openedImage.size()), 0);
    }
}

namespace {

// One WriteHostResult case: hi of -1 means all planes, and written says whether the call must
// succeed and change the output.
struct OutputCase {
    const char* name = "";
    int16_t planes = 3;
    int32_t imageW = 4, imageH = 3;  // the working image
    int16_t lo = 0, hi = -1;         // -1: planes - 1
    std::function<void(FilterRecord&)> spoil = nullptr;
    bool written = true;
};

}  // namespace

TEST(HostResult, WritesTheSharedAreaOrNothing) {
    // The filter area is 4 by 3 at left 9, top 7. Output rows carry 2 padding bytes each, and 16
    // spare bytes follow; all of it is prefilled with 0xee so any stray write shows.
    constexpr int32_t kW = 4, kH = 3, kPad = 2;
    const OutputCase cases[] = {
        {.name = "3 planes"},
        {.name = "4 planes", .planes = 4},
        {.name = "larger image", .imageW = 6, .imageH = 5},
        {.name = "narrower image", .planes = 4, .imageW = 2},
        {.name = "lower image", .imageH = 1},
        {.name = "planes 1 and 2", .planes = 4, .lo = 1, .hi = 2},
        {.name = "transparency only", .planes = 4, .lo = 3, .hi = 3},
        {.name = "no image", .imageW = 0, .imageH = 0, .written = false},
        {.name = "no output", .spoil = [](FilterRecord& r) { r.outData = nullptr; }, .written = false},
        {.name = "short rows", .spoil = [](FilterRecord& r) { r.outRowBytes = kW * 3 - 1; }, .written = false},
        {.name = "plane below 0", .lo = -1, .hi = 2, .written = false},
        {.name = "planes reversed", .lo = 2, .hi = 1, .written = false},
        {.name = "plane beyond the image", .lo = 0, .hi = 3, .written = false},
        {.name = "two planes", .spoil = [](FilterRecord& r) { r.planes = 2; }, .written = false},
        {.name = "4 planes, no input", .planes = 4, .spoil = [](FilterRecord& r) { r.inData = nullptr; },
         .written = false},
        {.name = "4 planes, input without transparency", .planes = 4,
         .spoil = [](FilterRecord& r) { r.inHiPlane = 2; }, .written = false},
        {.name = "empty rectangle", .spoil = [](FilterRecord& r) { r.filterRect = FilterRect{0, 0, 0, 0}; },
         .written = false},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int16_t hi = c.hi < 0 ? int16_t(c.planes - 1) : c.hi;
        // Bytes per output pixel equal the requested plane count, so planes 1 and 2 give a stride
        // of 2 and rows of 10 bytes. A reversed range still gets stride 1 so the buffer can be
        // laid out.
        const int32_t stride = hi >= c.lo ? hi - c.lo + 1 : 1;
        const int32_t rowBytes = kW * stride + kPad;
        std::vector<uint8_t> out(size_t(rowBytes) * kH + 16, 0xee);
        FilterRecord record{};
        record.planes = c.planes;
        record.filterRect = FilterRect{7, 9, 7 + kH, 9 + kW};
        record.outLoPlane = c.lo;
        record.outHiPlane = hi;
        record.outData = out.data();
        record.outRowBytes = rowBytes;
        // The host's input, all planes, with a transparency of every kind.
        std::vector<uint8_t> in(size_t(kW) * 4 * kH);
        // Colour bytes are 0xbb, and the fourth byte of each pixel is i * 23 cut to 8 bits, which
        // gives many transparency levels.
        for (size_t i = 0; i < in.size(); ++i) in[i] = i % 4 == 3 ? uint8_t(i * 23) : uint8_t(0xbb);
        record.inData = in.data();
        record.inRowBytes = kW * 4;
        record.inLoPlane = 0;
        record.inHiPlane = int16_t(c.planes - 1);
        if (c.spoil) c.spoil(record);

        std::vector<uint8_t> image(size_t(c.imageW > 0 ? c.imageW : 1) * (c.imageH > 0 ? c.imageH : 1) * 4);
        for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 3 + 1);
        // An imageW of zero passes a null image, which is the no-image case.
        const bool ok = WriteHostResult(record, c.imageW ? image.data() : nullptr, c.imageW, c.imageH);
        ASSERT_EQ(ok, c.written);
        for (int32_t y = 0; y < kH; ++y) {
            for (int32_t i = 0; i < rowBytes; ++i) {
                // Maps output byte i back to pixel x and plane p; with lo 1 and stride 2, byte 5
                // is pixel 2, plane 2.
                const int32_t x = i / stride, p = c.lo + i % stride;
                const uint8_t got = out[size_t(y) * rowBytes + i];
                // Bytes outside the overlap of the image and the 4 by 3 area, including row
                // padding, must keep 0xee.
                if (!c.written || x >= kW || x >= c.imageW || y >= c.imageH) {
                    ASSERT_EQ(got, 0xee) << x << "," << y;
                    continue;
                }
                const uint8_t* px = image.data() + (size_t(y) * c.imageW + x) * 4;
                const unsigned a = c.planes == 4 ? in[(size_t(y) * kW + x) * 4 + 3] : 255;
                // Plane 3 takes the host's input transparency. Colour planes take the image's
                // bytes in reverse order (plane 0 from byte 2), unpremultiplied when the host has
                // four planes.
                const unsigned want = p == 3 ? a : c.planes == 4 ? Unpremultiplied(px[2 - p], a) : px[2 - p];
                ASSERT_EQ(got, want) << x << "," << y << " plane " << p;
            }
        }
        // Nothing past the last row is touched.
        for (size_t i = size_t(rowBytes) * kH; i < out.size(); ++i) ASSERT_EQ(out[i], 0xee);
    }
}

// A store of exactly the host picture's size copies width * height * 4 bytes of it into g_image
// and g_cachedImage, and starts each buffer at zero.
TEST_F(PluginTest, StoresOfTheHostSizeStartFromTheHostPicture) {
    std::vector<uint8_t> picture(size_t(6 + 4) * (5 + 4) * 4);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t(i + 1);
    g_hostPicture = picture.data();
    g_hostPictureWidth = 6;
    g_hostPictureHeight = 5;
    g_bufferCount = 2;
    const size_t bytes = 6 * 5 * 4;

    ASSERT_FALSE(AllocImageStore(6, 5));
    EXPECT_EQ(std::memcmp(g_image, picture.data(), bytes), 0);
    EXPECT_EQ(std::memcmp(g_cachedImage, picture.data(), bytes), 0);
    for (uint8_t* b : g_buffers) EXPECT_EQ(b[0], 0);
    // A full run of an empty script gives the host picture back.
    std::memset(g_image, 9, bytes);
    std::memset(g_buffers[1], 9, bytes);
    // RunScript(true) restores g_image to the picture and clears buffer 1, undoing the 9s written
    // above.
    RunScript(true);
    EXPECT_EQ(std::memcmp(g_image, picture.data(), bytes), 0);
    EXPECT_EQ(g_buffers[1][0], 0);

    // Any other size (a batch picture) starts black and never reads it.
    for (auto [w, h] : {std::pair{7, 5}, {6, 4}, {40, 40}}) {
        ASSERT_FALSE(AllocImageStore(w, h));
        for (int32_t i = 0; i < g_imageBytes; ++i) ASSERT_EQ(g_image[i], 0);
        std::memset(g_image, 9, size_t(g_imageBytes));
        RunScript(true);
        for (int32_t i = 0; i < g_imageBytes; ++i) ASSERT_EQ(g_image[i], 0);
    }
    // The picture is a local vector, so the global must not keep pointing into it after the test.
    g_hostPicture = nullptr;
}
