#pragma once
// The program-wide log: every record goes to the log file of the run and to
// an in-memory history; the level only decides what the log viewer shows.
#include <atomic>
#include <cstddef>
#include <deque>
#include <ios>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>

#include "baselib/vtime.h"

// 1 "error", 2 "warn", 3 "info", 4 "debug"; any other level has no name.
std::wstring GetLogLevelName(int level);

class VLogRecord {
public:
    VLogRecord(std::wstring&& text, int level);
    VLogRecord(const std::wstring& text, int level);
    VLogRecord(const std::string& text, int level);
    VLogRecord(const wchar_t* text, int level);
    VLogRecord(const char* text, int level);
    // One line of a written text, as the log keeps it.
    VLogRecord(std::wstring text, int level, const VTime& stamp, bool continuation);

    const std::wstring& GetText() const { return text_; }
    int GetLevel() const { return level_; }
    const VTime& GetTime() const { return stamp_; }
    bool IsContinuation() const { return continuation_; }

private:
    std::wstring text_;
    int level_;
    VTime stamp_;
    bool continuation_;
};

class VLog {
public:
    VLog();
    VLog(const VLog&) = delete;
    VLog& operator=(const VLog&) = delete;

    // Remembers the file and the level; creates the file with a byte-order mark
    // when none exists. Throws boost::filesystem::filesystem_error ("exists")
    // when the existence test fails for another reason than absence.
    void Open(const std::wstring& path, int level);
    // Writes each non-empty line of the record's text to the file and the lists.
    void Write(const VLogRecord& record);
    // Stores the level and rebuilds the viewer list from the history.
    void SetLevel(int level);
    int GetLevel() const { return level_.load(); }
    // The viewer list: the records whose level is at most the current level.
    std::size_t GetRecordCount() const;
    // Throws std::out_of_range for an index at or beyond the count.
    VLogRecord GetRecord(std::size_t index) const;

private:
    mutable std::mutex mutex_;
    std::wstring path_;
    std::deque<VLogRecord> viewer_;
    std::deque<VLogRecord> history_;
    std::atomic<int> level_;
};

// The process-wide log.
VLog& GetLog();

// One log statement: collects the text and writes one record when it ends.
// Fixed notation with two decimals unless the statement changes that.
class VLogStream {
public:
    explicit VLogStream(int level);
    ~VLogStream();
    VLogStream(const VLogStream&) = delete;
    VLogStream& operator=(const VLogStream&) = delete;

    template <class T>
    VLogStream& operator<<(const T& value) {
        stream_ << value;
        return *this;
    }
    // Narrow texts are in the C run-time locale's encoding.
    VLogStream& operator<<(const char* text);
    VLogStream& operator<<(const std::string& text);
    VLogStream& operator<<(std::wostream& (*manipulator)(std::wostream&));
    VLogStream& operator<<(std::ios_base& (*manipulator)(std::ios_base&));

private:
    std::wostringstream stream_;
    int level_;
};
