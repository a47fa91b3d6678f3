// g_defaultRecords: every panel's default record, appended when the panels
// are created, in catalogue order. The style reader lays each stored record
// over a copy of its kind's default from here. Without panels (batch tools,
// tests) the kind's descriptor table supplies the default.
#pragma once

#include <cstdint>
#include <vector>

#include "record.h"

extern std::vector<uint8_t> g_defaultRecords;
extern int32_t g_defaultRecordsFill;

void ResetDefaultRecords();
// Appends a whole record (its size bytes).
void AppendDefaultRecord(const EffectRecord* record);
// The first stored default with this id, or nullptr.
const EffectRecord* FindDefaultRecord(int32_t effectId);
// A heap copy of the kind's default (from the store, else from the kind's
// descriptor); nullptr for an unknown kind or when memory runs out.
[[nodiscard]] EffectRecord* CopyDefaultRecord(int32_t effectId);
