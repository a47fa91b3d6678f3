#include "imagefile.h"

#include <FreeImage.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "atomicfile.h"
#include "gifreader.h"
#include "imagestore.h"
#include "inputfile.h"
#include "parallel.h"
#include "picture.h"
#include "pictureheader.h"

namespace {

// FreeImage's last complaint, for the messages of failed loads and saves.
std::string g_freeImageMessage;

void OnFreeImageMessage(FREE_IMAGE_FORMAT, const char* message) { g_freeImageMessage = message ? message : ""; }

void InitFreeImage() {
    static const bool done = [] {
        FreeImage_Initialise(FALSE);
        FreeImage_SetOutputMessage(OnFreeImageMessage);
        return true;
    }();
    (void)done;
    g_freeImageMessage.clear();
}

std::string WithFreeImageReason(std::string text) {
    if (!g_freeImageMessage.empty()) text += " (" + g_freeImageMessage + ")";
    return text;
}

struct BitmapDeleter {
    void operator()(FIBITMAP* dib) const { FreeImage_Unload(dib); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

struct MemoryDeleter {
    void operator()(FIMEMORY* m) const { FreeImage_CloseMemory(m); }
};

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The largest file that could hold a picture the store can take: each of
// its pixels at 16 bytes (four 32-bit float samples, the widest FreeImage
// decodes), and as much again as a 32-bit length gives for the headers,
// palettes, layers and other data a picture file may carry.
constexpr uint64_t kMaxPictureFileBytes = (uint64_t(1) << 31) / 4 * 16 + (uint64_t(1) << 32);

std::string SizeText(int64_t w, int64_t h) { return std::to_string(w) + " x " + std::to_string(h); }

// A picture of w x h pixels fits the image store's limits, with `extra`
// bytes already in use for it.
bool FitsStore(int64_t w, int64_t h, uint64_t extra, const std::string& path, std::string& error) {
    const uint64_t bytes = PictureBytes(w, h);
    if (bytes == 0) {
        error = "The picture of " + path + " (" + SizeText(w, h) + " pixels) is too large or has no pixels.";
        return false;
    }
    if (bytes + extra > MemoryBudget()) {
        error = "Not enough memory.";
        return false;
    }
    return true;
}

// 16-bit grey as 8-bit grey: each value v becomes v >> 8, as FreeImage
// brings 16-bit colour down (its own conversion of grey would stretch the
// picture's range to 0..255).
Bitmap GreyOf16Bits(FIBITMAP* src) {
    const unsigned w = FreeImage_GetWidth(src), h = FreeImage_GetHeight(src);
    Bitmap grey(FreeImage_Allocate(static_cast<int>(w), static_cast<int>(h), 8));
    if (!grey) return grey;
    RGBQUAD* palette = FreeImage_GetPalette(grey.get());
    for (unsigned i = 0; i < 256; ++i) {
        const BYTE v = static_cast<BYTE>(i);
        palette[i] = RGBQUAD{v, v, v, 0};
    }
    for (unsigned y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const uint16_t*>(FreeImage_GetScanLine(src, static_cast<int>(y)));
        BYTE* out = FreeImage_GetScanLine(grey.get(), static_cast<int>(y));
        for (unsigned x = 0; x < w; ++x) out[x] = static_cast<BYTE>(in[x] >> 8);
    }
    return grey;
}

// The zero-filled pixels of a w x h picture, in a zeroed block: nothing is
// written here, the conversion that follows is the pixels' first touch.
bool AllocatePixels(Picture& p, int64_t w, int64_t h, std::string& error) {
    try {
        // Zero-filled: a conversion that writes nothing leaves black, never stale memory.
        p.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    } catch (const std::bad_alloc&) {
        error = "Not enough memory.";
        return false;
    }
    return true;
}

// Red, green, blue to the store's blue, green, red with a zero fourth byte:
// every byte of the picture written once, whole pixels at a time.
void RgbToStore(const uint8_t* src, uint8_t* dst, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const uint32_t pixel = uint32_t(src[i * 3 + 2]) | uint32_t(src[i * 3 + 1]) << 8 | uint32_t(src[i * 3]) << 16;
        std::memcpy(dst + i * 4, &pixel, 4);
    }
}

bool LoadGif(const std::string& path, Picture& out, std::string& error) {
    CGifReader reader;
    int32_t w = 0, h = 0;
    const ZeroedBlock rgb = reader.GIFRead(path, w, h);
    if (!rgb) {
        error = reader.ErrorText();
        return false;
    }
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (!FitsStore(w, h, count * 3, path, error)) return false;
    Picture p;
    if (!AllocatePixels(p, w, h, error)) return false;
    // Over bands of rows, so that the page faults of the fresh pixels are
    // taken side by side.
    const uint8_t* src = rgb.get();
    uint8_t* dst = p.pixels.data();
    const size_t rowPixels = static_cast<size_t>(w);
    ForEachBand(h, RowsPerBand(static_cast<int64_t>(w) * 4), [&](int32_t begin, int32_t end) {
        const size_t first = static_cast<size_t>(begin) * rowPixels;
        RgbToStore(src + first * 3, dst + first * 4, static_cast<size_t>(end - begin) * rowPixels);
    });
    p.width = w;
    p.height = h;
    out = std::move(p);
    return true;
}

// The formats whose header our own readers check before FreeImage sees the
// file: those whose size FreeImage gives only after decoding the whole
// picture, and PSD, Targa and ICO, which FreeImage decodes unchecked.
std::optional<HeaderFormat> OwnHeaderFormat(FREE_IMAGE_FORMAT fif) {
    switch (fif) {
        case FIF_IFF: return HeaderFormat::Iff;
        case FIF_WBMP: return HeaderFormat::Wbmp;
        case FIF_SGI: return HeaderFormat::Sgi;
        case FIF_DDS: return HeaderFormat::Dds;
        case FIF_J2K: return HeaderFormat::J2k;
        case FIF_JP2: return HeaderFormat::Jp2;
        case FIF_MNG: return HeaderFormat::Mng;
        case FIF_XBM: return HeaderFormat::Xbm;
        case FIF_PSD: return HeaderFormat::Psd;
        case FIF_KOALA: return HeaderFormat::Koala;
        case FIF_TARGA: return HeaderFormat::Targa;
        case FIF_ICO: return HeaderFormat::Icon;
        default: return std::nullopt;
    }
}

bool LoadWithFreeImage(const std::string& path, Picture& out, std::string& error) {
    InitFreeImage();
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFIFFromFilename(path.c_str());
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif)) {
        error = "The format of " + path + " is not known.";
        return false;
    }
    // Formats that no dialog offers and whose FreeImage readers no look at
    // the header makes safe: the PICT reader writes past its buffers on small
    // bit maps, well formed or not, and never ends on a file without the
    // 512-byte preamble; the OpenEXR reader never ends on a cut file, not
    // even when it is asked for the size alone.
    if (fif == FIF_PICT || fif == FIF_EXR) {
        error = "Unable to load " + path + ": pictures in the " + FreeImage_GetFormatFromFIF(fif) +
                " format are not read.";
        return false;
    }
    // The declared size is checked before the pixels are decoded: from the
    // file's own header where our readers know it, and as FreeImage reads
    // it without them where the format allows.
    if (const std::optional<HeaderFormat> format = OwnHeaderFormat(fif)) {
        std::vector<DeclaredSize> sizes;
        if (!ReadDeclaredSizes(*format, path, sizes)) {
            error = "Unable to load " + path + ": its header is damaged.";
            return false;
        }
        for (const DeclaredSize& size : sizes)
            if (!FitsStore(size.width, size.height, 0, path, error)) return false;
    }
    if (FreeImage_FIFSupportsNoPixels(fif)) {
        const Bitmap header(FreeImage_Load(fif, path.c_str(), FIF_LOAD_NOPIXELS));
        if (!header) {
            error = WithFreeImageReason("Unable to load " + path + ".");
            return false;
        }
        if (!FitsStore(FreeImage_GetWidth(header.get()), FreeImage_GetHeight(header.get()), 0, path, error))
            return false;
    }
    Bitmap dib(FreeImage_Load(fif, path.c_str(), 0));
    if (!dib || !FreeImage_HasPixels(dib.get())) {
        error = WithFreeImageReason("Unable to load " + path + ".");
        return false;
    }
    // Pictures of 16-bit, floating-point or complex samples become plain bitmaps first.
    if (FreeImage_GetImageType(dib.get()) == FIT_UINT16) {
        dib = GreyOf16Bits(dib.get());
        if (!dib) {
            error = "Not enough memory.";
            return false;
        }
    } else if (FreeImage_GetImageType(dib.get()) != FIT_BITMAP) {
        dib.reset(FreeImage_ConvertToType(dib.get(), FIT_BITMAP, TRUE));
        if (!dib) {
            error = WithFreeImageReason("The pixel type of " + path + " cannot be shown.");
            return false;
        }
    }
    const int64_t w = FreeImage_GetWidth(dib.get());
    const int64_t h = FreeImage_GetHeight(dib.get());
    if (!FitsStore(w, h, 0, path, error)) return false;
    Picture p;
    if (!AllocatePixels(p, w, h, error)) return false;
    // With top-down TRUE, FreeImage 3.18 gives the picture's top row first.
    FreeImage_ConvertToRawBits(p.pixels.data(), dib.get(), static_cast<int>(w * 4), 32, 0, 0, 0, TRUE);
    p.width = static_cast<int32_t>(w);
    p.height = static_cast<int32_t>(h);
    out = std::move(p);
    return true;
}

int FreeImageFormat(ImageFileType type) {
    switch (type) {
        case ImageFileType::Bmp: return FIF_BMP;
        case ImageFileType::Jpeg: return FIF_JPEG;
        case ImageFileType::Png: return FIF_PNG;
        case ImageFileType::Tiff: return FIF_TIFF;
        case ImageFileType::Gif: break;
    }
    return -1;
}

bool SaveGif(FIBITMAP* dib, int width, int height, const std::string& path, std::string& error) {
    const Bitmap quantised(FreeImage_ColorQuantize(dib, FIQ_WUQUANT));
    if (!quantised) {
        error = WithFreeImageReason("Unable to save " + path + ": the image could not be reduced to 256 colours.");
        return false;
    }
    int32_t red[256] = {}, green[256] = {}, blue[256] = {};
    if (const RGBQUAD* palette = FreeImage_GetPalette(quantised.get())) {
        const unsigned used = std::min(FreeImage_GetColorsUsed(quantised.get()), 256u);
        for (unsigned i = 0; i < used; ++i) {
            red[i] = palette[i].rgbRed;
            green[i] = palette[i].rgbGreen;
            blue[i] = palette[i].rgbBlue;
        }
    }
    std::vector<uint8_t> indices;
    try {
        indices.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    } catch (const std::bad_alloc&) {
        error = "Not enough memory.";
        return false;
    }
    FreeImage_ConvertToRawBits(indices.data(), quantised.get(), width, 8, 0, 0, 0, TRUE);
    CGifReader writer;
    if (!writer.WriteGif(indices.data(), path, width, height, 0, red, green, blue)) {
        error = writer.ErrorText();
        return false;
    }
    return true;
}

}  // namespace

std::string FileExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot + 1);
}

bool ImageFileTypeOfExtension(const std::string& extension, ImageFileType& type) {
    const std::string ext = Lower(extension);
    for (ImageFileType t : kImageFileTypes)
        if (ext == ExtensionOfImageFileType(t)) {
            type = t;
            return true;
        }
    return false;
}

bool LoadPictureFile(const std::string& path, Picture& out, std::string& error) {
    error.clear();
    // Before either reader opens it: a pipe would keep it waiting, and a file
    // larger than any picture the store can take is not worth reading.
    InputFile file;
    switch (file.Open(path)) {
        case FileReadResult::Ok: break;
        case FileReadResult::NotRegular: error = "Unable to load " + path + ": it is not a regular file."; return false;
        case FileReadResult::Missing:
        case FileReadResult::Unreadable:
        case FileReadResult::TooLarge: error = "Unable to load " + path + "."; return false;
    }
    if (file.Size() > kMaxPictureFileBytes) {
        error = "The file " + path + " is too large to be a picture.";
        return false;
    }
    if (Lower(FileExtension(path)) == "gif") return LoadGif(path, out, error);
    return LoadWithFreeImage(path, out, error);
}

bool SaveImageFile(const uint8_t* pixels, int width, int height, const std::string& path, ImageFileType format,
                   std::string& error) {
    error.clear();
    if (!pixels || width < 1 || height < 1) {
        error = "Unable to save " + path + ": the image has no pixels.";
        return false;
    }
    if (width > kMaxCanvasSide || height > kMaxCanvasSide) {
        error = "Unable to save " + path + ": the image is " + SizeText(width, height) + " pixels, more than " +
                std::to_string(kMaxCanvasSide) + " on a side.";
        return false;
    }
    if (PlaneBytes(width, height) == 0) {
        error = "Unable to save " + path + ": the image of " + SizeText(width, height) + " pixels is too large.";
        return false;
    }
    InitFreeImage();
    const Bitmap dib(FreeImage_Allocate(width, height, 24, 0, 0, 0));
    if (!dib) {
        error = "Not enough memory.";
        return false;
    }
    // FreeImage keeps the bottom row first: scan line i is row height - 1 - i.
    for (int i = 0; i < height; ++i) {
        uint8_t* line = FreeImage_GetScanLine(dib.get(), i);
        const uint8_t* row = pixels + static_cast<size_t>(height - 1 - i) * static_cast<size_t>(width) * 4;
        for (int x = 0; x < width; ++x) {
            line[x * 3 + FI_RGBA_BLUE] = row[x * 4 + 0];
            line[x * 3 + FI_RGBA_GREEN] = row[x * 4 + 1];
            line[x * 3 + FI_RGBA_RED] = row[x * 4 + 2];
        }
    }
    if (format == ImageFileType::Gif) return SaveGif(dib.get(), width, height, path, error);

    const FREE_IMAGE_FORMAT fif = static_cast<FREE_IMAGE_FORMAT>(FreeImageFormat(format));
    const std::unique_ptr<FIMEMORY, MemoryDeleter> memory(FreeImage_OpenMemory());
    BYTE* data = nullptr;
    DWORD size = 0;
    if (!memory || !FreeImage_SaveToMemory(fif, dib.get(), memory.get(), format == ImageFileType::Jpeg ? 128 : 0) ||
        !FreeImage_AcquireMemory(memory.get(), &data, &size) || size == 0) {
        error = WithFreeImageReason("Unable to save " + path + ": the image could not be encoded.");
        return false;
    }
    return WriteFileAtomically(path, {data, size}, error);
}
