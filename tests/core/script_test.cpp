// The headless script model: the pending entry, Add, Cancel, State, Remove,
// moving, Copy and Paste, and the full-or-incremental run choice.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "catalogue.h"
#include "checksum.h"
#include "composite.h"
#include "config.h"
#include "defaults.h"
#include "descriptor.h"
#include "host.h"
#include "imagestore.h"
#include "picture.h"
#include "random.h"
#include "render.h"
#include "script.h"

namespace {

constexpr int32_t kUnknownId = 999;
constexpr int kW = 12, kH = 10;

using testkit::Fnv1a32;

// An Image File record of the current canvas whose picture is a pattern
// chosen by seed.
EffectRecord* PictureRecord(int seed) {
    const size_t bytes = kPictureHeadBytes + static_cast<size_t>(g_imageBytes);
    EffectRecord* r = AllocRecord(bytes);
    BuildDefaultRecord(*FindKind(kImageFileId), r);
    r->size = static_cast<int32_t>(bytes);
    uint8_t* p = r->bytes() + kPictureHeadBytes;
    for (int i = 0; i < g_imageBytes; ++i) p[i] = static_cast<uint8_t>((i * (seed + 3)) % 97);
    return r;
}

// A plain record: id and a marker word, so entries can be told apart.
EffectRecord* PlainRecord(int32_t id, int32_t marker, size_t bytes = 40) {
    EffectRecord* r = AllocRecord(bytes);
    r->effectId = id;
    r->words()[3] = marker;
    return r;
}

// The program's Auto Generate setting as the render pass sees it.
struct AutoGenerateHost : EngineHost {
    bool AutoGenerate() override { return g_config.autoGenerate == 1; }
};

class ScriptModel : public ::testing::Test {
protected:
    AutoGenerateHost host;
    void SetUp() override {
        SetHost(&host);
        InitBlendTables();
        g_bufferCount = 2;
        ASSERT_FALSE(AllocImageStore(kW, kH));
        ResetRandomGenerators();
        ResetDefaultRecords();
        // Lines gets a known default of 40 bytes, as its panel would store.
        EffectRecord* lines = PlainRecord(kLinesId, 0, 40);
        AppendDefaultRecord(lines);
        FreeRecord(lines);
        g_config.autoGenerate = 1;
        ResetScriptState();
        ResetRenderState();
        g_lastTreeText = "Generate";
        g_fullRender = 1;
    }
    void TearDown() override {
        ResetScriptState();
        ResetDefaultRecords();
        FreeImageStore();
        SetHost(nullptr);
    }

    // The tree selection of an effect as the main window runs it, with the
    // panel appending `record` (nullptr: the allocation failed).
    bool ChooseEffect(const char* name, EffectRecord* record, uint8_t seamless = 0) {
        ScriptNoteTreeSelection(name);
        const bool wasPending = ScriptBeginPending();
        g_addFailed = record ? 0 : 1;
        if (record) g_effectList.push_back(record);
        if (!ScriptPendingCreated()) return false;
        ScriptPendingInserted(wasPending, seamless);
        return true;
    }
    void AddEffect(const char* name, EffectRecord* record, uint8_t seamless = 0) {
        ASSERT_TRUE(ChooseEffect(name, record, seamless));
        ASSERT_TRUE(ScriptCommitPending());
    }
    std::vector<int32_t> Markers() const {
        std::vector<int32_t> m;
        for (const EffectRecord* r : g_effectList) m.push_back(r->words()[3]);
        return m;
    }
    std::vector<uint8_t> Flags(size_t n) const {
        return {g_seamlessFlags.begin(), g_seamlessFlags.begin() + static_cast<ptrdiff_t>(n)};
    }
};

TEST_F(ScriptModel, ChoosingAnotherKindReplacesThePendingEntry) {
    ASSERT_TRUE(ChooseEffect("Lines", PlainRecord(kLinesId, 1)));
    EXPECT_EQ(g_pendingEffect, 1);
    EXPECT_EQ(g_addingEffect, 1);
    EXPECT_EQ(g_currentEffect, 0);
    EXPECT_EQ(g_fullRender, 0);  // incremental over the cache
    ASSERT_TRUE(ChooseEffect("Circles", PlainRecord(kCirclesId, 2), 1));
    ASSERT_EQ(g_effectList.size(), 1u);  // the Lines record is freed (leak check)
    EXPECT_EQ(g_effectList[0]->effectId, kCirclesId);
    EXPECT_EQ(g_effectCount, 0);
    EXPECT_EQ(g_seamlessFlags[0], 1);

    // A category drops it.
    ScriptNoteTreeSelection("Deform");
    EXPECT_EQ(g_treeEffectSelected, 0);
    EXPECT_TRUE(ScriptDropPending(g_pendingWasBufferEffect == 1));
    EXPECT_TRUE(g_effectList.empty());
    EXPECT_EQ(g_pendingEffect, 0);
    EXPECT_EQ(g_addingEffect, 0);
}

TEST_F(ScriptModel, FailedAllocationLeavesNothingPending) {
    AddEffect("Lines", PlainRecord(kLinesId, 1));
    ASSERT_TRUE(ChooseEffect("Lines", PlainRecord(kLinesId, 2)));
    EXPECT_FALSE(ChooseEffect("Circles", nullptr));
    EXPECT_EQ(g_pendingEffect, 0);
    EXPECT_EQ(g_addingEffect, 0);
    EXPECT_EQ(Markers(), std::vector<int32_t>{1});
    EXPECT_FALSE(ScriptCommitPending());
    EXPECT_EQ(g_effectCount, 1);
}

TEST_F(ScriptModel, AddCommitsAndCachesTheImage) {
    ASSERT_TRUE(ChooseEffect("Image File", PictureRecord(1)));
    GenerateImage();
    ASSERT_TRUE(ScriptCommitPending());
    EXPECT_EQ(g_effectCount, 1);
    EXPECT_EQ(g_currentEffect, 1);
    EXPECT_EQ(g_pendingEffect, 0);
    EXPECT_EQ(g_addingEffect, 0);
    EXPECT_EQ(std::memcmp(g_cachedImage, g_image, static_cast<size_t>(g_imageBytes)), 0);
    EXPECT_FALSE(ScriptCommitPending());  // nothing pending: Add does nothing
    EXPECT_EQ(g_effectCount, 1);
}

// Buffer effects make the render after adding, replacing or dropping them full.
TEST_F(ScriptModel, BufferEffectsForceFullRuns) {
    struct Step {
        const char* name;
        int32_t id;
        uint8_t full;
    };
    const Step steps[] = {
        {"Lines", kLinesId, 0},
        {"Move to Buffer", kMoveToBufferId, 1},  // a buffer effect
        {"Lines", kLinesId, 1},                  // replaces a buffer effect
        {"Circles", kCirclesId, 0},
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(ChooseEffect(s.name, PlainRecord(s.id, 0)));
        EXPECT_EQ(g_fullRender, s.full) << s.name;
    }
    // Cancel of Move to Buffer.
    ASSERT_TRUE(ChooseEffect("Move to Buffer", PlainRecord(kMoveToBufferId, 0)));
    g_fullRender = 0;
    EXPECT_TRUE(ScriptDropPending(IsBufferEffectName(g_lastTreeText)));
    EXPECT_EQ(g_fullRender, 1);
    // A category after a pending buffer effect.
    ASSERT_TRUE(ChooseEffect("Exchange Buffer", PlainRecord(kExchangeBufferId, 0)));
    g_fullRender = 0;
    ScriptNoteTreeSelection("Buffer");
    EXPECT_EQ(g_pendingWasBufferEffect, 1);
    EXPECT_TRUE(ScriptDropPending(g_pendingWasBufferEffect == 1));
    EXPECT_EQ(g_fullRender, 1);
}

TEST_F(ScriptModel, CancellingTheOnlyEntryClearsTheImage) {
    ASSERT_TRUE(ChooseEffect("Image File", PictureRecord(1)));
    GenerateImage();
    g_pendingEffect = 0;  // Cancel clears it before the tree moves
    EXPECT_TRUE(ScriptDropPending(false));
    EXPECT_TRUE(g_effectList.empty());
    EXPECT_TRUE(ScriptClearIfEmpty());
    for (int i = 0; i < g_imageBytes; ++i) ASSERT_EQ(g_image[i], 0);
    EXPECT_EQ(g_displayOnly, 1);
    EXPECT_FALSE(ScriptDropPending(false));  // nothing left to drop
}

// Incremental runs put only the pending entry over the cached image; a full
// run gives the same picture from scratch.
TEST_F(ScriptModel, IncrementalRunMatchesTheFullRun) {
    AddEffect("Image File", PictureRecord(1));
    g_fullRender = 1;
    GenerateImage();
    ASSERT_TRUE(ChooseEffect("Image File", PictureRecord(2)));  // caches the full run's image
    ASSERT_EQ(g_fullRender, 0);
    GenerateImage();
    const uint32_t incremental = Fnv1a32(g_image, static_cast<size_t>(g_imageBytes));
    ScriptCommitPending();
    g_fullRender = 1;
    GenerateImage();
    EXPECT_EQ(Fnv1a32(g_image, static_cast<size_t>(g_imageBytes)), incremental);

    // Selecting a row marks the next run full; the row shown last is not shown again.
    g_fullRender = 0;
    EXPECT_TRUE(ScriptSelectRow(0));
    EXPECT_EQ(g_fullRender, 1);
    EXPECT_EQ(g_currentEffect, 0);
    EXPECT_EQ(g_shownRow, 0);
    EXPECT_FALSE(ScriptSelectRow(0));
    EXPECT_FALSE(ScriptSelectRow(2));
    EXPECT_FALSE(ScriptSelectRow(-1));
}

// Choosing an effect after a full run refreshes the cache from the image.
TEST_F(ScriptModel, PendingAfterFullRunRefreshesTheCache) {
    AddEffect("Image File", PictureRecord(1));
    g_fullRender = 1;
    GenerateImage();
    FillBytes(g_cachedImage, 0x33, static_cast<size_t>(g_imageBytes));
    ASSERT_TRUE(ChooseEffect("Lines", PlainRecord(kLinesId, 0)));
    EXPECT_EQ(std::memcmp(g_cachedImage, g_image, static_cast<size_t>(g_imageBytes)), 0);
}

// With Auto Generate off, Add caches an image that was never rendered; the
// cache is rebuilt before the first incremental run.
TEST_F(ScriptModel, RebuiltCacheUnderlaysThePendingEntry) {
    g_config.autoGenerate = 0;
    AddEffect("Image File", PictureRecord(1));
    ASSERT_TRUE(ChooseEffect("Image File", PictureRecord(2)));
    GenerateImage();  // nothing runs
    g_config.autoGenerate = 1;
    ScriptRebuildCache();
    EXPECT_EQ(g_fullRender, 0);
    EXPECT_EQ(g_addingEffect, 1);
    GenerateImage();
    const uint32_t incremental = Fnv1a32(g_image, static_cast<size_t>(g_imageBytes));
    g_fullRender = 1;
    GenerateImage();
    EXPECT_EQ(Fnv1a32(g_image, static_cast<size_t>(g_imageBytes)), incremental);
}

TEST_F(ScriptModel, StateTogglesAndNeedsAValidRow) {
    AddEffect("Lines", PlainRecord(kLinesId, 1));
    AddEffect("Lines", PlainRecord(kLinesId, 2));
    for (int32_t bad : {-1, 2, 5}) EXPECT_FALSE(ScriptToggleState(bad)) << bad;
    g_fullRender = 0;
    ASSERT_TRUE(ScriptToggleState(1));
    EXPECT_EQ(g_effectList[1]->disabled, 1);
    EXPECT_EQ(g_currentEffect, -1);
    EXPECT_EQ(g_shownRow, -1);
    EXPECT_EQ(g_fullRender, 1);
    ASSERT_TRUE(ScriptToggleState(1));
    EXPECT_EQ(g_effectList[1]->disabled, 0);
    // With a pending entry, its row is not a committed one.
    ASSERT_TRUE(ChooseEffect("Lines", PlainRecord(kLinesId, 3)));
    EXPECT_FALSE(ScriptToggleState(2));
    EXPECT_FALSE(ScriptRemove(2));
    EXPECT_FALSE(ScriptCopy(2, "Lines"));
}

TEST_F(ScriptModel, RemoveShiftsTheSeamlessFlags) {
    AddEffect("Lines", PlainRecord(kLinesId, 1), 1);
    AddEffect("Lines", PlainRecord(kLinesId, 2), 0);
    AddEffect("Lines", PlainRecord(kLinesId, 3), 1);
    EXPECT_FALSE(ScriptRemove(3));
    EXPECT_FALSE(ScriptRemove(-1));
    ASSERT_TRUE(ScriptRemove(0));
    EXPECT_EQ(Markers(), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(Flags(3), (std::vector<uint8_t>{0, 1, 0}));
    EXPECT_EQ(g_effectCount, 2);
    EXPECT_EQ(g_currentEffect, 2);
    EXPECT_EQ(g_seamlessFlags.size(), static_cast<size_t>(kSeamlessFlagCount));
    EXPECT_FALSE(ScriptClearIfEmpty());
    ASSERT_TRUE(ScriptRemove(1));
    ASSERT_TRUE(ScriptRemove(0));
    EXPECT_EQ(g_effectCount, 0);
    EXPECT_TRUE(ScriptClearIfEmpty());
}

TEST_F(ScriptModel, MoveEntry) {
    struct Case {
        int32_t from, target;
        std::vector<int32_t> order;
        int32_t to;
    };
    const Case cases[] = {
        {0, 3, {2, 3, 1}, 2},   // below the last row
        {0, 2, {2, 1, 3}, 1},
        {2, 0, {3, 1, 2}, 0},
        {1, 1, {1, 2, 3}, 1},   // on itself
        {1, 2, {1, 2, 3}, 1},   // just below itself
        {2, 99, {1, 2, 3}, 2},  // past the end: after the last
    };
    for (const Case& c : cases) {
        AddEffect("Lines", PlainRecord(kLinesId, 1), 1);
        AddEffect("Lines", PlainRecord(kLinesId, 2), 0);
        AddEffect("Lines", PlainRecord(kLinesId, 3), 0);
        g_fullRender = 0;
        EXPECT_EQ(ScriptMoveEntry(c.from, c.target), c.to);
        EXPECT_EQ(Markers(), c.order) << c.from << " -> " << c.target;
        EXPECT_EQ(g_currentEffect, c.to);
        EXPECT_EQ(g_fullRender, 1);
        // The seamless flag travels with entry 1.
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(g_seamlessFlags[i], c.order[i] == 1 ? 1 : 0);
        TearDown();
        SetUp();
    }
    EXPECT_EQ(ScriptMoveEntry(0, 0), -1);  // empty script
}

TEST_F(ScriptModel, CopyAndPasteInFrontOfTheCurrentEntry) {
    AddEffect("Lines", PlainRecord(kLinesId, 1));
    AddEffect("Lines", PlainRecord(kLinesId, 2));
    AddEffect("Lines", PlainRecord(kLinesId, 3), 1);
    EXPECT_EQ(ScriptPaste(), -1);  // nothing held
    EXPECT_FALSE(ScriptCopy(3, "Lines"));
    EXPECT_FALSE(ScriptCopy(-1, "Lines"));
    ASSERT_TRUE(ScriptCopy(2, "Lines"));
    EXPECT_EQ(g_copiedRowText, "Lines");
    EXPECT_EQ(g_copiedSeamless, 1);
    EXPECT_NE(g_copiedRecord, g_effectList[2]);
    ASSERT_TRUE(ScriptSelectRow(0));
    g_fullRender = 0;
    ASSERT_EQ(ScriptPaste(), 0);
    EXPECT_EQ(Markers(), (std::vector<int32_t>{3, 1, 2, 3}));
    EXPECT_EQ(Flags(4), (std::vector<uint8_t>{1, 0, 0, 1}));
    EXPECT_EQ(g_currentEffect, 1);  // the former row 0, one lower
    EXPECT_EQ(g_shownRow, 1);       // its panel stays the shown one
    EXPECT_EQ(g_effectCount, 4);
    EXPECT_EQ(g_fullRender, 1);
    ASSERT_EQ(ScriptPaste(), 1);  // one copy pastes any number of times
    EXPECT_EQ(Markers(), (std::vector<int32_t>{3, 3, 1, 2, 3}));
    EXPECT_EQ(g_currentEffect, 2);
    // The copy is its own: changing the script leaves it alone.
    g_effectList[4]->words()[3] = 42;
    EXPECT_EQ(g_copiedRecord->words()[3], 3);
    // After Add no entry is current: Paste appends.
    g_currentEffect = g_effectCount;
    EXPECT_EQ(ScriptPaste(), 5);
    EXPECT_EQ(g_effectCount, 6);
    // No paste with no current entry or while an entry is pending.
    g_currentEffect = -1;
    EXPECT_EQ(ScriptPaste(), -1);
    ASSERT_TRUE(ChooseEffect("Lines", PlainRecord(kLinesId, 9)));
    EXPECT_EQ(ScriptPaste(), -1);
    EXPECT_EQ(g_effectCount, 6);
}

// Records this build cannot run, or of the wrong size, are not pasted.
TEST_F(ScriptModel, PasteRefusesRecordsItCannotRun) {
    struct Case {
        const char* what;
        EffectRecord* record;
        bool pastable;
    };
    EffectRecord* otherCanvas = AllocRecord(kPictureHeadBytes + 4 * 4 * 4);
    BuildDefaultRecord(*FindKind(kImageFileId), otherCanvas);
    otherCanvas->size = kPictureHeadBytes + 4 * 4 * 4;
    const Case cases[] = {
        {"known default", PlainRecord(kLinesId, 0, 40), true},
        {"size of another kind", PlainRecord(kLinesId, 0, 44), false},
        {"unknown id", PlainRecord(kUnknownId, 0), false},
        {"Blank", PlainRecord(kBlankId, 0), false},
        {"no default: the kind decides", PlainRecord(kCirclesId, 0, 40),
         FindKind(kCirclesId) && FindKind(kCirclesId)->sizeBytes == 40},
        {"picture of the canvas", PictureRecord(1), true},
        {"picture of another canvas", otherCanvas, false},
    };
    AddEffect("Lines", PlainRecord(kLinesId, 1));
    for (const Case& c : cases) {
        EXPECT_EQ(ScriptRecordPastable(c.record), c.pastable) << c.what;
        FreeRecord(g_copiedRecord);
        g_copiedRecord = c.record;
        g_copyValid = 1;
        const int32_t count = g_effectCount;
        g_currentEffect = 0;
        EXPECT_EQ(ScriptPaste() == 0, c.pastable) << c.what;
        EXPECT_EQ(g_effectCount, count + (c.pastable ? 1 : 0)) << c.what;
    }
    // A picture held across a change of the canvas no longer fits.
    FreeRecord(g_copiedRecord);
    g_copiedRecord = PictureRecord(2);
    ASSERT_FALSE(AllocImageStore(kW + 1, kH));
    g_currentEffect = 0;
    EXPECT_EQ(ScriptPaste(), -1);
}

}  // namespace
