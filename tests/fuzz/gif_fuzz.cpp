// Fuzzes the GIF reader. Whatever it accepts has the size it declares and
// lies within the image store's limits and its budget; a picture it decodes
// survives the writer and decodes again to the same size.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gifreader.h"
#include "imagestore.h"

namespace {
constexpr size_t kMostPictureBytes = size_t(1) << 16;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader refuses a declared size beyond the store's budget before it
    // allocates anything. A budget of 64 KiB (21845 pixels, enough for every
    // code width of the decoder) keeps each input from allocating, clearing
    // and reading a large picture, so that thousands of inputs run a second.
    static const bool budget = [] {
        SetMemoryBudget(kMostPictureBytes);
        return true;
    }();
    (void)budget;
    CGifReader reader;
    GifMemoryStream in({data, size});
    int32_t w = 0, h = 0;
    const auto rgb = reader.GIFRead(in, "fuzz.gif", w, h);
    if (!rgb) return 0;
    if (PlaneBytes(w, h) == 0) __builtin_trap();
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 3;
    if (bytes > kMostPictureBytes) __builtin_trap();
    // Touch every byte of the picture so that an unwritten one would show.
    static volatile unsigned sink;
    unsigned sum = 0;
    for (size_t i = 0; i < bytes; ++i) sum += rgb[i];
    sink = sum;
    // Red bytes as colour indices through the writer and back.
    std::vector<uint8_t> indices(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = rgb[i * 3];
    int32_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = i;
    std::string error;
    const std::vector<uint8_t> file = EncodeGif(indices.data(), w, h, 0, table, table, table, error);
    GifMemoryStream again(file);
    int32_t w2 = 0, h2 = 0;
    const auto back = reader.GIFRead(again, "again.gif", w2, h2);
    if (!back || w2 != w || h2 != h) __builtin_trap();
    for (size_t i = 0; i < indices.size(); ++i)
        if (back[i * 3] != indices[i]) __builtin_trap();
    return 0;
}
