/*
 * Checks the effect catalogue tables and the lookups over them. It covers the id and dialog sets,
 * how catalogue positions group by category tree node, and id and name lookups with their -1 and
 * null misses. It also checks the blend-mode name and code tables against FindBlendPosition.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "catalogue.h"

TEST(Catalogue, IdsAndDialogsAreUniqueAndComplete) {
    std::set<int> ids, dialogs;
    for (const auto& e : g_effectCatalogue) {
        ids.insert(e.effectId);
        dialogs.insert(e.dialogId);
    }
    // 61 distinct ids with least 0 and greatest 60 means every id from 0 to 60 occurs.
    EXPECT_EQ(ids.size(), 61u);
    EXPECT_EQ(*ids.begin(), 0);
    EXPECT_EQ(*ids.rbegin(), 60);
    EXPECT_EQ(dialogs.size(), 61u);
}

TEST(Catalogue, PositionsAreGroupedByTreeNode) {
    // Tree order of the nodes and the category number each stands for.
    const int nodeCategory[kCategoryNodeCount] = {kCategoryGenerate, kCategoryDeform, kCategorySpecialFx,
                                                  kCategoryFilters,  kCategoryBuffer, kCategoryAdjustColors};
    // Position 0 is outside every node. Node k's entries must directly follow node k-1's, starting
    // at position 1.
    int position = 1, total = 0;
    for (int node = 0; node < kCategoryNodeCount; ++node) {
        total += g_categoryCounts[node];
        for (int k = 0; k < g_categoryCounts[node]; ++k, ++position)
            EXPECT_EQ(g_effectCatalogue[position].category, nodeCategory[node]) << g_effectNames[position];
    }
    // The 60 grouped entries plus the kCategoryNone entry at position 0 make up the 61 ids.
    EXPECT_EQ(total, 60);
    EXPECT_EQ(g_effectCatalogue[0].category, kCategoryNone);
    EXPECT_STREQ(g_categoryNames[2], "Special FX");
}

TEST(Catalogue, LookupsGoThroughTheStoredId) {
    const struct {
        int id;
        int position;
        const char* name;
    } cases[] = {{43, 2, "Points"}, {2, 3, "Circles"}, {0, 0, "Blank"}, {1, 1, "Lines"},
                 {60, 12, "Sprites"}, {32, 60, "HSV"}, {15, 50, "Connect Buffer"}};
    // Ids and positions differ in most cases (id 43 sits at position 2, id 32 at 60), so a lookup
    // that indexed by id would fail. Only ids 0 and 1 match their positions.
    for (const auto& c : cases) {
        EXPECT_EQ(FindCataloguePosition(c.id), c.position);
        EXPECT_STREQ(EffectNameForId(c.id), c.name);
        EXPECT_EQ(FindCataloguePositionByName(c.name), c.position);
    }
    // 61 is one past the greatest id and -1 is below the least.
    for (int bad : {61, -1, 1000}) {
        EXPECT_EQ(FindCataloguePosition(bad), -1);
        EXPECT_EQ(EffectNameForId(bad), nullptr);
    }
    EXPECT_EQ(FindCataloguePositionByName("Nothing"), -1);
}

TEST(Catalogue, BlendComboAndCodes) {
    std::set<int> codes(std::begin(g_blendCodes), std::end(g_blendCodes));
    EXPECT_EQ(codes.size(), 18u);
    EXPECT_EQ(*codes.rbegin(), 17);
    EXPECT_STREQ(g_blendNames[2], "Normal");
    // Combo position 2 holds code 12, so position and code differ and FindBlendPosition must
    // search the codes.
    EXPECT_EQ(g_blendCodes[2], 12);
    EXPECT_EQ(FindBlendPosition(12), 2);
    for (int k = 0; k < kBlendModeCount; ++k) EXPECT_EQ(FindBlendPosition(g_blendCodes[k]), k);
    EXPECT_EQ(FindBlendPosition(18), -1);
    EXPECT_EQ(FindBlendPosition(-1), -1);
}
