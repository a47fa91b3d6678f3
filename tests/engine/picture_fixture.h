// Shared helpers of the effect tests: a fresh canvas, a fixed test picture,
// records built from a kind's defaults, and a checksum of a whole plane.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "composite.h"
#include "descriptor.h"
#include "engine_test_util.h"
#include "executor.h"
#include "imagestore.h"
#include "kindrecord.h"
#include "random.h"
#include "record.h"

namespace fixture {

// The kit's canvas: a black w x h canvas with `buffers` black buffers and
// every engine global at its start (subtractive generator, wrapping off,
// progress at 0, no style size).
inline void Canvas(int w, int h, int buffers = 3) { testkit::UseCanvas(w, h, buffers); }

// Fills every byte of the plane's pixels (byte 3 too) from a seeded LCG.
inline void Picture(uint8_t* plane, uint32_t seed) { testkit::FillSeeded(plane, seed); }

using testkit::Checksum;

inline std::vector<uint8_t> Copy(const uint8_t* plane) { return {plane, plane + g_imageBytes}; }
inline bool Same(const uint8_t* plane, const std::vector<uint8_t>& copy) {
    return std::vector<uint8_t>(plane, plane + g_imageBytes) == copy;
}

// Records are the kind's defaults changed through the record structs
// (kindrecord.h), never words by index.
using testkit::As;
using testkit::Edit;
using testkit::KindRecord;
using testkit::Rec;
using testkit::RecordEdit;
using testkit::RecordField;
using testkit::RunKind;
using testkit::Set;

// A family's default records: size and parameter words of each kind, and
// no kind of the family left out.
struct DefaultCase {
    int32_t effectId, bytes;
    std::vector<int32_t> words;  // words 3 on
};
inline void ExpectDefaultRecords(std::span<const KindDesc> family, const std::vector<DefaultCase>& cases) {
    EXPECT_EQ(family.size(), cases.size());
    for (const DefaultCase& c : cases) {
        Canvas(8, 8);
        Rec r = KindRecord(c.effectId);
        ASSERT_TRUE(r) << c.effectId;
        EXPECT_EQ(r->size, c.bytes) << c.effectId;
        EXPECT_EQ(std::vector<int32_t>(r->words() + 3, r->words() + std::min(c.bytes, r->size) / 4), c.words)
            << c.effectId;
    }
}

// A picture checksum per case on a 37 x 29 canvas, with wrapping off and on.
struct PinnedCase {
    int32_t effectId;
    RecordEdit edit;
    uint32_t sums[2];  // seamless off, on
};
inline void ExpectPinnedPictures(const std::vector<PinnedCase>& cases) {
    for (const PinnedCase& c : cases)
        for (uint8_t seamless : {0, 1}) {
            Canvas(37, 29);
            g_seamless = seamless;
            Picture(g_image, 21);
            RunKind(c.effectId, c.edit);
            EXPECT_EQ(Checksum(g_image), c.sums[seamless]) << "kind " << c.effectId << " seamless " << int(seamless);
        }
}

}  // namespace fixture
