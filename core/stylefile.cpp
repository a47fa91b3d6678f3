/*
 * Reads and writes style files. A file is a header of one of three accepted sizes, starting with
 * its size word and four magic bytes; then, from kStyleFlagsVersion on, one seamless byte per
 * entry; then the entry records, with picture records held at the canvas size and optionally
 * packed with the UCL NRV2E coder. ReadStyleFileBytes checks the header and loads the file within
 * MemoryBudget, and ReadStyle parses it into a LoadedStyle that owns its records. FitStyleToCanvas
 * resamples pictures for another canvas, and InstallOpenedStyle or AppendMergedStyle hand the
 * records to g_effectList. Saving goes the other way: CurrentStyleToSave or SaveFormOf borrows
 * records into a StyleToSave, and BuildStyleFile produces the bytes.
 */
#include "stylefile.h"

#include <ucl/ucl.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "catalogue.h"
#include "defaults.h"
#include "imagestore.h"
#include "picture.h"
#include "random.h"
#include "render.h"

static_assert(std::endian::native == std::endian::little,
              "records and headers are stored byte for byte as they lie in memory");

namespace {

constexpr char kMagic[4] = {'V', 'E', 'F', '2'};
constexpr int32_t kMinStoredRecord = 8;  // size and effectId

// Goes through memcpy, so p needs no int32 alignment.
int32_t Word(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// A forward reader over the file's bytes; every take is bounds-checked.
class Cursor {
public:
    explicit Cursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    size_t Remaining() const { return bytes_.size() - pos_; }
    const uint8_t* Here() const { return bytes_.data() + pos_; }
    // The next n bytes, or nullptr when the file ends before them.
    const uint8_t* Take(uint64_t n) {
        // The check comes before the advance, so on failure the position stays where it was and
        // never passes the end.
        if (n > Remaining()) return nullptr;
        const uint8_t* p = Here();
        pos_ += static_cast<size_t>(n);
        return p;
    }

private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

// ReadStyleHeader copies only this many bytes into a value-initialised header, so fields beyond a
// 92- or 96-byte header read as zero.
bool ValidHeaderSize(int32_t size) { return size == 92 || size == 96 || size == kStyleHeaderSize; }

// A picture record: its head as stored (16 to 56 bytes) over the 56-byte
// default, then the picture, raw or packed, at the file's canvas size.
StyleError ReadPictureRecord(Cursor& in, int32_t effectId, uint64_t pictureBytes, RecordPtr& out) {
    const uint8_t* start = in.Here();
    if (in.Remaining() < 16) return StyleError::Damaged;
    // The fourth word of the head, and the head is pixelOffset + 16 bytes long. The multiple-of-4
    // test keeps the head in whole words.
    const int32_t pixelOffset = Word(start + 12);
    // The three heads that occur: 36 bytes (pixelOffset 20), 52 (36) and
    // 56 (40, with packedSize). Any head of whole words up to 56 bytes is
    // read the same way; a longer one would overlap the picture.
    if (pixelOffset < 0 || pixelOffset > kPicturePixelOffset || pixelOffset % 4 != 0)
        return StyleError::Damaged;
    const size_t head = static_cast<size_t>(pixelOffset) + 16;
    const uint8_t* stored = in.Take(head);
    if (!stored) return StyleError::Damaged;

    // The default goes in first, so words a short stored head lacks keep their defaults. The copy
    // is capped at the default's size so it never reads past a smaller default.
    RecordPtr def(CopyDefaultRecord(effectId));
    RecordPtr r(AllocRecord(kPictureHeadBytes + static_cast<size_t>(pictureBytes)));
    if (!def || !r) return StyleError::OutOfMemory;
    std::memcpy(r.get(), def.get(), static_cast<size_t>(std::min<int32_t>(def->size, kPictureHeadBytes)));
    std::memcpy(r.get(), stored, head);
    // The packed size is read only when the stored head reaches the full length. A shorter head is
    // read as raw, whatever the default holds in that word.
    const int32_t packed = head >= static_cast<size_t>(kPictureHeadBytes) ? (*r)[kPicPackedSize] : 0;
    uint8_t* pixels = r->bytes() + kPictureHeadBytes;
    if (packed < 0) return StyleError::Damaged;
    if (packed == 0) {
        const uint8_t* raw = in.Take(pictureBytes);
        if (!raw) return StyleError::Damaged;
        std::memcpy(pixels, raw, static_cast<size_t>(pictureBytes));
    } else {
        const uint8_t* block = in.Take(static_cast<uint64_t>(packed));
        if (!block) return StyleError::Damaged;
        ucl_uint length = static_cast<ucl_uint>(pictureBytes);
        // length goes in as the capacity and comes back as the bytes produced. Anything other than
        // exactly one canvas picture is Damaged.
        const int rc = ucl_nrv2e_decompress_safe_8(block, static_cast<ucl_uint>(packed), pixels, &length, nullptr);
        if (rc != UCL_E_OK || length != pictureBytes) return StyleError::Damaged;
    }
    // However the head was stored, the record in memory always has the full head, the standard
    // pixel offset and a raw picture.
    r->size = static_cast<int32_t>(kPictureHeadBytes + pictureBytes);
    (*r)[kPicPixelOffset] = kPicturePixelOffset;
    // The picture is unpacked in memory; the writer packs it again.
    (*r)[kPicPackedSize] = 0;
    out = std::move(r);
    return StyleError::None;
}

// Any other record: laid over its kind's default, so that the words a short
// stored record lacks keep their defaults; the default's size is the record's
// size and whatever a longer stored record has beyond it is skipped.
// A kind whose default is not known to this build (no descriptor table and
// no panel default) keeps the stored record as it is, padded with zeros
// to the three head words; its stored size stays its size, so it is written
// back unchanged and the executor skips it.
StyleError ReadPlainRecord(Cursor& in, int32_t effectId, RecordPtr& out) {
    // The record's first word is its stored size. It must cover size and id and lie within the
    // file, so the Take below cannot fail.
    const int32_t storedSize = Word(in.Here());
    if (storedSize < kMinStoredRecord || static_cast<uint64_t>(storedSize) > in.Remaining())
        return StyleError::Damaged;
    const uint8_t* stored = in.Take(static_cast<uint64_t>(storedSize));
    const size_t storedBytes = static_cast<size_t>(storedSize);

    // The stored bytes over a copy of the kind's default.
    RecordPtr def(CopyDefaultRecord(effectId));
    if (def) {
        // The default's size is rounded down to whole words (46 becomes 44). The stored size word
        // copied over it is then replaced, and the cursor has already moved past the whole stored
        // record.
        const size_t size = static_cast<size_t>(def->size) & ~size_t(3);
        std::memcpy(def.get(), stored, std::min(size, storedBytes));
        def->size = static_cast<int32_t>(size);
        out = std::move(def);
        return StyleError::None;
    }
    // At least sizeof(EffectRecord), so the head words exist even for an 8-byte stored record.
    const size_t size = std::max(storedBytes, sizeof(EffectRecord));
    RecordPtr r(AllocRecord(size));
    if (!r) return StyleError::OutOfMemory;
    std::memcpy(r.get(), stored, storedBytes);
    r->size = static_cast<int32_t>(size);
    out = std::move(r);
    return StyleError::None;
}

}  // namespace

const char* StyleErrorText(StyleError error) {
    // None, and any value outside the enumeration, give an empty string.
    switch (error) {
        case StyleError::None: return "";
        case StyleError::UnableToOpen: return "Unable to open file.";
        case StyleError::Version1: return "Velmora v1.x file format is not supported.";
        case StyleError::NotSupported: return "The specified file cannot be identified as a supported type.";
        case StyleError::Damaged: return "The style file is damaged.";
        case StyleError::TooLarge: return "The style file is too large for this computer.";
        case StyleError::OutOfMemory: return "Not enough memory.";
    }
    return "";
}

const char* StyleErrorCaption(StyleError error) {
    // Only these two errors get the caption "Error"; the others get nullptr, and the caller
    // chooses the caption.
    return error == StyleError::UnableToOpen || error == StyleError::OutOfMemory ? "Error" : nullptr;
}

StyleError ReadStyleHeader(std::span<const uint8_t> file, StyleFileHeader& header) {
    header = StyleFileHeader{};
    // This is tested before the magic: zero at byte 4 followed by the magic's first three bytes is
    // reported as the older format rather than as unsupported.
    if (file.size() >= 8 && file[4] == 0 && std::memcmp(&file[5], kMagic, 3) == 0)
        return StyleError::Version1;
    if (file.size() < 8 || std::memcmp(&file[4], kMagic, 4) != 0) return StyleError::NotSupported;
    const int32_t size = Word(file.data());
    if (!ValidHeaderSize(size)) return StyleError::NotSupported;
    // A file shorter than the size its header declares is Damaged, not NotSupported.
    if (file.size() < static_cast<size_t>(size)) return StyleError::Damaged;
    std::memcpy(&header, file.data(), static_cast<size_t>(size));
    return StyleError::None;
}

StyleError ReadStyle(std::span<const uint8_t> file, LoadedStyle& out) {
    // out is emptied first and the style is built in a local, so any failure leaves out empty.
    out = LoadedStyle{};
    LoadedStyle style;
    StyleFileHeader& h = style.header;
    if (StyleError e = ReadStyleHeader(file, h); e != StyleError::None) return e;

    if (h.width < 1 || h.height < 1) return StyleError::Damaged;
    // A canvas beyond the image store's limits can never be opened.
    const uint64_t pictureBytes = PictureBytes(h.width, h.height);
    if (pictureBytes == 0) return StyleError::TooLarge;
    const void* remarkEnd = std::memchr(h.remark, 0, sizeof h.remark);
    // The remark must end with a zero inside its field.
    if (!remarkEnd) return StyleError::Damaged;
    // A stored buffer count of 0 is read as one buffer.
    const int32_t buffers = h.bufferCount == 0 ? 1 : h.bufferCount;
    if (buffers < 1 || buffers > kMaxStyleBuffers) return StyleError::Damaged;
    if (h.effectCount < 0) return StyleError::Damaged;

    Cursor in(file);
    // Skips past the header, which ReadStyleHeader has already checked against the file length.
    in.Take(static_cast<uint64_t>(h.headerSize));
    const uint64_t count = static_cast<uint64_t>(h.effectCount);
    if (h.version >= kStyleFlagsVersion) {
        const uint8_t* flags = in.Take(count);
        if (!flags) return StyleError::Damaged;
        style.seamlessFlags.assign(flags, flags + count);
    }
    // Every record holds at least its size and id.
    if (count > in.Remaining() / kMinStoredRecord) return StyleError::Damaged;
    // Older files have no flag bytes: every entry takes the low byte of the header's
    // defaultSeamless.
    if (h.version < kStyleFlagsVersion)
        style.seamlessFlags.assign(count, static_cast<uint8_t>(h.defaultSeamless & 0xff));

    ucl_init();
    uint64_t pictureTotal = 0;
    style.records.reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
        if (in.Remaining() < kMinStoredRecord) return StyleError::Damaged;
        const int32_t effectId = Word(in.Here() + 4);
        // One unknown or out-of-range id makes the whole file Damaged.
        if (effectId < 1 || effectId > kMaxEffectId || FindCataloguePosition(effectId) < 0)
            return StyleError::Damaged;
        RecordPtr r;
        StyleError e;
        if (IsPictureKind(effectId)) {
            // Pictures are the only large records; they must fit the memory
            // the image store may take.
            pictureTotal += pictureBytes;
            if (pictureTotal > MemoryBudget()) return StyleError::OutOfMemory;
            e = ReadPictureRecord(in, effectId, pictureBytes, r);
        } else {
            e = ReadPlainRecord(in, effectId, r);
        }
        // The first failing record ends the read; the records read so far are freed with the local
        // style.
        if (e != StyleError::None) return e;
        style.records.push_back(std::move(r));
    }

    style.width = h.width;
    style.height = h.height;
    style.bufferCount = buffers;
    style.randomGenerator = h.randomGenerator;
    style.defaultSeamless = h.defaultSeamless != 0;
    style.remark.assign(h.remark, static_cast<size_t>(static_cast<const char*>(remarkEnd) - h.remark));
    out = std::move(style);
    return StyleError::None;
}

StyleError FitStyleToCanvas(LoadedStyle& style, int32_t width, int32_t height) {
    // A canvas the store cannot represent is refused before anything changes. At the same size
    // only width and height are set.
    const uint64_t canvasBytes = PictureBytes(width, height);
    if (canvasBytes == 0) return StyleError::NotSupported;
    const bool sameSize = style.width == width && style.height == height;
    if (!sameSize) {
        const uint64_t storedBytes = PictureBytes(style.width, style.height);
        // The new pictures are made before any record is replaced, so a
        // failure leaves the style whole.
        std::vector<std::pair<size_t, RecordPtr>> fitted;
        uint64_t total = 0;
        for (size_t i = 0; i < style.records.size(); ++i) {
            const EffectRecord& r = *style.records[i];
            if (!IsPictureKind(r.effectId)) continue;
            // A picture record without a picture of the stored size ends the fit with OutOfMemory,
            // before any record is replaced.
            const uint8_t* stored = PicturePixels(r, storedBytes);
            total += canvasBytes;
            if (!stored || total > MemoryBudget()) return StyleError::OutOfMemory;
            RecordPtr n(AllocRecord(kPictureHeadBytes + static_cast<size_t>(canvasBytes)));
            if (!n) return StyleError::OutOfMemory;
            // The head comes from the old record and only its size is changed; non-picture records
            // are left untouched.
            std::memcpy(n.get(), &r, kPictureHeadBytes);
            n->size = static_cast<int32_t>(kPictureHeadBytes + canvasBytes);
            ResampleBilinear(0, 0, style.width, style.height, width, height, width, height, stored,
                             n->bytes() + kPictureHeadBytes);
            fitted.emplace_back(i, std::move(n));
        }
        // The new pictures replace the old ones only after every one was made; each old record is
        // freed by its RecordPtr.
        for (auto& [i, n] : fitted) style.records[i] = std::move(n);
    }
    style.width = width;
    style.height = height;
    return StyleError::None;
}

StyleError ReadStyleFileBytes(const std::string& path, std::vector<uint8_t>& bytes) {
    bytes.clear();
    InputFile file;
    if (file.Open(path) != FileReadResult::Ok) return StyleError::UnableToOpen;
    std::vector<uint8_t> head;
    // Only the header is read first, so a file that is not a style is refused without loading it
    // all. A file shorter than the header is left to ReadStyleHeader.
    if (!file.ReadAt(0, sizeof(StyleFileHeader), head)) return StyleError::UnableToOpen;
    StyleFileHeader header;
    if (StyleError e = ReadStyleHeader(head, header); e != StyleError::None) return e;
    // The whole file must fit MemoryBudget, or the result is TooLarge.
    switch (file.ReadAll(MemoryBudget(), bytes)) {
        case FileReadResult::Ok: return StyleError::None;
        case FileReadResult::TooLarge: return StyleError::TooLarge;
        case FileReadResult::Missing:
        case FileReadResult::NotRegular:
        case FileReadResult::Unreadable: break;
    }
    return StyleError::UnableToOpen;
}

StyleError ReadStyleFile(const std::string& path, LoadedStyle& out) {
    out = LoadedStyle{};
    std::vector<uint8_t> bytes;
    if (StyleError e = ReadStyleFileBytes(path, bytes); e != StyleError::None) return e;
    return ReadStyle(bytes, out);
}

MergeRefusal CheckMerge(const StyleFileHeader& header, int32_t canvasWidth, int32_t canvasHeight,
                        int32_t randomGenerator, int32_t bufferCount, bool checkSize) {
    // The tests run in order: size (only when checkSize), generator, then buffers, and only the
    // first failure is reported. A file with as many buffers as the canvas, or fewer, passes.
    if (checkSize && (header.width != canvasWidth || header.height != canvasHeight)) return MergeRefusal::Size;
    if (header.randomGenerator != randomGenerator) return MergeRefusal::Generator;
    if (header.bufferCount > bufferCount) return MergeRefusal::Buffers;
    return MergeRefusal::None;
}

const char* MergeRefusalText(MergeRefusal refusal) {
    switch (refusal) {
        case MergeRefusal::None: return "";
        case MergeRefusal::Size: return "The file does not correspond to the current width and height.";
        case MergeRefusal::Generator: return "File has an another random seed numbers generator.";
        case MergeRefusal::Buffers: return "The number of file's buffer is more than in the current image.";
    }
    return "";
}

namespace {

void Append(std::vector<uint8_t>& out, const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
}

// A picture record: the 56-byte head, then the picture packed when that is
// smaller. The picture is taken where the executor reads it; a record that
// does not hold a picture of this canvas (which the executor refuses to run)
// is stored black, so the file stays readable.
void AppendPictureRecord(std::vector<uint8_t>& out, EffectRecord& r, uint64_t pictureBytes, int level) {
    const size_t n = static_cast<size_t>(pictureBytes);
    std::vector<uint8_t> blank;
    const uint8_t* picture = PicturePixels(r, pictureBytes);
    if (!picture) {
        blank.assign(n, 0);
        picture = blank.data();
    }
    // The buffer is larger than the picture, so even a picture that does not compress has room.
    std::vector<uint8_t> packed(n / 8 + n + 256);
    ucl_uint packedLength = static_cast<ucl_uint>(packed.size());
    const int rc = ucl_nrv2e_99_compress(picture, static_cast<ucl_uint>(n), packed.data(), &packedLength,
                                         nullptr, level, nullptr, nullptr);
    // Packed data is kept only when strictly smaller. Otherwise the packed size is 0, which
    // ReadPictureRecord reads as a raw picture.
    const bool usePacked = rc == UCL_E_OK && packedLength < n;
    // This is written into r itself, because the head below is copied from r.
    r[kPicPackedSize] = usePacked ? static_cast<int32_t>(packedLength) : 0;

    int32_t head[kPictureHeadBytes / 4];
    std::memcpy(head, &r, kPictureHeadBytes);
    // Size and pixel offset are set in the written copy only; the record in memory keeps its own.
    head[kPicSize] = static_cast<int32_t>(kPictureHeadBytes + n);
    head[kPicPixelOffset] = kPicturePixelOffset;
    Append(out, head, sizeof head);
    if (usePacked) Append(out, packed.data(), packedLength);
    else Append(out, picture, n);
}

}  // namespace

std::vector<uint8_t> BuildStyleFile(const StyleToSave& style, int32_t compressionLevel) {
    // Out-of-range levels are clamped: 0 becomes 1 and 12 becomes 10.
    const int level = std::clamp<int32_t>(compressionLevel, 1, 10);
    const size_t count = style.records.size();
    StyleFileHeader h{};
    h.headerSize = kStyleHeaderSize;
    std::memcpy(h.magic, kMagic, 4);
    h.version = kStyleVersion;
    h.effectCount = static_cast<int32_t>(count);
    h.width = style.width;
    h.height = style.height;
    h.defaultSeamless = style.defaultSeamless ? 1 : 0;
    // The remark stops at its first zero and at kRemarkChars characters; the rest of the field
    // stays zero from h{}.
    const size_t remark = std::min(std::strlen(style.remark.c_str()), size_t(kRemarkChars));
    std::memcpy(h.remark, style.remark.data(), remark);
    h.bufferCount = style.bufferCount;
    h.randomGenerator = style.randomGenerator;

    std::vector<uint8_t> out;
    Append(out, &h, sizeof h);
    // One flag byte per record; records past the end of seamlessFlags get 0.
    for (size_t i = 0; i < count; ++i) out.push_back(i < style.seamlessFlags.size() ? style.seamlessFlags[i] : 0);

    ucl_init();
    const uint64_t pictureBytes = PictureBytes(style.width, style.height);
    for (EffectRecord* r : style.records) {
        if (!r) continue;
        // Only a picture kind with a full head on a representable canvas is packed; any other
        // record is written as its own size bytes.
        if (IsPictureKind(r->effectId) && r->size >= kPictureHeadBytes && pictureBytes != 0)
            AppendPictureRecord(out, *r, pictureBytes, level);
        else
            Append(out, r, static_cast<size_t>(r->size));
    }
    return out;
}

bool PeekStyleFile(const std::string& path, StyleFileInfo& info) {
    info = StyleFileInfo{};
    InputFile file;
    std::vector<uint8_t> head;
    if (file.Open(path) != FileReadResult::Ok || !file.ReadAt(0, sizeof info.header, head)) return false;
    // Only the magic is checked. The header size word is clamped to 0..kStyleHeaderSize and to the
    // bytes read, and the rest of the header stays zero.
    if (head.size() < 8 || std::memcmp(head.data() + 4, kMagic, 4) != 0) return false;
    const size_t size = static_cast<size_t>(std::clamp<int32_t>(Word(head.data()), 0, kStyleHeaderSize));
    std::memcpy(&info.header, head.data(), std::min(size, head.size()));
    info.fileLength = static_cast<int64_t>(file.Size());
    return true;
}

// k starts at the last entry, so with no match the fifth entry is dropped. Entries above the match
// shift down one, overwriting it. From A,B,C,D,E, pushing C gives C,A,B,D,E and pushing F gives
// F,A,B,C,D. strncmp is bounded by the entry size, so an unterminated entry is still compared
// within its 260 bytes.
bool PushRecentFile(char (&recent)[5][260], const std::string& path) {
    // A cut path would name another file.
    if (path.size() >= sizeof recent[0]) return false;
    int k = 4;
    for (int i = 0; i < 5; ++i) {
        if (std::strncmp(recent[i], path.c_str(), sizeof recent[i]) == 0) {
            k = i;
            break;
        }
    }
    for (int i = k; i > 0; --i) std::memcpy(recent[i], recent[i - 1], sizeof recent[i]);
    std::memset(recent[0], 0, sizeof recent[0]);
    std::memcpy(recent[0], path.c_str(), path.size());
    return true;
}

namespace {

void TakeRecords(LoadedStyle& style, size_t first) {
    // Keeps the first `first` entries and flags, then appends the style's records and flags in
    // order, with ownership released to the list.
    g_effectList.resize(first);
    g_seamlessFlags.resize(first, 0);
    for (RecordPtr& r : style.records) g_effectList.push_back(r.release());
    g_seamlessFlags.insert(g_seamlessFlags.end(), style.seamlessFlags.begin(), style.seamlessFlags.end());
    // Both counters are set to the new entry count, and the emptied style no longer refers to the
    // released records.
    g_effectCount = g_currentEffect = static_cast<int32_t>(g_effectList.size());
    g_addingEffect = 0;
    style = LoadedStyle{};
}

}  // namespace

bool InstallOpenedStyle(LoadedStyle&& style) {
    FreeScriptEntries();
    // Width and height are saved first because TakeRecords empties the style.
    const int32_t width = style.width, height = style.height;
    g_bufferCount = style.bufferCount;
    g_randomGenerator = style.randomGenerator;
    TakeRecords(style, 0);
    // The records are installed even when the image store cannot be allocated; only the result
    // tells the caller.
    return AllocImageStore(width, height);
}

void AppendMergedStyle(LoadedStyle&& style) {
    // Clamped to the list size, so a count past the list never indexes beyond it.
    const int32_t committed = std::clamp<int32_t>(g_effectCount, 0, static_cast<int32_t>(g_effectList.size()));
    // A pending entry never exists here (Merge is refused while one waits);
    // anything past the committed entries would be lost, so it is freed.
    for (size_t i = static_cast<size_t>(committed); i < g_effectList.size(); ++i) FreeRecord(g_effectList[i]);
    TakeRecords(style, static_cast<size_t>(committed));
}

// The result refers to the given records and to the style's flag bytes, so both must outlive it.
StyleToSave SaveFormOf(const LoadedStyle& style, std::span<EffectRecord* const> records) {
    StyleToSave s;
    s.width = style.width;
    s.height = style.height;
    s.defaultSeamless = style.defaultSeamless;
    s.remark = style.remark;
    s.bufferCount = style.bufferCount;
    s.randomGenerator = style.randomGenerator;
    s.records = records;
    s.seamlessFlags = style.seamlessFlags;
    return s;
}

StyleToSave CurrentStyleToSave(bool defaultSeamless, const std::string& remark) {
    StyleToSave s;
    s.width = g_canvasWidth;
    s.height = g_canvasHeight;
    s.defaultSeamless = defaultSeamless;
    s.remark = remark;
    s.bufferCount = g_bufferCount;
    s.randomGenerator = g_randomGenerator;
    // Only the first ScriptEntriesToRun entries are saved, and the flags are cut to the same count
    // or to the table size, whichever is smaller.
    const int32_t count = ScriptEntriesToRun();
    s.records = std::span<EffectRecord* const>(g_effectList.data(), static_cast<size_t>(count));
    s.seamlessFlags = std::span<const uint8_t>(g_seamlessFlags.data(),
                                               std::min(g_seamlessFlags.size(), static_cast<size_t>(count)));
    return s;
}
