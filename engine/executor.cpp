/*
 * Runs one effect record after checking its size, disabled flag and kind. The progress bar gets 32
 * units per effect, advanced through g_progressPos and g_progressStep.
 */
#include "executor.h"

#include "brush.h"
#include "descriptor.h"
#include "fixmath.h"
#include "host.h"
#include "imagestore.h"

float g_progressPos = 0;
float g_progressStep = 0;
int32_t g_styleWidth = 0;
int32_t g_styleHeight = 0;

void RunEffect(EffectRecord* record) {
    // This is reset before any early return, so each run starts drawing to g_layer even when the
    // record is skipped.
    g_drawTarget = g_layer;
    if (!record || record->size < static_cast<int32_t>(sizeof(EffectRecord))) return;
    if (record->disabled != 0) return;
    const KindDesc* kind = FindKind(record->effectId);
    if (!kind || record->size < kind->sizeBytes || !g_image) return;
    ApplyClamps(*kind, *record);
    const RunRangeScope forTheRun(*kind, *record);
    kind->run(*record);
}

void StepProgress() {
    const int32_t before = TruncToInt32(g_progressPos);
    g_progressPos = g_progressPos + g_progressStep;
    const int32_t after = TruncToInt32(g_progressPos);
    // The host is called only when an integer boundary is crossed: 3.9 plus 0.2 reaches 4.1 and
    // reports 4.
    if (after != before) Host().SetProgressPos(after);
}

void SpreadProgressOverItems(int64_t items) {
    // With zero or negative items, the previous step stays.
    if (items > 0) g_progressStep = static_cast<float>(32.0 / static_cast<double>(items));
}

float RowProgressStep() { return 32.0f / static_cast<float>(g_canvasHeight); }
