// Declarative description of a parameter panel: its controls in order, the
// record field each one edits, slider ranges (fixed or following the canvas)
// and what a newly added record receives. The panel's catalogue position,
// dialog, class name and record size come from the catalogue and the kind's
// descriptor. One generic panel class reads these tables; only what a table
// cannot say is written by hand, in a panel class of its own that the row
// names (PanelOf<CMyDlg>). The tables themselves are listed by family in
// paneltables.h.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "descriptor.h"

enum class Ctl : uint8_t {
    Group,        // group box; the controls after it sit inside it
    Text,         // static text
    Slider,       // horizontal scroll bar with its paired numeric edit
    BlendCombo,   // combo 1030 with the eighteen blend names
    BufferCombo,  // "Buffer 1" .. "Buffer N"; selection index = word
    MaskCombo,    // "None", then the buffers; selection index = word
    SourceCombo,  // "Image", then the buffers; selection index = word
    Check,        // check box; state 0 or 1 = word
    Choice,       // combo of fixed texts; selection index = word
    Color,        // colour picker button; the chosen COLORREF = word
};

struct ControlDesc {
    Ctl kind;
    int16_t id;            // control id (objectName "id<N>")
    int16_t editId;        // paired edit of a slider, else 0
    const char* label;     // text before the control, or nullptr
    const char* trailer;   // text after a combo, or nullptr
    Field field;           // the record field it edits; index -1 for none
    Limit lo, hi;          // slider range, evaluated on every show
    int8_t editChars;      // longest text the paired edit accepts
    std::span<const char* const> items = {};  // a choice's texts, in index order
    int8_t initialItem = -1;                  // a choice's selection until a record loads; -1 none
    bool beside = false;  // a slider sharing the previous slider's rows, both half wide;
                          // a colour picker right of the control before it
    int16_t labelId = 0;  // id of a slider's label, where a panel addresses it
};

// What add-time initialisation writes into the default record.
struct AddRule {
    Field field;
    bool variant;  // Random(32767); else the value of `value` on the canvas
    Limit value;
};

// An enabling rule: the control `target` (a slider with its edit and label)
// is enabled while the check box `check` is ticked, or while it is clear
// when `whenClear` is set; applied on loading and on every click.
struct EnableRule {
    int16_t check;
    int16_t target;
    bool whenClear = false;
};

class CEffectPanel;
struct PanelTable;

// Makes the panel of a row at a catalogue position.
using PanelFactory = CEffectPanel* (*)(int position, const PanelTable& table);
template <class P>
CEffectPanel* PanelOf(int position, const PanelTable& table) {
    return new P(position, &table);
}

struct PanelTable {
    int32_t effectId;
    std::span<const ControlDesc> controls;
    std::span<const AddRule> addRules;
    // The panel class, where the generic one does not do (nullptr: CEffectPanel).
    PanelFactory create = nullptr;
    // The record size this row describes, where a kind has more than one
    // layout (0: any); the row of the current kind set's layout is used.
    int32_t layoutBytes = 0;
    std::span<const EnableRule> enabling = {};
};

// What the catalogue and the descriptor say of a panel.
int PanelPosition(const PanelTable& table);           // catalogue position
int32_t PanelRecordBytes(const PanelTable& table);    // the kind's record size, 0 without one
// "C" + the catalogue name with each word capitalised and no blanks + "Dlg".
std::string PanelClassName(int position);

// Table builders (the bounds, Fixed and Canvas come with the descriptors).
constexpr Field kNoField{-1, nullptr};

constexpr ControlDesc Group(int16_t id, const char* title) {
    return {Ctl::Group, id, 0, title, nullptr, kNoField, {}, {}, 0};
}
constexpr ControlDesc Text(int16_t id, const char* text) {
    return {Ctl::Text, id, 0, text, nullptr, kNoField, {}, {}, 0};
}
constexpr ControlDesc Slider(int16_t id, int16_t edit, const char* label, Field field, Limit lo, Limit hi,
                             int8_t chars = 5) {
    return {Ctl::Slider, id, edit, label, nullptr, field, lo, hi, chars};
}
constexpr ControlDesc Slider(int16_t id, int16_t edit, const char* label, Field field, int32_t lo, int32_t hi,
                             int8_t chars = 5) {
    return Slider(id, edit, label, field, Fixed(lo), Fixed(hi), chars);
}
constexpr ControlDesc Blend(Field field) {
    return {Ctl::BlendCombo, 1030, 0, nullptr, nullptr, field, {}, {}, 0};
}
constexpr ControlDesc Buffers(int16_t id, const char* label, const char* trailer, Field field) {
    return {Ctl::BufferCombo, id, 0, label, trailer, field, {}, {}, 0};
}
constexpr ControlDesc Mask(int16_t id, const char* label, const char* trailer, Field field) {
    return {Ctl::MaskCombo, id, 0, label, trailer, field, {}, {}, 0};
}
constexpr ControlDesc Source(int16_t id, const char* label, const char* trailer, Field field) {
    return {Ctl::SourceCombo, id, 0, label, trailer, field, {}, {}, 0};
}
constexpr ControlDesc Check(int16_t id, const char* label, Field field) {
    return {Ctl::Check, id, 0, label, nullptr, field, {}, {}, 0};
}
// A colour picker button editing a COLORREF word: in plain-colour mode,
// following the pointer while its popup is open, its custom entry "More
// Colors"; a chosen colour is stored and rendered.
constexpr ControlDesc ColorPick(int16_t id, const char* label, Field field) {
    return {Ctl::Color, id, 0, label, nullptr, field, {}, {}, 0};
}
// A slider on the same rows as the slider before it, each half wide, under
// one row of labels; a colour picker on the row of the control before it.
constexpr ControlDesc Beside(ControlDesc slider) {
    slider.beside = true;
    return slider;
}
// A slider whose label carries a control id of its own.
constexpr ControlDesc WithLabelId(ControlDesc slider, int16_t id) {
    slider.labelId = id;
    return slider;
}
// A combo of fixed texts (index = word), showing `initial` (or nothing) until
// a record is loaded.
constexpr ControlDesc Choice(int16_t id, const char* label, Field field, std::span<const char* const> items,
                             int8_t initial = -1) {
    return {Ctl::Choice, id, 0, label, nullptr, field, {}, {}, 0, items, initial};
}
constexpr AddRule NewVariant(Field field) { return {field, true, {}}; }
constexpr AddRule Scaled(Field field, Dim d, int32_t div) { return {field, false, Canvas(d, div, 0)}; }

// The panel of a kind without parameters.
inline constexpr ControlDesc kNoControls[] = {Text(1014, "No Controls.")};

// The controls many panels share, for a record struct R, with the same
// ranges wherever they appear: "Variant:", "Amount:", "Thickness:",
// "Hardness:", "Step:", "Fixed Colors", the colour sliders of an Rgb part
// and the box "Additional Controls:" with the composite sliders and the
// blend combo of a CompositeWords part.
#define VE_VARIANT_SLIDER(R) Slider(1006, 1048, "Variant:", VE_FIELD(R, variant), 0, 32767)
#define VE_AMOUNT_SLIDER(R) Slider(1023, 1049, "Amount:", VE_FIELD(R, amount), 1, kMostItems)
#define VE_THICKNESS_SLIDER(R, id, edit) Slider(id, edit, "Thickness:", VE_FIELD(R, thickness), 1, 64)
#define VE_HARDNESS_SLIDER(R, id, edit) Slider(id, edit, "Hardness:", VE_FIELD(R, hardness), 1, 100)
#define VE_STEP_SLIDER(R, id, edit) Slider(id, edit, "Step:", VE_FIELD(R, step), 1, 255)
#define VE_FIXED_COLORS(R) Check(1018, "Fixed Colors", VE_FIELD(R, fixedColors))
#define VE_RGB_SLIDERS(R, part, r, g, b, er, eg, eb)                     \
    Slider(r, er, "Red:", VE_FIELD(R, part.red), 0, 255),                \
        Slider(g, eg, "Green:", VE_FIELD(R, part.green), 0, 255),        \
        Slider(b, eb, "Blue:", VE_FIELD(R, part.blue), 0, 255)
#define VE_GENERATOR_COMMON(R, part)                                                                   \
    Group(1002, "Additional Controls:"),                                                               \
        Slider(1026, 1056, "Transparency:", VE_FIELD(R, part.transparency), 0, 255, 3),                 \
        Slider(1027, 1057, "XY-Offset:", VE_FIELD(R, part.xOffset), kOffsetLoX, kOffsetHiX),             \
        Slider(1029, 1058, nullptr, VE_FIELD(R, part.yOffset), kOffsetLoY, kOffsetHiY),                  \
        Blend(VE_FIELD(R, part.blendCode))

// The table of the panel at a catalogue position, or nullptr for a kind
// without a panel table. The table follows the record layout of the current
// kind set.
const PanelTable* FindPanelTable(int position);
