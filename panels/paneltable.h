// Declarative description of a parameter panel: its controls in order, the
// record word each one edits, slider ranges (fixed or following the canvas)
// and what a newly added record receives. One generic panel class reads
// these tables; only what a table cannot say is written by hand.
#pragma once

#include <cstdint>
#include <span>

#include "descriptor.h"

enum class Ctl : uint8_t {
    Group,        // group box; the controls after it sit inside it
    Text,         // static text
    Slider,       // horizontal scroll bar with its paired numeric edit
    BlendCombo,   // combo 1030 with the eighteen blend names
    BufferCombo,  // "Buffer 1" .. "Buffer N"; selection index = word
    MaskCombo,    // "None", then the buffers; selection index = word
    Check,        // check box; state 0 or 1 = word
};

struct ControlDesc {
    Ctl kind;
    int16_t id;            // control id (objectName "id<N>")
    int16_t editId;        // paired edit of a slider, else 0
    const char* label;     // text before the control, or nullptr
    const char* trailer;   // text after a combo, or nullptr
    int16_t word;          // record word index, -1 none
    const char* wordName;  // the word's name in the kind's descriptor table
    Limit lo, hi;          // slider range, evaluated on every show
    int8_t editChars;      // longest text the paired edit accepts
};

// What add-time initialisation writes into the default record.
struct AddRule {
    int16_t word;
    const char* wordName;
    bool variant;  // Random(32767); else the value of `value` on the canvas
    Limit value;
};

struct PanelTable {
    const char* className;
    int32_t position;     // catalogue position
    int32_t dialogId;
    int32_t effectId;
    int32_t recordBytes;  // 0: the panel has no record
    std::span<const ControlDesc> controls;
    std::span<const AddRule> addRules;
};

// Table builders.
constexpr Limit Fixed(int32_t v) { return Limit{Dim::Const, 1, 1, v}; }
// sign x (dim / div) + add on the current canvas.
constexpr Limit Canvas(Dim d, int32_t div, int32_t add, int8_t sign = 1) {
    return Limit{d, sign, div, add};
}
constexpr Limit kOffsetLoX = Canvas(Dim::Width, 1, 1, -1);
constexpr Limit kOffsetHiX = Canvas(Dim::Width, 1, -1);
constexpr Limit kOffsetLoY = Canvas(Dim::Height, 1, 1, -1);
constexpr Limit kOffsetHiY = Canvas(Dim::Height, 1, -1);

constexpr ControlDesc Group(int16_t id, const char* title) {
    return {Ctl::Group, id, 0, title, nullptr, -1, nullptr, {}, {}, 0};
}
constexpr ControlDesc Text(int16_t id, const char* text) {
    return {Ctl::Text, id, 0, text, nullptr, -1, nullptr, {}, {}, 0};
}
constexpr ControlDesc Slider(int16_t id, int16_t edit, const char* label, int16_t word,
                             const char* name, Limit lo, Limit hi, int8_t chars = 5) {
    return {Ctl::Slider, id, edit, label, nullptr, word, name, lo, hi, chars};
}
constexpr ControlDesc Slider(int16_t id, int16_t edit, const char* label, int16_t word,
                             const char* name, int32_t lo, int32_t hi, int8_t chars = 5) {
    return Slider(id, edit, label, word, name, Fixed(lo), Fixed(hi), chars);
}
constexpr ControlDesc Blend(int16_t word) {
    return {Ctl::BlendCombo, 1030, 0, nullptr, nullptr, word, "blendCode", {}, {}, 0};
}
constexpr ControlDesc Buffers(int16_t id, const char* label, const char* trailer, int16_t word,
                              const char* name = "bufferIndex") {
    return {Ctl::BufferCombo, id, 0, label, trailer, word, name, {}, {}, 0};
}
constexpr ControlDesc Mask(int16_t id, const char* label, const char* trailer, int16_t word) {
    return {Ctl::MaskCombo, id, 0, label, trailer, word, "maskBuffer", {}, {}, 0};
}
constexpr ControlDesc Check(int16_t id, const char* label, int16_t word, const char* name) {
    return {Ctl::Check, id, 0, label, nullptr, word, name, {}, {}, 0};
}
constexpr AddRule NewVariant(int16_t word = 3) { return {word, "variant", true, {}}; }
constexpr AddRule Scaled(int16_t word, const char* name, Dim d, int32_t div) {
    return {word, name, false, Canvas(d, div, 0)};
}

// The table of the panel at a catalogue position, or nullptr where the
// panel is not described by a table (Blank, and kinds without a panel yet).
const PanelTable* FindPanelTable(int position);
