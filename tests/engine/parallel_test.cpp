// The band splitter: every item once in consecutive bands, one band with one
// thread, nested and failing bands, the progress of a split pass, and a pool
// that survives fork; the wavefront of blocks: every block once, each after
// the blocks it reads.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "engine_test_util.h"
#include "executor.h"

namespace {

// A half-open range [begin, end). Ordering by begin alone is enough for sorting, because the test
// then checks that the bands meet end to end.
struct Band {
    int32_t begin, end;
    bool operator<(const Band& o) const { return begin < o.begin; }
};

// The callback may run on several threads at once, so the mutex guards the push. The sort undoes
// the arrival order, which depends on scheduling.
std::vector<Band> Bands(int32_t count, int32_t minPerBand) {
    std::mutex m;
    std::vector<Band> bands;
    ForEachBand(count, minPerBand, [&](int32_t b, int32_t e) {
        std::lock_guard<std::mutex> lock(m);
        bands.push_back({b, e});
    });
    std::sort(bands.begin(), bands.end());
    return bands;
}

}  // namespace

// Sorted bands must tile [0, count): each starts where the last ended, none is empty, and the last
// ends at count. With count 0 no band is reported and next stays 0. The minimum size is only
// required when there is more than one band, since count 2 with minPerBand 300 can only be one
// short band. There are at most 4 bands per thread, and one thread gives at most one band.
TEST(Parallel, BandsCoverEveryItemOnce) {
    for (int32_t threads : {1, 3, 8, 16})
        for (int32_t count : {0, 1, 2, 7, 64, 1000, 4097})
            for (int32_t minPerBand : {0, 1, 5, 300}) {
                SCOPED_TRACE(testing::Message() << threads << " threads, " << count << " items, " << minPerBand);
                ScopedThreads scope(threads);
                const std::vector<Band> bands = Bands(count, minPerBand);
                int32_t next = 0;
                for (const Band& b : bands) {
                    EXPECT_EQ(b.begin, next);
                    EXPECT_LT(b.begin, b.end);
                    if (bands.size() > 1) {
                        EXPECT_GE(b.end - b.begin, std::max(minPerBand, 1));
                    }
                    next = b.end;
                }
                EXPECT_EQ(next, count);
                EXPECT_LE(bands.size(), size_t(threads) * 4);
                if (threads == 1) {
                    EXPECT_LE(bands.size(), 1u);
                }
            }
    // SetParallelThreads(0) still leaves at least one thread.
    ScopedThreads scope(1);
    EXPECT_EQ(ParallelThreads(), 1);
    SetParallelThreads(0);
    EXPECT_GE(ParallelThreads(), 1);
}

// Block (i, j) reads its left neighbour (i, j-1) and the block above and to the right, (i-1, j+1).
// In the last column the latter is clamped to the block directly above. For example, on 2 x 2,
// (1,0) must wait for (0,1), and (1,1) must wait for both (1,0) and (0,1).
TEST(Parallel, WaveBlocksRunOnceEachAfterTheBlocksTheyRead) {
    struct Grid {
        int32_t rows, columns;
    } grids[] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {5, 3}, {3, 17}, {40, 2}, {64, 33}};
    for (int32_t threads : {1, 2, 5, 16})
        for (const Grid& g : grids) {
            SCOPED_TRACE(testing::Message() << threads << " threads, " << g.rows << " x " << g.columns);
            ScopedThreads scope(threads);
            // The order in which the blocks finished, and for each block
            // whether the blocks it depends on had finished before it began.
            std::vector<std::atomic<int32_t>> finished(size_t(g.rows * g.columns));
            for (auto& f : finished) f.store(0);
            std::atomic<int32_t> clock{0}, late{0}, badWorker{0};
            ForEachWaveBlock(g.rows, g.columns, [&](int32_t worker, int32_t i, int32_t j) {
                if (worker < 0 || worker >= ParallelThreads()) ++badWorker;
                // A block stores its mark only after its work, so a non-zero entry means that
                // dependency had finished before this block looked.
                auto done = [&](int32_t r, int32_t c) { return finished[size_t(r * g.columns + c)].load() != 0; };
                if (j > 0 && !done(i, j - 1)) ++late;
                if (i > 0 && !done(i - 1, std::min(j + 1, g.columns - 1))) ++late;
                // ++clock starts at 1, so zero always means "not yet run". The call count equals
                // the number of blocks, and every entry is non-zero, so each block ran exactly
                // once.
                finished[size_t(i * g.columns + j)].fetch_add(++clock);
            });
            EXPECT_EQ(late.load(), 0);
            EXPECT_EQ(badWorker.load(), 0);
            EXPECT_EQ(clock.load(), g.rows * g.columns);
            for (auto& f : finished) EXPECT_NE(f.load(), 0);
        }
}

// Eight outer items, each starting an inner pass over 100 items. Exactly 8 inner calls means each
// inner pass ran as a single band of 100 on the thread that called it; the items still add up to
// 800.
TEST(Parallel, NestedPassesRunOnTheirBandsThread) {
    ScopedThreads scope(4);
    std::atomic<int32_t> items{0}, innerCalls{0};
    ForEachBand(8, 1, [&](int32_t b, int32_t e) {
        for (int32_t i = b; i < e; ++i)
            ForEachBand(100, 1, [&](int32_t ib, int32_t ie) {
                items += ie - ib;
                ++innerCalls;
            });
    });
    EXPECT_EQ(items.load(), 800);
    EXPECT_EQ(innerCalls.load(), 8);  // one band each: inside a band nothing is split again
}

// The band starting at item 2 throws. The exception reaches the caller only after the other three
// bands have counted themselves. Afterwards, 40 items still split into 16 bands, the 4-per-thread
// limit with 4 threads.
TEST(Parallel, AFailingBandReachesTheCallerAfterTheOthersFinish) {
    ScopedThreads scope(4);
    std::atomic<int32_t> done{0};
    EXPECT_THROW(ForEachBand(4, 1,
                             [&](int32_t b, int32_t) {
                                 if (b == 2) throw std::runtime_error("band");
                                 ++done;
                             }),
                 std::runtime_error);
    EXPECT_EQ(done.load(), 3);
    // The pool still works.
    EXPECT_EQ(Bands(40, 1).size(), 16u);
}

// Both measurements start at position 3 with step 32/97, so 97 steps move the position by 32 in
// all. A row pass with 1 or 5 threads must produce the same host reports and the same final
// position as 97 sequential StepProgress calls.
TEST(Parallel, RowBandsStepTheProgressAsOneRowAfterAnother) {
    ScopedHost scoped;
    const int32_t rows = 97;
    auto positions = [&](int32_t threads) {
        ScopedThreads scope(threads);
        scoped.host.progress.clear();
        g_progressPos = 3;
        g_progressStep = 32.0f / rows;
        ForEachRowBand(rows, 1 << 20, [](int32_t, int32_t) {});
        return std::pair{scoped.host.progress, g_progressPos};
    };
    scoped.host.progress.clear();
    g_progressPos = 3;
    g_progressStep = 32.0f / rows;
    for (int32_t y = 0; y < rows; ++y) StepProgress();
    const auto sequential = std::pair{scoped.host.progress, g_progressPos};
    EXPECT_GE(sequential.first.size(), 30u);
    EXPECT_EQ(positions(1), sequential);
    EXPECT_EQ(positions(5), sequential);
}

// After fork the child has only the forking thread. It must still cover all 40 items and split
// them into 16 bands. _exit returns the result as the exit status without running the parent's
// atexit handlers in the child.
TEST(Parallel, AChildProcessAfterForkSplitsPassesOfItsOwn) {
    ScopedThreads scope(4);
    // This call makes the parent's pool busy before the fork.
    ASSERT_EQ(Bands(40, 1).size(), 16u);  // the parent's pool is running
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::atomic<int32_t> items{0};
        ForEachBand(40, 1, [&](int32_t b, int32_t e) { items += e - b; });
        _exit(items.load() == 40 && Bands(40, 1).size() == 16 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that crashes ends without a normal exit, so WIFEXITED is false.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
