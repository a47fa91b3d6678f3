// The script as the main window edits it, without any window: the pending
// entry of a newly chosen effect (insert, replace, cancel, Add), State,
// Remove, moving an entry, Copy and Paste, and the choice between a full and
// an incremental render that each step leaves in g_fullRender.
//
// The records live in g_effectList (committed entries 0 .. g_effectCount - 1,
// the pending one, while it exists, at g_effectCount); g_seamlessFlags holds
// one byte per entry in the same order and is kept in step with the script
// list's check boxes by every operation here.
#pragma once

#include <cstdint>
#include <string>

#include "record.h"

// Editing state shared by the main window and the panels.
extern uint8_t g_pendingEffect;           // the pending entry and its row exist
extern uint8_t g_pendingWasBufferEffect;  // the entry being replaced or dropped is a buffer effect
extern std::string g_lastTreeText;        // name of the tree item selected last
extern uint8_t g_treeEffectSelected;      // the tree's selection is an effect
extern uint8_t g_addFailed;               // the panel could not allocate the new record
extern int32_t g_shownRow;                // row whose panel the last row selection showed
extern uint8_t g_styleLoading;            // rows are being rebuilt: no check-box scan
extern uint8_t g_pasting;                 // Paste is inserting its row
extern EffectRecord* g_copiedRecord;      // the entry held by Copy
extern std::string g_copiedRowText;
extern uint8_t g_copiedSeamless;
extern uint8_t g_copyValid;

// Size of the seamless flag table; it grows beyond this for longer scripts.
constexpr int32_t kSeamlessFlagCount = 65536;

// An empty script as the program starts with: every record freed, no entry
// current or pending, every seamless flag 0, no copy held, the editing state
// cleared.
void ResetScriptState();
// The same for a new style (New): the entry held by Copy stays, as it does
// through Open, until the program ends.
void ResetScriptKeepingCopy();

// "Add to Buffer", "Move to Buffer" and "Exchange Buffer": they change a
// numbered buffer, which an incremental render cannot undo.
bool IsBufferEffectName(const std::string& name);
bool IsBufferEffectId(int32_t effectId);
// One of the six category names of the effects tree.
bool IsCategoryName(const std::string& name);

// Seamless flag of entry i (0 past the table).
uint8_t SeamlessFlag(int32_t index);
void SetSeamlessFlag(int32_t index, uint8_t value);

// A tree item was selected: remembers whether the entry it replaces or drops
// is a buffer effect, then takes the item's text.
void ScriptNoteTreeSelection(const std::string& text);

// An effect was chosen in the tree, before its panel is shown: the entry at
// g_effectCount becomes current and g_addingEffect is set; a pending entry
// is dropped (the new kind replaces it). Returns whether one was pending, so
// the caller deletes its row.
bool ScriptBeginPending();
// After the panel has been shown: true when it appended the new record. On
// false (allocation failed, or no record arrived) nothing is pending.
[[nodiscard]] bool ScriptPendingCreated();
// The pending row has been inserted: its seamless flag, the cached image
// (refreshed when the last render was a full one and nothing was pending),
// g_pendingEffect and the run choice for the render that follows.
void ScriptPendingInserted(bool wasPending, uint8_t seamless);
// Drops the pending entry (a category was selected, or Cancel): the record
// past the committed entries, if any. The next render is full when
// bufferInvolved. Returns false when none existed.
bool ScriptDropPending(bool bufferInvolved);
// Add: the pending entry becomes committed, no entry is current, and the
// image becomes the base of the next incremental render. Returns false (and
// changes nothing) when nothing is pending.
bool ScriptCommitPending();
// After Cancel or Remove: an empty script shows the start image (black, or
// the host picture in the plug-in) and makes the next render redraw only the
// view. Returns whether the script was empty.
bool ScriptClearIfEmpty();

// Runs the committed entries in a full run (the bare run, without the view)
// and makes the result the cached image, the base of incremental runs. For
// switching Auto Generate on: while it was off, Add cached an image that had
// not been rendered; the render that follows then runs once.
void ScriptRebuildCache();

// True when row is a committed entry.
bool ScriptIsCommittedRow(int32_t row);
// A committed row was selected: returns true when its panel is to be shown
// (it is not the row shown last); it becomes current and the next run full.
bool ScriptSelectRow(int32_t row);
// State: toggles the disabled word of committed row `row`; no entry is
// current afterwards and the next run is full. False when row is not valid.
bool ScriptToggleState(int32_t row);
// Remove: frees committed row `row`; the next run is full. False when row is
// not valid.
bool ScriptRemove(int32_t row);
// Moves committed entry `from` in front of position `target` (0 ..
// g_effectCount; the entry count drops it after the last), keeping its
// seamless flag; it becomes current and the next run full. Returns its new
// index, or -1 when from is not valid.
int32_t ScriptMoveEntry(int32_t from, int32_t target);

// Copy: holds a copy of committed row `row` with its row text and seamless
// flag. False when row is not valid or memory ran out.
bool ScriptCopy(int32_t row, const std::string& rowText);
// Whether a record may enter the script by Paste: its kind is one this build
// can run (or has a known default), and its size is that kind's size (the
// picture kinds: a picture of the current canvas).
bool ScriptRecordPastable(const EffectRecord* record);
// Paste: inserts a copy of the held record in front of the current entry,
// which stays current one row lower (g_shownRow follows it); the next run
// is full. Returns the
// pasted entry's index, or -1 (nothing changes) when nothing is held, the
// held record is refused, no insertion point is valid or memory ran out.
int32_t ScriptPaste();

// Frees the held copy.
void ScriptClearCopy();
