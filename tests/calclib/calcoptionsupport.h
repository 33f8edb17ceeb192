#pragma once
// Calculation options set for one test's scope.
#include <string>

namespace calctest {

// Marks the calculation options loaded and sets one option; the old value
// comes back afterwards.
class CalcOption {
public:
    CalcOption(const std::wstring& key, const std::wstring& value);
    ~CalcOption();
    CalcOption(const CalcOption&) = delete;
    CalcOption& operator=(const CalcOption&) = delete;

private:
    std::wstring key_;
    std::wstring before_;
};

}  // namespace calctest
