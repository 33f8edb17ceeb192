#pragma once
// The data codes that the chart settings dialog offers for a graph, each with
// the label shown in its place: ride parameters, mark families, database
// queries and a-priori object kinds. Labels are compared exactly; some hold
// Latin letters where Cyrillic ones would be expected, and stay so.
#include <deque>
#include <string>
#include <utility>

class VParameterChoiceList {
public:
    // Appends the pair at the end.
    void Add(const std::wstring& code, const std::wstring& label);
    // The code of the first pair with the label; the (empty) title when none.
    const std::wstring& FindCode(const std::wstring& label) const;
    // The label of the first pair with the code; the (empty) title when none.
    const std::wstring& FindLabel(const std::wstring& code) const;

    const std::wstring& GetTitle() const { return title_; }
    // The pairs (code, label) in list order.
    const std::deque<std::pair<std::wstring, std::wstring>>& GetChoices() const { return choices_; }

private:
    std::wstring title_;
    std::deque<std::pair<std::wstring, std::wstring>> choices_;
};

// A new list of the 152 choices; six of them come from the parameter-code
// registry (the axle-box accelerations, codes 192 to 197).
VParameterChoiceList BuildParameterChoiceList();
// The process-wide list, built on first use (safely under several threads)
// and never changed.
const VParameterChoiceList& GetParameterChoiceList();
