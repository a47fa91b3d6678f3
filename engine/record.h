// Effect records: heap blocks of little-endian int32 words, stored byte for
// byte in style files. Word 0 is the size in bytes, word 1 the stored effect
// id, word 2 the disabled flag; the kind's parameters follow.
#pragma once

#include <cstddef>
#include <cstdint>

struct EffectRecord {
    int32_t size;
    int32_t effectId;
    int32_t disabled;

    // The record's words, head included (words()[3] is the first parameter).
    int32_t* words() { return reinterpret_cast<int32_t*>(this); }
    const int32_t* words() const { return reinterpret_cast<const int32_t*>(this); }
    int32_t& operator[](int i) { return words()[i]; }
    int32_t operator[](int i) const { return words()[i]; }
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(this); }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(this); }
};

// Parts that several record structs share.

// A colour as records, panels and item colours hold it: red, green, blue
// (pixel bytes 2, 1, 0).
struct Rgb {
    int32_t red;
    int32_t green;
    int32_t blue;
};

// The inputs of the final composite: transparency (the opacity), the XY
// offset and the blend code.
struct CompositeWords {
    int32_t transparency;
    int32_t xOffset;
    int32_t yOffset;
    int32_t blendCode;
};

// The record of a kind without parameters (Clear Image, Inversion): one
// unused word.
struct NoParameterRecord {
    EffectRecord head;
    int32_t unused;
};

// A zero-filled record of the given size in bytes (at least 12), with the
// size word set; nullptr when memory runs out or the size is not allowed.
[[nodiscard]] EffectRecord* AllocRecord(size_t bytes);
// A copy of the record's size bytes; nullptr on failure.
[[nodiscard]] EffectRecord* CloneRecord(const EffectRecord* record);
void FreeRecord(EffectRecord* record);
