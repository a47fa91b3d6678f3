/*
 * Moves pixels between the host's filter record and the plug-in's picture. RequestHostData checks
 * the record, asks the host through advanceState for the whole filter area in all planes, and
 * checks that the delivered buffers are large enough. ImportHostImage then converts those pixels
 * into a newly allocated block kept in file-level state, and WriteHostResult writes a finished
 * image back into the host's output buffer. A refused request throws FilterTextError with a fixed
 * text; a failed allocation throws FilterCodeError carrying userCanceledErr.
 */
#include "hostimage.h"

#include <cstdlib>

#include "host.h"
#include "imagestore.h"
#include "pluginapp.h"

namespace {

const char kRefused[] = "advanceState no go!";

uint8_t* g_hostPictureBlock = nullptr;

[[noreturn]] void Refuse() { throw FilterTextError{kRefused}; }

// The 64-bit byte count cannot overflow for width times planes; a null pointer or rows narrower
// than one image row fail.
bool RowsHold(const void* data, int32_t rowBytes, int64_t bytesPerRow) {
    return data != nullptr && static_cast<int64_t>(rowBytes) >= bytesPerRow;
}

}  // namespace

bool CheckHostRecord(const FilterRecord& record, HostArea* area) {
    if (record.planes != 3 && record.planes != 4) return false;
    // Subtracting in 64 bits keeps extreme 32-bit coordinates from overflowing; left 10 and right
    // 110 give a width of 100.
    const int64_t width = int64_t(record.filterRect.right) - record.filterRect.left;
    const int64_t height = int64_t(record.filterRect.bottom) - record.filterRect.top;
    // A reversed rectangle, or the all-zero empty one, gives a size below 1 and is refused.
    if (width < 1 || width > kMaxHostSide || height < 1 || height > kMaxHostSide) return false;
    if (area) {
        area->width = static_cast<int32_t>(width);
        area->height = static_cast<int32_t>(height);
        area->planes = record.planes;
    }
    return true;
}

HostArea RequestHostData(FilterRecord& record) {
    HostArea area;
    if (!CheckHostRecord(record, &area) || !record.advanceState) Refuse();

    // Input, output and mask all ask for the whole filter area, with planes 0 to planes - 1, so
    // 0..3 for an image with transparency.
    record.inRect = record.filterRect;
    record.outRect = record.filterRect;
    record.maskRect = record.filterRect;
    record.inLoPlane = record.outLoPlane = 0;
    record.inHiPlane = record.outHiPlane = static_cast<int16_t>(area.planes - 1);
    // A nonzero answer means the host delivered nothing usable.
    if (record.advanceState() != 0) Refuse();

    // What the host delivered must hold the area it was asked for.
    const int64_t rowBytes = int64_t(area.width) * area.planes;
    // The plane count is checked again after advanceState, because the buffer sizes are only valid
    // for the plane count they were requested with.
    if (record.planes != area.planes || !RowsHold(record.inData, record.inRowBytes, rowBytes) ||
        !RowsHold(record.outData, record.outRowBytes, rowBytes))
        Refuse();
    return area;
}

void ConvertHostPixels(const FilterRecord& record, const HostArea& area, uint8_t* dst) {
    const uint8_t* in = static_cast<const uint8_t*>(record.inData);
    const size_t planes = static_cast<size_t>(area.planes);
    for (int32_t y = 0; y < area.height; ++y) {
        const uint8_t* src = in + static_cast<ptrdiff_t>(y) * record.inRowBytes;
        // Destination rows are packed, width * 4 bytes apart; host plane 0 goes to byte 2, so
        // bytes 0..2 hold planes 2, 1, 0.
        uint8_t* row = dst + static_cast<size_t>(y) * static_cast<size_t>(area.width) * 4;
        for (int32_t x = 0; x < area.width; ++x, src += planes, row += 4) {
            if (planes == 4) {
                const unsigned a = src[3];
                // Colours are premultiplied by transparency: 200 with alpha 128 gives 200 * 128 /
                // 255 = 100.
                row[0] = static_cast<uint8_t>(src[2] * a / 255);
                row[1] = static_cast<uint8_t>(src[1] * a / 255);
                row[2] = static_cast<uint8_t>(src[0] * a / 255);
            } else {
                row[0] = src[2];
                row[1] = src[1];
                row[2] = src[0];
            }
        }
    }
}

void FreeHostPicture() {
    std::free(g_hostPictureBlock);
    g_hostPictureBlock = nullptr;
    g_hostPicture = nullptr;
    g_hostPictureWidth = 0;
    g_hostPictureHeight = 0;
}

void ImportHostImage(FilterRecord& record) {
    const HostArea area = RequestHostData(record);
    // The old picture is freed before the allocation, so after a failed allocation no picture is
    // held.
    FreeHostPicture();
    // Room for (height + 4) x (width + 4) pixels, like a plane of the store.
    const uint64_t bytes = (uint64_t(area.width) + 4) * (uint64_t(area.height) + 4) * 4;
    // calloc zeroes the block, so the fourth byte of each pixel and the padding start at zero; the
    // conversion never writes them.
    uint8_t* block = bytes <= MemoryBudget() ? static_cast<uint8_t*>(std::calloc(bytes, 1)) : nullptr;
    if (!block) {
        ReportOutOfMemory();
        throw FilterCodeError{userCanceledErr};
    }
    ConvertHostPixels(record, area, block);
    g_hostPictureBlock = block;
    g_hostPicture = block;
    g_hostPictureWidth = area.width;
    g_hostPictureHeight = area.height;
}

namespace {

// A colour premultiplied at the import, back to its own value (rounded,
// at most 255); where the pixel is fully transparent it stays as it is.
uint8_t Unpremultiply(uint8_t c, uint8_t a) {
    // Leaves colours with alpha 0 as they are and avoids dividing by zero.
    if (a == 0) return c;
    // Rounds to nearest: 100 with alpha 128 gives (25500 + 64) / 128 = 199.
    const unsigned v = (unsigned(c) * 255 + a / 2u) / a;
    return static_cast<uint8_t>(v > 255 ? 255 : v);
}

}  // namespace

bool WriteHostResult(const FilterRecord& record, const uint8_t* image, int32_t width, int32_t height) {
    HostArea area;
    if (!CheckHostRecord(record, &area) || !image || width < 1 || height < 1) return false;
    const int32_t lo = record.outLoPlane, hi = record.outHiPlane;
    // The output planes the record names must lie inside the image's planes.
    if (lo < 0 || hi < lo || hi >= area.planes) return false;
    const int32_t planes = hi - lo + 1;
    if (!RowsHold(record.outData, record.outRowBytes, int64_t(area.width) * planes)) return false;
    // With a transparency plane its values come from the host's input, all
    // planes of which were delivered.
    const bool transparent = area.planes == 4;
    if (transparent && (record.inLoPlane != 0 || record.inHiPlane != 3 ||
                        !RowsHold(record.inData, record.inRowBytes, int64_t(area.width) * 4)))
        return false;

    // Only the overlap of the image and the area is written; extra rows or columns of the image
    // are skipped, and host pixels beyond the image keep their values.
    const int32_t rows = height < area.height ? height : area.height;
    const int32_t cols = width < area.width ? width : area.width;
    uint8_t* out = static_cast<uint8_t*>(record.outData);
    const uint8_t* in = static_cast<const uint8_t*>(record.inData);
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* src = image + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        const uint8_t* host = transparent ? in + static_cast<ptrdiff_t>(y) * record.inRowBytes : nullptr;
        uint8_t* dst = out + static_cast<ptrdiff_t>(y) * record.outRowBytes;
        for (int32_t x = 0; x < cols; ++x, src += 4) {
            // Alpha comes from the host's own input pixel, whose fourth byte is the transparency
            // plane; without that plane it is 255.
            const uint8_t a = transparent ? host[x * 4 + 3] : 255;
            // dst advances by one byte per requested plane; lo = 1 and hi = 2 write src[1] and
            // then src[0] for each pixel.
            for (int32_t p = lo; p <= hi; ++p) {
                // Plane p of the host is byte 2 - p of the pixel (red first).
                *dst++ = p == 3 ? a : transparent ? Unpremultiply(src[2 - p], a) : src[2 - p];
            }
        }
    }
    return true;
}
