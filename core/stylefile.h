// Style files (".vef"): reader and writer.
//
// A style file is a header (92, 96 or 100 bytes), one seamless flag byte per
// entry (version 300 and later), then the effect records one after another,
// each stored as it lies in memory. Picture records (Image File, Freehand
// Layer) are stored as their head followed by the picture, raw or packed with
// UCL's NRV2E. Every integer is a little-endian int32.
//
// The reader validates the whole file and builds a complete style in memory
// (LoadedStyle) before anything of the current style is touched; the command
// layer then installs it. The writer produces the file's bytes; WriteFileAtomically
// puts them in place through a temporary file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "atomicfile.h"
#include "inputfile.h"
#include "record.h"

#pragma pack(push, 1)
struct StyleFileHeader {
    int32_t headerSize;       // 100 written; 92 and 96 read
    char magic[4];            // "VEF2"
    int32_t version;          // 301 written; 200, 300 and 301 occur
    int32_t effectCount;
    int32_t width;
    int32_t height;
    int32_t defaultSeamless;  // 0 or 1
    char remark[64];          // text ending in a zero byte
    int32_t bufferCount;      // from 96-byte headers; 0 means 1
    int32_t randomGenerator;  // 100-byte headers; 1 subtractive, else linear congruential
};
#pragma pack(pop)
static_assert(sizeof(StyleFileHeader) == 100, "the style file header is 100 bytes");

constexpr int32_t kStyleHeaderSize = 100;
constexpr int32_t kStyleVersion = 301;
constexpr int32_t kStyleFlagsVersion = 300;  // first version with the flag block
constexpr int32_t kMaxStyleBuffers = 10;
constexpr int kRemarkChars = 63;

struct RecordDeleter {
    void operator()(EffectRecord* r) const { FreeRecord(r); }
};
using RecordPtr = std::unique_ptr<EffectRecord, RecordDeleter>;

// A style read from a file, complete and validated.
struct LoadedStyle {
    StyleFileHeader header{};           // as read; fields a short header lacks are 0
    int32_t width = 0;
    int32_t height = 0;
    int32_t bufferCount = 1;            // header's, 0 taken as 1
    int32_t randomGenerator = 0;
    bool defaultSeamless = false;
    std::string remark;
    std::vector<uint8_t> seamlessFlags;  // one per record
    std::vector<RecordPtr> records;
};

enum class StyleError {
    None,
    UnableToOpen,   // "Unable to open file."                                  caption "Error"
    Version1,       // "Velmora v1.x file format is not supported."            caption: the application title
    NotSupported,   // "The specified file cannot be identified as a supported type."  application title
    Damaged,        // a style file whose contents do not hold together       application title
    TooLarge,       // more than the image store or this computer can hold    application title
    OutOfMemory,    // "Not enough memory."                                    caption "Error"
};
const char* StyleErrorText(StyleError error);
// "Error", or nullptr where the caption is the application title.
const char* StyleErrorCaption(StyleError error);

// Checks the first bytes and reads the header (headerSize bytes into a
// cleared header). Fails with Version1 or NotSupported, or Damaged when the
// file ends inside its header.
StyleError ReadStyleHeader(std::span<const uint8_t> file, StyleFileHeader& header);

// Reads a whole style file held in memory. On failure out is left empty.
// Records are laid over their kind's default (CopyDefaultRecord), so a
// shorter stored record keeps the defaults of the words it lacks.
StyleError ReadStyle(std::span<const uint8_t> file, LoadedStyle& out);
// The bytes of the style file at path. Its header is read and checked
// (ReadStyleHeader) before the rest, and a file larger than the memory
// budget, which could never be read whole, is refused as TooLarge unread.
// UnableToOpen for a missing file and anything but a regular file.
StyleError ReadStyleFileBytes(const std::string& path, std::vector<uint8_t>& bytes);
// ReadStyleFileBytes, then ReadStyle.
StyleError ReadStyleFile(const std::string& path, LoadedStyle& out);

// Brings a loaded style to a canvas of width x height that it does not
// choose (the plug-in keeps the host's size): every picture record made at
// another size is replaced by one resampled bilinearly to the canvas (one of
// the canvas size is taken as stored), and the style's size becomes the
// canvas. Fails with OutOfMemory, leaving the style as it was, when the new
// pictures do not fit the memory budget.
StyleError FitStyleToCanvas(LoadedStyle& style, int32_t width, int32_t height);

// Merge appends a file's entries to the current script; it is refused when the
// file's canvas, generator or buffer count does not fit the current style.
enum class MergeRefusal { None, Size, Generator, Buffers };
// Where the canvas keeps its size whatever the file says (the plug-in),
// checkSize is false and only the generator and the buffers are checked.
MergeRefusal CheckMerge(const StyleFileHeader& header, int32_t canvasWidth, int32_t canvasHeight,
                        int32_t randomGenerator, int32_t bufferCount, bool checkSize = true);
const char* MergeRefusalText(MergeRefusal refusal);  // caption "Warning..."

// What the writer stores.
struct StyleToSave {
    int32_t width = 0;
    int32_t height = 0;
    bool defaultSeamless = false;
    std::string remark;                  // cut to 63 characters
    int32_t bufferCount = 1;
    int32_t randomGenerator = 0;
    std::span<EffectRecord* const> records;  // committed entries (and a pending one)
    std::span<const uint8_t> seamlessFlags;  // one per record; missing ones are 0
};
// What the writer stores of a style read from a file; records are the
// style's own records, in a list the caller keeps alive.
StyleToSave SaveFormOf(const LoadedStyle& style, std::span<EffectRecord* const> records);
// The file's bytes. Pictures are packed at the given level (1..10; others
// are limited to that range for the call) when that makes them smaller; the
// packed length is left in each picture record's packedSize word.
std::vector<uint8_t> BuildStyleFile(const StyleToSave& style, int32_t compressionLevel);


// What the open dialog's "File Information:" panel shows of a file.
struct StyleFileInfo {
    StyleFileHeader header{};
    int64_t fileLength = 0;
};
// false (all values empty) when the file cannot be read or is not "VEF2".
[[nodiscard]] bool PeekStyleFile(const std::string& path, StyleFileInfo& info);

// The recent-files list: moves path to the top (or inserts it, dropping the
// last entry when the path was not in the list). A path longer than an
// entry holds (259 bytes) is kept out: false, and the list stays as it was.
bool PushRecentFile(char (&recent)[5][260], const std::string& path);

// Installing a loaded style into the script globals (g_effectList,
// g_effectCount, g_currentEffect, g_seamlessFlags, g_addingEffect) and the
// image store. Both leave no entry current.
//
// Open: frees every record of the script (a pending entry too), takes the
// loaded records and flags, the buffer count and the random generator, and
// rebuilds the image store at the style's size. Returns true when the store
// could not be allocated ("Not enough memory." has been shown; the program
// then ends). The default seamless flag and the remark are the caller's.
[[nodiscard]] bool InstallOpenedStyle(LoadedStyle&& style);
// Merge: appends the loaded entries with their own flags after the committed
// ones; nothing else changes.
void AppendMergedStyle(LoadedStyle&& style);
// The current style for the writer: the committed entries, and the pending
// one while an effect waits for Add or Cancel, with g_seamlessFlags (which
// the caller has brought up to date from the script list).
StyleToSave CurrentStyleToSave(bool defaultSeamless, const std::string& remark);
