// Action scripts: any bytes parse into at most 16384 whole records, survive
// a round trip through the writer, and take any window offset.
#include <cstdint>
#include <algorithm>
#include <cstdlib>

#include "actionscript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<ActionEvent> events = ParseActionScript({data, size});
    if (events.size() > kMaxActionEvents || events.size() != std::min(size / 16, kMaxActionEvents)) std::abort();
    if (PlayableActionCount(events.size()) > events.size()) std::abort();
    const std::vector<uint8_t> bytes = SerializeActionScript(events);
    if (ParseActionScript(bytes).size() != events.size()) std::abort();
    const int64_t dx = size >= 8 ? int64_t(int32_t(data[0] | data[1] << 8 | data[2] << 16 | uint32_t(data[3]) << 24)) : 0;
    OffsetMouseEvents(events, dx * 3, -dx * 5);
    return 0;
}
