/*
 * Measures how long statements run and keeps the slowest for the log. A VQueryTimer notes the time
 * when it is built, and its destructor hands the elapsed seconds to the one shared
 * VQueryStatistics. That object guards a bounded queue and a running total with a mutex, so timers
 * on several threads can feed it.
 */
#include "dblib/connection/querystats.h"

#include <boost/format.hpp>

#include "baselib/log.h"
#include "dblib/client/ibapi.h"

namespace {

const int ReportLevel = 4;

std::wstring Seconds(const wchar_t* format, double seconds) {
    return (boost::wformat(format) % seconds).str();
}

}  // namespace

void VQueryStatistics::Add(double seconds, const VQueryTimer& timer) { Add(seconds, timer.GetText()); }

void VQueryStatistics::Add(double seconds, const std::wstring& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The new entry goes in first and the quickest goes out after it. With ten entries of 1 to 10
    // seconds, adding 5.5 drops the 1; adding 0.5 drops the newcomer itself.
    slowest_.push(Entry{seconds, text});
    total_ += seconds;
    while (slowest_.size() > MaxEntries) slowest_.pop();
}

void VQueryStatistics::Report() {
    // Take the entries under the lock, write them after it: the log has a lock
    // of its own.
    std::vector<Entry> entries;
    double total;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The queue yields its smallest time first, so the log lists the slowest statement last.
        while (!slowest_.empty()) {
            entries.push_back(slowest_.top());
            slowest_.pop();
        }
        // Copied under the same lock, so the total belongs to the same moment as the entries.
        total = total_;
    }
    VLogStream(ReportLevel) << L"Статистика времени выполнения запросов:";
    VLogStream(ReportLevel) << (boost::wformat(L"%1% запросов с наибольшим временем выполнения:") % entries.size()).str();
    for (const auto& e : entries)
        VLogStream(ReportLevel) << (boost::wformat(L"[%0.3f sec.] %s") % e.seconds % e.text).str();
    VLogStream(ReportLevel) << Seconds(L"Суммарное время выполнения запросов: %0.3f sec.", total);
}

double VQueryStatistics::GetTotal() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return total_;
}

size_t VQueryStatistics::GetCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return slowest_.size();
}

VQueryStatistics& GetQueryStatistics() {
    // Built on first use, which the language makes safe when several threads arrive at once.
    static VQueryStatistics statistics;
    return statistics;
}

void ReportQueryStatistics() { GetQueryStatistics().Report(); }

VQueryTimer::VQueryTimer(const std::wstring& text, std::uint32_t transaction, bool trace)
    : text_(text), start_(std::chrono::steady_clock::now()), trace_(trace) {
    if (trace_) VLogStream(ibapi::kStatementLogLevel) << (boost::wformat(L"%s [0x%x]") % text_ % transaction).str();
}

VQueryTimer::~VQueryTimer() {
    try {
        auto elapsed = std::chrono::steady_clock::now() - start_;
        // Cut to whole milliseconds: 1.2349 seconds counts as 1.234, and anything under a
        // millisecond as 0.
        double seconds = double(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()) / 1000.0;
        // Recorded before the log line, so a failing log does not lose the measurement.
        GetQueryStatistics().Add(seconds, *this);
        if (trace_) VLogStream(ibapi::kStatementLogLevel) << Seconds(L"[%0.3f sec.]", seconds);
    } catch (...) {
        // A destructor that runs while an exception leaves the query must not throw.
    }
}
