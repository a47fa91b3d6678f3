// The payload the installer carries: the 158 rows of its table with their
// texts, and each embedded file equal to the file it was made from (the
// image library the build links, the help document, the built plug-in and
// the sample styles of resources/styles/).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "install.h"

namespace {

// Rows 3 to 157, in order.
const char* const kStyleNames[] = {
    "2002", "acid_bubbles", "alien", "ancient_pattern", "animation4", "animation7", "animation10", "animation11",
    "animation12", "animation13", "animation14", "antiquity", "arrows", "art", "asphalt", "autumn_foliage",
    "autumn_theme", "background", "background2", "blue_stone", "bones", "border", "boulder", "brick_wall",
    "bricks", "bricks2", "bugs", "bumpy", "button", "cage", "carpet", "cells", "cocoons", "cold", "cords",
    "curtains", "demo", "design", "design2", "dredging", "dried_up_foliage", "fabric", "fall_colors", "fence",
    "fibers", "fiery_storm", "floats", "flower", "flower2", "frame", "frame2", "frost", "fun", "fun2", "furs",
    "geometric", "glass", "gold", "grass", "grass2", "grass3", "ground", "ground2", "ground3", "ground4",
    "holes", "icon1", "icon2", "inflatable_tubes", "ink", "inside_the_robot", "kaleidoscope", "kaleidoscope1",
    "kaleidoscope2", "kaleidoscope3", "kaleidoscope4", "kaleidoscope5", "kaleidoscope6", "kaleidoscope7",
    "kaleidoscope8", "label", "label2", "landscape", "matrix", "metal", "metallic", "molecular", "molecular2",
    "molecular3", "molecular4", "moon_landscape", "moonman", "mosaic", "moss_stone", "motion_picture", "nature",
    "neon_text", "night", "old_photo", "old_wall", "k_symbol", "paper_clips", "papyruses", "pattern", "pattern2",
    "pattern3", "petrifaction", "pimples", "pinion", "plastic", "points", "porous", "ragged_wall", "rind",
    "rind2", "rivet", "robot_heart", "rust", "scales", "shabby_stone", "snow", "snow2", "snowflake", "stone",
    "stone_wall", "stones", "stroke", "tablet", "technology", "text", "the_weight", "thrickets", "track",
    "tubes", "tutorial1", "tutorial2", "tutorial3", "underwater_ground", "velvet", "visual_tutorial1",
    "visual_tutorial2", "visual_tutorial3", "visual_tutorial4", "volumetric", "volumetric_circles", "wall",
    "waterworld", "wires2", "wood", "wood2", "wood3", "wood_chipboard", "wooden", "woodland", "worms",
};

std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The four-iterator std::equal also compares lengths, so a truncated or overlong embed does not
// match.
bool Equal(std::span<const uint8_t> embedded, const std::vector<uint8_t>& file) {
    return std::equal(embedded.begin(), embedded.end(), file.begin(), file.end());
}

TEST(Payload, HasTheRowsOfTheTableInOrder) {
    // 158 rows are the library, the help and the plug-in, then the 155 sample styles.
    ASSERT_EQ(g_installFileCount, 158u);
    ASSERT_EQ(std::size(kStyleNames), 155u);
    EXPECT_STREQ(g_installFiles[0].text, "win freeimage.dll");
    EXPECT_STREQ(g_installFiles[1].text, "prg ve.chm");
    EXPECT_STREQ(g_installFiles[2].text, "sdr veplugin.8bf");
    for (size_t k = 3; k < g_installFileCount; ++k)
        EXPECT_EQ(g_installFiles[k].text, std::string("prg ") + kStyleNames[k - 3] + ".vef") << k;
    // Every row's name must be a plain file name, and every row must have a destination when a
    // plug-in folder is ticked.
    for (const InstallEntry& row : InstallFiles()) {
        EXPECT_TRUE(IsPlainFileName(EntryFileName(row))) << row.text;
        EXPECT_TRUE(DestinationOf(row, "/x/Plugins", {"/w/", "/p/Tobrind/"})) << row.text;
    }
}

TEST(Payload, EmbedsTheBuiltFiles) {
    const struct {
        int id;
        const char* file;
    } rows[] = {{10000, VE_IMAGE_LIBRARY_FILE}, {10001, VE_HELP_FILE}, {10002, VE_PLUGIN_FILE}};
    for (const auto& r : rows) {
        const auto embedded = FindEmbeddedResource(r.id);
        ASSERT_TRUE(embedded) << r.id;
        const std::vector<uint8_t> file = FileBytes(r.file);
        // Without this check, an empty embed would match a missing build file.
        ASSERT_FALSE(file.empty()) << r.file;
        EXPECT_TRUE(Equal(*embedded, file)) << r.file;
    }
    // The library is the file itself, not a link to it.
    EXPECT_FALSE(std::filesystem::is_symlink(VE_IMAGE_LIBRARY_FILE));
}

TEST(Payload, EmbedsEachSampleStyleThatIsThere) {
    const std::filesystem::path styles = std::filesystem::path(VE_SOURCE_DIR) / "resources/styles";
    for (size_t k = 3; k < g_installFileCount; ++k) {
        const std::filesystem::path file = styles / EntryFileName(g_installFiles[k]);
        const auto embedded = FindEmbeddedResource(kPayloadFirstId + static_cast<int>(k));
        // A style is embedded exactly when its source file exists, so adding or removing a file
        // under resources/styles without a rebuild fails here.
        ASSERT_EQ(embedded.has_value(), std::filesystem::is_regular_file(file)) << file;
        if (embedded) {
            EXPECT_TRUE(Equal(*embedded, FileBytes(file))) << file;
        }
    }
    // The ids just past the last row and just before the first row carry nothing.
    EXPECT_FALSE(FindEmbeddedResource(kPayloadFirstId + 158));
    EXPECT_FALSE(FindEmbeddedResource(kPayloadFirstId - 1));
}

}  // namespace
