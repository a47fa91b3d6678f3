// The words that bound loops (item counts, passes, the sizes the work grows
// with) at both ends of their panels' ranges: pinned pictures on an odd
// canvas, with wrapping off and on, so that bringing hand-made values into
// those ranges never changes a record a panel can make.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "catalogue.h"
#include "descriptor.h"
#include "engine_test_util.h"
#include "executor.h"
#include "record.h"

namespace {

// A kind id, the words written by name over that kind's default record, and the image checksums
// pinned for one run with wrapping off and on. The words go through the kind's descriptor, so a
// case never depends on where a word sits in the record.
struct BoundCase {
    int32_t kind;
    std::initializer_list<std::pair<const char*, int32_t>> words;
    uint32_t clipped, wrapped;  // checksums of the image, seamless off and on
};

// On 33 x 31 pixels: the larger side less one is 32 (the Sprites size). The
// generators composite with Normal (code 12), so that the last items show
// instead of a sum that has reached white.
const BoundCase kCases[] = {
    {kLinesId, {{"amount", 1}, {"blendCode", 12}}, 0xb2b6546du, 0xcb1f5b99u},
    {kLinesId, {{"amount", 5000}, {"blendCode", 12}}, 0x3c54e059u, 0xcb54a08cu},
    {kPointsId, {{"amount", 1}, {"blendCode", 12}}, 0xd3759c99u, 0x8e54ea39u},
    {kPointsId, {{"amount", 5000}, {"blendCode", 12}}, 0x852a5c77u, 0x7bdfce2cu},
    {kCirclesId, {{"amount", 1}, {"blendCode", 12}}, 0x017bd585u, 0x72469a69u},
    {kCirclesId, {{"amount", 5000}, {"blendCode", 12}}, 0x58cd6565u, 0x772305b0u},
    {kRectanglesId, {{"amount", 1}, {"blendCode", 12}}, 0x4d14bc3du, 0x60d78ee5u},
    {kRectanglesId, {{"amount", 5000}, {"blendCode", 12}}, 0x3a9a3036u, 0x1dad757eu},
    {kSplinesId, {{"amount", 1}, {"blendCode", 12}}, 0xf0f121bdu, 0xbdce3765u},
    {kSplinesId, {{"amount", 5000}, {"blendCode", 12}}, 0x8f2005f2u, 0xc54707eeu},
    {kSplinesId, {{"knots", 2}, {"blendCode", 12}}, 0xa0459e94u, 0x6ccdf616u},
    {kSplinesId, {{"knots", 64}, {"blendCode", 12}}, 0x368e48dbu, 0x8451b522u},
    {kSplinesId, {{"quality", 2}, {"blendCode", 12}}, 0x278ee4b8u, 0x85b4cec1u},
    {kSplinesId, {{"quality", 255}, {"blendCode", 12}}, 0xba92a9f5u, 0x407a374au},
    {kWormsId, {{"amount", 1}, {"blendCode", 12}}, 0x0aeee3f8u, 0x3fa050bdu},
    {kWormsId, {{"amount", 5000}, {"blendCode", 12}}, 0x53702f50u, 0x6f30131fu},
    {kTreesId, {{"amount", 1}, {"blendCode", 12}}, 0xb2b6546du, 0x9e8861b9u},
    {kTreesId, {{"amount", 5000}, {"blendCode", 12}}, 0x28ef1e7eu, 0xa23c8b2eu},
    {kTreesId, {{"branches", 1}, {"size", 16}, {"pomp", 100}, {"blendCode", 12}}, 0x180b4eaeu, 0x272ef0e1u},
    {kTreesId, {{"branches", 10}, {"size", 16}, {"pomp", 100}, {"blendCode", 12}}, 0xa8ab4c48u, 0x2eb64832u},
    {kTreesId, {{"pomp", 1}, {"blendCode", 12}}, 0x69187003u, 0x78b555f9u},
    {kTreesId, {{"pomp", 100}, {"blendCode", 12}}, 0x03399b72u, 0x5c48f7bcu},
    {kBlobsId,
     {{"amount", 1}, {"maximumRadius", 8}, {"red", 10}, {"green", 10}, {"blue", 10}, {"fixedColors", 1}},
     0x72cada79u, 0x9f2dde81u},
    {kBlobsId,
     {{"amount", 5000}, {"maximumRadius", 8}, {"red", 10}, {"green", 10}, {"blue", 10}, {"fixedColors", 1}},
     0x3b76123cu, 0xd2b9c0bau},
    {kSpritesId, {{"amount", 1}, {"blendCode", 12}}, 0x162d29a8u, 0x162d29a8u},
    {kSpritesId, {{"amount", 5000}, {"blendCode", 12}}, 0x25326a30u, 0x25326a30u},
    {kSpritesId, {{"spriteSize", 1}, {"blendCode", 12}}, 0x6752d89cu, 0x6752d89cu},
    {kSpritesId, {{"spriteSize", 32}, {"blendCode", 12}}, 0x049ff932u, 0x049ff932u},
    {kSpritesId, {{"spriteSize", 32}, {"fixedSize", 0}, {"blendCode", 12}}, 0xce73567eu, 0xce73567eu},
    {kNoiseId, {{"smoothness", 0}, {"width", 3}, {"height", 3}}, 0x9dee968eu, 0x9dee968eu},
    {kNoiseId, {{"smoothness", 255}, {"width", 3}, {"height", 3}}, 0x818f6bf0u, 0x6504686bu},
    {kThresholdId, {{"smooth", 0}}, 0xa10df84cu, 0xa10df84cu},
    {kThresholdId, {{"smooth", 255}}, 0x4a765b6fu, 0xd34c92d9u},
    {kBlurId, {{"softBlur", 0}, {"hardBlur", 0}}, 0x6752d89cu, 0x6752d89cu},
    {kBlurId, {{"softBlur", 255}}, 0x2f505253u, 0x4fffc3c3u},
    {kBlurId, {{"softBlur", 0}, {"hardBlur", 255}}, 0x5fadc2d1u, 0x7740af3cu},
    {kBlurId, {{"softBlur", 255}, {"hardBlur", 255}}, 0x2f505253u, 0x4fffc3c3u},
    {kGaussianBlurId, {{"radius", 1}, {"poorQuality", 0}}, 0x21d63928u, 0x8d98d4c0u},
    {kGaussianBlurId, {{"radius", 250}, {"poorQuality", 0}}, 0xf5f100f7u, 0x748f671eu},
    {kGaussianBlurId, {{"radius", 250}}, 0x900d06d3u, 0x1b6eaa62u},
    {kUnsharpMaskId, {{"radius", 1}, {"amount", 300}}, 0x35de1f2cu, 0xaea9594bu},
    {kUnsharpMaskId, {{"radius", 50}, {"amount", 300}}, 0x25ced645u, 0x1a545e8cu},
    {kMaximumId, {{"amount", 1}}, 0xa0dfd098u, 0xb967919bu},
    {kMaximumId, {{"amount", 25}}, 0x395af3b5u, 0x15b9e9e4u},
    {kMinimumId, {{"amount", 1}}, 0x0593f464u, 0xd5ff06beu},
    {kMinimumId, {{"amount", 25}}, 0x855d1335u, 0x90dbe189u},
    {kEmbossId, {{"distance", 0}}, 0xaf130190u, 0x2eeb3564u},
    {kEmbossId, {{"distance", 128}}, 0x8889d5b4u, 0xe3a5688fu},
    {kGlassId, {{"smoothness", 1}}, 0x73125113u, 0x6928b4a8u},
    {kGlassId, {{"smoothness", 25}, {"distortion", 32}}, 0x6752d89cu, 0x6752d89cu},
    {kScratchId, {{"fullness", 1}, {"length", 9}}, 0x37c93f04u, 0xb76556a7u},
    {kScratchId, {{"fullness", 100}, {"length", 9}}, 0x93269e01u, 0xea803e37u},
};

// One 33 x 31 store serves every case. Before each run, everything the run reads is set again: the
// record, the image, every buffer, the generators, the wrapping flag and the progress position.
// The checksum then depends only on the case and the seamless setting, whatever ran before.
TEST(PanelBounds, LoopWordsAtTheirPanelsEndsRenderAsPinned) {
    MakeStore(33, 31);
    for (const BoundCase& c : kCases) {
        // An id missing from the catalogue stops the case here, before the word lookups below
        // would go through a null descriptor.
        const KindDesc* kind = FindKind(c.kind);
        ASSERT_NE(kind, nullptr) << c.kind;
        for (int seamless : {0, 1}) {
            // A new default record for each pass, so whatever the first run leaves in its record
            // cannot reach the second run.
            EffectRecord* r = NewDefaultRecord(c.kind);
            ASSERT_NE(r, nullptr);
            // The failure message: the kind id, then each word and its value, e.g. "<id> amount
            // 5000 blendCode 12".
            std::string name = std::to_string(c.kind);
            for (const auto& [word, value] : c.words) {
                // A misspelt or absent word name fails the assert instead of writing some other
                // word. ASSERT returns from the whole test, so the remaining cases are not run.
                const WordDesc* d = FindWord(*kind, word);
                ASSERT_NE(d, nullptr) << word;
                (*r)[d->index] = value;
                name += std::string(" ") + word + " " + std::to_string(value);
            }
            // The image and every buffer are refilled before each run, because earlier runs may
            // have left output in them. Each buffer gets its own seed (19, 20, 21, … by buffer
            // index), different from the image's 7.
            FillPattern(g_image, 7);
            for (int32_t b = 0; b < g_bufferCount; ++b) FillPattern(g_buffers[static_cast<size_t>(b)], 19 + b);
            // Generators are reset and generator 1 is chosen for every run, so each run draws the
            // same sequence the pinned sums were made with.
            ResetRandomGenerators();
            g_randomGenerator = 1;
            g_seamless = static_cast<uint8_t>(seamless);
            g_progressPos = 0;
            RunEffect(r);
            // Several cases pin the same sum for both settings (the Sprites rows, for one). The
            // flag only picks which pinned value to compare against.
            EXPECT_EQ(testkit::Checksum(g_image), seamless ? c.wrapped : c.clipped) << name << " seamless " << seamless;
            // Freed on each pass; each record comes from NewDefaultRecord above.
            FreeRecord(r);
        }
    }
}

}  // namespace
