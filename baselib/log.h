#pragma once
// The program-wide log: every record goes to the log file of the run and to
// an in-memory history of the most recent records; the level only decides
// what the log viewer shows.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <ios>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>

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

    // A temporary record hands out its text by value, so that
    // `const auto& text = GetLog().GetRecord(i).GetText();` holds a text of its own.
    const std::wstring& GetText() const& { return text_; }
    std::wstring GetText() && { return std::move(text_); }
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
    // Each of the two lists keeps its most recent records up to this many
    // bytes (the record and its text); older records leave it from the front.
    // A byte budget rather than a record count, because one record may be a
    // whole statement text: the memory stays bounded whatever the records hold.
    static constexpr std::size_t kListBudget = 16u << 20;
    // How often a written log file is checked to be still at its path.
    static constexpr std::chrono::milliseconds kFileCheckInterval{500};

    VLog();
    ~VLog();
    VLog(const VLog&) = delete;
    VLog& operator=(const VLog&) = delete;

    // Remembers the file and the level; creates the file with a byte-order mark
    // when none exists. Throws boost::filesystem::filesystem_error ("exists")
    // when the existence test fails for another reason than absence.
    // The file stays open for appending until the next Open or the end of the
    // log; every Write reaches it before Write returns. A file that has been
    // removed or replaced is noticed within kFileCheckInterval, and the
    // following lines go to a new file at the path, begun with the mark. A
    // path where no file can be opened is tried again at the same pace; the
    // lines written in between are lost, as those of any write without a file.
    void Open(const std::wstring& path, int level);
    // Writes each non-empty line of the record's text to the file and the lists.
    void Write(const VLogRecord& record);
    // The same; a record of one line is kept without copying its text.
    void Write(VLogRecord&& record);
    // Stores the level and rebuilds the viewer list from the kept history.
    void SetLevel(int level);
    int GetLevel() const { return level_.load(); }
    // The viewer list: the most recent records whose level is at most the
    // current level.
    std::size_t GetRecordCount() const;
    // Throws std::out_of_range for an index at or beyond the count.
    VLogRecord GetRecord(std::size_t index) const;
    // How many records have entered the viewer list since the log was made,
    // those of SetLevel's rebuilds included. The list holds the newest
    // GetRecordCount() of them, so a viewer that has shown everything up to the
    // total T finds the records appended since at the last
    // min(GetAppendedCount() - T, GetRecordCount()) indexes; when that
    // difference reaches the count, the whole list is new to it.
    std::uint64_t GetAppendedCount() const;

private:
    // Records in arrival order within a byte budget.
    class RecordList {
    public:
        void Append(VLogRecord record);
        void Clear();
        std::size_t Size() const { return records_.size(); }
        const VLogRecord& operator[](std::size_t index) const { return records_[index]; }
        auto begin() const { return records_.begin(); }
        auto end() const { return records_.end(); }

    private:
        std::deque<VLogRecord> records_;
        std::size_t bytes_ = 0;
    };

    // One line: to the file's pending bytes, the viewer list by level, the history.
    void Keep(VLogRecord line, int level, bool toFile);
    void AppendToViewer(const VLogRecord& record);
    // The open file, checked or (re)opened at most once per kFileCheckInterval.
    bool FileReady();
    void CloseFile();

    mutable std::mutex mutex_;
    std::wstring path_;
    std::string narrowPath_;
    int file_ = -1;
    std::chrono::steady_clock::time_point nextFileCheck_{};
    std::string lines_;
    RecordList viewer_;
    RecordList history_;
    std::uint64_t appended_ = 0;
    std::atomic<int> level_;
};

// The process-wide log.
VLog& GetLog();

// One record in the process-wide log: an error, information, a debugging line.
inline void LogError(const std::wstring& text) { GetLog().Write(VLogRecord(text, 1)); }
inline void LogInfo(const std::wstring& text) { GetLog().Write(VLogRecord(text, 3)); }
inline void LogDebug(const std::wstring& text) { GetLog().Write(VLogRecord(text, 4)); }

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
