// Style files: byte-exact fixtures of every header and picture head form,
// round trips, the packed blocks, hostile files and Merge's refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <ucl/ucl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "catalogue.h"
#include "defaults.h"
#include "descriptor.h"
#include "imagestore.h"
#include "picture.h"
#include "random.h"
#include "render.h"
#include "specialfiles.h"
#include "stylefile.h"

namespace {

// A style file laid out by hand, byte by byte.
struct Bytes {
    // The bytes laid down so far, in call order; every builder method returns the same object, so
    // a fixture is written as one chain of calls.
    std::vector<uint8_t> b;
    // Appends the four bytes of v exactly as they lie in memory, copied through memcpy, so the
    // fixture carries the host's byte order.
    Bytes& I32(int32_t v) {
        uint8_t q[4];
        std::memcpy(q, &v, 4);
        b.insert(b.end(), q, q + 4);
        return *this;
    }
    // Appends n bytes from p unchanged. It is used for the magic, the remark, the flag bytes and
    // whole picture blocks, none of which is a word.
    Bytes& Raw(const void* p, size_t n) {
        const auto* c = static_cast<const uint8_t*>(p);
        b.insert(b.end(), c, c + n);
        return *this;
    }
    Bytes& Raw(const std::vector<uint8_t>& v) { return Raw(v.data(), v.size()); }
};

// Header field values. The defaults give a 100-byte current header with version 301, no entries
// and a 3 by 2 canvas. The size field decides how many trailing words Header writes, and it is
// also written as stated.
struct Head {
    int32_t size = 100, version = 301, count = 0, width = 3, height = 2, seamless = 0;
    const char* remark = "hand made";
    int32_t buffers = 1, generator = 1;
};

// Lays out seven words with the magic in second place, then the 64-byte remark, which makes 92
// bytes and puts count at offset 12, width at 16, height at 20 and the remark at 28. The buffer
// count at offset 92 follows only for a size of 96 or more, and the generator at offset 96 only
// for 100 or more. A stated size of 92, 96 or 100 therefore yields exactly that many bytes.
Bytes Header(const Head& h) {
    Bytes out;
    out.I32(h.size).Raw("VEF2", 4).I32(h.version).I32(h.count).I32(h.width).I32(h.height).I32(h.seamless);
    // The buffer starts all zero and strncpy copies at most 63 characters, so the 64th byte is
    // always zero and a longer remark is cut to 63.
    char remark[64] = {};
    std::strncpy(remark, h.remark, 63);
    out.Raw(remark, 64);
    if (h.size >= 96) out.I32(h.buffers);
    if (h.size >= 100) out.I32(h.generator);
    return out;
}

// Builds w*h pixels of four bytes each. Byte i is (pixel index mod 7) * 31 + seed + channel * 50,
// truncated to 8 bits, so the pattern repeats every seven pixels and packs well. For example, i =
// 5 is pixel 1, channel 1, giving 31 + seed + 50.
std::vector<uint8_t> Picture(int w, int h, uint32_t seed) {
    std::vector<uint8_t> p(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>((i / 4 % 7) * 31 + seed + (i % 4) * 50);
    return p;
}

// Incompressible bytes (a linear congruential sequence).
std::vector<uint8_t> Noise(size_t n, uint32_t seed) {
    // Each byte is the top byte of the next state seed * 1103515245 + 12345, taken modulo 2^32 by
    // unsigned overflow.
    std::vector<uint8_t> p(n);
    for (auto& c : p) c = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    return p;
}

// Compresses with the library's NRV2E method at the given level. The output room of the input size
// plus an eighth plus 256 bytes leaves space for input that does not shrink. The test fails unless
// the call succeeds, and the result is cut to the compressed length. ucl_init runs on every call.
std::vector<uint8_t> Pack(const std::vector<uint8_t>& raw, int level = 10) {
    ucl_init();
    std::vector<uint8_t> out(raw.size() / 8 + raw.size() + 256);
    ucl_uint n = static_cast<ucl_uint>(out.size());
    EXPECT_EQ(ucl_nrv2e_99_compress(raw.data(), static_cast<ucl_uint>(raw.size()), out.data(), &n, nullptr,
                                    level, nullptr, nullptr),
              UCL_E_OK);
    out.resize(n);
    return out;
}

// Unpacks into exactly expect bytes. The test fails on a library error, and also when the produced
// length differs from expect.
std::vector<uint8_t> Unpack(const uint8_t* src, size_t n, size_t expect) {
    std::vector<uint8_t> out(expect);
    ucl_uint len = static_cast<ucl_uint>(expect);
    EXPECT_EQ(ucl_nrv2e_decompress_8(src, static_cast<ucl_uint>(n), out.data(), &len, nullptr), UCL_E_OK);
    EXPECT_EQ(len, expect);
    return out;
}

// Returns a record as its int32 words, size / 4 of them, so a size of 10 gives 2 words. Word 0
// holds the size and word 1 the effect id in every fixture here.
std::vector<int32_t> Words(const EffectRecord* r) {
    return std::vector<int32_t>(r->words(), r->words() + r->size / 4);
}

// Blur's panel default as a test of its own: the store wins over the
// descriptor, so these tests hold whichever kinds are built.
constexpr int32_t kPlainId = 7;
// A 28-byte record: size 28, id 7, word 2 set to 0 and words 3 to 6 set to 11, 22, 33 and 44.
// SetUp registers it as the default of id 7, so any record of id 7 that is stored shorter gets its
// missing words from here.
constexpr int32_t kPlainDefault[] = {28, kPlainId, 0, 11, 22, 33, 44};

// An id whose kind is not known to this build, or 0 when every kind is.
int32_t UnknownId() {
    // Scans ids 1 to kMaxEffectId and returns the first one that is not kPlainId, not a picture
    // kind, and has neither a built kind nor a registered default. Callers treat 0 as "none
    // available" and shrink their fixtures to match.
    for (int32_t id = 1; id <= kMaxEffectId; ++id)
        if (id != kPlainId && !IsPictureKind(id) && !FindKind(id) && !FindDefaultRecord(id)) return id;
    return 0;
}

class StyleFileTest : public ::testing::Test {
protected:
    // Clears the default-record registry and then registers kPlainDefault, so every test starts
    // with exactly that one extra default. The seven-word array is read in place as a record.
    void SetUp() override {
        ResetDefaultRecords();
        AppendDefaultRecord(reinterpret_cast<const EffectRecord*>(kPlainDefault));
    }
    // Restores the registry and sets the memory budget back to 0, the setting under which the
    // tests without a budget read and fit their pictures.
    void TearDown() override {
        ResetDefaultRecords();
        SetMemoryBudget(0);
    }
};

// Words of a freshly made default record for id; the RecordPtr frees the record on return.
std::vector<int32_t> PictureDefault(int32_t id) {
    RecordPtr d(NewDefaultRecord(id));
    return Words(d.get());
}

// A 92-byte header stores no flags. Each entry then takes the low byte of the seamless word, so 1
// gives {1, 1} and 256 gives {0, 0}, while defaultSeamless is still true for 256. Expected values:
// a 92-byte header reads buffers as 1 and generator as 0; a 96-byte header reads its buffers with
// generator 0; a buffer count of 0 reads as 1.
TEST_F(StyleFileTest, ShortHeadersAndTheirDefaults) {
    struct Case {
        Head head;
        std::vector<uint8_t> flags;
        std::vector<uint8_t> expectFlags;
        int32_t buffers, generator;
    } cases[] = {
        {{92, 200, 2, 3, 2, 1, "v200", 0, 0}, {}, {1, 1}, 1, 0},
        {{92, 200, 2, 3, 2, 256, "low byte", 0, 0}, {}, {0, 0}, 1, 0},
        {{96, 300, 2, 5, 4, 0, "v300", 3, 0}, {1, 0}, {1, 0}, 3, 0},
        {{100, 301, 2, 7, 1, 1, "", 10, 1}, {0, 1}, {0, 1}, 10, 1},
        {{100, 301, 2, 7, 1, 0, "zero buffers", 0, 5}, {1, 1}, {1, 1}, 1, 5},
    };
    for (const Case& c : cases) {
        // The buffer and generator values in each case are written only when the header size holds
        // them, so the 92-byte cases test the reader's fallbacks.
        Bytes f = Header(c.head);
        f.Raw(c.flags);
        // A full-length record of id 7 whose stored words -1 to -4 must survive as read.
        f.I32(28).I32(kPlainId).I32(0).I32(-1).I32(-2).I32(-3).I32(-4);
        // A 16-byte record stores only words 2 and 3. The reader grows it to the default's 28
        // bytes, setting word 0 to 28 and taking words 4 to 6 (22, 33, 44) from kPlainDefault.
        f.I32(16).I32(kPlainId).I32(1).I32(9);  // shorter: words 4.. keep defaults
        LoadedStyle s;
        ASSERT_EQ(ReadStyle(f.b, s), StyleError::None) << c.head.remark;
        EXPECT_EQ(s.width, c.head.width);
        EXPECT_EQ(s.height, c.head.height);
        EXPECT_EQ(s.bufferCount, c.buffers);
        EXPECT_EQ(s.randomGenerator, c.generator);
        EXPECT_EQ(s.defaultSeamless, c.head.seamless != 0);
        EXPECT_EQ(s.remark, c.head.remark);
        EXPECT_EQ(s.seamlessFlags, c.expectFlags);
        ASSERT_EQ(s.records.size(), 2u);
        EXPECT_EQ(Words(s.records[0].get()), (std::vector<int32_t>{28, kPlainId, 0, -1, -2, -3, -4}));
        EXPECT_EQ(Words(s.records[1].get()), (std::vector<int32_t>{28, kPlainId, 1, 9, 22, 33, 44}));
    }
}

TEST_F(StyleFileTest, LongerRecordsAreCutToTheDefaultAndUnknownKindsKeptAsStored) {
    const int32_t unknown = UnknownId();
    // Three entries when an unknown id exists, otherwise two, with one flag byte per entry in
    // either layout.
    Bytes f = Header({100, 301, unknown ? 3 : 2});
    f.Raw(unknown ? std::vector<uint8_t>{0, 1, 1} : std::vector<uint8_t>{0, 1});
    // A stored size of 36 gives nine words. Only the default's seven are kept, and word 0 is
    // rewritten to 28.
    f.I32(36).I32(kPlainId).I32(0).I32(1).I32(2).I32(3).I32(4).I32(5).I32(6);  // two words beyond
    // A 10-byte record: its two trailing bytes fill part of word 2, which is 0 in the default,
    // giving 7. Words 3 onward come from the default, so a record need not end on a whole word.
    f.I32(10).I32(kPlainId).Raw("\x07\x00", 2);                                   // not whole words
    // An id with no kind and no default has no layout to cut or fill against, so its 20 bytes are
    // expected back as stored.
    if (unknown) f.I32(20).I32(unknown).I32(0).I32(7).I32(8);
    LoadedStyle s;
    ASSERT_EQ(ReadStyle(f.b, s), StyleError::None);
    EXPECT_EQ(Words(s.records[0].get()), (std::vector<int32_t>{28, kPlainId, 0, 1, 2, 3, 4}));
    EXPECT_EQ(Words(s.records[1].get()), (std::vector<int32_t>{28, kPlainId, 7, 11, 22, 33, 44}));
    // Skipping comes only after the id 7 checks, so those still run when every kind is built.
    if (!unknown) GTEST_SKIP() << "every kind is built";
    EXPECT_EQ(Words(s.records[2].get()), (std::vector<int32_t>{20, unknown, 0, 7, 8}));
}

TEST_F(StyleFileTest, BuiltKindsTakeTheirDescriptorDefaults) {
    // Every built kind: a stored record two words longer than its layout is
    // read to the layout's length; one word shorter keeps the last default.
    for (const KindDesc* kind : AllKinds()) {
        // Picture kinds have their own head rules, and a kind with a registered default is laid
        // out by that default instead, as kPlainId is.
        if (kind->picture || FindDefaultRecord(kind->effectId)) continue;
        RecordPtr def(NewDefaultRecord(kind->effectId));
        // Word count of the kind's layout. For example, with sizeBytes 20 the layout has 5 words:
        // the longer record stores 28 bytes holding 1002 to 1006 and reads as {20, id, 1002, 1003,
        // 1004}. The shorter record stores 16 bytes holding 2002 and 2003 and reads as {20, id,
        // 2002, 2003, def[4]}.
        const int32_t words = kind->sizeBytes / 4;
        Bytes f = Header({100, 301, 2});
        f.Raw(std::vector<uint8_t>{0, 0});
        // Stored eight bytes longer than the layout, with values 1000 + k in words 2 to words + 1.
        f.I32(kind->sizeBytes + 8).I32(kind->effectId);
        for (int k = 2; k < words + 2; ++k) f.I32(1000 + k);
        // Stored one word short, so its last layout word has to come from the kind's default
        // record.
        f.I32(kind->sizeBytes - 4).I32(kind->effectId);
        for (int k = 2; k < words - 1; ++k) f.I32(2000 + k);
        LoadedStyle s;
        ASSERT_EQ(ReadStyle(f.b, s), StyleError::None) << kind->effectId;
        std::vector<int32_t> longer = {kind->sizeBytes, kind->effectId}, shorter = longer;
        for (int k = 2; k < words; ++k) longer.push_back(1000 + k);
        for (int k = 2; k < words - 1; ++k) shorter.push_back(2000 + k);
        shorter.push_back((*def)[words - 1]);
        EXPECT_EQ(Words(s.records[0].get()), longer) << kind->effectId;
        EXPECT_EQ(Words(s.records[1].get()), shorter) << kind->effectId;
    }
}

TEST_F(StyleFileTest, PictureHeadForms) {
    const int w = 4, h = 3;
    const std::vector<uint8_t> pic = Picture(w, h, 5);
    // The assertion proves the packed block really is smaller, so the packed form is a genuine
    // case and not a raw copy.
    const std::vector<uint8_t> packed = Pack(pic);
    ASSERT_LT(packed.size(), pic.size());
    // The picture's unpacked length: 4 * 3 pixels at four bytes each, 48 bytes. Every record's
    // size word counts these unpacked bytes, even for the packed form.
    const int32_t n = w * h * 4;
    Bytes f = Header({100, 301, 4, w, h});
    f.Raw(std::vector<uint8_t>{0, 0, 1, 0});
    // Current head, packed.
    f.I32(56 + n).I32(kFreehandLayerId).I32(0).I32(40).I32(200).I32(1).I32(-1).I32(12)
        .I32(0x123456).I32(0x654321).I32(7).I32(80).I32(3).I32(static_cast<int32_t>(packed.size()));
    // In the current head, word 13 gives the packed block's length, and the block follows the head
    // directly.
    f.Raw(packed);
    // Current head, raw.
    f.I32(56 + n).I32(kImageFileId).I32(1).I32(40).I32(128).I32(2).I32(0).I32(6)
        .I32(0).I32(0).I32(0).I32(0).I32(0).I32(0);
    // A packed size of 0 in word 13 means the picture follows raw, n bytes long.
    f.Raw(pic);
    // Old Freehand Layer head: 52 bytes, no packedSize.
    f.I32(52 + n).I32(kFreehandLayerId).I32(0).I32(36).I32(99).I32(0).I32(0).I32(3)
        .I32(0xff).I32(0xff00).I32(64).I32(100).I32(128);
    // The 52-byte head ends at word 12. Its word 3 holds 36 where the current head holds 40, which
    // is the head length minus 16 in both forms.
    f.Raw(pic);
    // Old Image File head: 36 bytes, words 0-8.
    f.I32(36 + n).I32(kImageFileId).I32(0).I32(20).I32(77).I32(0).I32(1).I32(9).I32(0);
    // The 36-byte head stores words 0 to 8 with word 3 set to 20, again its length minus 16. All
    // four forms must come back in memory as 56-byte heads with word 3 set to 40.
    f.Raw(pic);

    LoadedStyle s;
    ASSERT_EQ(ReadStyle(f.b, s), StyleError::None);
    ASSERT_EQ(s.records.size(), 4u);
    // The packed size is the file's: the record in memory holds the picture
    // unpacked, and 0 there until the writer packs it again.
    const std::vector<std::vector<int32_t>> heads = {
        {56 + n, 47, 0, 40, 200, 1, -1, 12, 0x123456, 0x654321, 7, 80, 3, 0},
        {56 + n, 40, 1, 40, 128, 2, 0, 6, 0, 0, 0, 0, 0, 0},
        {56 + n, 47, 0, 40, 99, 0, 0, 3, 0xff, 0xff00, 64, 100, 128, 0},
        {56 + n, 40, 0, 40, 77, 0, 1, 9, 0, 0, 0, 0, 0, 0},
    };
    // Every record, whatever head form or packing it was stored with, must end up with a current
    // head followed by the same unpacked pixels.
    for (size_t i = 0; i < 4; ++i) {
        const EffectRecord* r = s.records[i].get();
        ASSERT_EQ(r->size, 56 + n);
        EXPECT_EQ(std::vector<int32_t>(r->words(), r->words() + 14), heads[i]) << i;
        EXPECT_EQ(std::memcmp(r->bytes() + 56, pic.data(), pic.size()), 0) << i;
    }
    EXPECT_EQ(s.seamlessFlags, (std::vector<uint8_t>{0, 0, 1, 0}));
    // A short head takes the missing words from the kind's default.
    EXPECT_EQ(PictureDefault(kFreehandLayerId),
              (std::vector<int32_t>{56, 47, 0, 40, 255, 0, 0, 0, 0xFFFFFF, 0, 1, 50, 1, 0}));
}

// The plug-in's kind set: a style saved by the program holds 36-byte
// Connect Buffer records, of which the plug-in keeps its 32 bytes; a Sprites
// record, which it cannot run, is kept as stored and written back unchanged.
TEST_F(StyleFileTest, ThePlugInsKindSetReadsTheProgramsRecords) {
    // Switches to the plug-in's kind set for the length of this test. The destructor restores the
    // default set even when an ASSERT leaves the test early.
    struct KindSetScope {
        KindSetScope() { SetKindSet({.sprites = false, .connectBufferMask = false}); }
        ~KindSetScope() { SetKindSet({}); }
    } plugIn;
    Bytes f = Header({100, 301, 3});
    f.Raw(std::vector<uint8_t>{1, 0, 1});
    // Nine words as saved by the program. The plug-in's layout holds eight, so the trailing 3 must
    // drop and the size must read as 32.
    f.I32(36).I32(kConnectBufferId).I32(0).I32(200).I32(1).I32(-1).I32(12).I32(2).I32(3);
    // A Sprites record, kept word for word because this kind set does not build the kind.
    f.I32(48).I32(kSpritesId).I32(1).I32(7).I32(40).I32(4).I32(255).I32(0).I32(0).I32(1).I32(12).I32(0);
    // Only words 2 and 3 are stored. Words 4 to 7 must come from the plug-in's Connect Buffer
    // default, which the expectation shows as zeros.
    f.I32(16).I32(kConnectBufferId).I32(0).I32(99);  // shorter: the rest from the default
    LoadedStyle s;
    ASSERT_EQ(ReadStyle(f.b, s), StyleError::None);
    ASSERT_EQ(s.records.size(), 3u);
    EXPECT_EQ(Words(s.records[0].get()), (std::vector<int32_t>{32, kConnectBufferId, 0, 200, 1, -1, 12, 2}));
    EXPECT_EQ(Words(s.records[1].get()),
              (std::vector<int32_t>{48, kSpritesId, 1, 7, 40, 4, 255, 0, 0, 1, 12, 0}));
    EXPECT_EQ(Words(s.records[2].get()), (std::vector<int32_t>{32, kConnectBufferId, 0, 99, 0, 0, 0, 0}));
    std::vector<EffectRecord*> records;
    for (const RecordPtr& r : s.records) records.push_back(r.get());
    const std::vector<uint8_t> saved = BuildStyleFile(SaveFormOf(s, records), 5);
    // The Sprites record goes back as it came.
    const std::vector<uint8_t> sprites(f.b.begin() + 103 + 36, f.b.begin() + 103 + 36 + 48);
    EXPECT_EQ(std::vector<uint8_t>(saved.begin() + 103 + 32, saved.begin() + 103 + 32 + 48), sprites);
}

// Open keeping the canvas: pictures of another size are resampled to it,
// those of the canvas size are taken as stored; a failure changes nothing.
TEST_F(StyleFileTest, FittingAStyleToTheCanvas) {
    const int w = 8, h = 6;
    const std::vector<uint8_t> pic = Picture(w, h, 9);
    const int32_t n = w * h * 4;
    // Builds a fresh style on each call, because a successful FitStyleToCanvas changes the style
    // it is given.
    auto style = [&] {
        Bytes f = Header({100, 301, 2, w, h});
        f.Raw(std::vector<uint8_t>{0, 0});
        f.I32(56 + n).I32(kImageFileId).I32(0).I32(40).I32(128).I32(2).I32(0).I32(6).I32(1)
            .I32(0).I32(0).I32(0).I32(0).I32(0);
        f.Raw(pic);
        f.I32(28).I32(kPlainId).I32(0).I32(1).I32(2).I32(3).I32(4);
        LoadedStyle s;
        EXPECT_EQ(ReadStyle(f.b, s), StyleError::None);
        return s;
    };
    const struct {
        int cw, ch;
    } canvases[] = {{w, h}, {4, 3}, {13, 5}, {1, 1}};
    for (const auto& c : canvases) {
        SCOPED_TRACE(std::to_string(c.cw) + " x " + std::to_string(c.ch));
        LoadedStyle s = style();
        ASSERT_EQ(FitStyleToCanvas(s, c.cw, c.ch), StyleError::None);
        EXPECT_EQ(s.width, c.cw);
        EXPECT_EQ(s.height, c.ch);
        const EffectRecord* r = s.records[0].get();
        ASSERT_EQ(r->size, 56 + c.cw * c.ch * 4);
        // Only the size word changes; the other thirteen head words must stay as they were stored.
        EXPECT_EQ(std::vector<int32_t>(r->words() + 1, r->words() + 14),
                  (std::vector<int32_t>{kImageFileId, 0, 40, 128, 2, 0, 6, 1, 0, 0, 0, 0, 0}));
        // The expected pixels are the bilinear resample of the stored picture. At the stored size
        // the picture is expected byte for byte, without resampling.
        std::vector<uint8_t> want(size_t(c.cw) * c.ch * 4, 0);
        ResampleBilinear(0, 0, w, h, c.cw, c.ch, c.cw, c.ch, pic.data(), want.data());
        if (c.cw == w && c.ch == h) want = pic;
        EXPECT_EQ(std::memcmp(r->bytes() + 56, want.data(), want.size()), 0);
        EXPECT_EQ(Words(s.records[1].get()), (std::vector<int32_t>{28, kPlainId, 0, 1, 2, 3, 4}));
    }
    LoadedStyle s = style();
    // 100 bytes cannot hold a 40 by 30 picture of 4800 bytes. The call must fail and leave the
    // width, the record size and the pixels as they were.
    SetMemoryBudget(100);
    EXPECT_EQ(FitStyleToCanvas(s, 40, 30), StyleError::OutOfMemory);
    SetMemoryBudget(0);
    EXPECT_EQ(s.width, w);
    EXPECT_EQ(s.records[0]->size, 56 + n);
    EXPECT_EQ(std::memcmp(s.records[0]->bytes() + 56, pic.data(), pic.size()), 0);
    // A zero width is refused as NotSupported rather than as a memory failure.
    EXPECT_EQ(FitStyleToCanvas(s, 0, 30), StyleError::NotSupported);
}

// A style of every kind: descriptor defaults where the kind is built, hand
// records for the others, pictures at the canvas size.
struct Script {
    // owned holds the records and frees them; list gives the same records, in the same order, as
    // plain pointers for StyleToSave.
    std::vector<RecordPtr> owned;
    std::vector<EffectRecord*> list;
    std::vector<uint8_t> flags;
    explicit Script(int w, int h) {
        // Builds one record per id. Image File gets a smooth picture that packs and other picture
        // kinds get noise. Built or defaulted kinds get a copy of their default. Every other id
        // gets a hand-made record of 16 + (id % 5) * 4 bytes whose words from 3 on are id * 100 +
        // k; for example, id 13 gives 28 bytes with 1303 to 1306.
        for (int32_t id = 1; id <= kMaxEffectId; ++id) {
            RecordPtr r;
            if (IsPictureKind(id)) {
                const std::vector<uint8_t> pic = id == kImageFileId ? Picture(w, h, 3) : Noise(size_t(w) * h * 4, 9);
                r.reset(AllocRecord(56 + pic.size()));
                RecordPtr d(NewDefaultRecord(id));
                // Copies the whole 56-byte default head and only then overwrites word 0, because
                // the default's size counts the head alone (56).
                std::memcpy(r.get(), d.get(), 56);
                r->size = static_cast<int32_t>(56 + pic.size());
                std::memcpy(r->bytes() + 56, pic.data(), pic.size());
            } else if (FindKind(id) || FindDefaultRecord(id)) {
                r.reset(CopyDefaultRecord(id));
            } else {
                const size_t size = 16 + static_cast<size_t>(id % 5) * 4;
                r.reset(AllocRecord(size));
                r->effectId = id;
                for (size_t k = 3; k < size / 4; ++k) (*r)[static_cast<int>(k)] = id * 100 + static_cast<int>(k);
            }
            // Ids 7, 14, 21 and so on are disabled, and ids 3, 6, 9 and so on get seamless flag 1,
            // so both values vary across the file.
            r->disabled = id % 7 == 0;
            list.push_back(r.get());
            flags.push_back(static_cast<uint8_t>(id % 3 == 0));
            owned.push_back(std::move(r));
        }
    }
    // Fixed header values that RoundTripOfEveryKind checks after reading the file back.
    StyleToSave Save(int w, int h) const {
        StyleToSave s;
        s.width = w;
        s.height = h;
        s.defaultSeamless = true;
        s.remark = "every kind";
        s.bufferCount = 4;
        s.randomGenerator = 1;
        s.records = list;
        s.seamlessFlags = flags;
        return s;
    }
};

TEST_F(StyleFileTest, WriterLaysOutEveryByte) {
    const int w = 5, h = 4;
    const std::vector<uint8_t> smooth = Picture(w, h, 1);
    const std::vector<uint8_t> noise = Noise(size_t(w) * h * 4, 4);
    // Starts as a copy of the id 7 default; word 3 is then set to -5 so the writer must take it
    // from the record.
    RecordPtr plain(AllocRecord(28));
    std::memcpy(plain.get(), kPlainDefault, 28);
    (*plain)[3] = -5;
    // Makes a picture record with its kind's default head. A stale packed size of 999 is planted
    // to show that the writer recomputes it.
    auto picture = [&](int32_t id, const std::vector<uint8_t>& pic) {
        RecordPtr r(AllocRecord(56 + pic.size()));
        RecordPtr d(NewDefaultRecord(id));
        std::memcpy(r.get(), d.get(), 56);
        r->size = static_cast<int32_t>(56 + pic.size());
        (*r)[kPicPackedSize] = 999;  // stale, replaced by the writer
        std::memcpy(r->bytes() + 56, pic.data(), pic.size());
        return r;
    };
    RecordPtr packedPic = picture(kImageFileId, smooth);
    RecordPtr rawPic = picture(kFreehandLayerId, noise);
    std::vector<EffectRecord*> list = {plain.get(), packedPic.get(), rawPic.get()};
    // Two flags for three records; the expected file gives the third a 0.
    const std::vector<uint8_t> flags = {1, 0};  // the third flag is missing: 0
    StyleToSave s;
    s.width = w;
    s.height = h;
    s.defaultSeamless = true;
    s.remark = std::string(70, 'r');  // cut to 63 characters
    s.bufferCount = 2;
    s.randomGenerator = 1;
    s.records = list;
    s.seamlessFlags = flags;
    const std::vector<uint8_t> file = BuildStyleFile(s, 6);

    const std::vector<uint8_t> packed = Pack(smooth, 6);
    const int32_t n = w * h * 4;
    // The remark in the file is 63 'r's followed by a zero byte, even though 70 were given.
    Bytes expect = Header({100, 301, 3, w, h, 1, std::string(63, 'r').c_str(), 2, 1});
    expect.Raw(std::vector<uint8_t>{1, 0, 0});
    expect.I32(28).I32(kPlainId).I32(0).I32(-5).I32(22).I32(33).I32(44);
    expect.I32(56 + n).I32(40).I32(0).I32(40).I32(255).I32(0).I32(0).I32(0).I32(1).I32(0).I32(0).I32(0).I32(0)
        .I32(static_cast<int32_t>(packed.size()));
    expect.Raw(packed);
    // The noise picture goes out raw with word 13 set to 0. The smooth one above goes out packed
    // with word 13 holding the block's length.
    expect.I32(56 + n).I32(47).I32(0).I32(40).I32(255).I32(0).I32(0).I32(0).I32(0xFFFFFF).I32(0).I32(1).I32(50)
        .I32(1).I32(0);
    expect.Raw(noise);
    EXPECT_EQ(file, expect.b);
    // The writer also stores the packed size back into the caller's records: the block length for
    // the packed one and 0 for the raw one.
    EXPECT_EQ((*packedPic)[kPicPackedSize], static_cast<int32_t>(packed.size()));
    EXPECT_EQ((*rawPic)[kPicPackedSize], 0);
}

TEST_F(StyleFileTest, RoundTripOfEveryKind) {
    const int w = 9, h = 7;
    Script script(w, h);
    const std::vector<uint8_t> file = BuildStyleFile(script.Save(w, h), 10);
    LoadedStyle s;
    ASSERT_EQ(ReadStyle(file, s), StyleError::None);
    EXPECT_EQ(s.width, w);
    EXPECT_EQ(s.height, h);
    EXPECT_TRUE(s.defaultSeamless);
    EXPECT_EQ(s.remark, "every kind");
    EXPECT_EQ(s.bufferCount, 4);
    EXPECT_EQ(s.randomGenerator, 1);
    EXPECT_EQ(s.seamlessFlags, script.flags);
    ASSERT_EQ(s.records.size(), script.list.size());
    int packedPictures = 0;
    for (size_t i = 0; i < s.records.size(); ++i) {
        // A picture is unpacked in memory: its packed size is the writer's
        // to set again, so an opened record holds 0 there.
        std::vector<int32_t> expect = Words(script.list[i]);
        // The expected words are copied from the source; only word 13 of a picture is set to 0,
        // since that is the only word expected to differ after reading.
        if (IsPictureKind(script.list[i]->effectId)) {
            packedPictures += expect[kPicPackedSize] != 0;
            expect[kPicPackedSize] = 0;
        }
        EXPECT_EQ(Words(s.records[i].get()), expect) << "id " << script.list[i]->effectId;
    }
    // At least one picture must have been stored packed, or the round trip would never exercise
    // unpacking.
    EXPECT_GT(packedPictures, 0);
    // Written again, the file is the same.
    std::vector<EffectRecord*> again;
    for (const RecordPtr& r : s.records) again.push_back(r.get());
    StyleToSave save = script.Save(w, h);
    save.records = again;
    // Writing the opened records again must reproduce the original file byte for byte.
    EXPECT_EQ(BuildStyleFile(save, 10), file);
}

TEST_F(StyleFileTest, PackedBlocksUnpackWithTheLibraryAtEveryLevel) {
    const int w = 16, h = 12;
    const std::vector<uint8_t> pic = Picture(w, h, 8);
    RecordPtr r(AllocRecord(56 + pic.size()));
    RecordPtr d(NewDefaultRecord(kImageFileId));
    std::memcpy(r.get(), d.get(), 56);
    r->size = static_cast<int32_t>(56 + pic.size());
    std::memcpy(r->bytes() + 56, pic.data(), pic.size());
    std::vector<EffectRecord*> list = {r.get()};
    const std::vector<uint8_t> flags = {0};
    for (int level = 1; level <= 10; ++level) {
        StyleToSave s;
        s.width = w;
        s.height = h;
        s.records = list;
        s.seamlessFlags = flags;
        const std::vector<uint8_t> file = BuildStyleFile(s, level);
        // 100 header bytes plus one flag byte. The only record's word 13 then lies at head + 52,
        // and its block starts at head + 56.
        const size_t head = 100 + 1;
        int32_t packed;
        std::memcpy(&packed, &file[head + 52], 4);
        ASSERT_GT(packed, 0) << level;
        // The file must end exactly where the packed block does, so nothing trails the block at
        // any level.
        ASSERT_EQ(file.size(), head + 56 + static_cast<size_t>(packed)) << level;
        EXPECT_EQ(Unpack(&file[head + 56], static_cast<size_t>(packed), pic.size()), pic) << level;
    }
}

// A small valid file with every section: flags, a plain record, a packed
// and a raw picture. The offsets of its fields are noted for the table below.
struct Sample {
    // bytes is the whole file. The offsets point at the plain record (103), the packed picture
    // head (131), its block (187) and the raw picture head, which follows the block.
    std::vector<uint8_t> bytes;
    size_t plain = 0, packedPic = 0, rawPic = 0, packedBlock = 0;
    int32_t packedSize = 0;
};

Sample MakeSample() {
    const int w = 6, h = 5;
    const std::vector<uint8_t> pic = Picture(w, h, 2);
    const std::vector<uint8_t> packed = Pack(pic);
    Sample s;
    s.packedSize = static_cast<int32_t>(packed.size());
    Bytes f = Header({100, 301, 3, w, h, 0, "sample", 2, 1});
    f.Raw(std::vector<uint8_t>{1, 0, 1});
    s.plain = f.b.size();
    f.I32(28).I32(kPlainId).I32(0).I32(1).I32(2).I32(3).I32(4);
    s.packedPic = f.b.size();
    f.I32(56 + w * h * 4).I32(kImageFileId).I32(0).I32(40).I32(255).I32(0).I32(0).I32(0).I32(1).I32(0).I32(0)
        .I32(0).I32(0).I32(s.packedSize);
    s.packedBlock = f.b.size();
    f.Raw(packed);
    s.rawPic = f.b.size();
    f.I32(56 + w * h * 4).I32(kFreehandLayerId).I32(0).I32(40).I32(255).I32(0).I32(0).I32(0).I32(0).I32(0)
        .I32(1).I32(50).I32(1).I32(0);
    f.Raw(pic);
    s.bytes = f.b;
    return s;
}

// Overwrites the four bytes at offset at with v in host order; at + 4 must not go past the end of
// b.
void Put(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); }

TEST_F(StyleFileTest, HostileFilesAreRejectedWithNothingChanged) {
    const Sample base = MakeSample();
    {
        LoadedStyle ok;
        ASSERT_EQ(ReadStyle(base.bytes, ok), StyleError::None);
        ASSERT_EQ(ok.records.size(), 3u);
    }
    using Edit = std::function<void(std::vector<uint8_t>&)>;
    // These unpack to 96 and 144 bytes, where the sample's 6 by 5 picture needs 120.
    const std::vector<uint8_t> otherPacked = Pack(Picture(6, 4, 2));  // unpacks 24 pixels short
    const std::vector<uint8_t> longerPacked = Pack(Picture(6, 6, 2));
    // The first picture's block replaced by another; the raw picture dropped.
    auto replaceBlock = [&](std::vector<uint8_t>& b, const std::vector<uint8_t>& block) {
        // Cuts the file at the block's start, appends the other block, sets the count to 2 so the
        // raw picture is no longer expected, and makes word 13 match the new block. Only the
        // unpacked length is then wrong.
        b.resize(base.packedBlock);
        b.insert(b.end(), block.begin(), block.end());
        Put(b, 12, 2);
        Put(b, base.packedPic + 52, static_cast<int32_t>(block.size()));
    };
    struct Case {
        const char* what;
        Edit edit;
        // Cases without an expected error listed must fail as NotSupported, meaning the bytes are
        // not taken for a style file at all.
        StyleError expect = StyleError::NotSupported;
    } cases[] = {
        {"header size 0", [](auto& b) { Put(b, 0, 0); }},
        {"header size 24", [](auto& b) { Put(b, 0, 24); }},
        {"header size 91", [](auto& b) { Put(b, 0, 91); }},
        {"header size 97", [](auto& b) { Put(b, 0, 97); }},
        {"header size 104", [](auto& b) { Put(b, 0, 104); }},
        {"header size -1", [](auto& b) { Put(b, 0, -1); }},
        {"other magic", [](auto& b) { b[7] = '3'; }},
        {"version 1 magic", [](auto& b) { std::memcpy(&b[4], "\0VEF", 4); }, StyleError::Version1},
        {"effect count -1", [](auto& b) { Put(b, 12, -1); }, StyleError::Damaged},
        {"effect count beyond the file", [](auto& b) { Put(b, 12, 0x7fffffff); }, StyleError::Damaged},
        {"effect count 100000000", [](auto& b) { Put(b, 12, 100000000); }, StyleError::Damaged},
        {"one entry more than stored", [](auto& b) { Put(b, 12, 4); }, StyleError::Damaged},
        {"width 0", [](auto& b) { Put(b, 16, 0); }, StyleError::Damaged},
        {"width -6", [](auto& b) { Put(b, 16, -6); }, StyleError::Damaged},
        {"width 32769", [](auto& b) { Put(b, 16, 32769); }, StyleError::TooLarge},
        {"height 0", [](auto& b) { Put(b, 20, 0); }, StyleError::Damaged},
        {"plane over 2 GB", [](auto& b) { Put(b, 16, 32768); Put(b, 20, 32768); }, StyleError::TooLarge},
        {"30000 x 30000", [](auto& b) { Put(b, 16, 30000); Put(b, 20, 30000); }, StyleError::TooLarge},
        {"remark without zero", [](auto& b) { std::memset(&b[28], 'x', 64); }, StyleError::Damaged},
        {"buffer count 11", [](auto& b) { Put(b, 92, 11); }, StyleError::Damaged},
        {"buffer count -1", [](auto& b) { Put(b, 92, -1); }, StyleError::Damaged},
        {"effect id 0", [&](auto& b) { Put(b, base.plain + 4, 0); }, StyleError::Damaged},
        {"effect id 61", [&](auto& b) { Put(b, base.plain + 4, 61); }, StyleError::Damaged},
        {"effect id -1", [&](auto& b) { Put(b, base.packedPic + 4, -1); }, StyleError::Damaged},
        {"record size 7", [&](auto& b) { Put(b, base.plain, 7); }, StyleError::Damaged},
        {"record size -28", [&](auto& b) { Put(b, base.plain, -28); }, StyleError::Damaged},
        {"record size beyond the file", [&](auto& b) { Put(b, base.plain, 1 << 20); }, StyleError::Damaged},
        {"pixel offset 44", [&](auto& b) { Put(b, base.packedPic + 12, 44); }, StyleError::Damaged},
        {"pixel offset -16", [&](auto& b) { Put(b, base.rawPic + 12, -16); }, StyleError::Damaged},
        {"pixel offset 21", [&](auto& b) { Put(b, base.rawPic + 12, 21); }, StyleError::Damaged},
        {"packed size negative", [&](auto& b) { Put(b, base.packedPic + 52, -3); }, StyleError::Damaged},
        {"packed size beyond the file", [&](auto& b) { Put(b, base.packedPic + 52, 1 << 20); }, StyleError::Damaged},
        {"packed size one short", [&](auto& b) { Put(b, base.packedPic + 52, base.packedSize - 1); },
         StyleError::Damaged},
        {"packed block damaged",
         [&](auto& b) { std::memset(&b[base.packedBlock], 0xff, static_cast<size_t>(base.packedSize)); },
         StyleError::Damaged},
        {"raw picture where packed is stated", [&](auto& b) { Put(b, base.rawPic + 52, 120); }, StyleError::Damaged},
        {"packed block unpacks short", [&](auto& b) { replaceBlock(b, otherPacked); }, StyleError::Damaged},
        {"packed block unpacks long", [&](auto& b) { replaceBlock(b, longerPacked); }, StyleError::Damaged},
    };

    // The reader never touches the current style; a stand-in keeps watch.
    EffectRecord* current = AllocRecord(16);
    // Sets up one current entry so the checks after the loop can show that no failing read altered
    // the live list or count.
    g_effectList = {current};
    g_effectCount = 1;
    for (const Case& c : cases) {
        std::vector<uint8_t> b = base.bytes;
        c.edit(b);
        LoadedStyle s;
        // A nonzero width that a failed read must reset to 0, together with an empty record list.
        s.width = 123;
        EXPECT_EQ(ReadStyle(b, s), c.expect) << c.what;
        EXPECT_TRUE(s.records.empty()) << c.what;
        EXPECT_EQ(s.width, 0) << c.what;
    }
    // Cut anywhere: every section boundary and every byte between. Once
    // the magic is there, the file is a damaged style file.
    for (size_t len = 0; len < base.bytes.size(); ++len) {
        // Lengths below 8 do not reach the end of the magic and give NotSupported. Every longer
        // cut inside the file gives Damaged.
        LoadedStyle s;
        ASSERT_EQ(ReadStyle(std::span(base.bytes.data(), len), s),
                  len < 8 ? StyleError::NotSupported : StyleError::Damaged)
            << len;
        ASSERT_TRUE(s.records.empty());
    }
    EXPECT_EQ(g_effectList, std::vector<EffectRecord*>{current});
    EXPECT_EQ(g_effectCount, 1);
    FreeRecord(current);
    g_effectList.clear();
    g_effectCount = 0;

    // Bytes after the last record are ignored; buffer count 0 means 1.
    std::vector<uint8_t> extra = base.bytes;
    // The buffer count at offset 92 is set to 0 and three stray bytes are added after the last
    // record; the read must still succeed.
    Put(extra, 92, 0);
    extra.insert(extra.end(), {1, 2, 3});
    LoadedStyle s;
    EXPECT_EQ(ReadStyle(extra, s), StyleError::None);
    EXPECT_EQ(s.bufferCount, 1);
}

TEST_F(StyleFileTest, PicturesBeyondTheMemoryBudgetAreRefused) {
    const Sample base = MakeSample();
    // Each picture takes 6 * 5 * 4 = 120 bytes, so 239 admits one picture and 240 admits both. The
    // second read reuses the style the failed read left empty.
    SetMemoryBudget(6 * 5 * 4 * 2 - 1);  // one picture fits, two do not
    LoadedStyle s;
    EXPECT_EQ(ReadStyle(base.bytes, s), StyleError::OutOfMemory);
    EXPECT_TRUE(s.records.empty());
    EXPECT_STREQ(StyleErrorText(StyleError::OutOfMemory), "Not enough memory.");
    EXPECT_STREQ(StyleErrorCaption(StyleError::OutOfMemory), "Error");
    SetMemoryBudget(6 * 5 * 4 * 2);
    EXPECT_EQ(ReadStyle(base.bytes, s), StyleError::None);
}

TEST(StyleMerge, RefusalsInTheirOrder) {
    // The file's header: 256 by 128, generator 0 and buffer count 0. Each case gives the current
    // canvas width, height, generator and buffer count.
    StyleFileHeader h{};
    h.width = 256;
    h.height = 128;
    h.randomGenerator = 0;
    h.bufferCount = 0;
    struct Case {
        int32_t w, h, generator, buffers;
        MergeRefusal expect;
    } cases[] = {
        {256, 128, 0, 1, MergeRefusal::None},
        {256, 127, 0, 1, MergeRefusal::Size},
        {255, 128, 1, 1, MergeRefusal::Size},
        {256, 128, 1, 1, MergeRefusal::Generator},  // an old file into a subtractive style
        {256, 128, 1, 0, MergeRefusal::Generator},
    };
    // The size check comes first: 255 wide with a different generator reports Size, not Generator.
    for (const Case& c : cases) EXPECT_EQ(CheckMerge(h, c.w, c.h, c.generator, c.buffers), c.expect);
    // A canvas that keeps its size (the plug-in) does not compare sizes.
    EXPECT_EQ(CheckMerge(h, 255, 127, 0, 1, false), MergeRefusal::None);
    EXPECT_EQ(CheckMerge(h, 255, 127, 1, 1, false), MergeRefusal::Generator);
    h.bufferCount = 4;
    // A file with 4 buffers is refused into a current style with 3 and accepted into one with 4.
    EXPECT_EQ(CheckMerge(h, 256, 128, 0, 3), MergeRefusal::Buffers);
    EXPECT_EQ(CheckMerge(h, 256, 128, 0, 4), MergeRefusal::None);
    EXPECT_STREQ(MergeRefusalText(MergeRefusal::Size), "The file does not correspond to the current width and height.");
    EXPECT_STREQ(MergeRefusalText(MergeRefusal::Generator), "File has an another random seed numbers generator.");
    EXPECT_STREQ(MergeRefusalText(MergeRefusal::Buffers),
                 "The number of file's buffer is more than in the current image.");
}

class StyleFileDiskTest : public StyleFileTest {
protected:
    void SetUp() override {
        StyleFileTest::SetUp();
        // mkdtemp replaces the X's in place, so each test gets its own new directory, which
        // TearDown removes with everything in it.
        char tmpl[] = "/tmp/stylefile_test.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        StyleFileTest::TearDown();
    }
    size_t Entries() const {
        // Counts the directory's entries without recursing, which lets a test see whether a
        // temporary file was left behind.
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir_), {}));
    }
    std::string dir_;
};

TEST_F(StyleFileDiskTest, SaveReplacesTheFileOrLeavesItWhole) {
    const Sample sample = MakeSample();
    const std::string path = dir_ + "/style.vef";
    std::string error;
    // The sample written and read back from disk must give its three records.
    ASSERT_TRUE(WriteFileAtomically(path, sample.bytes, error)) << error;
    LoadedStyle s;
    ASSERT_EQ(ReadStyleFile(path, s), StyleError::None);
    EXPECT_EQ(s.records.size(), 3u);
    ::chmod(path.c_str(), 0640);
    const std::vector<uint8_t> other = {1, 2, 3};
    // Overwriting must keep the 0640 mode set before it and leave only the one file in the
    // directory.
    ASSERT_TRUE(WriteFileAtomically(path, other, error)) << error;
    std::vector<uint8_t> back;
    ASSERT_TRUE(ReadWholeFile(path, back));
    EXPECT_EQ(back, other);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Entries(), 1u);

    // A failed save (the name is taken by a folder, or the folder is missing)
    // reports itself and leaves what was there.
    const std::string folder = dir_ + "/taken.vef";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    // A directory under the target name makes the save fail; the error names the path and the
    // directory survives.
    EXPECT_FALSE(WriteFileAtomically(folder, other, error));
    EXPECT_NE(error.find(folder), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_FALSE(WriteFileAtomically(dir_ + "/missing/x.vef", other, error));
    EXPECT_FALSE(error.empty());
    // Two entries means style.vef and the taken.vef directory only.
    EXPECT_EQ(Entries(), 2u);  // no temporary file left behind

    EXPECT_EQ(ReadStyleFile(dir_ + "/none.vef", s), StyleError::UnableToOpen);
    // Opening a missing file and opening a directory both report UnableToOpen.
    EXPECT_EQ(ReadStyleFile(folder, s), StyleError::UnableToOpen);
    EXPECT_STREQ(StyleErrorText(StyleError::UnableToOpen), "Unable to open file.");
}

// What lies under a style file's name is looked at before it is read: a
// pipe is refused without waiting on it, a huge file that is no style file
// is refused by its first bytes, and a style file that could never be held
// in memory by its length, all without reading them.
TEST_F(StyleFileDiskTest, SpecialAndHugeFilesAreRefusedUnread) {
    const Sample sample = MakeSample();
    const std::string pipe = dir_ + "/pipe.vef", zeros = dir_ + "/zeros.vef", huge = dir_ + "/huge.vef";
    // A named pipe, a 3 GiB sparse file, and a 3 GiB sparse file made with the sample's bytes; the
    // budget is 1 GiB.
    ASSERT_TRUE(testkit::MakeFifo(pipe));
    ASSERT_TRUE(testkit::MakeSparseFile(zeros, uint64_t(3) << 30));
    ASSERT_TRUE(testkit::MakeSparseFile(huge, uint64_t(3) << 30, sample.bytes));
    SetMemoryBudget(uint64_t(1) << 30);
    const struct {
        std::string path;
        StyleError error;
    } cases[] = {
        {pipe, StyleError::UnableToOpen},
        {zeros, StyleError::NotSupported},
        {huge, StyleError::TooLarge},
    };
    for (const auto& c : cases) {
        const uint64_t before = testkit::BytesReadSoFar();
        std::vector<uint8_t> bytes;
        // Both the bytes reader and the style reader must return the case's error, without
        // returning any bytes.
        EXPECT_EQ(ReadStyleFileBytes(c.path, bytes), c.error) << c.path;
        EXPECT_TRUE(bytes.empty());
        LoadedStyle s;
        EXPECT_EQ(ReadStyleFile(c.path, s), c.error) << c.path;
        // Each refusal must read fewer bytes than kUnreadFileBytes, whether the file is a pipe or
        // 3 GiB long.
        EXPECT_LT(testkit::BytesReadSoFar() - before, testkit::kUnreadFileBytes) << c.path;
    }
    // The pipe must still be a pipe after all the refused opens.
    EXPECT_TRUE(testkit::IsFifo(pipe));
    StyleFileInfo info;
    EXPECT_FALSE(PeekStyleFile(pipe, info));
    EXPECT_STREQ(StyleErrorText(StyleError::Damaged), "The style file is damaged.");
    EXPECT_STREQ(StyleErrorText(StyleError::TooLarge), "The style file is too large for this computer.");
    EXPECT_EQ(StyleErrorCaption(StyleError::Damaged), nullptr);
    EXPECT_EQ(StyleErrorCaption(StyleError::TooLarge), nullptr);
}

TEST_F(StyleFileDiskTest, PeekShowsTheHeader) {
    const std::string path = dir_ + "/old.vef";
    // A 92-byte version 200 header claiming 17 entries, followed by a single zero word, so the
    // file is 96 bytes. Peek must still succeed, so it checks no more than the header.
    Bytes f = Header({92, 200, 17, 640, 480, 1, "peek"});
    f.I32(0);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, f.b, error));
    StyleFileInfo info;
    ASSERT_TRUE(PeekStyleFile(path, info));
    EXPECT_EQ(info.header.width, 640);
    EXPECT_EQ(info.header.height, 480);
    EXPECT_EQ(info.header.effectCount, 17);
    EXPECT_EQ(info.header.defaultSeamless, 1);
    EXPECT_STREQ(info.header.remark, "peek");
    EXPECT_EQ(info.header.bufferCount, 0);  // not in a 92-byte header
    EXPECT_EQ(info.fileLength, 96);

    const std::string bad = dir_ + "/bad.vef";
    // An 8-byte file whose magic differs in its last byte. Peek must fail and report a length of
    // 0.
    ASSERT_TRUE(WriteFileAtomically(bad, std::vector<uint8_t>{100, 0, 0, 0, 'V', 'E', 'F', '3'}, error));
    EXPECT_FALSE(PeekStyleFile(bad, info));
    EXPECT_EQ(info.fileLength, 0);
    EXPECT_FALSE(PeekStyleFile(dir_ + "/none.vef", info));
}

class StyleInstallTest : public StyleFileTest {
protected:
    void TearDown() override {
        // Frees every current record, resets the counts and the pending Add, sets the buffer count
        // and generator back to 1, and frees the image store before the base cleanup.
        for (EffectRecord* r : g_effectList) FreeRecord(r);
        g_effectList.clear();
        g_seamlessFlags.clear();
        g_effectCount = g_currentEffect = 0;
        g_addingEffect = 0;
        g_bufferCount = 1;
        g_randomGenerator = 1;
        FreeImageStore();
        StyleFileTest::TearDown();
    }
    // A copy of the id 7 default with word 3 set to third, so each entry can be told apart after
    // installing.
    static RecordPtr Plain(int32_t third) {
        RecordPtr r(AllocRecord(28));
        std::memcpy(r.get(), kPlainDefault, 28);
        (*r)[3] = third;
        return r;
    }
};

TEST_F(StyleInstallTest, OpenMergeAndSaveWithAPendingEntry) {
    // The current style: two committed entries and one waiting for Add.
    g_bufferCount = 1;
    // The 6 by 5 image store gives CurrentStyleToSave its canvas size. The test requires false
    // here, as it does from InstallOpenedStyle.
    ASSERT_FALSE(AllocImageStore(6, 5));
    g_randomGenerator = 1;
    for (int32_t v : {1, 2, 3}) g_effectList.push_back(Plain(v).release());
    g_seamlessFlags = {1, 0, 1};
    // Three records but a committed count of 2; g_addingEffect marks the third as pending.
    g_effectCount = 2;
    g_currentEffect = 2;
    g_addingEffect = 1;
    StyleToSave save = CurrentStyleToSave(true, "pending");
    save.bufferCount = 2;
    const std::vector<uint8_t> file = BuildStyleFile(save, 10);
    int32_t count;
    std::memcpy(&count, &file[12], 4);
    // The saved count at offset 12 is 3, so the pending entry is written along with the committed
    // ones.
    EXPECT_EQ(count, 3);

    // Open drops everything, the pending entry included; it comes back committed.
    LoadedStyle s;
    // bufferCount was raised to 2 in the saved form only, so installing must raise g_bufferCount
    // and allocate two buffers.
    ASSERT_EQ(ReadStyle(file, s), StyleError::None);
    ASSERT_FALSE(InstallOpenedStyle(std::move(s)));
    EXPECT_TRUE(s.records.empty());
    EXPECT_EQ(g_effectCount, 3);
    EXPECT_EQ(g_currentEffect, 3);
    EXPECT_EQ(g_addingEffect, 0);
    EXPECT_EQ(g_bufferCount, 2);
    EXPECT_EQ(g_buffers.size(), 2u);
    EXPECT_EQ(g_canvasWidth, 6);
    EXPECT_EQ(g_canvasHeight, 5);
    EXPECT_EQ(g_seamlessFlags, (std::vector<uint8_t>{1, 0, 1}));
    ASSERT_EQ(g_effectList.size(), 3u);
    EXPECT_EQ((*g_effectList[2])[3], 3);

    // Merge appends a file's entries with their own flags.
    const Sample sample = MakeSample();
    // The moved-from style is reused for the next read. The sample is 6 by 5 like the canvas, so
    // Merge must not refuse it.
    ASSERT_EQ(ReadStyle(sample.bytes, s), StyleError::None);
    ASSERT_EQ(CheckMerge(s.header, g_canvasWidth, g_canvasHeight, g_randomGenerator, g_bufferCount),
              MergeRefusal::None);
    // The three sample entries and their flags {1, 0, 1} go after the existing three. The current
    // entry moves to the end and the canvas size does not change.
    AppendMergedStyle(std::move(s));
    EXPECT_EQ(g_effectCount, 6);
    EXPECT_EQ(g_currentEffect, 6);
    EXPECT_EQ(g_seamlessFlags, (std::vector<uint8_t>{1, 0, 1, 1, 0, 1}));
    ASSERT_EQ(g_effectList.size(), 6u);
    EXPECT_EQ(g_effectList[3]->effectId, kPlainId);
    EXPECT_EQ(g_effectList[4]->effectId, kImageFileId);
    EXPECT_EQ(g_effectList[5]->effectId, kFreehandLayerId);
    EXPECT_EQ(g_canvasWidth, 6);
}

TEST(RecentFiles, MoveToTopOrDropTheLast) {
    // Five entries of 260 chars each, so a path can hold at most 259 characters plus its
    // terminating zero.
    char recent[5][260] = {"a", "b", "c", "d", "e"};
    auto list = [&] {
        std::vector<std::string> v;
        for (auto& r : recent) v.emplace_back(r);
        return v;
    };
    // An entry already listed moves to the front and the others keep their order.
    PushRecentFile(recent, "c");
    EXPECT_EQ(list(), (std::vector<std::string>{"c", "a", "b", "d", "e"}));
    PushRecentFile(recent, "new");
    EXPECT_EQ(list(), (std::vector<std::string>{"new", "c", "a", "b", "d"}));
    // Pushing the entry already on top leaves the list unchanged.
    PushRecentFile(recent, "new");
    EXPECT_EQ(list(), (std::vector<std::string>{"new", "c", "a", "b", "d"}));
    // "C" does not match "c", so it is added and pushes out the last entry.
    PushRecentFile(recent, "C");  // case-sensitive
    EXPECT_EQ(list(), (std::vector<std::string>{"C", "new", "c", "a", "b"}));
    // A path too long for an entry stays out rather than being cut.
    char partial[5][260] = {"x"};
    // 260 characters leave no room for the terminator, so the push returns false and the list is
    // unchanged; 259 fit, and "x" moves down to the second entry.
    EXPECT_FALSE(PushRecentFile(partial, std::string(260, 'p')));
    EXPECT_STREQ(partial[0], "x");
    EXPECT_STREQ(partial[1], "");
    EXPECT_TRUE(PushRecentFile(partial, std::string(259, 'p')));
    EXPECT_EQ(std::strlen(partial[0]), 259u);
    EXPECT_STREQ(partial[1], "x");
}

}  // namespace
