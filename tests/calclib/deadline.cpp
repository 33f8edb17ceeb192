#include "deadline.h"

#include <cstdio>
#include <cstdlib>

namespace calctest {

Deadline::Deadline(std::chrono::seconds limit, std::string what) : what_(std::move(what)) {
    watcher_ = std::thread([this, limit] {
        std::unique_lock<std::mutex> lock(mutex_);
        if (ended_.wait_for(lock, limit, [this] { return done_; })) return;
        std::fprintf(stderr, "Did not end within %lld s: %s\n", static_cast<long long>(limit.count()), what_.c_str());
        std::fflush(stderr);
        std::abort();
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
