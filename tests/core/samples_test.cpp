// The sample styles that ship with the program open, render and save back
// unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <vector>

#include "checksum.h"
#include "composite.h"
#include "host.h"
#include "imagestore.h"
#include "parallel.h"
#include "random.h"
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
    g_bufferCount = style.bufferCount;
    EXPECT_FALSE(AllocImageStore(style.width, style.height));
    std::vector<EffectRecord*> list;
    for (auto& r : style.records) list.push_back(r.get());
    g_effectList = list;
    g_effectCount = static_cast<int32_t>(list.size());
    g_addingEffect = 0;
    g_seamlessFlags = style.seamlessFlags;
    g_randomGenerator = style.randomGenerator;
    return list;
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
        // Every style draws something.
        int lit = 0;
        for (int32_t i = 0; i < g_imageBytes; i += 4) lit += (g_image[i] | g_image[i + 1] | g_image[i + 2]) != 0;
        EXPECT_GT(lit, g_pixelCount / 4);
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
    const auto files = SampleStyles();
    ASSERT_EQ(files.size(), std::size(pinned));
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
