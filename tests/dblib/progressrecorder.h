#pragma once
// A progress window for tests: the factory it registers records every window
// made and what the library code did with it.
#include <memory>
#include <string>
#include <vector>

#include "baselib/progress.h"

namespace dbtest {

struct RecordedWindow {
    std::wstring title;
    unsigned long long gauges = 0;
    bool cancellable = false;
    int pulses = 0;    // SetPosition calls
    int steps = 0;     // Step calls
    // Line 0: the last range and position set, and every message in order.
    unsigned long long range = 0;
    unsigned long long position = 0;
    std::vector<std::wstring> messages;
    int updates = 0;   // Update calls
    bool deleted = false;
};

// Registers itself as the progress window factory while it lives.
class ProgressRecorder {
public:
    ProgressRecorder();
    ~ProgressRecorder();
    ProgressRecorder(const ProgressRecorder&) = delete;
    ProgressRecorder& operator=(const ProgressRecorder&) = delete;

    const std::vector<std::shared_ptr<RecordedWindow>>& Windows() const { return windows_; }

private:
    std::vector<std::shared_ptr<RecordedWindow>> windows_;
};

}  // namespace dbtest
