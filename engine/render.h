// The render pass: runs the script (fully from a cleared image, or only the
// entry being edited over the cached image), hands the result to video
// recording and instant saving, and draws the 258 x 258 view bitmap.
//
// GenerateImage is the program's render: it asks the host whether Auto
// Generate lets it run, keeps the status text and the modified flag, and
// redraws the view. RunScript is the bare run inside it, without any of that;
// in the program and the plug-in only GenerateImage and ScriptRebuildCache
// (script.h) call it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imagestore.h"
#include "record.h"

// The script (owned by the shell, read here).
extern std::vector<EffectRecord*> g_effectList;
extern int32_t g_effectCount;        // committed entries
extern int32_t g_currentEffect;      // the entry the visible panel edits
extern uint8_t g_addingEffect;       // a pending entry sits at g_effectCount
extern std::vector<uint8_t> g_seamlessFlags;  // 1 wraps entry i; the only source the run reads
extern EffectRecord* g_recordScratch;  // the record being run
extern int32_t g_renderIndex;

// Flags of GenerateImage.
extern uint8_t g_forceRender;
extern uint8_t g_displayOnly;
extern uint8_t g_fullRender;
extern uint8_t g_noWaitCursor;
extern uint8_t g_keepStatusText;
extern uint8_t g_modified;

// Video recording and instant saving hand-overs.
extern uint8_t g_aviRecording;
extern int32_t g_aviFrameWidth;
// The frame height fixed when recording started (0: the canvas height). A
// frame keeps the recorder's size whatever the canvas has become: the image
// is anchored at its top-left corner, clipped, and padded with black.
extern int32_t g_aviFrameHeight;
extern int32_t g_aviFrameCount;
extern uint8_t g_instantSaving;
extern std::string g_instantSavePath;
extern std::string g_instantSaveExt;
extern int32_t g_instantSaveCounter;

// The view.
extern int32_t g_zoomPercent;
extern int32_t g_viewPanX;
extern int32_t g_viewPanY;
extern int32_t g_viewSource;     // 0 the image, k >= 1 buffer k
extern int32_t g_zoomedWidth;
extern int32_t g_zoomedHeight;
extern uint32_t g_viewBits[kViewSide * kViewSide];

// Frees every record of the script and empties it: no entries, none current
// or pending, no seamless flags.
void FreeScriptEntries();

// The render state of a program that has just started: no flag set, nothing
// recorded or saved, the view at 100 % on the image without pan. The script
// itself belongs to the script model (ResetScriptState).
void ResetRenderState();
// Every engine global back to what a program that has just started finds:
// the render state above, both random generators at their start with the
// subtractive one selected, the composite inputs, wrapping off, the
// progress at 0, no style size, the brush state (ResetBrushState), the
// sampler cursor, the picture records' canvas and batch flags, the tables
// and scratch a kind leaves behind (the deformations' kept factor tables
// included), the kind set of the program, no stored default records, no
// host picture, the default memory budget. Left as they are: the planes
// (AllocImageStore), the host (SetHost), the script, the blend tables
// (start-up constants), and the threads and vector forms a pass may take
// (parallel.h), which change no byte.
void ResetEngineState();

void GenerateImage();

// A render as a caller asks for it, instead of setting the flags of
// GenerateImage around the call. The flags the request sets for the call
// are put back afterwards.
struct RenderRequest {
    bool force = false;           // run although Auto Generate is off (Generate, view redraws)
    bool viewOnly = false;        // only redraw the view: zoom, pan, view source, window paint
    bool keepStatusText = false;  // leave the status bar to the caller
    int full = -1;                // 1 a full run, 0 an incremental one, -1 as g_fullRender says
};
void Render(const RenderRequest& request);
// Render({.force = true, .viewOnly = true}): the view as it stands, whatever
// Auto Generate says.
void RedrawView();
// Runs the script entries (the committed ones and a pending one) into g_image:
// a full run starts from a black image (the host picture when it has the
// canvas size, see HostPictureFitsCanvas) with black
// buffers and runs every entry; an incremental run starts from g_cachedImage
// and runs only g_currentEffect. Each entry runs with g_seamless from its
// g_seamlessFlags byte and its share of the progress bar.
void RunScript(bool full);
// The bare run of a batch input: the committed entries over g_image as it
// stands (the loaded picture; nothing is cleared or restored, the buffers
// are as the store left them). Each entry runs on a copy of its record, so
// the clamps the executor writes back for this canvas never reach the style,
// with g_seamless from its g_seamlessFlags byte and its share of the progress
// bar. g_batchRunning is set meanwhile: picture records are resampled into
// the layer from g_pictureWidth x g_pictureHeight. False when a copy could
// not be allocated ("Not enough memory." has been shown); the run stops there.
[[nodiscard]] bool RunScriptOverImage();
// The number of script entries a run takes: the committed ones, and the
// pending one while an effect waits for Add or Cancel.
int32_t ScriptEntriesToRun();
// The view alone: zoom, pan, source, stretch and frame into g_viewBits (no
// hand-over to the host).
void DrawViewBitmap();
