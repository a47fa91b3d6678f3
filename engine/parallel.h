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

// The widest vector form kernels may take: 0 SSE2 (the x86-64 baseline),
// 1 AVX2, 2 AVX-512 (BW), limited to what the processor has. Every kernel's
// wider forms give the same bytes as its SSE2 form; the tests lower the
// limit to compare them. SetVectorLimit(2) (the default) allows the best.
enum VectorForm : int32_t { kSse2 = 0, kAvx2 = 1, kAvx512 = 2 };
int32_t VectorLevel();
void SetVectorLimit(int32_t level);
