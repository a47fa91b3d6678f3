// Per-kind descriptor tables: every effect kind lists its record words once
// (index, name, default, clamp rule). Default records, the executor's
// written-back clamps, the style reader's padding of short records and the
// panels all read these tables.
#pragma once

#include <cstdint>
#include <span>

#include "record.h"

// A bound that may follow the canvas: sign x (dim / div) + add.
enum class Dim : uint8_t { Const, Width, Height, Big };
struct Limit {
    Dim dim = Dim::Const;
    int8_t sign = 1;
    int32_t div = 1;
    int32_t add = 0;
};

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
    const char* name;   // the word's name, as the code refers to it
    int32_t def;        // value in the default record
    WordClamp clamp;    // what the executor enforces and writes back
};

struct KindDesc {
    int32_t effectId;
    int32_t sizeBytes;  // fixed record size; the head size for picture kinds
    std::span<const WordDesc> words;
    void (*run)(EffectRecord& record);
    bool picture = false;  // size grows with the stored picture
};

// Clamp rules.
constexpr WordClamp kNoClamp{};
constexpr WordClamp ClampRange(int32_t lo, int32_t hi) {
    WordClamp c;
    c.hasLo = c.hasHi = true;
    c.lo = Limit{Dim::Const, 1, 1, lo};
    c.hi = Limit{Dim::Const, 1, 1, hi};
    return c;
}
constexpr WordClamp ClampMin(int32_t lo) {
    WordClamp c;
    c.hasLo = true;
    c.lo = Limit{Dim::Const, 1, 1, lo};
    return c;
}
constexpr WordClamp ClampMax(int32_t hi) {
    WordClamp c;
    c.hasHi = true;
    c.hi = Limit{Dim::Const, 1, 1, hi};
    return c;
}
// 1 - w .. w - 1 and 1 - h .. h - 1.
constexpr WordClamp ClampOffset(Dim d) {
    WordClamp c;
    c.hasLo = c.hasHi = true;
    c.lo = Limit{d, -1, 1, 1};
    c.hi = Limit{d, 1, 1, -1};
    return c;
}
constexpr WordClamp kClampOffsetX = ClampOffset(Dim::Width);
constexpr WordClamp kClampOffsetY = ClampOffset(Dim::Height);
// At most dim / div + add, compared as unsigned (a negative word becomes the bound).
constexpr WordClamp ClampAtMostUnsigned(Dim d, int32_t div, int32_t add) {
    WordClamp c;
    c.hasHi = true;
    c.unsignedHi = true;
    c.hi = Limit{d, 1, div, add};
    return c;
}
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

// The value of a bound on the current canvas.
int32_t EvaluateLimit(const Limit& limit);
// Applies the kind's clamps in word order, writing the results back.
void ApplyClamps(const KindDesc& kind, EffectRecord& record);

// The kind with this stored id, or nullptr (Blank, unknown, or not built).
const KindDesc* FindKind(int32_t effectId);
// The descriptor of a word of a kind by name, or nullptr.
const WordDesc* FindWord(const KindDesc& kind, const char* name);
// Writes the kind's default record (sizeBytes bytes) into out, which must
// hold that many bytes.
void BuildDefaultRecord(const KindDesc& kind, EffectRecord* out);
// A new heap record holding the kind's defaults; nullptr on failure.
EffectRecord* NewDefaultRecord(int32_t effectId);

// Every kind's table, registered by its family file.
std::span<const KindDesc* const> AllKinds();
