#include "record.h"

#include <cstdlib>
#include <cstring>

EffectRecord* AllocRecord(size_t bytes) {
    if (bytes < sizeof(EffectRecord) || bytes > 0x7fffffffu) return nullptr;
    // Rounded up to whole words so that every word of the size is addressable.
    void* p = std::calloc((bytes + 3) / 4, 4);
    if (!p) return nullptr;
    auto* r = static_cast<EffectRecord*>(p);
    r->size = static_cast<int32_t>(bytes);
    return r;
}

EffectRecord* CloneRecord(const EffectRecord* record) {
    if (!record) return nullptr;
    EffectRecord* r = AllocRecord(static_cast<size_t>(record->size));
    if (r) std::memcpy(r, record, static_cast<size_t>(record->size));
    return r;
}

void FreeRecord(EffectRecord* record) { std::free(record); }
