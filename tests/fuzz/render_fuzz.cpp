// Fuzzes the render of hand-made styles. Whatever the style reader takes is
// installed as Open installs it, its pictures fitted to a canvas of 8 to 48
// pixels a side (the sides chosen by the stored size, as the plug-in fits a
// style to its host's picture), and rendered in full. Every run must end: a
// word that bounds a loop and is not brought into its panel's range makes an
// input that runs for hours, which libFuzzer's timeout reports.
//
// The panels' own largest values can take long as well (5000 trees of 2047
// branches each, drawn with a brush of 128 x 128 pixels; 5000 splines of 64
// knots and 255 points, a minute under the sanitizers), so the target keeps
// two costs small that are not what it watches: every brush is one pixel
// wide (the brush bounds its stamps itself) and only the first three entries
// run.
#include <cstddef>
#include <cstdint>

#include "composite.h"
#include "descriptor.h"
#include "imagestore.h"
#include "parallel.h"
#include "render.h"
#include "script.h"
#include "stylefile.h"

namespace {

constexpr size_t kMostEntries = 3;

// 8 .. 48 from a stored side, whatever it is.
int32_t CanvasSide(int32_t stored) { return 8 + static_cast<int32_t>(static_cast<uint32_t>(stored) % 41); }

void ThinBrushes(EffectRecord& r) {
    const KindDesc* kind = FindKind(r.effectId);
    if (!kind || r.size < kind->sizeBytes) return;
    for (const char* name : {"thickness", "spot"})
        if (const WordDesc* d = FindWord(*kind, name)) r[d->index] = 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        InitBlendTables();
        // Packed pictures may claim large canvases; keep them within the fuzzer's memory.
        SetMemoryBudget(uint64_t(64) << 20);
        SetParallelThreads(1);
        return true;
    }();
    (void)ready;
    LoadedStyle style;
    if (ReadStyle({data, size}, style) != StyleError::None) return 0;
    if (style.records.size() > kMostEntries) style.records.resize(kMostEntries);
    for (const RecordPtr& r : style.records) ThinBrushes(*r);
    if (FitStyleToCanvas(style, CanvasSide(style.width), CanvasSide(style.height)) != StyleError::None) return 0;
    if (InstallOpenedStyle(std::move(style))) return 0;  // the store did not fit the budget
    g_seamlessFlags.resize(kSeamlessFlagCount, 0);
    RunScript(true);
    return 0;
}
