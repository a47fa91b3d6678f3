/*
 * Runs the effect script into g_image and presents the result, holding the script, render-flag,
 * recording and view globals the shell sets. GenerateImage is the entry point: unless only the
 * view is asked for, it calls RunScript, then WriteVideoFrame and InstantSave, and always ends
 * with DrawViewBitmap and the host's PresentView. Render sets GenerateImage's flags for one call
 * and puts them back afterwards. RunScriptOverImage is the batch path; it runs copies of the
 * records so the style stays untouched. The two Reset functions put these globals and the other
 * engine state back to their start values.
 */
#include "render.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "brush.h"
#include "composite.h"
#include "defaults.h"
#include "descriptor.h"
#include "executor.h"
#include "fx_lattice.h"
#include "fx_resample.h"
#include "fx_plasma.h"
#include "host.h"
#include "picture.h"
#include "random.h"
#include "samplers.h"
#include "smoothing.h"

std::vector<EffectRecord*> g_effectList;
int32_t g_effectCount = 0;
int32_t g_currentEffect = 0;
uint8_t g_addingEffect = 0;
std::vector<uint8_t> g_seamlessFlags;
EffectRecord* g_recordScratch = nullptr;
int32_t g_renderIndex = 0;

uint8_t g_forceRender = 0;
uint8_t g_displayOnly = 0;
uint8_t g_fullRender = 1;
uint8_t g_noWaitCursor = 0;
uint8_t g_keepStatusText = 0;
uint8_t g_modified = 0;

uint8_t g_aviRecording = 0;
int32_t g_aviFrameWidth = 0;
int32_t g_aviFrameHeight = 0;
int32_t g_aviFrameCount = 0;
uint8_t g_instantSaving = 0;
std::string g_instantSavePath;
std::string g_instantSaveExt;
int32_t g_instantSaveCounter = 0;

int32_t g_zoomPercent = 100;
int32_t g_viewPanX = 0;
int32_t g_viewPanY = 0;
int32_t g_viewSource = 0;
int32_t g_zoomedWidth = 0;
int32_t g_zoomedHeight = 0;
uint32_t g_viewBits[kViewSide * kViewSide];


namespace {

// The view interior is 256 pixels. A zoomed side under 256 is centred, so its pan is 0. A larger
// side may pan by half its excess: a side of 512 gives a limit of 128, so the pan is clamped to
// -128..128.
void ClampPan(int32_t& pan, int32_t zoomed) {
    if (zoomed < 256) {
        pan = 0;
        return;
    }
    const int32_t limit = (zoomed - 256) / 2;
    if (pan > limit) pan = limit;
    if (pan < -limit) pan = -limit;
}

// Leaves the rendered image in g_cachedImage, which is where an incremental run starts from.
// Builds a bottom-up frame of 3-byte pixels, each row padded to a multiple of 4 bytes: a frame
// width of 101 gives 303 bytes, padded to a row of 304.
void WriteVideoFrame() {
    const size_t w = static_cast<size_t>(g_canvasWidth), h = static_cast<size_t>(g_canvasHeight);
    FastCopy(g_cachedImage, g_image, static_cast<size_t>(g_imageBytes));
    FillBytes(g_layer, 0, static_cast<size_t>(g_imageBytes));
    const size_t frameWidth = g_aviFrameWidth > 0 ? static_cast<size_t>(g_aviFrameWidth) : 0;
    const size_t frameHeight = g_aviFrameHeight > 0 ? static_cast<size_t>(g_aviFrameHeight) : h;
    const size_t rowSize = (frameWidth * 3 + 3) & ~size_t(3);
    // The frame has a buffer of its own, sized to the recorder's format, so
    // a canvas resized while recording never reads or writes past a plane.
    static std::vector<uint8_t> frame;
    frame.assign(rowSize * frameHeight, 0);
    const size_t pixels = w < frameWidth ? w : frameWidth;
    for (size_t r = 0; r < frameHeight; ++r) {
        // Frame row r takes canvas row frameHeight - 1 - r. With a frame 100 high and a canvas 80
        // high, rows 0 to 19 map to canvas rows 99 to 80 and stay black, which puts the black band
        // at the bottom of the picture.
        if (frameHeight - 1 - r >= h) continue;  // below the canvas: a black row
        const uint8_t* src = g_cachedImage + (frameHeight - 1 - r) * w * 4;
        uint8_t* dst = frame.data() + r * rowSize;
        for (size_t x = 0; x < pixels; ++x) {
            dst[x * 3 + 0] = src[x * 4 + 0];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    const bool written = Host().WriteVideoFrame(frame.data(), frame.size(), g_aviFrameCount);
    FastCopy(g_cachedImage, g_image, static_cast<size_t>(g_imageBytes));
    // A failed write leaves the frame count and the status text as they were, so the next frame
    // reuses the same number.
    if (!written) return;
    char text[64];
    std::snprintf(text, sizeof text, "Recording - Frame [%d]", g_aviFrameCount + 1);
    if (!g_keepStatusText) Host().SetStatusText(text);
    ++g_aviFrameCount;
}

void InstantSave() {
    char suffix[32];
    // With path "out" and counter 3, the file is "out_3." followed by the matching extension. The
    // counter advances whether or not anything is saved.
    std::snprintf(suffix, sizeof suffix, "_%d", g_instantSaveCounter);
    ++g_instantSaveCounter;
    // Any other extension saves nothing but still uses up a number.
    for (ImageFileType type : kImageFileTypes) {
        const char* ext = ExtensionOfImageFileType(type);
        if (g_instantSaveExt == ext) {
            Host().SaveImageFile(g_image, g_canvasWidth, g_canvasHeight, g_instantSavePath + suffix + "." + ext, type);
            return;
        }
    }
}

// An index past the end of the flags, or a negative one (which the cast turns huge), reads as not
// seamless.
bool SeamlessFlagOf(int32_t i) {
    return static_cast<size_t>(i) < g_seamlessFlags.size() && g_seamlessFlags[static_cast<size_t>(i)] != 0;
}

}  // namespace

void DrawViewBitmap() {
    // At 150 % a 300-pixel canvas is 450 pixels wide. It is placed at (256 - 450) / 2 + pan + 1 =
    // -96 + pan, centred inside the 1-pixel frame that the lines at 0 and 257 draw.
    g_zoomedWidth = static_cast<int32_t>((int64_t(g_zoomPercent) * g_canvasWidth) / 100);
    g_zoomedHeight = static_cast<int32_t>((int64_t(g_zoomPercent) * g_canvasHeight) / 100);
    ClampPan(g_viewPanX, g_zoomedWidth);
    ClampPan(g_viewPanY, g_zoomedHeight);
    const uint8_t* source = g_image;
    // Only view sources from 1 up to the buffer count select a buffer; any other value shows
    // g_image. A null source skips the stretch, leaving whatever g_viewBits held.
    if (g_viewSource >= 1 && static_cast<size_t>(g_viewSource) <= g_buffers.size())
        source = g_buffers[static_cast<size_t>(g_viewSource - 1)];
    if (source) {
        const int x = (256 - g_zoomedWidth) / 2 + g_viewPanX + 1;
        const int y = (256 - g_zoomedHeight) / 2 + g_viewPanY + 1;
        StretchCopy32(x, y, g_canvasWidth, g_canvasHeight, g_zoomedWidth, g_zoomedHeight, kViewSide,
                      kViewSide, reinterpret_cast<const uint32_t*>(source), g_viewBits);
    }
    g_plotColor = {0, 0, 0};
    DrawViewLine(0, 0, 257, 0, 1, g_viewBits);
    DrawViewLine(0, 257, 258, 257, 1, g_viewBits);
    DrawViewLine(0, 0, 0, 257, 1, g_viewBits);
    DrawViewLine(257, 0, 257, 257, 1, g_viewBits);
}

int32_t ScriptEntriesToRun() {
    // The pending entry at g_effectCount counts only while g_addingEffect is 1. The total is
    // clamped to the list size and to at least 0.
    int32_t n = g_effectCount + (g_addingEffect == 1 ? 1 : 0);
    if (n > static_cast<int32_t>(g_effectList.size())) n = static_cast<int32_t>(g_effectList.size());
    return n < 0 ? 0 : n;
}

void RunScript(bool full) {
    const size_t bytes = static_cast<size_t>(g_imageBytes);
    if (full) {
        ResetImageToStart();
        for (uint8_t* b : g_buffers) FillBytes(b, 0, bytes);
    } else {
        FastCopy(g_image, g_cachedImage, bytes);
    }
    const int32_t n = ScriptEntriesToRun();
    // Each entry owns 32 progress steps. An incremental run gives its single entry the whole range
    // of 32, starting from 0.
    Host().SetProgressRange(0, full ? 32 * n + 1 : 32);
    g_styleWidth = g_canvasWidth;
    g_styleHeight = g_canvasHeight;
    for (int32_t i = 0; i < n; ++i) {
        g_renderIndex = i;
        g_seamless = SeamlessFlagOf(i);
        // Records run in place here, so whatever the executor writes back into a record stays in
        // the style.
        g_recordScratch = g_effectList[static_cast<size_t>(i)];
        g_progressPos = static_cast<float>(32 * i);
        if (full) {
            // An incremental run still walks every index, setting the index, seamless flag and
            // scratch record, but runs only g_currentEffect.
            RunEffect(g_recordScratch);
        } else if (i == g_currentEffect) {
            g_progressPos = 0;
            RunEffect(g_recordScratch);
        }
    }
    Host().SetProgressPos(32 * (n + 1));
}

bool RunScriptOverImage() {
    // The committed entries only: a pending one waits for Add or Cancel.
    const int32_t n = std::clamp(g_effectCount, 0, static_cast<int32_t>(g_effectList.size()));
    Host().SetProgressRange(0, 32 * n + 1);
    g_batchRunning = 1;
    bool ok = true;
    for (int32_t i = 0; i < n && ok; ++i) {
        g_renderIndex = i;
        g_seamless = SeamlessFlagOf(i);
        g_progressPos = static_cast<float>(32 * i);
        // The copy is freed after each entry, so nothing the run writes into a record reaches
        // g_effectList.
        EffectRecord* copy = CloneRecord(g_effectList[static_cast<size_t>(i)]);
        if (!copy) {
            ReportOutOfMemory();
            ok = false;
            break;
        }
        RunEffect(copy);
        FreeRecord(copy);
    }
    g_batchRunning = 0;
    Host().SetProgressPos(32 * (n + 1));
    return ok;
}

void FreeScriptEntries() {
    for (EffectRecord* r : g_effectList) FreeRecord(r);
    g_effectList.clear();
    g_seamlessFlags.clear();
    g_effectCount = 0;
    g_currentEffect = 0;
    g_addingEffect = 0;
    g_recordScratch = nullptr;
}

void ResetRenderState() {
    g_forceRender = g_displayOnly = g_fullRender = g_noWaitCursor = g_keepStatusText = g_modified = 0;
    g_aviRecording = 0;
    g_aviFrameCount = 0;
    g_aviFrameWidth = g_aviFrameHeight = 0;
    g_instantSaving = 0;
    g_instantSaveCounter = 0;
    g_zoomPercent = 100;
    g_viewPanX = g_viewPanY = 0;
    g_viewSource = 0;
}

void ResetEngineState() {
    ResetRenderState();
    g_renderIndex = 0;

    ResetRandomGenerators();
    // Set after the reset, so a fresh engine always draws from the subtractive generator.
    g_randomGenerator = 1;

    g_opacity = 255;
    g_offsetX = g_offsetY = 0;
    g_blendCode = 0;
    g_seamless = 0;
    g_selectedBuffer = nullptr;
    FillBytes(g_opacityTable, 0, sizeof g_opacityTable);
    FillBytes(g_hsvComponents, 0, sizeof g_hsvComponents);
    g_hsvHue = g_hsvSaturation = g_hsvValue = 0;
    g_plotColor = {0, 0, 0};

    g_progressPos = g_progressStep = 0;
    g_styleWidth = g_styleHeight = 0;

    ResetBrushState();
    g_sampleCursor = 0;

    FillBytes(g_plasmaPalette, 0, sizeof g_plasmaPalette);
    g_roughness = 0;
    g_colorLattice = ColorLattice{};
    g_latticeWidth = g_latticeHeight = 0;
    FillBytes(g_gaussKernel, 0, sizeof g_gaussKernel);
    DropKeptTables();

    g_canvasResized = 0;
    g_pictureWidth = g_pictureHeight = 0;
    g_batchRunning = 0;

    SetKindSet({});
    ResetDefaultRecords();
    g_hostPicture = nullptr;
    g_hostPictureWidth = g_hostPictureHeight = 0;
    SetMemoryBudget(0);
    SetAvailableMemoryHook({});
}

void GenerateImage() {
    // Without Auto Generate or a force, this returns before touching the view, and every flag
    // stays as it was.
    if (!Host().AutoGenerate() && g_forceRender != 1) return;
    // The fill shows wherever the stretched picture does not cover the view.
    FillBytes(g_viewBits, 0x5f, sizeof g_viewBits);
    // A view-only request is used up here, and the script is not run.
    if (g_displayOnly == 1) {
        g_displayOnly = 0;
    } else if (g_image) {
        if (!g_noWaitCursor) Host().BeginWaitCursor();
        if (!g_aviRecording && !g_keepStatusText && Host().StatusText() != "Ready")
            Host().SetStatusText("Ready");
        g_modified = 1;
        RunScript(g_fullRender == 1);
        if (g_aviRecording == 1) WriteVideoFrame();
        if (g_instantSaving == 1) InstantSave();
        if (!g_noWaitCursor) Host().EndWaitCursor();
    }
    DrawViewBitmap();
    Host().PresentView();
    g_forceRender = 0;
}

// Only keepStatusText and full are saved and restored. The force flag is cleared by GenerateImage
// itself once it has run.
void Render(const RenderRequest& request) {
    const uint8_t keep = g_keepStatusText, full = g_fullRender;
    if (request.force) g_forceRender = 1;
    if (request.viewOnly) g_displayOnly = 1;
    if (request.keepStatusText) g_keepStatusText = 1;
    if (request.full >= 0) g_fullRender = request.full ? 1 : 0;
    GenerateImage();
    g_keepStatusText = keep;
    if (request.full >= 0) g_fullRender = full;
    // A view-only request that did not run leaves no flag behind for the next call.
    if (request.viewOnly) g_displayOnly = 0;
}

void RedrawView() { Render({.force = true, .viewOnly = true}); }
