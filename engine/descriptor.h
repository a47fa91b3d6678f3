// Per-kind descriptors. Every effect kind has a record struct of named 32-bit
// fields (its stored layout) and one table that lists each field once with
// its default and its clamp rule. Default records, the executor's
// written-back clamps, the style reader's padding of short records and the
// panels all read these tables; kernels and panels name the fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "record.h"

// One word of a record: its index (the byte offset / 4) and its name.
struct Field {
    int16_t index;
    const char* name;
};

// The name after the last '.', so that a field inside a shared part
// ("composite.xOffset") is known by its own name.
constexpr const char* LeafName(const char* path) {
    const char* leaf = path;
    for (const char* c = path; *c; ++c)
        if (*c == '.') leaf = c + 1;
    return leaf;
}

// The field `member` of the record struct R.
#define VE_FIELD(R, member) (Field{static_cast<int16_t>(offsetof(R, member) / 4), LeafName(#member)})

// A bound that may follow the canvas: sign x (dim / div) + add, the quotient
// rounded up where roundUp is set. Big and Small are the larger and the
// smaller canvas side.
enum class Dim : uint8_t { Const, Width, Height, Big, Small };
struct Limit {
    Dim dim = Dim::Const;
    int8_t sign = 1;
    int32_t div = 1;
    int32_t add = 0;
    bool roundUp = false;
};

// The constant v; sign x (dim / div) + add on the current canvas.
constexpr Limit Fixed(int32_t v) { return Limit{Dim::Const, 1, 1, v}; }
constexpr Limit Canvas(Dim d, int32_t div, int32_t add, int8_t sign = 1) { return Limit{d, sign, div, add}; }

// Bounds that the clamps and the panels' slider ranges share: offsets
// 1 - w .. w - 1 and 1 - h .. h - 1, the whole width or height, the larger
// side and one less.
constexpr Limit kOffsetLoX = Canvas(Dim::Width, 1, 1, -1);
constexpr Limit kOffsetHiX = Canvas(Dim::Width, 1, -1);
constexpr Limit kOffsetLoY = Canvas(Dim::Height, 1, 1, -1);
constexpr Limit kOffsetHiY = Canvas(Dim::Height, 1, -1);
constexpr Limit kWholeWidth = Canvas(Dim::Width, 1, 0);
constexpr Limit kWholeHeight = Canvas(Dim::Height, 1, 0);
constexpr Limit kBig = Canvas(Dim::Big, 1, 0);
constexpr Limit kBigLess1 = Canvas(Dim::Big, 1, -1);

// The most items a generator draws: the top of the panels' "Amount:" slider.
constexpr int32_t kMostItems = 5000;

struct WordClamp {
    bool hasLo = false;
    bool hasHi = false;
    bool unsignedHi = false;  // compare the upper bound as unsigned numbers
    bool upperFirst = false;  // test the upper bound before the lower one
    Limit lo;
    Limit hi;
};

struct WordDesc {
    int16_t index;      // word index in the record (3 and up)
    const char* name;   // the field's name
    int32_t def;        // value in the default record
    WordClamp clamp;    // what the executor enforces and writes back
    // What a run sees of a word that bounds a loop (item counts, passes,
    // sizes the work grows with): at most the panel's largest value, so that
    // no record runs longer than its panel lets it. Applied after the clamp,
    // for the run alone, never written back; a smaller value keeps its
    // meaning (0 or a negative count does nothing).
    WordClamp run;

    constexpr WordDesc(Field f, int32_t d, WordClamp c = {}) : index(f.index), name(f.name), def(d), clamp(c) {}
    constexpr WordDesc(int16_t i, const char* n, int32_t d, WordClamp c = {}) : index(i), name(n), def(d), clamp(c) {}
};
// A row of a descriptor table: field, default, clamp.
#define VE_WORD(R, member, ...) WordDesc(VE_FIELD(R, member), __VA_ARGS__)

struct KindDesc {
    int32_t effectId;
    int32_t sizeBytes;  // fixed record size; the head size for picture kinds
    std::span<const WordDesc> words;
    void (*run)(EffectRecord& record);
    bool picture = false;  // size grows with the stored picture
};

// The record struct R over a record of its kind. R begins with the
// EffectRecord head and consists of int32 fields only.
template <class R>
R& RecordAs(EffectRecord& record) {
    static_assert(std::is_standard_layout_v<R> && offsetof(R, head) == 0 && sizeof(R) % 4 == 0);
    return *reinterpret_cast<R*>(&record);
}
template <class R>
const R& RecordAs(const EffectRecord& record) {
    return RecordAs<R>(const_cast<EffectRecord&>(record));
}

// The number of words with a run range: at most kMostRunWords a kind, and
// none in a picture kind (whose run may replace its record).
constexpr int kMostRunWords = 8;
constexpr int RunWordCount(std::span<const WordDesc> words) {
    int n = 0;
    for (const WordDesc& w : words) n += w.run.hasLo || w.run.hasHi;
    return n;
}

// A kind's descriptor from its record struct and its table: the size is
// sizeof(R); the table must name words in ascending order, from word 3,
// inside the record (checked when the descriptor is built).
template <class R>
constexpr bool TableFits(std::span<const WordDesc> words) {
    int last = 2;
    for (const WordDesc& w : words) {
        if (w.index <= last || w.index * 4 >= static_cast<int>(sizeof(R))) return false;
        last = w.index;
    }
    return true;
}
template <class R, const auto& Words>
constexpr KindDesc Kind(int32_t effectId, void (*run)(EffectRecord&), bool picture = false) {
    static_assert(TableFits<R>(Words), "the table names words outside the record or out of order");
    static_assert(RunWordCount(Words) <= kMostRunWords, "too many run ranges");
    return KindDesc{effectId, static_cast<int32_t>(sizeof(R)), Words, run, picture};
}

// Clamp rules.
constexpr WordClamp kNoClamp{};
constexpr WordClamp ClampRange(int32_t lo, int32_t hi) {
    WordClamp c;
    c.hasLo = c.hasHi = true;
    c.lo = Limit{Dim::Const, 1, 1, lo};
    c.hi = Limit{Dim::Const, 1, 1, hi};
    return c;
}
constexpr WordClamp ClampBetween(Limit lo, Limit hi) {
    WordClamp c;
    c.hasLo = c.hasHi = true;
    c.lo = lo;
    c.hi = hi;
    return c;
}
constexpr WordClamp kClampOffsetX = ClampBetween(kOffsetLoX, kOffsetHiX);
constexpr WordClamp kClampOffsetY = ClampBetween(kOffsetLoY, kOffsetHiY);

// The rows of the shared parts: a CompositeWords part (offsets clamped to
// the canvas) and an Rgb part.
#define VE_COMPOSITE_WORDS(R, part, blendDefault)                                                  \
    VE_WORD(R, part.transparency, 255), VE_WORD(R, part.xOffset, 0, kClampOffsetX),               \
        VE_WORD(R, part.yOffset, 0, kClampOffsetY), VE_WORD(R, part.blendCode, blendDefault)
#define VE_RGB_WORDS(R, part, r, g, b) VE_WORD(R, part.red, r), VE_WORD(R, part.green, g), VE_WORD(R, part.blue, b)
// At most hi, compared as unsigned (a negative word becomes the bound).
constexpr WordClamp ClampAtMostUnsigned(Limit hi) {
    WordClamp c;
    c.hasHi = true;
    c.unsignedHi = true;
    c.hi = hi;
    return c;
}
constexpr WordClamp ClampAtMostUnsigned(Dim d, int32_t div, int32_t add) { return ClampAtMostUnsigned(Canvas(d, div, add)); }
// At most the larger canvas side - 1, compared as unsigned.
constexpr WordClamp kBigMinusOne = ClampAtMostUnsigned(kBigLess1);
// At most dim / div + add, signed.
constexpr WordClamp ClampAtMost(Dim d, int32_t div, int32_t add) {
    WordClamp c;
    c.hasHi = true;
    c.hi = Limit{d, 1, div, add};
    return c;
}
constexpr WordClamp WithLower(WordClamp c, Limit lo) {
    c.hasLo = true;
    c.lo = lo;
    return c;
}
constexpr WordClamp UpperFirst(WordClamp c) {
    c.upperFirst = true;
    return c;
}

// A row whose word bounds a loop: brought to at most hi for the run (and to
// at least lo, where a smaller value would make more work).
constexpr WordDesc RunAtMost(WordDesc w, Limit hi) {
    w.run.hasHi = true;
    w.run.hi = hi;
    return w;
}
constexpr WordDesc RunAtMost(WordDesc w, int32_t hi) { return RunAtMost(w, Fixed(hi)); }
constexpr WordDesc RunWithin(WordDesc w, Limit lo, Limit hi) {
    w.run.hasLo = true;
    w.run.lo = lo;
    return RunAtMost(w, hi);
}
constexpr WordDesc RunWithin(WordDesc w, int32_t lo, int32_t hi) { return RunWithin(w, Fixed(lo), Fixed(hi)); }

// The value of a bound on the current canvas.
int32_t EvaluateLimit(const Limit& limit);
// Applies the kind's clamps in word order, writing the results back.
void ApplyClamps(const KindDesc& kind, EffectRecord& record);
// v brought into the rule's range, the bounds tested in the rule's order.
int32_t Clamped(int32_t v, const WordClamp& c);

// The words of a record with a run range brought into it while the scope
// lasts; the stored values are put back when it ends, so that the record,
// its panel, Copy and the style file keep what was stored.
class RunRangeScope {
public:
    RunRangeScope(const KindDesc& kind, EffectRecord& record);
    ~RunRangeScope();
    RunRangeScope(const RunRangeScope&) = delete;
    RunRangeScope& operator=(const RunRangeScope&) = delete;

private:
    EffectRecord& record_;
    int count_ = 0;
    int16_t index_[kMostRunWords];
    int32_t stored_[kMostRunWords];
};

// The kinds a build runs and the record layouts it keeps. The filter
// plug-in's build has no Sprites and keeps Connect Buffer in its older
// 32-byte layout, without the mask word; the stand-alone program runs every
// kind in its current layout. Defaults, the executor, the style reader and
// the panels all see the kinds through FindKind, so one setting switches them
// together (and both builds can run in one process, one after the other).
struct KindSet {
    bool sprites = true;
    bool connectBufferMask = true;  // false: Connect Buffer records are 32 bytes
};
void SetKindSet(const KindSet& set);
const KindSet& CurrentKindSet();
// Whether a kind of this stored id is part of the set (ids without a
// descriptor count as part of every set).
bool KindSetOffers(const KindSet& set, int32_t effectId);

// The kind with this stored id in the current kind set, or nullptr (Blank,
// unknown, not built, or not part of the set).
const KindDesc* FindKind(int32_t effectId);
// The descriptor of a word of a kind by name, or nullptr.
const WordDesc* FindWord(const KindDesc& kind, const char* name);
// Writes the kind's default record (sizeBytes bytes) into out, which must
// hold that many bytes.
void BuildDefaultRecord(const KindDesc& kind, EffectRecord* out);
// A new heap record holding the kind's defaults; nullptr on failure.
[[nodiscard]] EffectRecord* NewDefaultRecord(int32_t effectId);

// Every kind's table, registered by its family file.
std::span<const KindDesc* const> AllKinds();
