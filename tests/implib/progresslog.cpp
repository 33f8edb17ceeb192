/*
 * Records progress calls as lines of text and helps tests cope with timing. ProgressWindows
 * installs a factory whose windows are ProgressLogs appending to one shared list, and removes it
 * again when destroyed. Timeless masks elapsed times, and WaitForStartWaits follows an import
 * driver through its log.
 */
#include "progresslog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

#include "baselib/text.h"
#include "common/waits.h"

namespace implibtest {

// The list is created when none is given, so calls_ can be used without a check; cancelled_ may
// stay null, which IsCancelled() answers with false.
ProgressLog::ProgressLog(std::shared_ptr<std::vector<std::string>> calls, std::shared_ptr<std::atomic<bool>> cancelled)
    : calls_(calls ? std::move(calls) : std::make_shared<std::vector<std::string>>()),
      cancelled_(std::move(cancelled)) {}

ProgressLog::~ProgressLog() { calls_->push_back("closed"); }

void ProgressLog::SetRange(uint64_t line, uint64_t max) {
    calls_->push_back("range " + std::to_string(line) + " " + std::to_string(max));
}

void ProgressLog::SetPosition(uint64_t line, uint64_t position) {
    calls_->push_back("position " + std::to_string(line) + " " + std::to_string(position));
}

void ProgressLog::Step(uint64_t line) { calls_->push_back("step " + std::to_string(line)); }

void ProgressLog::SetMessage(uint64_t line, const wchar_t* text) {
    calls_->push_back("message " + std::to_string(line) + " " + WStringToUTF8(text));
}

void ProgressLog::SetTitle(const wchar_t* text) { calls_->push_back("title " + WStringToUTF8(text)); }

ProgressWindows::ProgressWindows() {
    // The shared pointers are captured by value, so a window that outlives the ProgressWindows
    // object still has a list to write "closed" into.
    SetProgressWindowFactory([calls = calls_, cancelled = cancelled_](uint64_t gauges, const wchar_t* title,
                                                                      bool cancellable) {
        calls->push_back("window " + std::to_string(gauges) + " " + WStringToUTF8(title));
        return new ProgressLog(calls, cancellable ? cancelled : nullptr);
    });
}

ProgressWindows::~ProgressWindows() { SetProgressWindowFactory(nullptr); }

std::string Timeless(const std::string& text) {
    return std::regex_replace(text, std::regex("за [0-9]{2,}:[0-9]{2}:[0-9]{2}"), "за ЧЧ:ММ:СС");
}

std::vector<std::string> Timeless(std::vector<std::string> texts) {
    for (std::string& text : texts) text = Timeless(text);
    return texts;
}

bool WaitForStartWaits(const testing_support::LogCapture& log, size_t waits) {
    bool givenUp = false;
    const bool ended = testing_support::WaitUntil(
        [&] {
            // Counted afresh on each poll, since the loop reads the captured lines from the
            // beginning.
            size_t seen = 0;
            for (const std::wstring& line : log.Lines()) {
                if (line == L"Не удалось запустить поточную функцию импорта") givenUp = true;
                if (line.rfind(L"WAITING FOR THE THREAD... : ", 0) == 0) ++seen;
            }
            return givenUp || seen >= waits;
        },
        std::chrono::milliseconds(1));
    if (!ended) ADD_FAILURE() << "the driver logged fewer than " << waits << " start waits";
    // Giving up outweighs the count: a log with enough waits and the failure message answers
    // false, though without failing the test.
    return ended && !givenUp;
}

}  // namespace implibtest
