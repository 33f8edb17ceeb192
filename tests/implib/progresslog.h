#pragma once
// Progress windows that write down what they are told, one line a call
// ("range 0 625", "message 0 …", "position 0 312", "step 1", "closed").
#include <memory>
#include <string>
#include <vector>

#include "baselib/progress.h"

namespace implibtest {

class ProgressLog : public VProgressInterface {
public:
    explicit ProgressLog(std::shared_ptr<std::vector<std::string>> calls = nullptr);
    ~ProgressLog() override;

    void SetRange(uint64_t line, uint64_t max) override;
    void SetPosition(uint64_t line, uint64_t position) override;
    void Step(uint64_t line) override;
    void SetMessage(uint64_t line, const wchar_t* text) override;
    void SetTitle(const wchar_t* text) override;
    bool IsCancelled() override { return false; }
    void Update() override {}

    const std::vector<std::string>& Calls() const { return *calls_; }

private:
    std::shared_ptr<std::vector<std::string>> calls_;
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

private:
    std::shared_ptr<std::vector<std::string>> calls_ = std::make_shared<std::vector<std::string>>();
};

// The text with each elapsed time "за HH:MM:SS" written "за ЧЧ:ММ:СС".
std::string Timeless(const std::string& text);
std::vector<std::string> Timeless(std::vector<std::string> texts);

}  // namespace implibtest
