#pragma once
// Timing of the statements that pass through the direct queries, and the
// process-wide record of the slowest ones.
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <queue>
#include <string>
#include <vector>

class VQueryTimer;

class VQueryStatistics {
public:
    struct Entry {
        double seconds;
        std::wstring text;
    };

    // Adds one statement; keeps the ten slowest since the last report.
    void Add(double seconds, const VQueryTimer& timer);
    void Add(double seconds, const std::wstring& text);
    // Writes the report into the log at level 4 and empties the record of the
    // slowest statements; the total stays.
    void Report();

    double GetTotal() const;
    size_t GetCount() const;

    static constexpr size_t MaxEntries = 10;

private:
    struct FewestSecondsOnTop {
        bool operator()(const Entry& a, const Entry& b) const { return a.seconds > b.seconds; }
    };
    mutable std::mutex mutex_;
    std::priority_queue<Entry, std::deque<Entry>, FewestSecondsOnTop> slowest_;
    double total_ = 0.0;
};

VQueryStatistics& GetQueryStatistics();
void ReportQueryStatistics();

// Times one statement from construction to destruction; logs the statement and
// its duration at level 100 (unless told not to trace) and adds it to the
// statistics.
class VQueryTimer {
public:
    VQueryTimer(const std::wstring& text, std::uint32_t transaction, bool trace = true);
    ~VQueryTimer();
    VQueryTimer(const VQueryTimer&) = delete;
    VQueryTimer& operator=(const VQueryTimer&) = delete;

    const std::wstring& GetText() const { return text_; }

private:
    std::wstring text_;
    std::chrono::steady_clock::time_point start_;
    bool trace_;
};
