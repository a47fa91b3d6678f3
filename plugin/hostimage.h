// The host's picture in, the working image out, over the filter record.
//
// Every record is checked before a pixel is read or a field written: planes
// 3 or 4, a filter rectangle of 1..30000 pixels each way, and after the data
// request non-null data whose rows hold at least width x planes bytes. A bad
// record is refused like a refused data request ("advanceState no go!").
#pragma once

#include <cstdint>

#include "filterhost.h"

constexpr int32_t kMaxHostSide = 30000;

struct HostArea {
    int32_t width = 0;
    int32_t height = 0;
    int16_t planes = 0;
};

// The filter rectangle's size and the planes, or false when the record is
// not one the plug-in can work on. Sizes in 64 bits.
bool CheckHostRecord(const FilterRecord& record, HostArea* area);

// Requests the whole filter rectangle, all planes, for input and output,
// calls advanceState and checks what the host delivered. Throws the text
// "advanceState no go!" on any refusal; on a bad record before writing
// anything into it.
HostArea RequestHostData(FilterRecord& record);

// Converts the delivered input into dst (area.width x area.height pixels,
// packed rows, the planes' pixel layout): bytes blue, green, red from planes
// 2, 1, 0; with 4 planes each colour premultiplied by the transparency
// (c x a / 255, truncated). Byte 3 is not written.
void ConvertHostPixels(const FilterRecord& record, const HostArea& area, uint8_t* dst);

// The whole import: request, free the previous host picture, allocate the new
// one zero-filled, convert, and publish it as g_hostPicture. Out of memory
// shows "Not enough memory." and throws userCanceledErr, leaving no picture.
void ImportHostImage(FilterRecord& record);
// Frees the host picture (g_hostPicture becomes null).
void FreeHostPicture();

// Writes image (width x height, packed rows, the planes' pixel layout) into
// outData: plane 0 red (byte 2), 1 green (byte 1), 2 blue (byte 0). With 4
// planes, plane 3 is the host's own transparency from inData, unchanged, and
// the colours, premultiplied at the import, are divided by it again where it
// is above 0 (c x 255 / a, rounded, at most 255), so a layer keeps its shape.
// Only the rows and columns that the image and the filter rectangle share
// are written. False, with nothing written, when the record or the image
// cannot take it.
bool WriteHostResult(const FilterRecord& record, const uint8_t* image, int32_t width, int32_t height);
