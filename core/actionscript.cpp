/*
 * Converts action scripts between raw bytes and event records, counts the events playback uses,
 * and shifts the mouse positions.
 */
#include "actionscript.h"

#include <algorithm>
#include <limits>

namespace {

// Bytes 01 00 00 00 give 1, and FF FF FF FF give -1.
int32_t Le32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void PutLe32(std::vector<uint8_t>& out, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(u >> (8 * i)));
}

int32_t Saturated(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

// The codes 0x0200 to 0x0209: the move message and every button message.
bool IsMouseMessage(int32_t m) { return m >= actionmsg::MouseMove && m <= actionmsg::MButtonDblClk; }

bool IsKeyMessage(int32_t m) { return m == actionmsg::KeyDown || m == actionmsg::KeyUp; }

std::vector<ActionEvent> ParseActionScript(std::span<const uint8_t> bytes) {
    // A partial record at the end is dropped: 37 bytes give 2 records.
    const size_t n = std::min(bytes.size() / sizeof(ActionEvent), kMaxActionEvents);
    std::vector<ActionEvent> events(n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = bytes.data() + i * sizeof(ActionEvent);
        events[i] = {Le32(p), Le32(p + 4), Le32(p + 8), Le32(p + 12)};
    }
    return events;
}

std::vector<uint8_t> SerializeActionScript(std::span<const ActionEvent> events) {
    std::vector<uint8_t> out;
    out.reserve(events.size() * sizeof(ActionEvent));
    for (const ActionEvent& e : events) {
        PutLe32(out, e.message);
        PutLe32(out, e.paramL);
        PutLe32(out, e.paramH);
        PutLe32(out, e.time);
    }
    return out;
}

size_t PlayableActionCount(size_t records) {
    records = std::min(records, kMaxActionEvents);
    // Ten records give 6; four or fewer give 0.
    return records > kStopClickEvents ? records - kStopClickEvents : 0;
}

void OffsetMouseEvents(std::span<ActionEvent> events, int64_t dx, int64_t dy) {
    for (ActionEvent& e : events) {
        if (!IsMouseMessage(e.message)) continue;
        // The sum is taken in 64 bits, so it cannot overflow; a paramL at the int32 maximum plus 5
        // stays at the maximum.
        e.paramL = Saturated(int64_t(e.paramL) + dx);
        e.paramH = Saturated(int64_t(e.paramH) + dy);
    }
}
