/*
 * Runs the test's callback on a watching thread, which polls the captured log until enough refusal
 * records are there, the wait's bound passes or Join ends it.
 */
#include "common/letgo.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "baselib/text.h"
#include "common/waits.h"
#include "dblib/services/heldwait.h"

namespace testing_support {

LetGoOnceMet::LetGoOnceMet(std::function<void()> letGo, int refusals) : letGo_(std::move(letGo)) {
    watch_ = std::thread([this, refusals] {
        met_ = WaitUntil(
            [this, refusals] {
                if (ended_) return true;
                int seen = 0;
                for (const std::wstring& line : log_.Lines())
                    if (line.rfind(kHeldRefusalRecord, 0) == 0) ++seen;
                return seen >= refusals;
            },
            std::chrono::milliseconds(5));
        // The predicate also returns true when Join ends the watch, which must not count as met.
        met_ = met_ && !ended_;
        letGo_();
    });
}

bool LetGoOnceMet::Join() {
    if (watch_.joinable()) {
        // Set before joining, so the watcher stops at its next look.
        ended_ = true;
        watch_.join();
    }
    return met_;
}

std::string LetGoOnceMet::Seen() const {
    std::string seen;
    for (const std::wstring& line : log_.Lines()) seen += WStringToUTF8(line) + "\n";
    return seen;
}

LetGoOnceMet::~LetGoOnceMet() { Join(); }

}  // namespace testing_support
