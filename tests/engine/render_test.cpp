#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "catalogue.h"
#include "descriptor.h"
#include "engine_test_util.h"
#include "executor.h"
#include "fx_buffer.h"
#include "fx_strokes.h"
#include "kindrecord.h"
#include "render.h"

namespace {

using testkit::Edit;
using testkit::FillSeeded;
using testkit::KindRecord;
using testkit::RecordEdit;


class RenderTest : public ::testing::Test {
protected:
    RecordingHost host;
    void SetUp() override {
        SetHost(&host);
        testkit::UseCanvas(64, 48, 2);
        host.autoGenerate = true;
        g_fullRender = 1;
        FreeScriptEntries();
    }
    void TearDown() override {
        FreeScriptEntries();
        SetHost(nullptr);
    }
    // Appends a record that no kind runs (it still takes part in the pass).
    void AddInertEntry(bool seamless, bool disabled = false) {
        EffectRecord* r = AllocRecord(16);
        r->effectId = kBlankId;
        r->disabled = disabled ? 1 : 0;
        g_effectList.push_back(r);
        ++g_effectCount;
        g_seamlessFlags.push_back(seamless ? 1 : 0);
    }
    uint32_t ViewAt(int x, int y) { return g_viewBits[y * kViewSide + x]; }
    // The store made again at another size, the render state kept (as a
    // Resample or a New leaves it).
    static void ResizeCanvas(int w, int h, int buffers) {
        g_bufferCount = buffers;
        ASSERT_FALSE(AllocImageStore(w, h));
    }
};

constexpr uint32_t kGrey = 0x5f5f5f5fu;

}  // namespace

TEST_F(RenderTest, NothingHappensWithoutAutoGenerateOrForce) {
    host.autoGenerate = false;
    FillSeeded(g_image, 1);
    const uint64_t image = PlaneHash(g_image);
    std::memset(g_viewBits, 0x33, sizeof g_viewBits);
    GenerateImage();
    EXPECT_EQ(PlaneHash(g_image), image);
    EXPECT_EQ(g_viewBits[1000], 0x33333333u);
    EXPECT_EQ(host.presents, 0);
    EXPECT_EQ(g_modified, 0);
    // Generate forces one run and clears the force flag.
    g_forceRender = 1;
    GenerateImage();
    EXPECT_EQ(host.presents, 1);
    EXPECT_EQ(g_forceRender, 0);
    EXPECT_EQ(g_image[0], 0);  // full run: cleared
}

TEST_F(RenderTest, DisplayOnlyRedrawsTheViewAlone) {
    FillSeeded(g_image, 2);
    const uint64_t image = PlaneHash(g_image);
    g_displayOnly = 1;
    GenerateImage();
    EXPECT_EQ(g_displayOnly, 0);
    EXPECT_EQ(PlaneHash(g_image), image);
    EXPECT_EQ(g_modified, 0);
    EXPECT_EQ(host.waitCount, 0);
    EXPECT_EQ(host.presents, 1);
    // The picture is centred: 64 x 48 at ((256 - 64) / 2 + 1, (256 - 48) / 2 + 1).
    EXPECT_EQ(ViewAt(97, 105), *reinterpret_cast<uint32_t*>(g_image));
    EXPECT_EQ(ViewAt(96, 105), kGrey);
}

TEST_F(RenderTest, FullRunClearsImageAndBuffersAndReportsProgress) {
    AddInertEntry(true);
    AddInertEntry(false, true);
    AddInertEntry(true);
    FillSeeded(g_image, 3);
    FillSeeded(g_buffers[1], 4);
    host.status = "Something";
    GenerateImage();
    for (int i = 0; i < g_imageBytes; ++i) {
        ASSERT_EQ(g_image[i], 0);
        ASSERT_EQ(g_buffers[1][i], 0);
    }
    EXPECT_EQ(host.range, (std::pair<int, int>{0, 32 * 3 + 1}));
    ASSERT_FALSE(host.progress.empty());
    EXPECT_EQ(host.progress.back(), 32 * 4);
    EXPECT_EQ(host.status, "Ready");
    EXPECT_EQ(g_modified, 1);
    EXPECT_EQ(host.waitCount, 1);
    EXPECT_EQ(host.waitDepth, 0);
    EXPECT_EQ(g_styleWidth, 64);
    EXPECT_EQ(g_styleHeight, 48);
    // The flags are what the run reads; it leaves them as they are.
    ASSERT_EQ(g_seamlessFlags.size(), 3u);
    EXPECT_EQ(g_seamlessFlags[0], 1);
    EXPECT_EQ(g_seamlessFlags[1], 0);
    EXPECT_EQ(g_seamlessFlags[2], 1);
    EXPECT_EQ(g_recordScratch, g_effectList[2]);
}

TEST_F(RenderTest, IncrementalRunStartsFromTheCachedImage) {
    AddInertEntry(false);
    FillSeeded(g_cachedImage, 5);
    FillSeeded(g_buffers[0], 6);
    const uint64_t buffer = PlaneHash(g_buffers[0]);
    g_fullRender = 0;
    g_currentEffect = 7;  // beyond the entries: nothing runs
    GenerateImage();
    EXPECT_EQ(PlaneHash(g_image), PlaneHash(g_cachedImage));
    EXPECT_EQ(PlaneHash(g_buffers[0]), buffer);
    EXPECT_EQ(host.range, (std::pair<int, int>{0, 32}));
}

TEST_F(RenderTest, PendingEntryIsPartOfTheRun) {
    AddInertEntry(false);
    AddInertEntry(true);
    g_effectCount = 1;
    g_addingEffect = 1;
    GenerateImage();
    EXPECT_EQ(host.range, (std::pair<int, int>{0, 32 * 2 + 1}));
    EXPECT_EQ(g_seamlessFlags[1], 1);
}

TEST_F(RenderTest, ZoomCentresAndClampsThePan) {
    ResizeCanvas(400, 100, 1);
    FillSeeded(g_image, 8);
    g_zoomPercent = 50;  // 200 x 50: 28 grey columns each side inside the frame
    g_viewPanX = 17;
    g_viewPanY = -3;
    g_displayOnly = 1;
    GenerateImage();
    EXPECT_EQ(g_zoomedWidth, 200);
    EXPECT_EQ(g_zoomedHeight, 50);
    EXPECT_EQ(g_viewPanX, 0);
    EXPECT_EQ(g_viewPanY, 0);
    const int y = 128;
    for (int x = 1; x <= 28; ++x) EXPECT_EQ(ViewAt(x, y), kGrey) << x;
    EXPECT_NE(ViewAt(29, y), kGrey);
    EXPECT_EQ(ViewAt(29, y), reinterpret_cast<uint32_t*>(g_image)[(y - 104) * 2 * 400]);
    for (int x = 229; x <= 256; ++x) EXPECT_EQ(ViewAt(x, y), kGrey) << x;
    // At 200 % (800 wide) the pan is held to (800 - 256) / 2.
    g_zoomPercent = 200;
    g_viewPanX = 1000;
    g_viewPanY = -1000;
    g_displayOnly = 1;
    GenerateImage();
    EXPECT_EQ(g_viewPanX, 272);
    EXPECT_EQ(g_viewPanY, 0);  // 200 rows: below 256
}

TEST_F(RenderTest, FrameAndSourceSelection) {
    FillSeeded(g_buffers[1], 9);
    FillBytes(g_image, 0xFF, static_cast<size_t>(g_imageBytes));
    g_viewSource = 2;
    g_displayOnly = 1;
    GenerateImage();
    EXPECT_EQ(ViewAt(97, 105), *reinterpret_cast<uint32_t*>(g_buffers[1]));
    for (int i = 0; i < kViewSide; ++i) {
        EXPECT_EQ(ViewAt(i, 0), 0u);
        EXPECT_EQ(ViewAt(i, 257), 0u);
        EXPECT_EQ(ViewAt(0, i), 0u);
        EXPECT_EQ(ViewAt(257, i), 0u);
    }
    EXPECT_EQ(ViewAt(1, 1), kGrey);
    // A source beyond the buffers shows the image.
    g_viewSource = 9;
    g_displayOnly = 1;
    GenerateImage();
    EXPECT_EQ(ViewAt(97, 105), 0xFFFFFFFFu);
}

TEST_F(RenderTest, InstantSavingNumbersEveryRun) {
    g_instantSaving = 1;
    g_instantSavePath = "/tmp/out/base";
    g_instantSaveExt = "tif";
    g_instantSaveCounter = 7;
    GenerateImage();
    GenerateImage();
    ASSERT_EQ(host.saves.size(), 2u);
    EXPECT_EQ(host.saves[0].path, "/tmp/out/base_7.tif");
    EXPECT_EQ(host.saves[0].format, 18);
    EXPECT_EQ(host.saves[1].path, "/tmp/out/base_8.tif");
    const struct {
        const char* ext;
        int format;
    } formats[] = {{"jpg", 2}, {"bmp", 0}, {"png", 13}, {"gif", -1}};
    for (const auto& f : formats) {
        g_instantSaveExt = f.ext;
        GenerateImage();
        EXPECT_EQ(host.saves.back().format, f.format);
        EXPECT_EQ(host.saves.back().path, std::string("/tmp/out/base_") +
                                              std::to_string(g_instantSaveCounter - 1) + "." + f.ext);
    }
    // An unknown extension saves nothing but uses up a number.
    const size_t saves = host.saves.size();
    g_instantSaveExt = "JPG";
    GenerateImage();
    EXPECT_EQ(host.saves.size(), saves);
    EXPECT_EQ(g_instantSaveCounter, 14);
}

TEST_F(RenderTest, VideoFrameLayout) {
    ResizeCanvas(5, 3, 1);
    g_fullRender = 0;  // keep the image: an incremental run over the cached picture
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            uint8_t* p = PixelAt(g_cachedImage, x, y);
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 0x77;
            p[3] = 0xEE;
        }
    g_aviRecording = 1;
    g_aviFrameWidth = 5;
    g_aviFrameCount = 4;
    host.status = "x";
    GenerateImage();
    ASSERT_EQ(host.frames.size(), 1u);
    const std::vector<uint8_t>& f = host.frames[0];
    const size_t rowSize = 16;  // 5 x 3 = 15 rounded up to a multiple of 4
    ASSERT_EQ(f.size(), rowSize * 3);
    for (int r = 0; r < 3; ++r) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(f[r * rowSize + x * 3 + 0], x);
            EXPECT_EQ(f[r * rowSize + x * 3 + 1], 2 - r);  // bottom row first
            EXPECT_EQ(f[r * rowSize + x * 3 + 2], 0x77);
        }
        EXPECT_EQ(f[r * rowSize + 15], 0);
    }
    EXPECT_EQ(host.frameSamples[0], 4);
    EXPECT_EQ(g_aviFrameCount, 5);
    EXPECT_EQ(host.status, "Recording - Frame [5]");
    EXPECT_EQ(PlaneHash(g_cachedImage), PlaneHash(g_image));
    // A recorder frame wider than the canvas never reads past the image.
    g_aviFrameWidth = 1000;
    GenerateImage();
    EXPECT_EQ(host.frames[1].size(), size_t(3000) * 3);
    g_aviRecording = 0;
}

// The frame keeps the size fixed when recording started while the canvas
// is made again at other sizes (a Resample while recording): the image is
// anchored at its top-left corner, clipped or padded with black, and no
// plane is read past its end (the sanitizer build runs this).
TEST_F(RenderTest, VideoFrameKeepsItsSizeWhenTheCanvasChanges) {
    g_fullRender = 0;
    g_aviRecording = 1;
    g_aviFrameWidth = 10;  // W' of an 8-pixel-wide canvas is 8; wider on purpose
    g_aviFrameHeight = 6;
    const size_t rowSize = 32;  // 30 rounded up
    for (auto [w, h] : {std::pair{8, 6}, {3, 2}, {40, 30}}) {
        ResizeCanvas(w, h, 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = PixelAt(g_cachedImage, x, y);
                p[0] = uint8_t(1 + x), p[1] = uint8_t(1 + y), p[2] = 9;
            }
        host.frames.clear();
        GenerateImage();
        ASSERT_EQ(host.frames.size(), 1u);
        const std::vector<uint8_t>& f = host.frames[0];
        ASSERT_EQ(f.size(), rowSize * 6) << w << "x" << h;
        for (int r = 0; r < 6; ++r)
            for (int x = 0; x < 10; ++x) {
                const int y = 5 - r;  // bottom row first
                const bool inside = x < w && y < h;
                EXPECT_EQ(f[r * rowSize + x * 3 + 0], inside ? 1 + x : 0) << w << "x" << h << " r" << r;
                EXPECT_EQ(f[r * rowSize + x * 3 + 1], inside ? 1 + y : 0);
            }
    }
    // A frame the recorder could not write is not counted and changes no status.
    const int32_t count = g_aviFrameCount;
    host.status = "before";
    host.frameWrites = false;
    GenerateImage();
    EXPECT_EQ(g_aviFrameCount, count);
    EXPECT_EQ(host.status, "before");
    host.frameWrites = true;
    g_aviRecording = 0;
    g_aviFrameHeight = 0;
}

TEST_F(RenderTest, OddCanvasSizes) {
    AddInertEntry(true);
    for (auto [w, h] : {std::pair{1, 1}, {1, 9}, {15, 17}, {300, 2}}) {
        ResizeCanvas(w, h, 1);
        for (int zoom : {1, 33, 100, 400, 1000}) {
            g_zoomPercent = zoom;
            g_viewPanX = 5000;
            g_viewPanY = -5000;
            GenerateImage();
        }
    }
    SUCCEED();
}

// One whole script through the render pass, pinned by its checksum for each
// random generator: a change anywhere in the executed path shows here.
TEST_F(RenderTest, FullRenderOfAScriptIsPinned) {
    const struct {
        int generator;
        uint64_t image, buffer;
    } pins[] = {
        {1, 0x1920483e62918050ull, 0x864c3293312de581ull},
        {0, 0x113f96813d2ac0e9ull, 0xf094f5219e92a172ull},
    };
    for (const auto& pin : pins) {
        FreeScriptEntries();
        ResizeCanvas(61, 47, 2);
        // The strokes take a variant of their own where the default has none.
        const auto variant = [](int32_t id) {
            return [id](auto& r) {
                if (r.variant == 0) r.variant = 1234 + id;
            };
        };
        const std::pair<int32_t, RecordEdit> entries[] = {
            {kLinesId, Edit<LinesRecord>(variant(kLinesId))},
            {kRectanglesId, Edit<RectanglesRecord>(variant(kRectanglesId))},
            {kMoveToBufferId, {}},
            {kCirclesId, Edit<CirclesRecord>(variant(kCirclesId))},
            {kConnectBufferId, Edit<ConnectBufferRecord>([](auto& r) {
                 r.composite.xOffset = 9;
                 r.composite.blendCode = kBlendDifference;
             })},
        };
        for (const auto& [id, edit] : entries) {
            EffectRecord* r = KindRecord(id, edit).release();
            ASSERT_NE(r, nullptr) << id;
            g_effectList.push_back(r);
            ++g_effectCount;
            g_seamlessFlags.push_back(id != kCirclesId ? 1 : 0);
        }
        ResetRandomGenerators();
        g_randomGenerator = pin.generator;
        GenerateImage();
        EXPECT_EQ(PlaneHash(g_image), pin.image) << std::hex << "generator " << pin.generator << " image 0x"
                                                 << PlaneHash(g_image);
        EXPECT_EQ(PlaneHash(g_buffers[0]), pin.buffer) << std::hex << "buffer 0x" << PlaneHash(g_buffers[0]);
        // The same script again gives the same picture.
        const uint64_t first = PlaneHash(g_image);
        ResetRandomGenerators();
        GenerateImage();
        EXPECT_EQ(PlaneHash(g_image), first);
    }
    g_randomGenerator = 1;
}

TEST_F(RenderTest, RequestsSetTheirFlagsForOneCallOnly) {
    AddInertEntry(false);
    host.autoGenerate = false;
    g_fullRender = 0;
    // A forced full run: the image is cleared, the run choice comes back.
    FillSeeded(g_image, 11);
    Render({.force = true, .full = 1});
    EXPECT_EQ(g_image[0] | g_image[1] | g_image[2], 0);
    EXPECT_EQ(g_fullRender, 0);
    EXPECT_EQ(g_forceRender, 0);
    EXPECT_EQ(host.presents, 1);
    // Without force nothing runs while Auto Generate is off, and no flag stays behind.
    Render({.viewOnly = true});
    EXPECT_EQ(host.presents, 1);
    EXPECT_EQ(g_displayOnly, 0);
    // A view redraw runs no entry and keeps the modified flag.
    g_modified = 0;
    FillSeeded(g_image, 12);
    const uint64_t image = PlaneHash(g_image);
    RedrawView();
    EXPECT_EQ(host.presents, 2);
    EXPECT_EQ(PlaneHash(g_image), image);
    EXPECT_EQ(g_modified, 0);
    // The status text is left alone for the call only.
    host.autoGenerate = true;
    host.status = "Busy";
    Render({.keepStatusText = true});
    EXPECT_EQ(host.status, "Busy");
    EXPECT_EQ(g_keepStatusText, 0);
    Render({});
    EXPECT_EQ(host.status, "Ready");
}
