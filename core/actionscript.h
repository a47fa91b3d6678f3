// Action scripts (extension "vea"): the recorded input of a tutorial, a
// plain sequence of 16-byte little-endian records and nothing else.
//
//   int32 message   the input message (the codes below)
//   int32 paramL    mouse: x, relative to the main window's left edge;
//                   keys: the key code (Qt::Key)
//   int32 paramH    mouse: y, relative to the main window's top edge as a
//                   window whose caption and menu are 38 pixels high has it;
//                   keys: the keyboard modifiers (Qt::KeyboardModifiers,
//                   bits 25 to 30) with the key's character in the low 16 bits
//   int32 time      the tick count in milliseconds when it was recorded
//
// ParseActionScript takes any bytes: whole records only, at most
// kMaxActionEvents; what follows is ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct ActionEvent {
    int32_t message = 0;
    int32_t paramL = 0;
    int32_t paramH = 0;
    int32_t time = 0;
};
static_assert(sizeof(ActionEvent) == 16);

// The record buffer shared by recording and playback.
constexpr size_t kMaxActionEvents = 16384;
// The last records of a recording are the clicks that stopped it; playback
// leaves them out.
constexpr size_t kStopClickEvents = 4;

namespace actionmsg {
enum : int32_t {
    KeyDown = 0x0100,
    KeyUp = 0x0101,
    MouseMove = 0x0200,
    LButtonDown = 0x0201,
    LButtonUp = 0x0202,
    LButtonDblClk = 0x0203,
    RButtonDown = 0x0204,
    RButtonUp = 0x0205,
    RButtonDblClk = 0x0206,
    MButtonDown = 0x0207,
    MButtonUp = 0x0208,
    MButtonDblClk = 0x0209,
};
}  // namespace actionmsg

bool IsMouseMessage(int32_t message);
bool IsKeyMessage(int32_t message);

std::vector<ActionEvent> ParseActionScript(std::span<const uint8_t> bytes);
std::vector<uint8_t> SerializeActionScript(std::span<const ActionEvent> events);

// The number of events playback plays from a script of that many records:
// all but the stop clicks, none when there are no more than those.
size_t PlayableActionCount(size_t records);

// Moves every mouse record by (dx, dy), saturating at the int32 limits; key
// records keep their parameters.
void OffsetMouseEvents(std::span<ActionEvent> events, int64_t dx, int64_t dy);
