/*
 * Keeps the script's list of effect records, with a seamless flag beside each, and the state
 * around adding, selecting, toggling, moving, copying and pasting entries. Entries below
 * g_effectCount are committed. A record at index g_effectCount is the pending entry being added:
 * ScriptBeginPending clears that slot, ScriptPendingCreated checks it and ScriptPendingInserted
 * marks it. ScriptCommitPending then turns it into a committed entry, or ScriptDropPending erases
 * it. Each change that shifts rows shifts the seamless flags the same way and sets g_fullRender.
 * The copied record belongs to this code and is freed when it is replaced or cleared.
 */
#include "script.h"

#include <algorithm>
#include <cstring>

#include "catalogue.h"
#include "defaults.h"
#include "descriptor.h"
#include "host.h"
#include "imagestore.h"
#include "picture.h"
#include "render.h"

// Set to 1 while a pending entry is being edited; ScriptBeginPending, ScriptCommitPending and
// ScriptPaste test it against 1.
uint8_t g_pendingEffect = 0;
uint8_t g_pendingWasBufferEffect = 0;
std::string g_lastTreeText;
uint8_t g_treeEffectSelected = 0;
uint8_t g_addFailed = 0;
// -1 means no committed row's panel is shown; ScriptSelectRow refuses the row already shown.
int32_t g_shownRow = -1;
uint8_t g_styleLoading = 0;
uint8_t g_pasting = 0;
EffectRecord* g_copiedRecord = nullptr;
std::string g_copiedRowText;
uint8_t g_copiedSeamless = 0;
uint8_t g_copyValid = 0;

namespace {

// Grows the flags to at least n, and never below kSeamlessFlagCount, padding with 0. It never
// shrinks them.
void EnsureFlags(size_t n) {
    const size_t want = std::max(n, static_cast<size_t>(kSeamlessFlagCount));
    if (g_seamlessFlags.size() < want) g_seamlessFlags.resize(want, 0);
}

void InsertFlag(int32_t index, uint8_t value) {
    EnsureFlags(static_cast<size_t>(index) + 1);
    g_seamlessFlags.insert(g_seamlessFlags.begin() + index, value);
}

// Padding first keeps index inside the vector. Padding again afterwards puts the size back to at
// least kSeamlessFlagCount: erasing from exactly kSeamlessFlagCount flags appends one 0.
void EraseFlag(int32_t index) {
    EnsureFlags(static_cast<size_t>(index) + 1);
    g_seamlessFlags.erase(g_seamlessFlags.begin() + index);
    EnsureFlags(0);
}

// Frees the record at index and takes it out of the list.
void EraseEntry(int32_t index) {
    FreeRecord(g_effectList[static_cast<size_t>(index)]);
    g_effectList.erase(g_effectList.begin() + index);
}

// True when the slot just past the committed entries holds a record.
bool PendingRecordExists() {
    return g_effectCount >= 0 && static_cast<size_t>(g_effectCount) < g_effectList.size() &&
           g_effectList[static_cast<size_t>(g_effectCount)] != nullptr;
}

}  // namespace

void ResetScriptState() {
    ResetScriptKeepingCopy();
    ScriptClearCopy();
}

// Resets everything but the copied record, so a copy survives a new script.
void ResetScriptKeepingCopy() {
    FreeScriptEntries();
    g_seamlessFlags.assign(kSeamlessFlagCount, 0);
    g_pendingEffect = 0;
    g_pendingWasBufferEffect = 0;
    g_lastTreeText.clear();
    g_treeEffectSelected = 0;
    g_addFailed = 0;
    g_shownRow = -1;
    g_styleLoading = 0;
    g_pasting = 0;
}

bool IsBufferEffectName(const std::string& name) {
    const int position = FindCataloguePositionByName(name.c_str());
    return position >= 0 && IsBufferEffectId(g_effectCatalogue[position].effectId);
}

bool IsBufferEffectId(int32_t effectId) {
    return effectId == kAddToBufferId || effectId == kMoveToBufferId || effectId == kExchangeBufferId;
}

bool IsCategoryName(const std::string& name) {
    for (const char* c : g_categoryNames)
        if (name == c) return true;
    return false;
}

uint8_t SeamlessFlag(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= g_seamlessFlags.size()) return 0;
    return g_seamlessFlags[static_cast<size_t>(index)];
}

void SetSeamlessFlag(int32_t index, uint8_t value) {
    if (index < 0) return;
    EnsureFlags(static_cast<size_t>(index) + 1);
    g_seamlessFlags[static_cast<size_t>(index)] = value ? 1 : 0;
}

void ScriptNoteTreeSelection(const std::string& text) {
    // Reads the previous tree text and pending state before g_lastTreeText is overwritten, so it
    // describes the entry being left.
    g_pendingWasBufferEffect = (IsBufferEffectName(g_lastTreeText) && g_pendingEffect == 1) ? 1 : 0;
    g_shownRow = -1;
    g_lastTreeText = text;
    g_treeEffectSelected = IsCategoryName(text) ? 0 : 1;
}

bool ScriptBeginPending() {
    g_currentEffect = g_effectCount;
    g_addingEffect = 1;
    if (g_pendingEffect != 1) return false;
    if (PendingRecordExists()) EraseEntry(g_effectCount);
    return true;
}

// Succeeds only when no add failed and exactly one record, the pending one, follows the committed
// entries.
bool ScriptPendingCreated() {
    if (g_addFailed != 1 && PendingRecordExists() &&
        g_effectList.size() == static_cast<size_t>(g_effectCount) + 1)
        return true;
    // Whatever the panel left behind past the committed entries goes too.
    while (g_effectList.size() > static_cast<size_t>(std::max(g_effectCount, 0))) {
        FreeRecord(g_effectList.back());
        g_effectList.pop_back();
    }
    g_pendingEffect = 0;
    g_addingEffect = 0;
    return false;
}

void ScriptPendingInserted(bool wasPending, uint8_t seamless) {
    SetSeamlessFlag(g_currentEffect, seamless);
    // When a full render was set and no entry was pending before, copies between g_cachedImage and
    // g_image first.
    if (g_fullRender == 1 && !wasPending && g_image && g_cachedImage)
        FastCopy(g_cachedImage, g_image, static_cast<size_t>(g_imageBytes));
    g_pendingEffect = 1;
    const EffectRecord* r = g_effectList[static_cast<size_t>(g_currentEffect)];
    // A full render is needed when the inserted record, or the one pending before it, is a buffer
    // effect.
    g_fullRender = (IsBufferEffectId(r->effectId) || g_pendingWasBufferEffect == 1) ? 1 : 0;
}

bool ScriptDropPending(bool bufferInvolved) {
    if (bufferInvolved) g_fullRender = 1;
    // Cancel clears g_pendingEffect before the tree moves, so the record
    // itself tells whether a pending entry exists.
    const bool existed = PendingRecordExists();
    // Erases the record without touching the seamless flags.
    if (existed) EraseEntry(g_effectCount);
    g_pendingEffect = 0;
    g_addingEffect = 0;
    return existed;
}

bool ScriptCommitPending() {
    if (g_pendingEffect != 1 || !PendingRecordExists()) return false;
    // Raising the count commits the pending record; the slot after it becomes the new pending
    // slot.
    g_effectCount += 1;
    g_currentEffect = g_effectCount;
    g_pendingEffect = 0;
    g_addingEffect = 0;
    if (g_image && g_cachedImage) FastCopy(g_cachedImage, g_image, static_cast<size_t>(g_imageBytes));
    return true;
}

bool ScriptClearIfEmpty() {
    if (g_effectCount != 0) return false;
    // Black, or the plug-in's host picture.
    ResetImageToStart();
    g_displayOnly = 1;
    return true;
}

void ScriptRebuildCache() {
    if (!g_image || !g_cachedImage) return;
    // The bare run: the render that follows is the one the user sees (view,
    // video frame, instant saving).
    const uint8_t adding = g_addingEffect;
    // g_addingEffect is cleared only for the RunScript(true) call and then restored.
    g_addingEffect = 0;
    Host().BeginWaitCursor();
    RunScript(true);
    Host().EndWaitCursor();
    g_addingEffect = adding;
    FastCopy(g_cachedImage, g_image, static_cast<size_t>(g_imageBytes));
}

bool ScriptIsCommittedRow(int32_t row) {
    return row >= 0 && row < g_effectCount && static_cast<size_t>(row) < g_effectList.size();
}

bool ScriptSelectRow(int32_t row) {
    if (!ScriptIsCommittedRow(row) || row == g_shownRow) return false;
    g_currentEffect = row;
    g_addingEffect = 0;
    g_shownRow = row;
    g_fullRender = 1;
    return true;
}

bool ScriptToggleState(int32_t row) {
    if (!ScriptIsCommittedRow(row)) return false;
    EffectRecord* r = g_effectList[static_cast<size_t>(row)];
    r->disabled = r->disabled == 0 ? 1 : 0;
    g_shownRow = -1;
    g_currentEffect = -1;
    g_fullRender = 1;
    return true;
}

bool ScriptRemove(int32_t row) {
    if (!ScriptIsCommittedRow(row)) return false;
    EraseEntry(row);
    EraseFlag(row);
    // Clamped at 0 so the count never goes negative.
    g_effectCount = std::max(g_effectCount - 1, 0);
    g_currentEffect = g_effectCount;
    g_fullRender = 1;
    return true;
}

int32_t ScriptMoveEntry(int32_t from, int32_t target) {
    if (!ScriptIsCommittedRow(from)) return -1;
    // Target is a gap between rows, from 0 to g_effectCount. Removing the entry first shifts later
    // rows up, so a later target loses one. For example, from 1 and target 3 gives to = 2, which
    // places the entry just before the row that was at 3.
    target = std::clamp(target, 0, g_effectCount);
    const int32_t to = target > from ? target - 1 : target;
    const uint8_t seamless = SeamlessFlag(from);
    EffectRecord* moved = g_effectList[static_cast<size_t>(from)];
    g_effectList.erase(g_effectList.begin() + from);
    g_effectList.insert(g_effectList.begin() + to, moved);
    // The flag leaves and re-enters at the same indices as the record, keeping the two aligned.
    EraseFlag(from);
    InsertFlag(to, seamless);
    g_currentEffect = to;
    g_fullRender = 1;
    return to;
}

void ScriptClearCopy() {
    FreeRecord(g_copiedRecord);
    g_copiedRecord = nullptr;
    g_copyValid = 0;
}

bool ScriptCopy(int32_t row, const std::string& rowText) {
    if (!ScriptIsCommittedRow(row)) return false;
    // The clone is made before the old copy is freed, so a failed clone leaves the previous copy
    // in place.
    EffectRecord* copy = CloneRecord(g_effectList[static_cast<size_t>(row)]);
    if (!copy) return false;
    FreeRecord(g_copiedRecord);
    g_copiedRecord = copy;
    g_copiedRowText = rowText;
    g_copiedSeamless = SeamlessFlag(row);
    g_copyValid = 1;
    return true;
}

bool ScriptRecordPastable(const EffectRecord* record) {
    // A record smaller than its own struct cannot be pasted. Picture records must also hold their
    // head and pixels for the current canvas size.
    if (!record || record->size < static_cast<int32_t>(sizeof(EffectRecord))) return false;
    if (IsPictureKind(record->effectId)) {
        if (record->size < kPictureHeadBytes) return false;
        const uint64_t bytes = PictureBytes(g_canvasWidth, g_canvasHeight);
        return bytes != 0 && PicturePixels(*record, bytes) != nullptr;
    }
    const KindDesc* kind = FindKind(record->effectId);
    const EffectRecord* stored =
        FindCataloguePosition(record->effectId) > 0 ? FindDefaultRecord(record->effectId) : nullptr;
    if (stored) return record->size == stored->size;
    return kind && record->size == kind->sizeBytes;
}

int32_t ScriptPaste() {
    if (g_copyValid != 1 || g_pendingEffect == 1 || !ScriptRecordPastable(g_copiedRecord)) return -1;
    const int32_t at = g_currentEffect;
    // Pasting at g_effectCount appends. A list longer than the committed count, meaning leftover
    // pending records, is refused.
    if (at < 0 || at > g_effectCount || static_cast<size_t>(g_effectCount) != g_effectList.size())
        return -1;
    EffectRecord* copy = CloneRecord(g_copiedRecord);
    if (!copy) return -1;
    g_effectList.insert(g_effectList.begin() + at, copy);
    InsertFlag(at, g_copiedSeamless);
    g_effectCount += 1;
    // The current position moves past the pasted entry, so another paste goes below it.
    g_currentEffect += 1;
    // The row whose panel is shown moves down with its entry, so a click on
    // the pasted row shows the pasted entry's panel.
    if (g_shownRow >= at) g_shownRow += 1;
    g_fullRender = 1;
    return at;
}
