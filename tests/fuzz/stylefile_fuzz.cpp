// Fuzzes the style file reader. Whatever it accepts must be written back
// into a file that it accepts again with the same entries.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "imagestore.h"
#include "stylefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Packed pictures may claim large canvases; keep them within the fuzzer's memory.
    static const bool budget = [] {
        SetMemoryBudget(uint64_t(64) << 20);
        return true;
    }();
    (void)budget;
    LoadedStyle style;
    if (ReadStyle({data, size}, style) != StyleError::None) return 0;
    if (static_cast<uint64_t>(style.width) * static_cast<uint64_t>(style.height) > 65536) return 0;

    std::vector<EffectRecord*> list;
    for (const RecordPtr& r : style.records) list.push_back(r.get());
    const std::vector<uint8_t> file = BuildStyleFile(SaveFormOf(style, list), 1);
    LoadedStyle again;
    if (ReadStyle(file, again) != StyleError::None || again.records.size() != style.records.size())
        __builtin_trap();
    return 0;
}
