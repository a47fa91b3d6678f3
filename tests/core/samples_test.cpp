// The sample styles that ship with the program open, render a real picture
// (not blank, not one colour, not plain noise) and save back unchanged; those
// made from recipes are what their recipes give.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "checksum.h"
#include "catalogue.h"
#include "composite.h"
#include "descriptor.h"
#include "host.h"
#include "imagestore.h"
#include "parallel.h"
#include "random.h"
#include "recipe.h"
#include "render.h"
#include "stylefile.h"

namespace {

std::vector<std::filesystem::path> SampleStyles() {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(VE_SOURCE_DIR) / "resources/styles"))
        if (e.path().extension() == ".vef") files.push_back(e.path());
    return files;
}

// Reads a style and makes it the script on a store of its size; returns the
// script's records (owned by style).
std::vector<EffectRecord*> LoadAsScript(const std::vector<uint8_t>& bytes, LoadedStyle& style) {
    EXPECT_EQ(ReadStyle(bytes, style), StyleError::None);
    EXPECT_FALSE(style.records.empty());
    EXPECT_TRUE(UseAsScript(style));
    return g_effectList;
}

}  // namespace

TEST(SampleStyles, OpenRenderAndSaveBack) {
    const auto files = SampleStyles();
    ASSERT_GE(files.size(), 4u);
    InitBlendTables();
    for (const auto& path : files) {
        SCOPED_TRACE(path.string());
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadWholeFile(path.string(), bytes));
        LoadedStyle style;
        const std::vector<EffectRecord*> list = LoadAsScript(bytes, style);
        g_fullRender = 1;
        GenerateImage();
        // Every style draws a picture: a quarter of it lit at least, many
        // colours, a real spread of brightness, and neighbouring pixels that
        // go together far more than noise's do.
        const PictureMeasures m = MeasurePicture(g_image, g_canvasWidth, g_canvasHeight);
        EXPECT_TRUE(LooksLikeAPicture(m)) << m.distinctColors << " colours, spread " << m.spread
                                          << ", neighbour correlation " << m.neighbourCorrelation << ", lit "
                                          << m.litShare;
        EXPECT_EQ(BuildStyleFile(SaveFormOf(style, list), 5), bytes);
        g_effectList.clear();
        g_effectCount = 0;
    }
    FreeImageStore();
}

namespace {

struct ProgressHost : EngineHost {
    std::vector<int> positions;
    void SetProgressPos(int pos) override { positions.push_back(pos); }
};

uint64_t Hash(const uint8_t* plane) { return testkit::Fnv1a64(plane, static_cast<size_t>(g_imageBytes)); }

}  // namespace

// Each sample style renders the same picture, buffers and progress with one
// thread, with an odd number of threads splitting even small passes, and
// with every processor.
TEST(SampleStyles, SameWithOneThreadOrMany) {
    InitBlendTables();
    ProgressHost host;
    SetHost(&host);
    for (const auto& path : SampleStyles()) {
        SCOPED_TRACE(path.string());
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadWholeFile(path.string(), bytes));
        LoadedStyle style;
        LoadAsScript(bytes, style);
        std::vector<std::vector<uint64_t>> renders;
        for (auto [threads, bandBytes] : {std::pair{1, 0}, std::pair{5, 1}, std::pair{0, 0}}) {
            SetParallelThreads(threads);
            SetParallelMinBandBytes(bandBytes);
            SetRandomSeed(1);  // every render starts from the same generator state
            host.positions.clear();
            RunScript(true);
            std::vector<uint64_t> render{Hash(g_image)};
            for (uint8_t* b : g_buffers) render.push_back(Hash(b));
            for (int p : host.positions) render.push_back(uint64_t(p));
            renders.push_back(render);
        }
        SetParallelThreads(0);
        SetParallelMinBandBytes(0);
        EXPECT_EQ(renders[1], renders[0]);
        EXPECT_EQ(renders[2], renders[0]);
        g_effectList.clear();
        g_effectCount = 0;
    }
    SetHost(nullptr);
    FreeImageStore();
}

// Each sample style's picture, pinned by its checksum: a change that moves
// one byte of what the program shows for a shipped style fails here.
TEST(SampleStyles, PicturesArePinned) {
    const struct {
        const char* file;
        uint32_t image;
    } pinned[] = {
        {"Bubbles.vef", 4219156992u},
        {"Forest.vef", 58821764u},
        {"Sample.vef", 726387277u},
        {"Splines.vef", 444542530u},
    };
    InitBlendTables();
    for (const auto& row : pinned) {
        SCOPED_TRACE(row.file);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadWholeFile((std::filesystem::path(VE_SOURCE_DIR) / "resources/styles" / row.file).string(), bytes));
        LoadedStyle style;
        LoadAsScript(bytes, style);
        SetRandomSeed(1);
        RunScript(true);
        EXPECT_EQ(testkit::Fnv1a32(g_image, static_cast<size_t>(g_imageBytes)), row.image);
        g_effectList.clear();
        g_effectCount = 0;
    }
    FreeImageStore();
}

// What the measures tell apart: a picture passes; blank, one colour, a
// two-colour checkerboard of single pixels and random noise do not.
TEST(SampleStyles, MeasuresTellPicturesFromNoise) {
    constexpr int32_t w = 64, h = 64;
    std::vector<uint8_t> pixels(w * h * 4);
    auto fill = [&](auto colour) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t c = colour(x, y);
                uint8_t* p = &pixels[(y * w + x) * 4];
                p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16), p[3] = 0;
            }
        return MeasurePicture(pixels.data(), w, h);
    };
    uint32_t state = 12345;
    auto noise = [&](int32_t, int32_t) {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    const struct {
        const char* what;
        PictureMeasures m;
        bool picture;
    } cases[] = {
        {"blank", fill([](int32_t, int32_t) { return 0u; }), false},
        {"one colour", fill([](int32_t, int32_t) { return 0x806040u; }), false},
        {"pixel checkerboard", fill([](int32_t x, int32_t y) { return (x + y) % 2 ? 0xffffffu : 0x000000u; }), false},
        {"noise", fill(noise), false},
        {"gradient rings", fill([](int32_t x, int32_t y) {
             const uint32_t v = uint32_t((x - 32) * (x - 32) + (y - 32) * (y - 32)) % 256;
             return v | ((255 - v) << 8) | (uint32_t(x * 4) << 16);
         }), true},
    };
    for (const auto& c : cases) EXPECT_EQ(LooksLikeAPicture(c.m), c.picture) << c.what;
}

// The styles made from recipes are byte for byte what their recipes give,
// and every style is either made from a recipe or pinned above.
TEST(SampleStyles, RecipesGiveTheShippedFiles) {
    const std::filesystem::path styles = std::filesystem::path(VE_SOURCE_DIR) / "resources/styles";
    const std::vector<std::string> recipes = RecipeFiles(VE_SOURCE_DIR "/tools/samplestyles/recipes");
    ASSERT_FALSE(recipes.empty());
    std::set<std::string> made;
    for (const std::string& path : recipes) {
        SCOPED_TRACE(path);
        Recipe recipe;
        std::string error;
        ASSERT_TRUE(LoadRecipeFile(path, recipe, error)) << error;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadWholeFile((styles / (recipe.name + ".vef")).string(), bytes));
        EXPECT_EQ(StyleFileOfRecipe(recipe), bytes);
        made.insert(recipe.name + ".vef");
    }
    const std::set<std::string> pinned = {"Bubbles.vef", "Forest.vef", "Sample.vef", "Splines.vef"};
    for (const auto& path : SampleStyles())
        EXPECT_TRUE(made.count(path.filename().string()) || pinned.count(path.filename().string())) << path;
}

// A recipe names kinds and fields as the program does, and refuses what the
// program would not keep.
TEST(SampleStyles, RecipesAreCheckedAsTheyAreRead) {
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"size 64 64\nGradient Map form=1 factor=32 rgb=#ff8000 blendCode=Normal\nGaussian Blur radius=2 !flat\n", true},
        {"size 64 64\nPattern pattern=1 rgb=#ff8000\n", false},              // no colour words
        {"size 64 64\nClear Image\n", true},
        {"Pattern pattern=1\n", false},                             // no size before the effects
        {"size 64 64\n", false},                                    // no effects
        {"size 64 64\nPatterns pattern=1\n", false},               // no such kind
        {"size 64 64\nPattern colour=3\n", false},                 // no such field
        {"size 64 64\nPattern pattern=one\n", false},              // not a value
        {"size 64 64\nPattern horizontalAmount=1000\n", false},    // outside the clamps on this canvas
        {"size 64 64\nImage File\n", false},                       // pictures are not made here
        {"size 64 64\nseamless maybe\nClear Image\n", false},
    };
    for (const auto& c : cases) {
        Recipe recipe;
        std::string error;
        EXPECT_EQ(ParseRecipe("t", c.text, recipe, error), c.ok) << c.text << error;
    }
    // Flags, colours and the derived seeds.
    Recipe recipe;
    std::string error;
    ASSERT_TRUE(ParseRecipe("t", "size 64 64\nseamless yes\nLines rgb=10,20,30 blendCode=OverColor !flat\n"
                                 "Border color=#102030\nLines\n", recipe, error)) << error;
    ASSERT_EQ(recipe.style.records.size(), 3u);
    EXPECT_EQ(recipe.style.seamlessFlags, (std::vector<uint8_t>{0, 1, 1}));
    const KindDesc& lines = *FindKind(kLinesId);
    const EffectRecord& first = *recipe.style.records[0];
    EXPECT_EQ(first[FindWord(lines, "red")->index], 10);
    EXPECT_EQ(first[FindWord(lines, "blue")->index], 30);
    EXPECT_EQ(first[FindWord(lines, "blendCode")->index], 16);
    EXPECT_EQ((*recipe.style.records[1])[FindWord(*FindKind(kBorderId), "color")->index], 0x302010);
    const int32_t v0 = first[FindWord(lines, "variant")->index], v2 = (*recipe.style.records[2])[FindWord(lines, "variant")->index];
    EXPECT_NE(v0, 0);
    EXPECT_NE(v2, 0);
    EXPECT_NE(v0, v2);
}
