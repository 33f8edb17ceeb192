#include "common/waits.h"

#include <atomic>
#include <thread>

namespace testing_support {

namespace {
std::atomic<bool> g_ranOut{false};
}  // namespace

std::chrono::milliseconds EventWaitBound() {
    return g_ranOut ? kEventWaitAfterOneRanOut : kEventWait;
}

void NoteWaitRanOut() { g_ranOut = true; }

bool WaitUntil(const std::function<bool()>& arrived, std::chrono::milliseconds pause) {
    const auto end = std::chrono::steady_clock::now() + EventWaitBound();
    for (;;) {
        if (arrived()) return true;
        if (std::chrono::steady_clock::now() >= end) {
            // The event may have come during the last pause.
            if (arrived()) return true;
            NoteWaitRanOut();
            return false;
        }
        std::this_thread::sleep_for(pause);
    }
}

}  // namespace testing_support
