/*
 * Keeps every stored default record end to end in one byte vector, each padded with zeros to a
 * multiple of four bytes, with g_defaultRecordsFill marking the used end. AppendDefaultRecord adds
 * records, FindDefaultRecord walks them by each record's own size word, and CopyDefaultRecord
 * clones the first match or falls back to the kind's descriptor default.
 */
#include "defaults.h"

#include <cstring>

#include "descriptor.h"

std::vector<uint8_t> g_defaultRecords;
int32_t g_defaultRecordsFill = 0;

void ResetDefaultRecords() {
    g_defaultRecords.clear();
    g_defaultRecordsFill = 0;
}

void AppendDefaultRecord(const EffectRecord* record) {
    // A record shorter than its head is refused, so every stored size moves the walk forward.
    if (!record || record->size < static_cast<int32_t>(sizeof(EffectRecord))) return;
    const size_t n = static_cast<size_t>(record->size);
    // Records stay word-aligned in the store.
    const size_t padded = (n + 3) & ~size_t(3);
    g_defaultRecords.resize(static_cast<size_t>(g_defaultRecordsFill));
    g_defaultRecords.insert(g_defaultRecords.end(), record->bytes(), record->bytes() + n);
    // Zero padding, e.g. a 30-byte record takes 32 bytes of the store.
    g_defaultRecords.resize(static_cast<size_t>(g_defaultRecordsFill) + padded, 0);
    g_defaultRecordsFill += static_cast<int32_t>(padded);
}

const EffectRecord* FindDefaultRecord(int32_t effectId) {
    size_t pos = 0;
    const size_t fill = static_cast<size_t>(g_defaultRecordsFill);
    while (pos + sizeof(EffectRecord) <= fill) {
        const auto* r = reinterpret_cast<const EffectRecord*>(g_defaultRecords.data() + pos);
        if (r->effectId == effectId) return r;
        // A size below the head would stall or misalign the walk, so the search stops there.
        if (r->size < static_cast<int32_t>(sizeof(EffectRecord))) break;
        pos += (static_cast<size_t>(r->size) + 3) & ~size_t(3);
    }
    return nullptr;
}

EffectRecord* CopyDefaultRecord(int32_t effectId) {
    if (const EffectRecord* r = FindDefaultRecord(effectId)) return CloneRecord(r);
    return NewDefaultRecord(effectId);
}
