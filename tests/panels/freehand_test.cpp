// The freehand editor's headless parts: its drawing routines against the
// engine's own drawing and hand-worked cases, the flood fill on a large
// canvas with a small seed stack, the view-to-canvas mapping and snapping,
// the view and its grid, and the undo ring with a failing file.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <sys/stat.h>
#include <vector>

#include "brush.h"
#include "composite.h"
#include "ellipse.h"
#include "freehanddraw.h"
#include "freehandview.h"
#include "imagestore.h"

namespace {

// Shared fixture: each test starts from the blend tables and a fresh 64 x 48 store, and the
// helpers read the layer as 4-byte pixels or copy whole planes for byte-for-byte comparison.
class FreehandDrawTest : public testing::Test {
protected:
    void SetUp() override {
        InitBlendTables();
        Canvas(64, 48);
    }
    // AllocImageStore returns false on success here; the buffer count is set to one first so each
    // test allocates the same single store.
    static void Canvas(int w, int h) {
        g_bufferCount = 1;
        ASSERT_FALSE(AllocImageStore(w, h));
    }
    static uint32_t Px(const uint8_t* plane, int x, int y) {
        uint32_t v;
        std::memcpy(&v, PixelAt(plane, x, y), 4);
        return v;
    }
    // Copies all g_imageBytes bytes, byte 3 included, so a comparison catches stray writes to any
    // byte of any pixel.
    static std::vector<uint8_t> Layer() {
        return {g_layerDibBits, g_layerDibBits + g_imageBytes};
    }
    static std::vector<uint8_t> Plane(const uint8_t* p) { return {p, p + g_imageBytes}; }
    // The colorref keeps red in its low byte: 0x3366CC gives red 0xCC, green 0x66 and blue 0x33.
    static void Brush(int size, int hardness, int step, uint32_t colorref) {
        SetBrushFromRecord(size, hardness);
        g_lineStep = step;
        BuildBrush();
        SetDrawColor(Rgb{int32_t(colorref & 255), int32_t(colorref >> 8 & 255), int32_t(colorref >> 16 & 255)});
    }
};

// Both planes start from the same fill of 40, so any difference comes from the two drawing paths,
// and the last segment runs off the left edge to exercise wrap and clip.
TEST_F(FreehandDrawTest, RoundStrokesAreTheEnginesOwnBytes) {
    // The same stroke through the editor's routines into the layer and
    // through the engine's lines into a plane of its own.
    struct Case {
        int size, hardness, step;
        bool wrap;
    } cases[] = {{1, 50, 1, false}, {5, 30, 2, false}, {9, 100, 3, true}, {3, 70, 1, true}};
    for (const Case& c : cases) {
        FillBytes(g_layerDibBits, 40, size_t(g_imageBytes));
        FillBytes(g_layer, 40, size_t(g_imageBytes));
        Brush(c.size, c.hardness, c.step, 0x3366CC);
        // The editor's routines write through g_drawTarget, so it must point at the plane under
        // test before each group of calls.
        g_drawTarget = g_layerDibBits;
        StampBrush(BrushShape::Round, c.wrap, 2, 3);
        BrushLine(BrushShape::Round, c.wrap, 2, 3, 60, 44);
        BrushLine(BrushShape::Round, c.wrap, 60, 44, -5, 20);
        g_drawTarget = g_layer;
        (c.wrap ? PlotBrushWrap : PlotBrushClip)(2, 3);
        (c.wrap ? DrawLineWrap : DrawLineClip)(2, 3, 60, 44);
        (c.wrap ? DrawLineWrap : DrawLineClip)(60, 44, -5, 20);
        EXPECT_EQ(Layer(), Plane(g_layer)) << c.size << " " << c.step;
    }
}

TEST_F(FreehandDrawTest, SquaresLinesAndRectangles) {
    FillBytes(g_layerDibBits, 0, size_t(g_imageBytes));
    Brush(3, 50, 3, 0x0000FF);  // red
    // With step 3 the stamps fall at 10, 13 and 16, plus one at the end point 17, so x 9..18 is
    // covered and row 12 lies outside the 3 x 3 squares on row 10.
    SquareLine(false, 10, 10, 17, 10);
    // Stamped at x 10, 13, 16 and at the end 17: 3 x 3 squares centred there.
    for (int x = 0; x < 25; ++x) {
        const bool covered = (x >= 9 && x <= 11) || (x >= 12 && x <= 14) || (x >= 15 && x <= 18);
        // A red colorref lands in bits 16..23 of the stored pixel.
        EXPECT_EQ(Px(g_layerDibBits, x, 10), covered ? 0x00FF0000u : 0u) << x;
        EXPECT_EQ(Px(g_layerDibBits, x, 12), 0u) << x;
    }
    EXPECT_EQ(Px(g_layerDibBits, 10, 9), 0x00FF0000u);

    // Filled rectangle from (10, 10) to (13, 12): x 10..12, y 10..11.
    FillBytes(g_layerDibBits, 0, size_t(g_imageBytes));
    // The corners may come in either order and the far corner is excluded: x 10..12 by y 10..11
    // gives the 6 pixels counted below.
    FillLayerRect(false, 13, 12, 10, 10, 0x123456);
    int set = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            if (Px(g_layerDibBits, x, y)) {
                ++set;
                EXPECT_TRUE(x >= 10 && x <= 12 && y >= 10 && y <= 11) << x << "," << y;
            }
    EXPECT_EQ(set, 6);
    // Wrapping brings a rectangle over the corner in on the other sides;
    // clipping drops it.
    FillBytes(g_layerDibBits, 0, size_t(g_imageBytes));
    // With wrapping, -1 maps to x 63 and y 47, so the corner pixel and its opposite are both set.
    FillLayerRect(true, -1, -1, 1, 1, 7);
    EXPECT_EQ(Px(g_layerDibBits, 63, 47), 7u);
    EXPECT_EQ(Px(g_layerDibBits, 0, 0), 7u);
    FillBytes(g_layerDibBits, 0, size_t(g_imageBytes));
    // Clipped to x 0..63 and y 0 only; row 1 stays clear.
    FillLayerRect(false, -100, -100, 100000, 1, 7);
    EXPECT_EQ(Px(g_layerDibBits, 63, 0), 7u);
    EXPECT_EQ(Px(g_layerDibBits, 0, 1), 0u);
    // Points far outside change nothing without wrapping.
    FillBytes(g_layerDibBits, 0, size_t(g_imageBytes));
    Brush(64, 50, 1, 0xFFFFFF);
    g_drawTarget = g_layerDibBits;
    BrushLine(BrushShape::Square, false, -1000, -1000, -200, 5000);
    EllipseOutline(BrushShape::Round, false, 5000, 5000, 100, 100);
    EXPECT_EQ(Layer(), std::vector<uint8_t>(size_t(g_imageBytes), 0));
}

TEST_F(FreehandDrawTest, EllipseOutlineStampsTheFourPointsOfEveryStep) {
    Brush(1, 50, 2, 0xFFFFFF);
    g_drawTarget = g_layerDibBits;
    FillBytes(g_layerDibBits, 0, size_t(g_imageBytes));
    // The step counter carries over between strokes; starting at 1 means the first step of the
    // walk plots.
    g_lineStepCount = 1;  // carried over from before: the first step plots
    EllipseOutline(BrushShape::Round, false, 30, 20, 12, 7);
    // The expected points: the walk of FillEllipse, every second step.
    std::vector<uint8_t> expected(size_t(g_imageBytes), 0);
    // Mirrors the editor's counter: the first ++count reaches 2 and plots, then every second step
    // plots; only the colour bytes are set, so byte 3 stays 0.
    int count = 1;
    WalkEllipse(30, 20, 12, 7, [&](int64_t r, int64_t l, int64_t lo, int64_t up) {
        if (++count != 2) return;
        count = 0;
        for (auto [x, y] : {std::pair{r, lo}, {l, lo}, {r, up}, {l, up}})
            std::memset(&expected[(size_t(y) * 64 + size_t(x)) * 4], 0xFF, 3);
    });
    EXPECT_EQ(Layer(), expected);
    // The counter left after the outline equals the reference's, so the next stroke continues the
    // same rhythm.
    EXPECT_EQ(g_lineStepCount, count);
}

TEST_F(FreehandDrawTest, ShiftLinesAndColours) {
    struct Case {
        int qx, qy, ex, ey;
    } cases[] = {{10, 3, 12, 0}, {0, 10, 0, 9}, {5, 5, 7, 7}, {-4, 0, -3, 0}, {3, -10, 0, -12}, {-7, -7, -14, 0}};
    for (const Case& c : cases) {
        int ex, ey;
        ConstrainLine(0, 0, c.qx, c.qy, ex, ey);
        EXPECT_EQ(ex, c.ex) << c.qx << "," << c.qy;
        EXPECT_EQ(ey, c.ey) << c.qx << "," << c.qy;
    }
    // Bytes 0 and 2 swap: 0x112233 becomes 0x332211.
    EXPECT_EQ(PixelOfColorref(0x112233), 0x332211u);
    FillBytes(g_layerDibBits, 0, size_t(g_imageBytes));
    // Wrapping puts (-1, 48) at (63, 0); reading it back swaps red and blue again and drops the
    // top byte.
    PlotLayerPixel(true, -1, 48, 0x00AABBCC);
    EXPECT_EQ(GetLayerColor(63, 0), 0xCCBBAAu);
}

// A reference fill, breadth first over the whole canvas.
std::vector<uint8_t> ReferenceFill(std::vector<uint8_t> plane, int w, int h, int sx, int sy, uint32_t value) {
    const auto at = [&](int x, int y) { return &plane[(size_t(y) * w + x) * 4]; };
    uint32_t target;
    std::memcpy(&target, at(sx, sy), 4);
    // Byte 3 is masked off so that pixels differing only there still belong to one area.
    target &= 0xFFFFFF;
    std::vector<bool> seen(size_t(w) * h);
    std::deque<std::pair<int, int>> queue{{sx, sy}};
    // Marking a pixel when it is queued, not when it is popped, keeps each pixel in the queue at
    // most once.
    seen[size_t(sy) * w + sx] = true;
    while (!queue.empty()) {
        auto [x, y] = queue.front();
        queue.pop_front();
        std::memcpy(at(x, y), &value, 4);
        for (auto [nx, ny] : {std::pair{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}) {
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[size_t(ny) * w + nx]) continue;
            uint32_t v;
            std::memcpy(&v, at(nx, ny), 4);
            if ((v & 0xFFFFFF) != target) continue;
            seen[size_t(ny) * w + nx] = true;
            queue.push_back({nx, ny});
        }
    }
    return plane;
}

TEST_F(FreehandDrawTest, FloodFillOnALargeCanvasWithinItsSeedBound) {
    // A comb of walls with gaps at alternating ends: one winding area whose
    // runs would need many seeds; byte 3 differs and does not count.
    const int w = 2048, h = 1024;
    Canvas(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Columns with x % 4 == 3 are walls, open in their top three rows when x / 4 is odd
            // and in their bottom three rows otherwise, giving one winding channel; short bars
            // every 64 rows add obstacles inside the channels.
            const bool wall = (x % 4 == 3 && (x / 4 % 2 ? y > 2 : y < h - 3)) || (y % 64 == 30 && x % 16 == 5);
            // Open pixels are all 0x10 in their low 24 bits, and about a third of them carry a 1
            // in byte 3.
            const uint32_t v = wall ? 0x00FFFFFFu : ((x * 7 + y) % 3 == 0 ? 0x01000010u : 0x00000010u);
            std::memcpy(PixelAt(g_layerDibBits, x, y), &v, 4);
        }
    const std::vector<uint8_t> expected = ReferenceFill(Layer(), w, h, 0, 0, 0x00123456u);
    // The result must match the reference both with only three seeds and with the full limit; the
    // layer is restored between runs.
    for (size_t seeds : {size_t(3), kFloodSeedLimit}) {
        std::vector<uint8_t> before = Layer();
        const int64_t n = FloodFillLayer(0, 0, 0x00123456u, seeds);
        EXPECT_GT(n, int64_t(w) * h / 2);
        EXPECT_TRUE(Layer() == expected) << seeds;
        std::memcpy(g_layerDibBits, before.data(), before.size());
    }
    // The fill colour equal to the area's: the colours stay and it ends.
    std::vector<uint8_t> before = Layer();
    // Refilling with the area's own colour still reports pixels and ends; byte 3 is cleared in
    // both copies because the fill may write it.
    EXPECT_GT(FloodFillLayer(1, 1, 0x00000010u, 3), 0);
    std::vector<uint8_t> after = Layer();
    for (size_t i = 3; i < after.size(); i += 4) before[i] = after[i] = 0;
    EXPECT_TRUE(after == before);
    // A seed outside the canvas on either side fills nothing and returns 0.
    EXPECT_EQ(FloodFillLayer(-1, 0, 0, 3), 0);
    EXPECT_EQ(FloodFillLayer(w, 0, 0, 3), 0);
}

class FreehandViewTest : public FreehandDrawTest {};

// The panel origin is (14, 7). At zoom 2 a 256 canvas shows its middle 128 pixels, so pan 0 starts
// at 64, and pan is counted in view pixels: 64 + (-128) / 2 = 0. A 64 x 32 canvas at zoom 2 is
// centred at offsets (256 - 128) / 2 = 64 and (256 - 64) / 2 = 96. Snapping rounds to the nearest
// multiple of 16 with halves going up, so 8 gives 16 and 250 gives 256, one past the last pixel.
TEST_F(FreehandViewTest, MappingAndSnapping) {
    struct Case {
        int w, h, zoom, panX, panY;
        bool snap;
        QPoint panel, canvas;
    } cases[] = {
        {256, 256, 1, 0, 0, false, {14, 7}, {0, 0}},
        {256, 256, 1, 0, 0, false, {269, 262}, {255, 255}},
        {256, 256, 2, 0, 0, false, {14, 7}, {64, 64}},
        {256, 256, 2, -128, 128, false, {14, 7}, {0, 128}},
        {64, 32, 2, 0, 0, false, {14 + 64, 7 + 96}, {0, 0}},
        {64, 32, 2, 0, 0, false, {14 + 64 + 127, 7 + 96 + 63}, {63, 31}},
        {256, 256, 1, 0, 0, true, {14 + 7, 7 + 8}, {0, 16}},
        {256, 256, 1, 0, 0, true, {14 + 250, 7 + 24}, {256, 32}},
    };
    for (const Case& c : cases) {
        Canvas(c.w, c.h);
        FreehandView v;
        v.zoom = float(c.zoom);
        v.panX = c.panX;
        v.panY = c.panY;
        v.snap = c.snap;
        EXPECT_EQ(v.ToCanvas(c.panel), c.canvas) << c.w << " " << c.zoom << " " << c.panel.x();
    }
    Canvas(64, 32);
    FreehandView v;
    v.zoom = 2;
    EXPECT_EQ(v.PictureArea(), QRect(14 + 64, 7 + 96, 128, 64));
    v.zoom = 8;
    // At zoom 8 the picture is larger than the view, so the area becomes the whole 256 x 256 view.
    EXPECT_EQ(v.PictureArea(), QRect(14, 7, 256, 256));
}

TEST_F(FreehandViewTest, ViewPlacementPanLimitsAndGrid) {
    // The buffer has a 1-pixel margin around the 256 x 256 view, so picture pixel (0, 0) at offset
    // (64, 96) sits at (65, 97).
    std::vector<uint32_t> view(258 * 258);
    const auto at = [&](int x, int y) { return view[size_t(y) * 258 + x] & 0xFFFFFF; };
    Canvas(64, 32);
    FillBytes(g_layerDibBits, 0xEE, size_t(g_imageBytes));
    FreehandView v;
    v.zoom = 2;
    v.panX = 50;
    v.Build(view.data());
    // A picture smaller than the view cannot pan, so the pan is reset to 0.
    EXPECT_EQ(v.panX, 0);
    EXPECT_EQ(at(65, 97), 0xEEEEEEu);
    // The pixels just outside the picture take 0x5F5F5F; pixels farther out stay 0.
    EXPECT_EQ(at(64, 97), 0x5F5F5Fu);
    EXPECT_EQ(at(192, 160), 0xEEEEEEu);
    EXPECT_EQ(at(193, 160), 0x5F5F5Fu);
    EXPECT_EQ(at(0, 100), 0u);
    EXPECT_EQ(at(257, 257), 0u);

    Canvas(256, 256);
    FillBytes(g_layerDibBits, 0, size_t(g_imageBytes));
    v = FreehandView{};
    v.zoom = 2;
    v.panX = 500;
    v.panY = -500;
    v.Build(view.data());
    // At zoom 2 the picture is 512 wide, so the pan is limited to plus or minus (512 - 256) / 2 =
    // 128.
    EXPECT_EQ(v.panX, 128);
    EXPECT_EQ(v.panY, -128);

    // Spacing 16 at zoom 1: horizontal lines at rows 1, 17, 33, ...
    v = FreehandView{};
    v.Build(view.data());
    const std::vector<uint32_t> plain = view;
    v.DrawGrid(view.data());
    for (int y = 1; y < 257; ++y) {
        // Because of the 1-pixel margin, grid rows fall at 1, 17, 33 and so on.
        const bool line = (y - 1) % 16 == 0;
        EXPECT_EQ(at(5, y) != (plain[size_t(y) * 258 + 5] & 0xFFFFFF), line) << y;
    }
    // Dotted: every second pixel of a line.
    EXPECT_EQ(at(1, 17), 0xA0A0A0u);
    EXPECT_EQ(at(2, 17), 0u);
    // Drawn twice it is gone.
    v.DrawGrid(view.data());
    // A second DrawGrid restores every pixel, so the grid toggles the view rather than painting
    // over it.
    EXPECT_EQ(view, plain);
    // The largest zoom of the largest side stays inside the view.
    Canvas(32768, 4);
    v = FreehandView{};
    v.zoom = 32;
    v.panX = 1 << 30;
    v.Build(view.data());
    v.DrawGrid(view.data());
    // A 1 << 30 pan is limited to half the overflow: (32768 * 32 - 256) / 2 = 524160.
    EXPECT_EQ(v.panX, (32768 * 32 - 256) / 2);
}

// Each test gets its own temporary folder; TearDown clears the folder and sets the write limit
// back to -1 so no later test inherits them.
class FreehandRingTest : public FreehandDrawTest {
protected:
    void SetUp() override {
        FreehandDrawTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        FreehandUndoRing::SetFolderForTests(folder.path());
    }
    void TearDown() override {
        FreehandUndoRing::SetFolderForTests({});
        FreehandUndoRing::SetWriteLimitForTests(-1);
    }
    // A 64-byte picture filled with k, matching the size given to Open.
    static std::vector<uint8_t> State(uint8_t k) { return std::vector<uint8_t>(64, k); }
    QTemporaryDir folder;
};

TEST_F(FreehandRingTest, FillWrapUndoPastTheStartAndRedo) {
    FreehandUndoRing ring;
    ASSERT_TRUE(ring.Open(State(0).data(), 64));
    EXPECT_FALSE(ring.CanUndo());
    EXPECT_FALSE(ring.CanRedo());
    EXPECT_TRUE(QFileInfo(ring.Path()).fileName().startsWith("vef"));
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(ring.Path()).constData(), &st), 0);
    // The ring's file is readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Twelve strokes: the ring wraps; ten undo steps, then nothing.
    for (uint8_t k = 1; k <= 12; ++k) ASSERT_TRUE(ring.Snapshot(State(k).data()));
    std::vector<uint8_t> picture = State(99);
    int undone = 0;
    for (int i = 0; i < 12; ++i) undone += ring.Undo(picture.data());
    // After 12 snapshots over the opening state, only ten steps back remain: states 0 and 1 have
    // been overwritten, so undo stops at State(2).
    EXPECT_EQ(undone, 10);
    EXPECT_EQ(picture, State(2));
    EXPECT_FALSE(ring.CanUndo());
    EXPECT_TRUE(ring.CanRedo());
    ASSERT_TRUE(ring.Redo(picture.data()));
    EXPECT_EQ(picture, State(3));
    // A new stroke drops the undone states.
    ASSERT_TRUE(ring.Snapshot(State(50).data()));
    EXPECT_FALSE(ring.CanRedo());
    EXPECT_FALSE(ring.Redo(picture.data()));
    ASSERT_TRUE(ring.Undo(picture.data()));
    EXPECT_EQ(picture, State(3));
    ASSERT_TRUE(ring.Undo(picture.data()));
    EXPECT_EQ(picture, State(2));
    const QString path = ring.Path();
    ring.Close();
    // Close removes the file and leaves nothing behind in the folder.
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST_F(FreehandRingTest, AWriteFailingPartWayPutsTheRingOutOfOrder) {
    FreehandUndoRing ring;
    // Open writes 64 bytes and the first snapshot another 64, so the second snapshot fails 10
    // bytes into its write.
    FreehandUndoRing::SetWriteLimitForTests(64 * 2 + 10);
    ASSERT_TRUE(ring.Open(State(0).data(), 64));
    ASSERT_TRUE(ring.Snapshot(State(1).data()));
    EXPECT_FALSE(ring.Snapshot(State(2).data()));
    EXPECT_TRUE(ring.Broken());
    EXPECT_FALSE(ring.CanUndo());
    EXPECT_FALSE(ring.CanRedo());
    // Once broken, Undo must leave the picture untouched.
    std::vector<uint8_t> picture = State(2);
    EXPECT_FALSE(ring.Undo(picture.data()));
    EXPECT_EQ(picture, State(2));
    // A folder where no file can be made: the ring never works.
    FreehandUndoRing::SetWriteLimitForTests(-1);
    FreehandUndoRing::SetFolderForTests(folder.path() + "/missing");
    FreehandUndoRing other;
    EXPECT_FALSE(other.Open(State(0).data(), 64));
    EXPECT_FALSE(other.Snapshot(State(1).data()));
    EXPECT_FALSE(other.CanUndo());
}

}  // namespace
