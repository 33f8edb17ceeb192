#include "deadline.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace calctest {

namespace {

// The processor time of the whole process so far.
std::chrono::nanoseconds ProcessTime() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

}  // namespace

Deadline::Deadline(std::chrono::seconds limit, std::string what) : what_(std::move(what)) {
    const std::chrono::nanoseconds end = ProcessTime() + limit;
    watcher_ = std::thread([this, limit, end] {
        std::unique_lock<std::mutex> lock(mutex_);
        // A look every tenth of a second of the clock at what the process used.
        while (!ended_.wait_for(lock, std::chrono::milliseconds(100), [this] { return done_; }))
            if (ProcessTime() >= end) {
                std::fprintf(stderr, "Did not end within %lld s of processor time: %s\n",
                             static_cast<long long>(limit.count()), what_.c_str());
                std::fflush(stderr);
                std::abort();
            }
    });
}

Deadline::~Deadline() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    ended_.notify_one();
    watcher_.join();
}

}  // namespace calctest
