#pragma once
// A row, a trigger or a lock another clerk's work holds, let go by the test
// once the work under test has met it: the program's waits for what another
// holds log each try refused (kHeldRefusalRecord), and the hold ends at the
// first such record, however long the work took to come to it; never after
// a while.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "common/test_support.h"

namespace testing_support {

class LetGoOnceMet {
public:
    // Captures the log from now on; `letGo` runs on a thread of its own at
    // the record of the `refusals`th refused try, or at the bound of a wait
    // (a failure of the test then), or at the end of the object's life.
    explicit LetGoOnceMet(std::function<void()> letGo, int refusals = 1);
    ~LetGoOnceMet();
    LetGoOnceMet(const LetGoOnceMet&) = delete;
    LetGoOnceMet& operator=(const LetGoOnceMet&) = delete;

    // Waits for the hold to be let go; whether the work had met it.
    bool Join();
    // The log's records since the capture began, one a line, for the
    // message of a failure.
    std::string Seen() const;

private:
    LogCapture log_;
    std::function<void()> letGo_;
    std::atomic<bool> ended_{false};
    bool met_ = false;
    std::thread watch_;
};

}  // namespace testing_support
