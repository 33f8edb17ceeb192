#pragma once
// A limit on the processor time a block of queries may take: a query that
// loops would otherwise hang the whole suite, so the process ends with a
// message instead. The process's own processor time is counted, not the
// clock's: a busy or stopped machine does not use it up.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace calctest {

class Deadline {
public:
    Deadline(std::chrono::seconds limit, std::string what);
    ~Deadline();
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::string what_;
    std::thread watcher_;
};

// Generous under sanitizers; the queries themselves take microseconds.
constexpr std::chrono::seconds kQueryLimit{20};

}  // namespace calctest
