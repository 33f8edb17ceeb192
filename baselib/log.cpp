#include "baselib/log.h"

#include <boost/filesystem.hpp>
#include <cstdio>
#include <iomanip>
#include <stdexcept>
#include <utility>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/text.h"

std::wstring GetLogLevelName(int level) {
    switch (level) {
        case 1: return L"error";
        case 2: return L"warn";
        case 3: return L"info";
        case 4: return L"debug";
        default: return std::wstring();
    }
}

VLogRecord::VLogRecord(std::wstring&& text, int level)
    : text_(std::move(text)), level_(level), stamp_(VTime::Now()), continuation_(false) {}

VLogRecord::VLogRecord(const std::wstring& text, int level)
    : text_(text), level_(level), stamp_(VTime::Now()), continuation_(false) {}

VLogRecord::VLogRecord(const std::string& text, int level)
    : text_(StringToWString(text)), level_(level), stamp_(VTime::Now()), continuation_(false) {}

VLogRecord::VLogRecord(const wchar_t* text, int level) : VLogRecord(std::wstring(text ? text : L""), level) {}

VLogRecord::VLogRecord(const char* text, int level) : VLogRecord(std::string(text ? text : ""), level) {}

VLogRecord::VLogRecord(std::wstring text, int level, const VTime& stamp, bool continuation)
    : text_(std::move(text)), level_(level), stamp_(stamp), continuation_(continuation) {}

// ---------------------------------------------------------------------------

VLog::VLog() : level_(3) {}

void VLog::Open(const std::wstring& path, int level) {
    std::lock_guard<std::mutex> lock(mutex_);
    path_ = path;
    level_ = level;
    std::string narrow = WStringToString(path);
    boost::system::error_code ec;
    bool exists = boost::filesystem::exists(boost::filesystem::path(narrow), ec);
    if (ec && ec != boost::system::errc::no_such_file_or_directory)
        throw boost::filesystem::filesystem_error("exists", boost::filesystem::path(narrow), ec);
    if (!exists) {
        if (std::FILE* file = std::fopen(narrow.c_str(), "wb")) {
            std::fwrite("\xEF\xBB\xBF", 1, 3, file);
            std::fclose(file);
        }
    }
}

namespace {
std::string FileLine(const VLogRecord& line) {
    std::ostringstream os;
    os << line.GetTime().DateTimeString(3) << " [" << std::setw(3) << line.GetLevel() << "|" << std::setw(5)
       << GetLogLevelName(line.GetLevel()) << (line.IsContinuation() ? ">  " : "]  ")
       << WStringToUTF8(line.GetText()) << "\r\n";
    return os.str();
}
}  // namespace

void VLog::Write(const VLogRecord& record) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::FILE* file = path_.empty() ? nullptr : std::fopen(WStringToString(path_).c_str(), "ab");
    const std::wstring& text = record.GetText();
    const int level = level_.load();
    bool written = false;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        if (end > start) {
            VLogRecord line(text.substr(start, end - start), record.GetLevel(), record.GetTime(), written);
            written = true;
            if (line.GetLevel() <= level) viewer_.push_back(line);
            history_.push_back(line);
            if (file) {
                std::string bytes = FileLine(line);
                std::fwrite(bytes.data(), 1, bytes.size(), file);
                std::fflush(file);
            }
        }
        start = end + 1;
    }
    if (file) std::fclose(file);
}

void VLog::SetLevel(int level) {
    std::lock_guard<std::mutex> lock(mutex_);
    level_ = level;
    viewer_.clear();
    for (const auto& record : history_)
        if (record.GetLevel() <= level) viewer_.push_back(record);
}

std::size_t VLog::GetRecordCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return viewer_.size();
}

VLogRecord VLog::GetRecord(std::size_t index) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (index >= viewer_.size()) throw V_OUT_OF_BOUNDS();
    return viewer_[index];
}

VLog& GetLog() {
    // Never destroyed: objects that end at process exit may still log.
    static VLog* log = new VLog;
    return *log;
}

// ---------------------------------------------------------------------------

VLogStream::VLogStream(int level) : level_(level) {
    stream_.setf(std::ios::fixed, std::ios::floatfield);
    stream_.precision(2);
}

VLogStream::~VLogStream() {
    try {
        GetLog().Write(VLogRecord(stream_.str(), level_));
    } catch (...) {
        // A log statement never lets a failure out of its end.
    }
}

VLogStream& VLogStream::operator<<(const char* text) {
    stream_ << StringToWString(text);
    return *this;
}

VLogStream& VLogStream::operator<<(const std::string& text) {
    stream_ << StringToWString(text);
    return *this;
}

VLogStream& VLogStream::operator<<(std::wostream& (*manipulator)(std::wostream&)) {
    stream_ << manipulator;
    return *this;
}

VLogStream& VLogStream::operator<<(std::ios_base& (*manipulator)(std::ios_base&)) {
    stream_ << manipulator;
    return *this;
}
