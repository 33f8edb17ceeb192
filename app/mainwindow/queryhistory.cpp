/*
 * Keeps the entries and a position that stays below their count except while the history is empty.
 */
#include "app/mainwindow/queryhistory.h"

#include <boost/algorithm/string/trim.hpp>

#include <algorithm>

void VQueryHistory::Add(const std::wstring& text) {
    const std::wstring trimmed = boost::algorithm::trim_copy(text);
    // Running A, B and A again leaves B, A with the position at 1.
    entries_.erase(std::remove(entries_.begin(), entries_.end(), trimmed), entries_.end());
    entries_.push_back(trimmed);
    index_ = entries_.size() - 1;
}

std::wstring VQueryHistory::Previous() {
    if (CanGoBack()) --index_;
    return Current();
}

std::wstring VQueryHistory::Next() {
    if (CanGoForward()) ++index_;
    return Current();
}

std::wstring VQueryHistory::Current() const { return index_ < entries_.size() ? entries_[index_] : std::wstring(); }
