// A watchdog for work that must end: a render that a hand-made word could
// keep going for hours ends the test program with a message naming it,
// instead of leaving the run hanging. The bound is far above what any
// finishing render takes; nothing is measured or compared.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace testkit {

class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit = std::chrono::seconds(20))
        : limit_(limit), thread_([this] { Watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // The work named `what` starts; it must end within the limit.
    void Begin(std::string what) {
        std::lock_guard<std::mutex> lock(mutex_);
        what_ = std::move(what);
        ++started_;
        busy_ = true;
        changed_.notify_all();
    }
    void End() {
        std::lock_guard<std::mutex> lock(mutex_);
        busy_ = false;
        changed_.notify_all();
    }

private:
    void Watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stop_) {
            if (!busy_) {
                changed_.wait(lock, [this] { return stop_ || busy_; });
                continue;
            }
            const unsigned long long watched = started_;
            const bool ended = changed_.wait_for(lock, limit_, [&] { return stop_ || !busy_ || started_ != watched; });
            if (!ended) {
                std::fprintf(stderr, "Watchdog: %s did not end within %lld s\n", what_.c_str(),
                             static_cast<long long>(limit_.count()));
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    const std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string what_;
    unsigned long long started_ = 0;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_;
};

// Marks one piece of work for the watchdog for the scope.
class Watched {
public:
    Watched(Watchdog& dog, std::string what) : dog_(dog) { dog_.Begin(std::move(what)); }
    ~Watched() { dog_.End(); }
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;

private:
    Watchdog& dog_;
};

}  // namespace testkit
