// The render pass: runs the script (fully from a cleared image, or only the
// entry being edited over the cached image), hands the result to video
// recording and instant saving, and draws the 258 x 258 view bitmap.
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
extern std::vector<uint8_t> g_seamlessFlags;
extern EffectRecord* g_recordScratch;  // the record being run
extern int32_t g_renderIndex;

// Flags of GenerateImage.
extern uint8_t g_forceRender;
extern uint8_t g_displayOnly;
extern uint8_t g_fullRender;
extern uint8_t g_noWaitCursor;
extern uint8_t g_keepStatusText;
extern uint8_t g_modified;

// When set (the plug-in), full runs start from this picture of the canvas
// size instead of a black image.
extern const uint8_t* g_hostPicture;

// Video recording and instant saving hand-overs.
extern uint8_t g_aviRecording;
extern int32_t g_aviFrameWidth;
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

void GenerateImage();
// Step 12 of the pass alone: zoom, pan, source, stretch and frame into
// g_viewBits (no hand-over to the host).
void DrawViewBitmap();
