// The sample styles that ship with the program open, render and save back
// unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "composite.h"
#include "config.h"
#include "imagestore.h"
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
        ASSERT_EQ(ReadStyle(bytes, style), StyleError::None);
        ASSERT_FALSE(style.records.empty());
        g_bufferCount = style.bufferCount;
        ASSERT_FALSE(AllocImageStore(style.width, style.height));
        std::vector<EffectRecord*> list;
        for (auto& r : style.records) list.push_back(r.get());
        g_effectList = list;
        g_effectCount = static_cast<int32_t>(list.size());
        g_addingEffect = 0;
        g_seamlessFlags = style.seamlessFlags;
        g_randomGenerator = style.randomGenerator;
        g_config.autoGenerate = 1;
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
