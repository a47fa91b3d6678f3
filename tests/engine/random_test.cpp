/*
 * Tests the two random generators that Random(bound) chooses between through g_randomGenerator: 0
 * keeps its state in g_lcgState, and 1 keeps a table (indices 1 to 55) and two cursors a and b in
 * g_subtractiveState. SetRandomSeed reseeds only the selected generator, so each test selects a
 * generator first and then seeds it. The tests pin known sequences and check bounds of 0 and 1,
 * extreme seeds and switching between generators. They also check that SkipSubtractiveDraws lands
 * on the same state as drawing one value at a time.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "random.h"

namespace {

// Selects the generator, seeds it, and returns count draws below bound.
std::vector<int> Draws(int generator, int seed, int bound, int count) {
    g_randomGenerator = generator;
    SetRandomSeed(seed);
    std::vector<int> v;
    for (int i = 0; i < count; ++i) v.push_back(Random(bound));
    return v;
}

class RandomTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRandomGenerators(); }
    // g_randomGenerator is global, so generator 1 is restored for later tests.
    void TearDown() override { g_randomGenerator = 1; }
};

}  // namespace

TEST_F(RandomTest, KnownSequences) {
    EXPECT_EQ(Draws(0, 0, 100, 6), (std::vector<int>{77, 75, 48, 91, 14, 93}));
    EXPECT_EQ(Draws(0, 1, 100, 4), (std::vector<int>{78, 84, 28, 78}));
    EXPECT_EQ(Draws(1, 1, 100, 4), (std::vector<int>{4, 98, 42, 64}));
    EXPECT_EQ(Draws(1, 123, 256, 4), (std::vector<int>{192, 68, 140, 153}));
}

// Four draws with mixed bounds leave generator 0 where four bounded-100 draws would. The next two
// values are the fifth and sixth of the seed-0 sequence, 14 and 93.
TEST_F(RandomTest, LinearStateDoesNotDependOnTheBound) {
    g_randomGenerator = 0;
    SetRandomSeed(0);
    Random(3);
    Random(1000);
    Random(7);
    Random(1);
    EXPECT_EQ(Random(100), 14);
    EXPECT_EQ(Random(100), 93);
}

// Seed 0 does not restart the subtractive generator, so a second run from seed 0 continues the
// sequence and gives different values.
TEST_F(RandomTest, SubtractiveSeedZeroContinuesTheSequence) {
    g_randomGenerator = 1;
    SetRandomSeed(0);
    std::vector<int> first, second;
    for (int i = 0; i < 8; ++i) first.push_back(Random(32767));
    SetRandomSeed(0);
    for (int i = 0; i < 8; ++i) second.push_back(Random(32767));
    EXPECT_NE(first, second);
    // A real seed restarts it whatever ran before.
    EXPECT_EQ(Draws(1, 1, 100, 4), (std::vector<int>{4, 98, 42, 64}));
}

// Both bounds yield only 0 from either generator.
TEST_F(RandomTest, BoundsOneAndZero) {
    for (int g : {0, 1}) {
        g_randomGenerator = g;
        SetRandomSeed(5);
        for (int i = 0; i < 100; ++i) EXPECT_EQ(Random(1), 0);
        for (int i = 0; i < 100; ++i) EXPECT_EQ(Random(0), 0);
    }
}

// Random(0) still uses up a draw, so the next draw equals the second value of a plain sequence
// from the same seed.
TEST_F(RandomTest, ZeroBoundStillAdvancesTheState) {
    for (int g : {0, 1}) {
        std::vector<int> plain = Draws(g, 9, 1000, 3);
        g_randomGenerator = g;
        SetRandomSeed(9);
        Random(0);
        EXPECT_EQ(Random(1000), plain[1]) << "generator " << g;
    }
}

TEST_F(RandomTest, ValuesStayInRange) {
    for (int g : {0, 1})
        for (int bound : {2, 3, 255, 32767, 1 << 20}) {
            g_randomGenerator = g;
            // The seed is bound % 32768, which is 0 for 1 << 20; on generator 1 that case
            // continues the previous state instead of reseeding.
            SetRandomSeed(bound % 32768);
            for (int i = 0; i < 2000; ++i) {
                int v = Random(bound);
                ASSERT_GE(v, 0);
                ASSERT_LT(v, bound);
            }
        }
}

TEST_F(RandomTest, ExtremeSeedsAreSafe) {
    // Hand-made records can carry any int32 as their variant.
    for (int seed : {INT_MIN, INT_MIN + 1, -1, -77, -78}) {
        g_randomGenerator = 1;
        SetRandomSeed(seed);
        for (int i = 0; i < 10; ++i) {
            int v = Random(100);
            EXPECT_GE(v, 0);
            EXPECT_LT(v, 100);
        }
        // Generator 0 takes the seed's bit pattern as its state, so -1 becomes 0xFFFFFFFF.
        g_randomGenerator = 0;
        SetRandomSeed(seed);
        EXPECT_EQ(g_lcgState, static_cast<uint32_t>(seed));
    }
}

TEST_F(RandomTest, SwitchingGeneratorsKeepsBothStates) {
    g_randomGenerator = 1;
    SetRandomSeed(1);
    EXPECT_EQ(Random(100), 4);
    g_randomGenerator = 0;
    SetRandomSeed(1);
    EXPECT_EQ(Random(100), 78);
    g_randomGenerator = 1;
    EXPECT_EQ(Random(100), 98);
    g_randomGenerator = 0;
    EXPECT_EQ(Random(100), 84);
}

// k straddles 55, the table length, and 4096. A start offset of seed % 7 plain draws makes each
// skip begin from a different cursor position.
TEST_F(RandomTest, SkippingDrawsReachesTheSameState) {
    for (uint64_t k : {1ull, 54ull, 55ull, 56ull, 4095ull, 4096ull, 4097ull, 10007ull, 123457ull, 1048579ull}) {
        for (int seed : {1, 321, 32767}) {
            g_randomGenerator = 1;
            SetRandomSeed(seed);
            for (int i = 0; i < seed % 7; ++i) SubtractiveRandom();  // some cursor position
            // The whole state struct is copied, so restoring it rewinds both cursors and the
            // table.
            const SubtractiveState start = g_subtractiveState;
            for (uint64_t i = 0; i < k; ++i) SubtractiveRandom();
            const SubtractiveState plain = g_subtractiveState;
            g_subtractiveState = start;
            SkipSubtractiveDraws(k);
            EXPECT_EQ(g_subtractiveState.a, plain.a) << k;
            EXPECT_EQ(g_subtractiveState.b, plain.b) << k;
            for (int i = 1; i <= 55; ++i) ASSERT_EQ(g_subtractiveState.table[i], plain.table[i]) << k << " " << i;
        }
    }
}

TEST_F(RandomTest, HugeSeedsAreFastAndExact) {
    // A seed of 2^20 made the plain way and through the skip agree.
    g_randomGenerator = 1;
    // Writing -(1 << 20) to the seed field and then drawing 2^20 + 77 times builds the reference
    // state one step at a time. SetRandomSeed(1 << 20) must then give the same next draw.
    g_subtractiveState.seed = -(1 << 20);
    for (int i = 0; i < (1 << 20) + 77; ++i) SubtractiveRandom();
    const int expected = Random(1000000);
    SetRandomSeed(1 << 20);
    EXPECT_EQ(Random(1000000), expected);
    // The largest variant a record can carry no longer stalls a render.
    SetRandomSeed(INT_MAX);
    const int v = Random(100);
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 100);
}
