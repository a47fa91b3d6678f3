#include "parallel.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "executor.h"

namespace {

// More threads than this gain nothing on a canvas-sized pass.
constexpr int32_t kMaxThreads = 64;
constexpr int32_t kBandsPerThread = 4;
// A band below this many bytes costs more to hand over than it saves.
constexpr int64_t kMinBandBytes = 64 * 1024;
std::atomic<int64_t> g_minBandBytes{kMinBandBytes};

std::atomic<int32_t> g_threadSetting{0};

int32_t ProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    int32_t n = 0;
    if (sched_getaffinity(0, sizeof set, &set) == 0) n = CPU_COUNT(&set);
    if (n <= 0) n = static_cast<int32_t>(std::thread::hardware_concurrency());
    return std::clamp(n, 1, kMaxThreads);
}

int32_t Processors() {
    static const int32_t n = ProcessorCount();
    return n;
}

// One split pass: bands are claimed by index, each covering the same rows
// whichever thread takes it.
struct Job {
    parallel_detail::BandFn fn;
    void* context;
    int32_t count;
    int32_t bands;
    std::atomic<int32_t> next{0};
    std::atomic<int32_t> finished{0};
    int32_t users = 0;  // workers inside the job (guarded by the pool mutex)
    std::exception_ptr error;
    std::mutex errorMutex;

    int32_t Begin(int32_t band) const { return static_cast<int32_t>(int64_t(count) * band / bands); }

    void RunClaimed() {
        for (int32_t b; (b = next.fetch_add(1, std::memory_order_relaxed)) < bands;) {
            try {
                fn(context, Begin(b), Begin(b + 1));
            } catch (...) {
                std::lock_guard<std::mutex> lock(errorMutex);
                if (!error) error = std::current_exception();
            }
            finished.fetch_add(1, std::memory_order_acq_rel);
        }
    }
};

thread_local bool t_insideBand = false;

class Pool {
public:
    explicit Pool(int32_t workers) {
        threads_.reserve(static_cast<size_t>(workers));
        for (int32_t i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
    }
    ~Pool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    int32_t Workers() const { return static_cast<int32_t>(threads_.size()); }
    // Runs the job's bands on this thread and the workers; returns when every
    // band has finished and no worker still looks at the job.
    void Run(Job& job) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_ = &job;
            posted_.store(++generation_, std::memory_order_release);
        }
        wake_.notify_all();
        t_insideBand = true;
        job.RunClaimed();
        t_insideBand = false;
        SpinBriefly([&] { return job.finished.load(std::memory_order_acquire) == job.bands; });
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return job.finished.load() == job.bands && job.users == 0; });
        job_ = nullptr;
    }

private:
    void Work() {
        t_insideBand = true;
        uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
            Job* job = job_;
            if (!job) continue;
            ++job->users;
            lock.unlock();
            job->RunClaimed();
            lock.lock();
            --job->users;
            done_.notify_all();
            // Passes often come in quick succession (the two passes of a
            // blur, one composite after another): a worker that looks for
            // the next one for a moment takes it without being woken.
            lock.unlock();
            SpinBriefly([&] { return posted_.load(std::memory_order_acquire) != seen; });
            lock.lock();
        }
    }

    // Waits up to about 50 microseconds, without sleeping, for ready().
    template <class Ready>
    static void SpinBriefly(Ready ready) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
        while (!ready()) {
            for (int i = 0; i < 32; ++i) Pause();
            if (std::chrono::steady_clock::now() > until) return;
        }
    }
    static void Pause() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    Job* job_ = nullptr;
    uint64_t generation_ = 0;
    std::atomic<uint64_t> posted_{0};  // generation_, for looking without the mutex
    bool stop_ = false;
};

// The pool, started on first use. Its static owner joins the threads when
// the library is unloaded or the process ends. A child process after fork has
// none of the parent's threads: the child handler forgets the parent's pool
// (without touching its threads) so that the child starts its own.
std::mutex g_poolMutex;  // held by the thread whose pass is split
Pool* g_pool = nullptr;

struct PoolOwner {
    ~PoolOwner() {
        delete g_pool;
        g_pool = nullptr;
    }
} g_poolOwner;

void ForgetPoolInChild() {
    g_pool = nullptr;
    new (&g_poolMutex) std::mutex;
}

// A pool with at least threads - 1 workers (the caller is the other thread).
// It is replaced only while no pass runs, since the caller holds g_poolMutex.
Pool* PoolFor(int32_t threads) {
    static std::once_flag atFork;
    std::call_once(atFork, [] { pthread_atfork(nullptr, nullptr, ForgetPoolInChild); });
    if (!g_pool || g_pool->Workers() < threads - 1) {
        delete g_pool;
        g_pool = nullptr;
        g_pool = new Pool(std::max(threads, Processors()) - 1);
    }
    return g_pool;
}

}  // namespace

void SetParallelThreads(int32_t threads) { g_threadSetting.store(std::clamp(threads, 0, kMaxThreads)); }

int32_t ParallelThreads() {
    const int32_t setting = g_threadSetting.load();
    return setting == 0 ? Processors() : setting;
}

void SetParallelMinBandBytes(int64_t bytes) { g_minBandBytes.store(bytes > 0 ? bytes : kMinBandBytes); }

int32_t RowsPerBand(int64_t rowBytes) {
    if (rowBytes <= 0) return 1;
    return static_cast<int32_t>(std::clamp<int64_t>(g_minBandBytes.load() / rowBytes, 1, 1 << 20));
}


void StepProgressTimes(int32_t times) {
    for (int32_t i = 0; i < times; ++i) StepProgress();
}

namespace parallel_detail {

void RunBands(int32_t count, int32_t minPerBand, BandFn fn, void* context) {
    if (count <= 0) return;
    const int32_t perBand = std::max<int32_t>(minPerBand, 1);
    const int32_t threads = ParallelThreads();
    // A few bands a thread, so that a thread slowed down (by another
    // program on a shared machine) holds up the pass by a small band only.
    const int32_t bands = std::min<int64_t>(int64_t(threads) * kBandsPerThread, count / perBand);
    if (threads <= 1 || bands <= 1 || t_insideBand) {
        fn(context, 0, count);
        return;
    }
    std::unique_lock<std::mutex> lock(g_poolMutex, std::try_to_lock);
    if (!lock.owns_lock()) {  // another thread's pass holds the pool
        fn(context, 0, count);
        return;
    }
    Pool* pool = PoolFor(threads);
    Job job;
    job.fn = fn;
    job.context = context;
    job.count = count;
    job.bands = bands;
    pool->Run(job);
    if (job.error) std::rethrow_exception(job.error);
}

}  // namespace parallel_detail

namespace {

// The progress of a row of blocks: the blocks done, and the blocks taken by a
// thread (one more than done while a thread runs the row's next block).
struct alignas(64) WaveRow {
    std::atomic<int32_t> done{0};
    std::atomic<int32_t> taken{0};
};

inline void PauseBriefly() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

namespace parallel_detail {

// A thread that finds no block ready looks again at once for a while, then
// yields its processor; a wait far longer than a block means that the thread
// running the block everything waits for has lost its processor, so the
// helpers leave the processors to it (the calling thread stays and finishes
// whatever is left). A thread held back by the machine thus stalls the
// blocks after its own only while it runs one, never while it waits.
void RunWave(int32_t rows, int32_t columns, BlockFn fn, void* context) {
    if (rows <= 0 || columns <= 0) return;
    const int32_t threads = std::min(ParallelThreads(), rows);
    if (threads <= 1) {
        for (int32_t i = 0; i < rows; ++i)
            for (int32_t j = 0; j < columns; ++j) fn(context, 0, i, j);
        return;
    }
    std::vector<WaveRow> count(static_cast<size_t>(rows));
    std::atomic<int32_t> firstOpen{0};  // every row before it is done
    auto ready = [&](int32_t i, int32_t j) {
        return i == 0 ||
               count[static_cast<size_t>(i - 1)].done.load(std::memory_order_acquire) >= std::min(j + 2, columns);
    };
    // Takes the next block of row i when it is ready and nobody runs it.
    auto take = [&](int32_t i) {
        WaveRow& c = count[static_cast<size_t>(i)];
        int32_t j = c.done.load(std::memory_order_acquire);
        return j < columns && c.taken.load(std::memory_order_relaxed) == j && ready(i, j) &&
               c.taken.compare_exchange_strong(j, j + 1, std::memory_order_acq_rel);
    };
    const std::thread::id caller = std::this_thread::get_id();
    ForEachBand(threads, 1, [&](int32_t worker, int32_t) {
        int32_t row = -1, idle = 0;
        std::chrono::steady_clock::time_point idleSince;
        for (;;) {
            int32_t low = firstOpen.load(std::memory_order_acquire);
            while (low < rows && count[static_cast<size_t>(low)].done.load(std::memory_order_acquire) == columns) ++low;
            if (low == rows) return;
            if (row < 0 || !take(row)) {
                row = -1;
                // Only rows whose row above has done a block can be ready.
                for (int32_t i = low; i < rows; ++i) {
                    if (take(i)) {
                        row = i;
                        break;
                    }
                    if (count[static_cast<size_t>(i)].done.load(std::memory_order_acquire) == 0) break;
                }
            }
            if (row < 0) {
                if (++idle < 64) {
                    PauseBriefly();
                } else {
                    const auto now = std::chrono::steady_clock::now();
                    if (idle == 64) idleSince = now;
                    else if (now - idleSince > std::chrono::microseconds(50) && std::this_thread::get_id() != caller)
                        return;
                    std::this_thread::yield();
                }
                continue;
            }
            idle = 0;
            WaveRow& c = count[static_cast<size_t>(row)];
            const int32_t j = c.done.load(std::memory_order_relaxed);
            fn(context, worker, row, j);
            c.done.store(j + 1, std::memory_order_release);
            if (j + 1 == columns) {
                int32_t seen = firstOpen.load(std::memory_order_relaxed);
                while (seen <= row && !firstOpen.compare_exchange_weak(seen, row + 1, std::memory_order_acq_rel)) {
                }
                row = -1;
            }
        }
    });
}

}  // namespace parallel_detail
