// Splitting a pass over bands of rows.
//
// ForEachBand(count, minPerBand, band) cuts 0 .. count - 1 into consecutive
// bands by a fixed partition (a few bands a thread, each of at least
// minPerBand items) and calls band(begin, end) for each, on the calling
// thread and on a small pool of worker threads, which take the bands in
// turn. The pool is started on first use (never at library load) and its
// threads are joined when the library is unloaded or the process ends; a
// child process after fork starts a pool of its own.
//
// Only passes whose bands write disjoint memory and read nothing another band
// writes may be split, so every output byte is the same whatever the number of
// threads. A band function runs while the caller waits; it must not call the
// host (progress, messages): those stay on the calling thread.
//
// Calls from inside a band, or from a second thread while a pass is split, run
// their bands on the calling thread.
#pragma once

#include <cstdint>
#include <type_traits>

// 1 forces every pass onto the calling thread; 0 (the default) uses every
// processor the process may run on; n > 1 splits passes over up to n threads
// (even more than there are processors, which the tests use to split passes
// on any machine). At most 64.
void SetParallelThreads(int32_t threads);
// The number of threads a pass may use now (1 or more).
int32_t ParallelThreads();

namespace parallel_detail {
using BandFn = void (*)(void* context, int32_t begin, int32_t end);
void RunBands(int32_t count, int32_t minPerBand, BandFn fn, void* context);
using BlockFn = void (*)(void* context, int32_t worker, int32_t row, int32_t column);
void RunWave(int32_t rows, int32_t columns, BlockFn fn, void* context);
}  // namespace parallel_detail

// band(begin, end) over 0 .. count - 1; at least minPerBand items a band
// (so that a small pass is not worth waking threads for).
template <class F>
void ForEachBand(int32_t count, int32_t minPerBand, F&& band) {
    using Band = std::remove_reference_t<F>;
    parallel_detail::RunBands(
        count, minPerBand,
        [](void* context, int32_t begin, int32_t end) { (*static_cast<Band*>(context))(begin, end); },
        const_cast<void*>(static_cast<const void*>(&band)));
}

// The number of rows a band of rowBytes-wide rows needs to be worth a thread.
int32_t RowsPerBand(int64_t rowBytes);
// The bytes a band needs at least (0 restores the default of 64 KiB); the
// tests set 1 so that even small canvases are split.
void SetParallelMinBandBytes(int64_t bytes);

// StepProgress `times` times, on the calling thread.
void StepProgressTimes(int32_t times);

// ForEachBand over the rows of a pass that steps the progress bar once per
// row: the rows are computed first, then StepProgress is called `rows` times
// on the calling thread, so the bar reaches the same positions in the same
// order as a pass that steps before each row.
template <class F>
void ForEachRowBand(int32_t rows, int64_t rowBytes, F&& band) {
    ForEachBand(rows, RowsPerBand(rowBytes), band);
    StepProgressTimes(rows);
}

// The blocks of a grid of rows x columns as a wavefront over threads, for a
// pass in place whose every block reads what the block to its left and the
// block above it and one column further right have written, and what the
// blocks right of it and below it have not yet written: block(worker, i, j)
// runs once for every block, and only once blocks (i, j - 1) and (i - 1,
// j + 1) (the last column's for the last) are done, so that every block sees
// what it would see if the blocks ran row after row. Any thread takes any
// block that is ready, one at a time (the next one of its own row when it
// can). worker is the index of the thread, below ParallelThreads(), for
// scratch space of its own. On one thread the blocks run row after row.
template <class F>
void ForEachWaveBlock(int32_t rows, int32_t columns, F&& block) {
    using Block = std::remove_reference_t<F>;
    parallel_detail::RunWave(
        rows, columns,
        [](void* context, int32_t worker, int32_t i, int32_t j) { (*static_cast<Block*>(context))(worker, i, j); },
        const_cast<void*>(static_cast<const void*>(&block)));
}
