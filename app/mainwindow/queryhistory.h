#pragma once
// The statements run in the free SQL window, oldest first and without
// duplicates, with the position that "Предыдущий" and "Следующий" move.
#include <cstddef>
#include <string>
#include <vector>

class VQueryHistory {
public:
    // Trims white space (by the locale's classes) from both ends, removes
    // every entry equal to the trimmed text and appends it; the position
    // becomes the last entry.
    void Add(const std::wstring& text);

    // Whether the position can move back or forward; "Предыдущий" is offered
    // exactly when the position is not 0.
    bool CanGoBack() const { return index_ > 0; }
    bool CanGoForward() const { return index_ + 1 < entries_.size(); }
    // Moves one entry back or forward and gives the entry there; at either
    // end the position stays and the entry there is given (nothing when the
    // history is empty).
    std::wstring Previous();
    std::wstring Next();

    const std::vector<std::wstring>& GetEntries() const { return entries_; }
    std::size_t GetIndex() const { return index_; }

private:
    std::wstring Current() const;

    std::vector<std::wstring> entries_;
    std::size_t index_ = 0;
};
