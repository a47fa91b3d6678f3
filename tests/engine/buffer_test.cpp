// Buffer effects and Sprites: the round trips between image and buffers, the
// mask arithmetic, the random draws of Sprites, pinned pictures, and records
// that name no buffer or carry hostile sizes.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "catalogue.h"
#include "fx_buffer.h"
#include "kinds.h"
#include "picture_fixture.h"

using namespace fixture;

namespace {

// Short aliases for the six buffer kind ids, so the case tables below stay one line per case.
constexpr int kClear = kClearImageId, kMove = kMoveToBufferId, kConnect = kConnectBufferId, kAdd = kAddToBufferId,
              kExchange = kExchangeBufferId, kSprites = kSpritesId;

// Writes the same four bytes into every pixel of a plane, which holds g_pixelCount pixels of four
// bytes each. The compositing tests use the last byte (byte 3) to check which plane's byte 3
// survives.
void FillPlane(uint8_t* plane, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    for (int32_t i = 0; i < g_pixelCount; ++i) {
        plane[i * 4 + 0] = b0;
        plane[i * 4 + 1] = b1;
        plane[i * 4 + 2] = b2;
        plane[i * 4 + 3] = b3;
    }
}

// Checksums of the image and of each buffer, in order. The defaulted == compares the image sum and
// the whole vector, so two snapshots differ if any plane changed.
struct Planes {
    uint32_t image;
    std::vector<uint32_t> buffers;
    bool operator==(const Planes&) const = default;
};
// Takes one checksum per plane. Comparing a snapshot taken before a run with one taken after it
// shows whether the effect touched anything at all.
Planes Snapshot() {
    Planes p{Checksum(g_image), {}};
    for (uint8_t* b : g_buffers) p.buffers.push_back(Checksum(b));
    return p;
}

// Canvas with the test picture in the image and different ones in the buffers.
void PictureCanvas(int w, int h) {
    // The tests below index g_buffers 0 to 2 and treat buffer index 3 as naming no buffer.
    Canvas(w, h, 3);
    Picture(g_image, 1);
    // Each buffer gets its own picture seed (100, 101, 102), so an effect that reads the wrong
    // plane gives a different result.
    for (size_t i = 0; i < g_buffers.size(); ++i) Picture(g_buffers[i], 100 + uint32_t(i));
}

// Checks each buffer kind's default record: its byte size, and its words from index 3 on. Words 0
// to 2 are the header: size, id and 0, as the plug-in test spells out.
TEST(BufferKinds, DescriptorTables) {
    struct Case {
        int id, bytes;
        std::vector<int32_t> words;  // words 3 on of the default record
    } cases[] = {
        {kClear, 16, {0}},
        {kMove, 16, {0}},
        {kExchange, 16, {0}},
        {kConnect, 36, {255, 0, 0, 0, 0, 0}},
        {kAdd, 32, {255, 0, 0, 0, 0}},
        {kSprites, 48, {0, 32, 8, 255, 0, 0, 1, 0, 0}},
    };
    // The kind list must have exactly these six entries, so adding a buffer kind fails here until
    // it gets a case.
    EXPECT_EQ(BufferKinds().size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Rec r = KindRecord(c.id);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->size, c.bytes);
        // The 3 skips the three header words, so words[0] of a case is record word 3.
        for (size_t i = 0; i < c.words.size(); ++i) EXPECT_EQ((*r)[3 + int(i)], c.words[i]) << i;
    }
}

// Offsets of 500 and -500 come back clamped into the 15 x 17 canvas; at(r)
// is the part of the record struct R that holds them.
template <class R, class At>
void ExpectOffsetsClampedAndWrittenBack(int id, At at) {
    // On a 15 x 17 canvas, 500 clamps to width - 1 = 14 and -500 to -(height - 1) = -16.
    Canvas(15, 17);
    // The edit sets the offsets through at(r), which must return a reference so the writes land in
    // the record itself.
    Rec r = KindRecord(id, Edit<R>([&](R& r) {
                           at(r).xOffset = 500;
                           at(r).yOffset = -500;
                       }));
    // The test then reads the offsets back from the same record, so RunEffect must store the
    // clamped values in it, not only use them.
    RunEffect(r.get());
    EXPECT_EQ(at(As<R>(r)).xOffset, 14) << id;
    EXPECT_EQ(at(As<R>(r)).yOffset, -16) << id;
}

TEST(BufferKinds, OffsetsClampedAndWrittenBack) {
    // Connect and Add keep their offsets in the composite sub-record; Sprites keeps them in the
    // record itself, so its accessor returns the whole record.
    ExpectOffsetsClampedAndWrittenBack<ConnectBufferRecord>(kConnect, [](auto& r) -> auto& { return r.composite; });
    ExpectOffsetsClampedAndWrittenBack<BufferCompositeRecord>(kAdd, [](auto& r) -> auto& { return r.composite; });
    ExpectOffsetsClampedAndWrittenBack<SpritesRecord>(kSprites, [](auto& r) -> auto& { return r; });
}

// Round trip: Move copies the image into buffer 1, Clear zeroes every image byte, then Connect
// composites buffer 1 back at the default transparency of 255.
TEST(BufferKinds, MoveClearConnectRestoresColourBytes) {
    PictureCanvas(15, 17);
    const auto before = Copy(g_image);
    // bufferIndex counts from 0 here: 1 is g_buffers[1].
    RunKind(kMove, Set(&BufferIndexRecord::bufferIndex, 1));
    EXPECT_TRUE(Same(g_buffers[1], before));
    RunKind(kClear);
    for (int32_t i = 0; i < g_imageBytes; ++i) ASSERT_EQ(g_image[i], 0) << i;
    // With normal blend and full transparency, every colour byte comes back exactly; only byte 3
    // stays at Clear's zero.
    RunKind(kConnect, Edit<ConnectBufferRecord>([](auto& r) {
                r.composite.blendCode = kBlendNormal; r.bufferIndex = 1;
            }));
    // Clear Image zeroed byte 3 and compositing never writes it.
    for (int32_t i = 0; i < g_imageBytes; ++i)
        ASSERT_EQ(g_image[i], i % 4 == 3 ? 0 : before[size_t(i)]) << i;
}

// Exchange swaps the image with buffer 2, so running it twice must restore both planes exactly.
TEST(BufferKinds, ExchangeSwapsAndTwiceRestores) {
    PictureCanvas(15, 17);
    const auto image = Copy(g_image), buffer = Copy(g_buffers[2]);
    RunKind(kExchange, Set(&BufferIndexRecord::bufferIndex, 2));
    EXPECT_TRUE(Same(g_image, buffer));
    EXPECT_TRUE(Same(g_buffers[2], image));
    RunKind(kExchange, Set(&BufferIndexRecord::bufferIndex, 2));
    EXPECT_TRUE(Same(g_image, image));
    EXPECT_TRUE(Same(g_buffers[2], buffer));
}

// Transparency 0 must leave every plane unchanged, whatever the offsets and with seamless off or
// on.
TEST(BufferKinds, ConnectAddWithTransparencyZeroKeepsImage) {
    for (uint8_t seamless : {0, 1}) {
        PictureCanvas(15, 17);
        g_seamless = seamless;
        // The snapshot covers the buffers too, so a write to the source buffer would also fail the
        // test.
        const Planes before = Snapshot();
        RunKind(kConnect, Edit<ConnectBufferRecord>([](auto& r) {
                    r.composite.transparency = 0; r.composite.xOffset = 3; r.composite.yOffset = -2;
                }));
        EXPECT_EQ(Snapshot(), before);
    }
}

// The mask is maskBuffer 3, which is g_buffers[2] (mask numbers count from 1). Filled black, it
// gives the source buffer's colours whatever the transparency, even 0, and even with the subtract
// blend code.
TEST(BufferKinds, BlackMaskGivesTheBuffer) {
    for (int32_t transparency : {0, 128, 255}) {
        SCOPED_TRACE(transparency);
        PictureCanvas(15, 17);
        // Byte 3 of the mask is 77; the expected result ignores it.
        FillPlane(g_buffers[2], 0, 0, 0, 77);
        const auto image = Copy(g_image), buffer = Copy(g_buffers[0]);
        RunKind(kConnect, Edit<ConnectBufferRecord>([&](auto& r) {
                    r.composite.transparency = transparency; r.composite.xOffset = 10;
                    r.composite.blendCode = kBlendSubtract; r.maskBuffer = 3;
                }));
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 15; ++x)
                for (int c = 0; c < 4; ++c) {
                    // Index of pixel (x, y), channel c, in the 15-wide image.
                    const size_t at = size_t((y * 15 + x) * 4 + c);
                    // With xOffset 10, image column x reads buffer column x + 10. That column
                    // exists only for x < 5; columns 5 to 14 have no source and keep the image.
                    const size_t from = size_t((y * 15 + x + 10) * 4 + c);
                    // The last ten columns and byte 3 keep the image.
                    const uint8_t want = (x >= 5 || c == 3) ? image[at] : buffer[from];
                    ASSERT_EQ(g_image[at], want) << x << "," << y << "," << c;
                }
    }
}

// The plug-in's kind set: no Sprites, and Connect Buffer in its 32-byte
// layout, whose kernel never reads a mask word (the record ends before it).
TEST(BufferKinds, ThePlugInsKindSet) {
    // A scope guard: the destructor restores the default kind set even when an ASSERT inside the
    // block returns from the test early, so later tests never see the plug-in set.
    struct KindSetScope {
        KindSetScope() { SetKindSet({.sprites = false, .connectBufferMask = false}); }
        ~KindSetScope() { SetKindSet({}); }
    };
    PictureCanvas(15, 17);
    const auto image = Copy(g_image), buffer = Copy(g_buffers[0]);
    {
        const KindSetScope plugIn;
        EXPECT_EQ(FindKind(kSprites), nullptr);
        EXPECT_FALSE(KindSetOffers(CurrentKindSet(), kSprites));
        EXPECT_TRUE(KindSetOffers(CurrentKindSet(), kConnect));
        // Set also reaches a member nested inside composite, here the blend code.
        Rec r = KindRecord(kConnect, Set(&BufferCompositeRecord::composite, &CompositeWords::blendCode, kBlendNormal));
        ASSERT_TRUE(r);
        // In this set a default Connect record is 32 bytes, 4 fewer than the 36 of the default
        // set, so it has no room for the mask word.
        EXPECT_EQ(r->size, 32);
        // Words: size 32, kind id, 0, transparency 255, x and y offsets 0, blend code, then the
        // buffer index 0.
        EXPECT_EQ(std::vector<int32_t>(r->words(), r->words() + 8),
                  (std::vector<int32_t>{32, kConnect, 0, 255, 0, 0, kBlendNormal, 0}));
        RunEffect(r.get());
        // Normal blend at 255 copies buffer 0's colour bytes; byte 3 keeps the image's value.
        for (int32_t i = 0; i < g_imageBytes; ++i)
            ASSERT_EQ(g_image[i], i % 4 == 3 ? image[size_t(i)] : buffer[size_t(i)]) << i;
        // A Sprites record is skipped: nothing changes.
        FastCopy(g_image, image.data(), image.size());
        // FindKind returns null for Sprites in this set, so the record is built by hand with a
        // full 48-byte Sprites layout.
        Rec sprites(AllocRecord(sizeof(SpritesRecord)));
        sprites->effectId = kSprites;
        RecordAs<SpritesRecord>(*sprites) = SpritesRecord{.head = {48, kSprites, 0}, .variant = 1, .amount = 40,
                                                          .spriteSize = 4, .transparency = 255, .xOffset = 0,
                                                          .yOffset = 0, .fixedSize = 1, .blendCode = kBlendNormal,
                                                          .bufferIndex = 0};
        // Under this set the Sprites record is skipped, so the image must stay equal to the copy
        // just restored.
        RunEffect(sprites.get());
        EXPECT_TRUE(Same(g_image, image));
    }
    // The program's set runs Sprites again and skips a 32-byte Connect Buffer.
    EXPECT_NE(FindKind(kSprites), nullptr);
    // Back under the default set, Connect expects 36 bytes. This 32-byte record is skipped, and
    // the image still matches the copy.
    Rec old(AllocRecord(32));
    old->effectId = kConnect;
    RecordAs<BufferCompositeRecord>(*old).composite.transparency = 255;
    RecordAs<BufferCompositeRecord>(*old).composite.blendCode = kBlendNormal;
    RunEffect(old.get());
    EXPECT_TRUE(Same(g_image, image));
}

// Checks the mask formula on uniform planes: a is the mean of the three mask bytes, alpha is (a x
// transparency) >> 8, and the result is s + (((D - s) x alpha) >> 8). So a white mask pulls toward
// the image and a black one keeps the buffer.
TEST(BufferKinds, MaskArithmetic) {
    // a = (30 + 60 + 90) / 3 = 60; alpha = (60 x 200) >> 8 = 46.
    // s = 10, D = 200: 10 + ((190 x 46) >> 8) = 44.
    // s = 200, D = 10: 200 + ((-190 x 46) >> 8) = 200 - 35 = 165 (rounded down).
    // White mask at 255: alpha = (255 x 255) >> 8 = 254: 10 over 200 gives
    // 10 + (48260 >> 8) = 198, 200 over 10 gives 200 + (-48260 >> 8) = 11.
    struct Case {
        // The three colour bytes of the mask; their mean, not any single byte, sets a.
        uint8_t mask, mask1, mask2;
        int32_t transparency;
        // s is buffer 0's colour, d the image's colour, and want the expected colour on every
        // colour byte.
        uint8_t s, d, want;
    } cases[] = {
        {30, 60, 90, 200, 10, 200, 44},
        {30, 60, 90, 200, 200, 10, 165},
        {255, 255, 255, 255, 10, 200, 198},
        {255, 255, 255, 255, 200, 10, 11},
        {255, 255, 255, 0, 200, 10, 200},
        {255, 255, 255, 9999, 10, 200, 198},  // hand-made transparency limited to 255
    };
    for (const Case& c : cases) {
        // A 3 x 2 canvas is enough, since every pixel is filled the same.
        Canvas(3, 2);
        // g_buffers[1] is maskBuffer 2, because mask numbers count from 1.
        FillPlane(g_buffers[1], c.mask, c.mask1, c.mask2, 0);
        // Byte 3 differs on each plane (mask 0, source 5, image 9), so the check can show that the
        // image keeps its own byte 3.
        FillPlane(g_buffers[0], c.s, c.s, c.s, 5);
        FillPlane(g_image, c.d, c.d, c.d, 9);
        // Only the transparency and mask change from the default record: bufferIndex 0 and offsets
        // 0.
        RunKind(kConnect, Edit<ConnectBufferRecord>([&](auto& r) {
                    r.composite.transparency = c.transparency; r.maskBuffer = 2;
                }));
        for (int32_t i = 0; i < g_imageBytes; ++i)
            ASSERT_EQ(g_image[i], i % 4 == 3 ? 9 : c.want) << int(c.s) << " " << int(c.d);
    }
}

// Add composites the image onto buffer 1, which starts black with byte 3 set to 33. The image and
// the other two buffers must not change.
TEST(BufferKinds, AddToBufferChangesOnlyTheBuffer) {
    PictureCanvas(15, 17);
    FillPlane(g_buffers[1], 0, 0, 0, 33);
    const auto image = Copy(g_image);
    const uint32_t other0 = Checksum(g_buffers[0]), other2 = Checksum(g_buffers[2]);
    // xOffset 3 shifts the picture left by three columns.
    RunKind(kAdd, Edit<BufferCompositeRecord>([](auto& r) { r.composite.xOffset = 3; r.bufferIndex = 1; }));
    EXPECT_TRUE(Same(g_image, image));
    EXPECT_EQ(Checksum(g_buffers[0]), other0);
    EXPECT_EQ(Checksum(g_buffers[2]), other2);
    // Add of the image onto black, shifted left by three, no wrapping.
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 15; ++x)
            for (int c = 0; c < 4; ++c) {
                const uint8_t got = g_buffers[1][(y * 15 + x) * 4 + c];
                // Columns 0 to 11 take image column x + 3. Columns 12 to 14 have no source and
                // stay black. Byte 3 keeps the buffer's 33.
                const uint8_t want = (c == 3) ? 33 : (x < 12 ? image[size_t((y * 15 + x + 3) * 4 + c)] : 0);
                ASSERT_EQ(got, want) << x << "," << y << "," << c;
            }
}

// The state of the selected generator, to compare two runs' draws.
struct GeneratorState {
    // State of the linear generator.
    uint32_t lcg;
    // The subtractive generator's seed, indices, table and initialised flag, all compared by ==.
    SubtractiveState sub;
    // The table is compared bytewise with memcmp, because the struct as a whole has no == of its
    // own.
    bool operator==(const GeneratorState& o) const {
        return lcg == o.lcg && sub.seed == o.sub.seed && sub.a == o.sub.a && sub.b == o.sub.b &&
               sub.initialised == o.sub.initialised &&
               std::memcmp(sub.table, o.sub.table, sizeof sub.table) == 0;
    }
};
// Reads both generators' global state, so a test can compare runs whichever one g_randomGenerator
// selects.
GeneratorState Generator() { return {g_lcgState, g_subtractiveState}; }

// Counts the random draws each sprite takes: 2 with a fixed size (y, then x), 3 with a random size
// (edge, y, x). An amount of 0 or below takes none.
TEST(Sprites, DrawCountsMatchAReplay) {
    struct Case {
        // drawsPerSprite is the draw count the replay expects for each sprite.
        int32_t amount, size, fixed, drawsPerSprite;
    } cases[] = {
        {5, 6, 1, 2}, {5, 6, 0, 3}, {7, 1, 1, 2}, {0, 6, 0, 0}, {-3, 6, 1, 0},
    };
    for (int32_t generator : {1, 0})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << generator << " " << c.amount << " " << c.fixed);
            PictureCanvas(15, 17);
            g_randomGenerator = generator;
            // The record's variant, 4321, seeds the run; the replay below seeds with the same
            // number.
            RunKind(kSprites, Edit<SpritesRecord>([&](auto& r) {
                        r.variant = 4321; r.amount = c.amount; r.spriteSize = c.size; r.fixedSize = c.fixed;
                    }));
            const GeneratorState after = Generator();
            // Resetting before seeding makes the replay start from the same state the effect
            // started from.
            ResetRandomGenerators();
            SetRandomSeed(4321);
            // Random(1000) stands for each draw, whatever bound the effect used. The test passes
            // only if a draw moves the state by the same step whatever its bound.
            for (int32_t i = 0; i < c.amount * c.drawsPerSprite; ++i) Random(1000);
            EXPECT_EQ(Generator(), after);
        }
}

// Edges of 1 or below, or zero sprites, must leave every plane unchanged under either generator,
// with a fixed or a random size.
TEST(Sprites, EdgesOfOneOrNoSpritesDrawNothing) {
    // A negative size draws nothing under both generators (the linear one
    // would take it as a huge unsigned bound).
    for (int32_t generator : {1, 0})
        for (auto [amount, size, fixed] : {std::tuple{40, 1, 1}, {40, 0, 1}, {40, -7, 1}, {40, 1, 0},
                                           {40, -7, 0}, {40, INT32_MIN, 0}, {0, 6, 1}}) {
            PictureCanvas(15, 17);
            g_randomGenerator = generator;
            const Planes before = Snapshot();
            // The structured bindings are copied into named captures, which a lambda needs before
            // C++20.
            RunKind(kSprites, Edit<SpritesRecord>([amount = amount, size = size, fixed = fixed](auto& r) {
                        r.amount = amount; r.spriteSize = size; r.fixedSize = fixed;
                    }));
            EXPECT_EQ(Snapshot(), before) << generator << " " << amount << " " << size << " " << fixed;
        }
}

// Replays a single sprite by hand. Its picture must equal the effect's, and differ from the
// untouched image.
TEST(Sprites, OneSpriteLandsWhereItsDrawsSay) {
    // The edge, then y, then x, each position shifted back by half the edge.
    for (int32_t fixed : {1, 0}) {
        PictureCanvas(15, 17);
        const auto image = Copy(g_image);
        RunKind(kSprites, Edit<SpritesRecord>([&](auto& r) {
                    r.variant = 3; r.amount = 1; r.spriteSize = 11; r.transparency = 200; r.xOffset = 2; r.yOffset = -3;
                    r.fixedSize = fixed; r.blendCode = kBlendDifference;
                }));
        // Keeps the effect's result, then restores the image for the replay.
        const auto got = Copy(g_image);

        std::memcpy(g_image, image.data(), image.size());
        ResetRandomGenerators();
        SetRandomSeed(3);
        // With a fixed size the edge is the record's 11. Otherwise it is Random(11), which gives 5
        // for seed 3.
        const int edge = fixed ? 11 : Random(11);
        // Positions range over the canvas plus one edge, minus half the edge. For a fixed 11:
        // Random(28) - 5 gives y from -5 to 22, so a sprite may hang over any border.
        const int y = Random(17 + edge) - edge / 2;
        const int x = Random(15 + edge) - edge / 2;
        ASSERT_EQ(edge, fixed ? 11 : 5);
        // The replay sets these globals from the record's transparency, offsets and blend code
        // before calling BlitScaledLayer directly.
        g_opacity = 200;
        g_offsetX = 2;
        g_offsetY = -3;
        g_blendCode = kBlendDifference;
        // Draws buffer 0 (the default bufferIndex) scaled to edge x edge at (x, y) on the 15 x 17
        // image.
        BlitScaledLayer(x, y, 15, 17, edge, edge, g_buffers[0], g_image);
        EXPECT_TRUE(Same(g_image, got)) << fixed;
        // Guards against a sprite that changed nothing, which would make the equality above
        // trivially true.
        EXPECT_NE(got, image) << fixed;
    }
}

// Pins one checksum per case and seamless setting, taken of the plane the effect changes. Where
// clip equals wrap, seamless makes no difference to the result.
TEST(BufferKinds, PinnedPictures) {
    // The same Sprites records with either generator.
    const RecordEdit spritesFixed = Edit<SpritesRecord>([](auto& r) {
        // The fixed-size record keeps the default fixedSize of 1.
        r.variant = 777; r.amount = 12; r.spriteSize = 9; r.transparency = 190;
        r.xOffset = 3; r.yOffset = 4; r.blendCode = kBlendMiddle; r.bufferIndex = 1;
    });
    // Same seed and count, but a random size, normal blend and buffer 2 as the source.
    const RecordEdit spritesRandom = Edit<SpritesRecord>([](auto& r) {
        r.variant = 777; r.amount = 12; r.spriteSize = 9; r.transparency = 190;
        r.fixedSize = 0; r.blendCode = kBlendNormal; r.bufferIndex = 2;
    });
    struct Case {
        const char* name;
        int id;
        RecordEdit edit;
        int32_t generator;
        // clip is the checksum with seamless 0, wrap with seamless 1.
        uint32_t clip, wrap;  // image checksums, seamless off and on
        // For Move and Add the result lands in a buffer, so that buffer's checksum is pinned
        // instead of the image's.
        int buffer;           // the plane that changes (-1: the image)
    } cases[] = {
        {"clear", kClear, {}, 1, 0x35b4eb75u, 0x35b4eb75u, -1},
        {"move", kMove, Set(&BufferIndexRecord::bufferIndex, 2), 1, 0xee6b86e1u, 0xee6b86e1u, 2},
        {"exchange", kExchange, Set(&BufferIndexRecord::bufferIndex, 1), 1, 0x2133120fu, 0x2133120fu, -1},
        {"connect", kConnect, Edit<ConnectBufferRecord>([](auto& r) {
             r.composite.transparency = 180; r.composite.xOffset = 4; r.composite.yOffset = -6;
             r.composite.blendCode = kBlendOverlay; r.bufferIndex = 1;
         }),
         1, 0x493de6a7u, 0x2b86d254u, -1},
        {"connect mask", kConnect, Edit<ConnectBufferRecord>([](auto& r) {
             r.composite.transparency = 230; r.composite.xOffset = -5; r.composite.yOffset = 7; r.bufferIndex = 0;
             r.maskBuffer = 3;
         }),
         1, 0x38d7811fu, 0xd7fbb49bu, -1},
        {"add", kAdd, Edit<BufferCompositeRecord>([](auto& r) {
             r.composite.transparency = 150; r.composite.xOffset = -4; r.composite.yOffset = 9;
             r.composite.blendCode = kBlendScreen; r.bufferIndex = 2;
         }),
         1, 0x824fa57cu, 0x0c06e962u, 2},
        {"sprites fixed", kSprites, spritesFixed, 1, 0xa3f384e1u, 0xa3f384e1u, -1},
        {"sprites random", kSprites, spritesRandom, 1, 0x27ca14a1u, 0x27ca14a1u, -1},
        {"sprites fixed lcg", kSprites, spritesFixed, 0, 0xc23246abu, 0xc23246abu, -1},
        {"sprites random lcg", kSprites, spritesRandom, 0, 0x7de53b5cu, 0x7de53b5cu, -1},
    };
    for (const Case& c : cases) {
        uint32_t got[2];
        for (uint8_t seamless : {0, 1}) {
            PictureCanvas(15, 17);
            g_seamless = seamless;
            g_randomGenerator = c.generator;
            RunKind(c.id, c.edit);
            // got[seamless] pairs index 0 with clip and index 1 with wrap.
            got[seamless] = Checksum(c.buffer < 0 ? g_image : g_buffers[size_t(c.buffer)]);
        }
        EXPECT_EQ(got[0], c.clip) << c.name;
        EXPECT_EQ(got[1], c.wrap) << c.name;
    }
}

// A record that names no buffer must change no plane and draw no random number. bufferIndex counts
// from 0 up to 2, and maskBuffer from 1 up to 3, so 3 and 4 respectively are past the end.
TEST(BufferKinds, RecordsNamingNoBufferDoNothing) {
    struct Case {
        int id;
        RecordEdit edit;
    } cases[] = {
        {kMove, Set(&BufferIndexRecord::bufferIndex, 99)},
        {kMove, Set(&BufferIndexRecord::bufferIndex, -1)},
        {kMove, Set(&BufferIndexRecord::bufferIndex, 3)},
        {kExchange, Set(&BufferIndexRecord::bufferIndex, 99)},
        {kExchange, Set(&BufferIndexRecord::bufferIndex, -1)},
        {kExchange, Set(&BufferIndexRecord::bufferIndex, INT32_MIN)},
        {kConnect, Set(&ConnectBufferRecord::bufferIndex, 99)},
        {kConnect, Set(&ConnectBufferRecord::bufferIndex, -1)},
        {kConnect, Set(&ConnectBufferRecord::maskBuffer, 99)},
        {kConnect, Set(&ConnectBufferRecord::maskBuffer, -1)},
        {kConnect, Set(&ConnectBufferRecord::maskBuffer, 4)},
        {kConnect, Set(&ConnectBufferRecord::maskBuffer, INT32_MIN)},
        {kConnect, Edit<ConnectBufferRecord>([](auto& r) { r.bufferIndex = -1; r.maskBuffer = 1; })},
        {kAdd, Set(&BufferCompositeRecord::bufferIndex, 99)},
        {kAdd, Set(&BufferCompositeRecord::bufferIndex, -1)},
        {kSprites, Set(&SpritesRecord::bufferIndex, 99)},
        {kSprites, Set(&SpritesRecord::bufferIndex, -1)},
        {kSprites, Set(&SpritesRecord::bufferIndex, 3)},
    };
    for (const Case& c : cases) {
        PictureCanvas(15, 17);
        const Planes before = Snapshot();
        // Checking the generator state shows that Sprites rejects a bad buffer before it draws
        // anything.
        const GeneratorState generator = Generator();
        RunKind(c.id, c.edit);
        EXPECT_EQ(Snapshot(), before) << c.id;
        EXPECT_EQ(Generator(), generator) << c.id;
    }
}

// Extreme offsets, transparencies, blend codes and sizes, on 1 x 1, 1 x 9, 9 x 1 and 15 x 17
// canvases, under both generators and both seamless settings.
TEST(BufferKinds, OddCanvasesAndHostileRecords) {
    // Run under the sanitizers: nothing may reach outside the planes.
    struct Case {
        int id;
        RecordEdit edit;
    } cases[] = {
        {kClear, {}},
        {kMove, Set(&BufferIndexRecord::bufferIndex, 2)},
        {kExchange, Set(&BufferIndexRecord::bufferIndex, 0)},
        {kConnect, Edit<ConnectBufferRecord>([](auto& r) {
             // The INT32 extremes check that clamping the offsets to the canvas does not overflow.
             r.composite.transparency = 255; r.composite.xOffset = INT32_MAX; r.composite.yOffset = INT32_MIN;
             r.composite.blendCode = kBlendNormal; r.bufferIndex = 2;
         })},
        {kConnect, Edit<ConnectBufferRecord>([](auto& r) {
             // A negative transparency together with a mask.
             r.composite.transparency = -70; r.composite.xOffset = INT32_MIN; r.composite.yOffset = INT32_MAX;
             r.bufferIndex = 1; r.maskBuffer = 3;
         })},
        {kConnect, Edit<ConnectBufferRecord>([](auto& r) {
             r.composite.transparency = INT32_MAX; r.composite.xOffset = 3; r.composite.yOffset = 4;
             // Blend code 99 is not one of the named blend codes.
             r.composite.blendCode = 99; r.bufferIndex = 1;
         })},
        {kAdd, Edit<BufferCompositeRecord>([](auto& r) {
             r.composite.transparency = INT32_MIN; r.composite.xOffset = -9; r.composite.yOffset = 9;
             r.composite.blendCode = -1; r.bufferIndex = 0;
         })},
        {kSprites, Edit<SpritesRecord>([](auto& r) {
             // Sprites much larger than the canvas.
             r.amount = 20; r.spriteSize = 40; r.xOffset = 9; r.yOffset = -9;
         })},
        {kSprites, Edit<SpritesRecord>([](auto& r) {
             r.amount = 20; r.spriteSize = 40; r.fixedSize = 0; r.blendCode = kBlendValue;
         })},
        {kSprites, Edit<SpritesRecord>([](auto& r) { r.amount = 3; r.spriteSize = INT32_MIN; })},
        {kSprites, Edit<SpritesRecord>([](auto& r) { r.amount = 3; r.spriteSize = INT32_MIN; r.fixedSize = 0; })},
        {kSprites, Edit<SpritesRecord>([](auto& r) { r.amount = 3; r.spriteSize = -1; r.fixedSize = 0; })},
        // Huge edges are limited for the run; an unknown blend code keeps
        // these stamps from costing a billion blends each.
        {kSprites, Edit<SpritesRecord>([](auto& r) { r.amount = 3; r.spriteSize = INT32_MAX; r.blendCode = 99; })},
        {kSprites, Edit<SpritesRecord>([](auto& r) {
             r.amount = 3; r.spriteSize = INT32_MAX; r.fixedSize = 0; r.blendCode = 99;
         })},
        {kSprites, Edit<SpritesRecord>([](auto& r) {
             // A large variant seed with the lowest transparency.
             r.variant = 30000; r.amount = 2; r.spriteSize = 100; r.transparency = INT32_MIN;
         })},
    };
    for (auto [w, h] : {std::pair{1, 1}, {1, 9}, {9, 1}, {15, 17}})
        for (int32_t generator : {1, 0})
            for (uint8_t seamless : {0, 1})
                for (const Case& c : cases) {
                    // Each case starts from a fresh canvas and pictures, so cases do not affect
                    // one another.
                    PictureCanvas(w, h);
                    g_seamless = seamless;
                    g_randomGenerator = generator;
                    // Two identical records: r is run, and original keeps the words as built, for
                    // comparison.
                    Rec r = KindRecord(c.id, c.edit);
                    const Rec original = KindRecord(c.id, c.edit);
                    RunEffect(r.get());
                    // Only the clamped words (the offsets) may be written back.
                    for (const WordDesc& d : FindKind(c.id)->words) {
                        const bool clamped = d.clamp.hasLo || d.clamp.hasHi;
                        EXPECT_TRUE(clamped || (*r)[d.index] == (*original)[d.index]) << c.id << " " << d.name;
                    }
                }
}

}  // namespace
