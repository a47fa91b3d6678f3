// Image File / Freehand Layer records and the bilinear resampler.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "checksum.h"
#include "composite.h"
#include "descriptor.h"
#include "executor.h"
#include "imagestore.h"
#include "picture.h"
#include "random.h"
#include "render.h"

namespace {

using testkit::Fnv1a32;

// A deterministic test picture; byte 3 carries a marker.
std::vector<uint8_t> Pattern(int w, int h, uint8_t marker = 0x77) {
    // Four bytes per pixel, rows stored one after another, so pixel (x, y) starts at byte (y * w +
    // x) * 4.
    std::vector<uint8_t> p(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* q = &p[(static_cast<size_t>(y) * w + x) * 4];
            // Channel values wrap through the uint8_t cast; at x = 3, y = 2 the pixel is 27, 31,
            // (3 ^ 2) * 5 = 5, then the marker.
            q[0] = static_cast<uint8_t>(x * 7 + y * 3);
            q[1] = static_cast<uint8_t>(x * x + y * 11);
            q[2] = static_cast<uint8_t>((x ^ y) * 5);
            q[3] = marker;
        }
    return p;
}

// No bounds check: callers keep x below w and y inside the plane.
const uint8_t* Px(const std::vector<uint8_t>& p, int w, int x, int y) {
    return &p[(static_cast<size_t>(y) * w + x) * 4];
}

// The record is allocated for the head plus the whole picture. size is written after
// BuildDefaultRecord so it covers the appended pixel bytes; the tests below treat the head as 56
// bytes.
EffectRecord* MakePictureRecord(int32_t id, int w, int h) {
    const size_t bytes = kPictureHeadBytes + static_cast<size_t>(w) * h * 4;
    EffectRecord* r = AllocRecord(bytes);
    BuildDefaultRecord(*FindKind(id), r);
    r->size = static_cast<int32_t>(bytes);
    const std::vector<uint8_t> p = Pattern(w, h);
    // The Pattern pixels go directly after the head, where the record kinds read their picture.
    std::memcpy(r->bytes() + kPictureHeadBytes, p.data(), p.size());
    return r;
}

// The composite words of either picture record (both heads hold them at the
// same place).
CompositeWords& Composite(EffectRecord* r) { return RecordAs<ImageFileRecord>(*r).composite; }

// At equal size every colour byte is copied exactly, while byte 3 of each destination pixel keeps
// its 0xAB fill instead of taking the source marker 0x11.
TEST(ResampleBilinear, EqualSizeCopiesColourBytesAndKeepsByteThree) {
    const int w = 13, h = 9;
    const std::vector<uint8_t> src = Pattern(w, h, 0x11);
    std::vector<uint8_t> dst(src.size(), 0xAB);
    // Arguments as used throughout: destination x and y, source width and height, drawn width and
    // height, buffer width and height, then source and destination planes.
    ResampleBilinear(0, 0, w, h, w, h, w, h, src.data(), dst.data());
    for (size_t i = 0; i < src.size(); ++i) EXPECT_EQ(dst[i], i % 4 == 3 ? 0xAB : src[i]) << i;
}

// When doubling, even columns on even rows equal source pixel k, and odd columns hold the
// truncated average of k and k + 1; only even rows are checked.
TEST(ResampleBilinear, EnlargeByTwoInterpolatesNeighbours) {
    const int w = 8, h = 6;
    const std::vector<uint8_t> src = Pattern(w, h);
    std::vector<uint8_t> dst(static_cast<size_t>(w) * h * 16, 0);
    ResampleBilinear(0, 0, w, h, 2 * w, 2 * h, 2 * w, 2 * h, src.data(), dst.data());
    for (int m = 0; m < h; ++m)
        for (int k = 0; k < w; ++k) {
            const uint8_t* even = Px(dst, 2 * w, 2 * k, 2 * m);
            const uint8_t* odd = Px(dst, 2 * w, 2 * k + 1, 2 * m);
            const uint8_t* a = Px(src, w, k, m);
            // At the last column the right neighbour is clamped to the column itself, so column 2w
            // - 1 repeats the last source pixel.
            const uint8_t* b = Px(src, w, k + 1 < w ? k + 1 : k, m);
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(even[c], a[c]);
                // Integer division truncates, so for example 10 and 15 give 12.
                EXPECT_EQ(odd[c], static_cast<uint8_t>((a[c] + b[c]) / 2)) << k << "," << m;
            }
        }
}

// A step of exactly 4 lands on whole source pixels, so every destination pixel equals source pixel
// (4x, 4y) with no blending.
TEST(ResampleBilinear, ReduceByFourTakesEveryFourthPixel) {
    const int w = 32, h = 16;
    const std::vector<uint8_t> src = Pattern(w, h);
    std::vector<uint8_t> dst(static_cast<size_t>(w / 4) * (h / 4) * 4, 0);
    ResampleBilinear(0, 0, w, h, w / 4, h / 4, w / 4, h / 4, src.data(), dst.data());
    for (int y = 0; y < h / 4; ++y)
        for (int x = 0; x < w / 4; ++x)
            for (int c = 0; c < 3; ++c) EXPECT_EQ(Px(dst, w / 4, x, y)[c], Px(src, w, 4 * x, 4 * y)[c]);
}

TEST(ResampleBilinear, ClipsToTheBuffer) {
    // dstW 100 at x = -10 in a 256-wide buffer: 90 columns from column 0,
    // column 0 showing source position 10 x stepX.
    const int sw = 50, sh = 4;
    const std::vector<uint8_t> src = Pattern(sw, sh);
    std::vector<uint8_t> dst(256 * 4 * 4, 0xEE);
    // Drawn at x = -10, the first 10 of the 100 columns fall left of the buffer, leaving 90
    // written from column 0.
    ResampleBilinear(-10, 0, sw, sh, 100, sh, 256, 4, src.data(), dst.data());
    for (int x = 0; x < 256; ++x) {
        const bool written = x < 90;
        const uint8_t* d = Px(dst, 256, x, 1);
        if (!written) {
            EXPECT_EQ(d[0], 0xEE) << x;
            continue;
        }
        // stepX = 0.5: column x shows source position (x + 10) / 2.
        const int k = (x + 10) / 2;
        const uint8_t* a = Px(src, sw, k, 1);
        const uint8_t* b = Px(src, sw, k + 1 < sw ? k + 1 : k, 1);
        const int expect = (x + 10) % 2 == 0 ? a[0] : (a[0] + b[0]) / 2;
        EXPECT_EQ(d[0], expect) << x;
        // Byte 3 stays 0xEE even in written columns.
        EXPECT_EQ(d[3], 0xEE);
    }

    // Every case is either entirely off the 256 x 4 buffer or has a size of zero or less. They
    // are: x = 300 (past the right edge), x = -60 (ending before column 0), y = 4 (at the bottom
    // edge), y = -9 (ending above row 0), zero width and negative height. The buffer must stay
    // untouched in each one.
    struct Case { int x, y, w, h; } outside[] = {{300, 0, 50, 4}, {-60, 0, 50, 4}, {0, 4, 50, 4},
                                                 {0, -9, 50, 4}, {0, 0, 0, 4}, {0, 0, 50, -3}};
    for (const Case& c : outside) {
        std::vector<uint8_t> buf(256 * 4 * 4, 0x5A);
        ResampleBilinear(c.x, c.y, sw, sh, c.w, c.h, 256, 4, src.data(), buf.data());
        EXPECT_EQ(buf, std::vector<uint8_t>(buf.size(), 0x5A)) << c.x << "," << c.y;
    }
}

// Pins non-integer scales by checksum: an enlargement, a reduction, and an offset draw clipped on
// the left, right and bottom edges of a 40 x 30 buffer. Any change to stepping or rounding changes
// these values.
TEST(ResampleBilinear, OddScalesArePinned) {
    const std::vector<uint8_t> src = Pattern(37, 23);
    std::vector<uint8_t> up(61 * 45 * 4, 0), down(11 * 7 * 4, 0), off(40 * 30 * 4, 0);
    ResampleBilinear(0, 0, 37, 23, 61, 45, 61, 45, src.data(), up.data());
    ResampleBilinear(0, 0, 37, 23, 11, 7, 11, 7, src.data(), down.data());
    ResampleBilinear(-7, 5, 37, 23, 53, 31, 40, 30, src.data(), off.data());
    EXPECT_EQ(Fnv1a32(up.data(), up.size()), 1395579789u);
    EXPECT_EQ(Fnv1a32(down.data(), down.size()), 2284937156u);
    EXPECT_EQ(Fnv1a32(off.data(), off.size()), 2699706843u);
}

class PictureRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitBlendTables();
        ResetRandomGenerators();
        g_bufferCount = 1;
        // A false result from AllocImageStore is what these tests take as success.
        ASSERT_FALSE(AllocImageStore(256, 256));
        g_canvasResized = 0;
        g_batchRunning = 0;
        g_seamless = 0;
        g_renderIndex = 0;
    }
    void TearDown() override {
        // Every record left in g_effectList is freed here, so a record handed to SetScript must
        // not also be freed by the test.
        for (EffectRecord* r : g_effectList) FreeRecord(r);
        g_effectList.clear();
        g_effectCount = 0;
        g_seamlessFlags.clear();
        g_canvasResized = 0;
        g_batchRunning = 0;
        g_forceRender = 0;
        FreeImageStore();
    }
    // The fixture takes ownership of the records. The current effect is set past the last entry,
    // nothing is pending, and each entry gets a seamless flag of 0.
    void SetScript(std::vector<EffectRecord*> records) {
        g_effectList = std::move(records);
        g_effectCount = static_cast<int32_t>(g_effectList.size());
        g_currentEffect = g_effectCount;
        g_addingEffect = 0;
        g_seamlessFlags.assign(g_effectList.size(), 0);
    }
    void FullRender() {
        // Both flags are set, so GenerateImage does a full run whatever the Auto Generate setting.
        g_fullRender = 1;
        g_forceRender = 1;
        GenerateImage();
    }
};

// For both kinds, offsets beyond the 256-pixel canvas are clamped to plus or minus 255, the layer
// always receives the unshifted picture, and only the image shows the offset.
TEST_F(PictureRecordTest, BothKindsCopyThePictureAndClampTheOffsets) {
    for (int32_t id : {kImageFileId, kFreehandLayerId}) {
        EffectRecord* r = MakePictureRecord(id, 256, 256);
        Composite(r).xOffset = 5000;
        Composite(r).yOffset = -5000;
        // The image is cleared to black so that Add leaves exactly the layer colours where they
        // land.
        FillBytes(g_image, 0, static_cast<size_t>(g_imageBytes));
        RunEffect(r);
        EXPECT_EQ(Composite(r).xOffset, 255);
        EXPECT_EQ(Composite(r).yOffset, -255);
        // Clipped composite with Add onto black: column x shows picture column x + 255.
        const uint8_t* pic = r->bytes() + kPictureHeadBytes;
        EXPECT_EQ(std::memcmp(PixelAt(g_layer, 0, 0), pic, static_cast<size_t>(g_imageBytes)), 0);
        EXPECT_EQ(PixelAt(g_image, 0, 0)[0], 0);  // row 0 shows row -255: clipped
        // With zero offsets the image colours equal the picture; only three bytes are compared per
        // pixel.
        Composite(r).xOffset = 0;
        Composite(r).yOffset = 0;
        FillBytes(g_image, 0, static_cast<size_t>(g_imageBytes));
        RunEffect(r);
        for (int i = 0; i < g_imageBytes; i += 4)
            ASSERT_EQ(std::memcmp(g_image + i, pic + i, 3), 0) << i;
        FreeRecord(r);
    }
}

// None of these four records may touch the layer or the image. One is disabled, one was made for a
// 100 x 50 canvas, one has a pixel offset that pushes the picture past the record's end, and one
// is a row taller than the canvas.
TEST_F(PictureRecordTest, DisabledAndForeignRecordsLeaveLayerAndImage) {
    EffectRecord* disabled = MakePictureRecord(kImageFileId, 256, 256);
    disabled->disabled = 1;
    Composite(disabled).xOffset = 5000;
    // Made for a smaller canvas (pasted across New): never read as this one's.
    EffectRecord* small = MakePictureRecord(kFreehandLayerId, 100, 50);
    EffectRecord* shifted = MakePictureRecord(kImageFileId, 256, 256);
    RecordAs<ImageFileRecord>(*shifted).pixelOffset = 44;  // picture would end past the record
    EffectRecord* bigger = MakePictureRecord(kImageFileId, 256, 257);
    // Different fills for layer and image make any write by any record visible.
    FillBytes(g_layer, 0x33, static_cast<size_t>(g_imageBytes));
    FillBytes(g_image, 0x44, static_cast<size_t>(g_imageBytes));
    for (EffectRecord* r : {disabled, small, shifted, bigger}) RunEffect(r);
    // The disabled record is not run, so its offset is not clamped either.
    EXPECT_EQ(Composite(disabled).xOffset, 5000);
    for (int i = 0; i < g_imageBytes; ++i) {
        ASSERT_EQ(g_layer[i], 0x33);
        ASSERT_EQ(g_image[i], 0x44);
    }
    for (EffectRecord* r : {disabled, small, shifted, bigger}) FreeRecord(r);
}

// After the canvas grows to 512 x 128 with g_canvasResized set, a full render replaces each
// enabled picture record with one holding the resampled picture. Head bytes 4 to 55 keep their
// values and size grows to 56 plus the new picture.
TEST_F(PictureRecordTest, ResampleRenderReplacesEnabledRecords) {
    EffectRecord* a = MakePictureRecord(kImageFileId, 256, 256);
    EffectRecord* b = MakePictureRecord(kFreehandLayerId, 256, 256);
    EffectRecord* off = MakePictureRecord(kImageFileId, 256, 256);
    off->disabled = 1;
    // Non-default Freehand fields show that the head survives the replacement.
    RecordAs<FreehandLayerRecord>(*b).brushSize = 9;
    RecordAs<FreehandLayerRecord>(*b).packedSize = 1234;
    std::vector<uint8_t> headA(a->bytes(), a->bytes() + kPictureHeadBytes);
    std::vector<uint8_t> headB(b->bytes(), b->bytes() + kPictureHeadBytes);
    SetScript({a, b, off});
    const std::vector<uint8_t> old = Pattern(256, 256);

    // The old picture size must be recorded before the store is reallocated; the resampler reads
    // from it.
    g_pictureWidth = 256;
    g_pictureHeight = 256;
    ASSERT_FALSE(AllocImageStore(512, 128));
    g_canvasResized = 1;
    FullRender();
    g_canvasResized = 0;

    std::vector<uint8_t> expect(512 * 128 * 4, 0);
    ResampleBilinear(0, 0, 256, 256, 512, 128, 512, 128, old.data(), expect.data());
    for (int i : {0, 1}) {
        // Records are read back from the list because the render may have put new records in place
        // of a and b.
        const EffectRecord* n = g_effectList[static_cast<size_t>(i)];
        EXPECT_EQ(n->size, 56 + 512 * 128 * 4);
        const std::vector<uint8_t>& head = i == 0 ? headA : headB;
        EXPECT_EQ(std::memcmp(n->bytes() + 4, head.data() + 4, 52), 0);
        EXPECT_EQ(std::memcmp(n->bytes() + 56, expect.data(), expect.size()), 0);
    }
    // The disabled record was skipped by the render; the sweep brings it over.
    EXPECT_EQ(g_effectList[2], off);
    // The sweep also resizes the disabled record and moves g_pictureWidth and g_pictureHeight to
    // the new canvas.
    EXPECT_TRUE(ResizePictureRecords());
    EXPECT_EQ(g_effectList[2]->size, 56 + 512 * 128 * 4);
    EXPECT_EQ(std::memcmp(g_effectList[2]->bytes() + 56, expect.data(), expect.size()), 0);
    EXPECT_EQ(g_pictureWidth, 512);
    EXPECT_EQ(g_pictureHeight, 128);
}

// After the sweep runs first, every record, the disabled one too, already holds the resampled
// picture at canvas size. The render then shows that picture in the image unchanged.
TEST_F(PictureRecordTest, SweepBeforeTheRenderMakesTheRenderAnIdentity) {
    EffectRecord* a = MakePictureRecord(kImageFileId, 256, 256);
    EffectRecord* off = MakePictureRecord(kFreehandLayerId, 256, 256);
    off->disabled = 1;
    SetScript({a, off});
    const std::vector<uint8_t> old = Pattern(256, 256);
    g_pictureWidth = 256;
    g_pictureHeight = 256;
    ASSERT_FALSE(AllocImageStore(300, 200));
    ASSERT_TRUE(ResizePictureRecords());
    g_canvasResized = 1;
    FullRender();
    g_canvasResized = 0;
    std::vector<uint8_t> expect(300 * 200 * 4, 0);
    ResampleBilinear(0, 0, 256, 256, 300, 200, 300, 200, old.data(), expect.data());
    for (const EffectRecord* n : g_effectList) {
        ASSERT_EQ(n->size, 56 + 300 * 200 * 4);
        EXPECT_EQ(std::memcmp(n->bytes() + 56, expect.data(), expect.size()), 0);
    }
    for (int i = 0; i < g_imageBytes; i += 4)
        ASSERT_EQ(std::memcmp(g_image + i, expect.data() + i, 3), 0) << i;
}

// During a batch run the record's 256 x 256 picture is resampled into the 100 x 50 layer, and from
// there into the image. The record itself stays byte for byte as it was.
TEST_F(PictureRecordTest, BatchRunResamplesIntoTheLayerOnly) {
    EffectRecord* r = MakePictureRecord(kImageFileId, 256, 256);
    const std::vector<uint8_t> before(r->bytes(), r->bytes() + r->size);
    ASSERT_FALSE(AllocImageStore(100, 50));
    g_pictureWidth = 256;
    g_pictureHeight = 256;
    g_batchRunning = 1;
    RunEffect(r);
    g_batchRunning = 0;
    std::vector<uint8_t> expect(100 * 50 * 4, 0);
    // The picture starts after the 56-byte head of the snapshot.
    ResampleBilinear(0, 0, 256, 256, 100, 50, 100, 50, before.data() + 56, expect.data());
    for (int i = 0; i < g_imageBytes; i += 4) {
        ASSERT_EQ(std::memcmp(g_layer + i, expect.data() + i, 3), 0) << i;
        ASSERT_EQ(std::memcmp(g_image + i, expect.data() + i, 3), 0) << i;
    }
    EXPECT_EQ(std::vector<uint8_t>(r->bytes(), r->bytes() + r->size), before);
    FreeRecord(r);
}

// The bare run of a batch input: over the image as loaded, committed entries
// only, each on a copy of its record and with its own seamless flag.
TEST_F(PictureRecordTest, RunOverImageStartsFromTheImageAndRunsCommittedEntries) {
    // The inversion entry is committed; the Clear Image entry is counted in the list but is only
    // being added.
    EffectRecord* inversion = NewDefaultRecord(kInversionId);
    EffectRecord* pending = NewDefaultRecord(kClearImageId);
    SetScript({inversion, pending});
    g_effectCount = 1;
    g_addingEffect = 1;  // Clear Image waits for Add: it must not run
    const std::vector<uint8_t> loaded = Pattern(256, 256);
    std::memcpy(g_image, loaded.data(), loaded.size());
    // The run starts from the pixels already in the image rather than clearing it. The check
    // covers every byte, byte 3 included.
    ASSERT_TRUE(RunScriptOverImage());
    for (int i = 0; i < g_imageBytes; ++i) ASSERT_EQ(g_image[i], 255 - loaded[static_cast<size_t>(i)]) << i;
    // The batch flag is back to 0 once the run returns.
    EXPECT_EQ(g_batchRunning, 0);
}

TEST_F(PictureRecordTest, RunOverImageKeepsTheRecordsAndSetsSeamlessPerEntry) {
    // A style of 256 x 256 whose picture sits 200 pixels to the right: on a
    // 64 x 32 input the executor clamps the offset to 63.
    EffectRecord* r = MakePictureRecord(kImageFileId, 256, 256);
    Composite(r).xOffset = 200;
    // The snapshot is compared after each pass to show that the run works on a copy and leaves the
    // record unchanged.
    const std::vector<uint8_t> before(r->bytes(), r->bytes() + r->size);
    SetScript({r});
    g_pictureWidth = 256;
    g_pictureHeight = 256;
    ASSERT_FALSE(AllocImageStore(64, 32));
    // Sums bytes 0 to 2 of every pixel in a plane the size of the image.
    auto colourSum = [](const uint8_t* plane) {
        uint64_t sum = 0;
        for (int i = 0; i < g_imageBytes; i += 4) sum += plane[i] + plane[i + 1] + plane[i + 2];
        return sum;
    };
    // Each pass sets the entry's own flag and puts the opposite value in g_seamless, so the result
    // shows which one the run reads.
    for (uint8_t flag : {1, 0}) {
        SCOPED_TRACE(int(flag));
        g_seamlessFlags[0] = flag;
        g_seamless = flag ? 0 : 1;  // the last render's switch says the opposite
        FillBytes(g_image, 0, static_cast<size_t>(g_imageBytes));
        ASSERT_TRUE(RunScriptOverImage());
        // Added onto black: wrapped, every layer pixel lands in the image;
        // clipped, all but one column fall off the right edge.
        if (flag) {
            EXPECT_EQ(colourSum(g_image), colourSum(g_layer));
        } else {
            // Less than an eighth of the layer's colour reaches the image when clipped, which
            // matches one surviving column out of 64.
            EXPECT_LT(colourSum(g_image) * 8, colourSum(g_layer));
        }
        EXPECT_EQ(std::vector<uint8_t>(r->bytes(), r->bytes() + r->size), before);
    }
}

}  // namespace
