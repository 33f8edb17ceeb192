#pragma once
// Progress windows that write down what they are told, one line a call
// ("range 0 625", "message 0 …", "position 0 312", "step 1", "closed").
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "baselib/progress.h"
#include "common/test_support.h"

namespace implibtest {

class ProgressLog : public VProgressInterface {
public:
    // `cancelled`, where given, is what IsCancelled() answers: the clerk's
    // «Отменить».
    explicit ProgressLog(std::shared_ptr<std::vector<std::string>> calls = nullptr,
                         std::shared_ptr<std::atomic<bool>> cancelled = nullptr);
    ~ProgressLog() override;

    void SetRange(uint64_t line, uint64_t max) override;
    void SetPosition(uint64_t line, uint64_t position) override;
    void Step(uint64_t line) override;
    void SetMessage(uint64_t line, const wchar_t* text) override;
    void SetTitle(const wchar_t* text) override;
    bool IsCancelled() override { return cancelled_ && cancelled_->load(); }
    void Update() override {}

    const std::vector<std::string>& Calls() const { return *calls_; }

private:
    std::shared_ptr<std::vector<std::string>> calls_;
    std::shared_ptr<std::atomic<bool>> cancelled_;
};

// While it lives, every progress window made is a ProgressLog writing into
// one list, which begins with "window <gauges> <title>" per window.
class ProgressWindows {
public:
    ProgressWindows();
    ~ProgressWindows();
    ProgressWindows(const ProgressWindows&) = delete;
    ProgressWindows& operator=(const ProgressWindows&) = delete;

    const std::vector<std::string>& Calls() const { return *calls_; }
    // From now on every window made with «Отменить» answers that the clerk
    // pressed it; a window made without one never does.
    void PressCancel() { cancelled_->store(true); }

private:
    std::shared_ptr<std::vector<std::string>> calls_ = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
};

// The text with each elapsed time "за HH:MM:SS" written "за ЧЧ:ММ:СС".
std::string Timeless(const std::string& text);
std::vector<std::string> Timeless(std::vector<std::string> texts);

// A worker slow to start: holds the calling thread until an import driver has
// logged `waits` of its start waits ("WAITING FOR THE THREAD... : ") since
// `log` began, or has given its worker up ("Не удалось запустить поточную
// функцию импорта"); true for the former. The driver's own count, not the
// clock, says how long it waited; a wait past the bound of tests/common/waits.h
// fails the test and answers false. The capture is the test's own: one begun
// meanwhile would show the log again from its start to every capture.
bool WaitForStartWaits(const testing_support::LogCapture& log, size_t waits);

}  // namespace implibtest
