#include "baselib/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "baselib/exceptions.h"
#include "baselib/text.h"

namespace {
const char kByteOrderMark[] = "\xEF\xBB\xBF";

// The names are ASCII: their narrow form in the file is their characters.
const char* LevelName(int level) {
    switch (level) {
        case 1: return "error";
        case 2: return "warn";
        case 3: return "info";
        case 4: return "debug";
        default: return "";
    }
}
}  // namespace

std::wstring GetLogLevelName(int level) {
    const char* name = LevelName(level);
    return std::wstring(name, name + std::strlen(name));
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

VLog::~VLog() { CloseFile(); }

void VLog::Open(const std::wstring& path, int level) {
    std::lock_guard<std::mutex> lock(mutex_);
    CloseFile();
    path_ = path;
    narrowPath_ = WStringToString(path);
    level_ = level;
    nextFileCheck_ = {};
    boost::system::error_code ec;
    bool exists = boost::filesystem::exists(boost::filesystem::path(narrowPath_), ec);
    if (ec && ec != boost::system::errc::no_such_file_or_directory)
        throw boost::filesystem::filesystem_error("exists", boost::filesystem::path(narrowPath_), ec);
    if (!exists) {
        if (std::FILE* file = std::fopen(narrowPath_.c_str(), "wb")) {
            std::fwrite(kByteOrderMark, 1, 3, file);
            std::fclose(file);
        }
    }
}

namespace {

void WriteAll(int file, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(file, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // lost silently, as a file that cannot be opened
        bytes += written;
        size -= size_t(written);
    }
}

// Right-aligned in a field of the width, padded with blanks.
void AppendField(std::string& out, std::string_view text, size_t width) {
    if (text.size() < width) out.append(width - text.size(), ' ');
    out += text;
}

// "<stamp> [<level>|<name>]  <text>" (">  " on a continuation line), CR LF.
void AppendFileLine(std::string& out, const VLogRecord& line) {
    out += line.GetTime().DateTimeString(3);
    out += " [";
    char number[16];
    const auto end = std::to_chars(number, number + sizeof(number), line.GetLevel()).ptr;
    AppendField(out, std::string_view(number, size_t(end - number)), 3);
    out += '|';
    AppendField(out, LevelName(line.GetLevel()), 5);
    out += line.IsContinuation() ? ">  " : "]  ";
    AppendUTF8(out, line.GetText());
    out += "\r\n";
}

size_t Charge(const VLogRecord& record) {
    return sizeof(VLogRecord) + (record.GetText().capacity() + 1) * sizeof(wchar_t);
}

}  // namespace

void VLog::RecordList::Append(VLogRecord record) {
    records_.push_back(std::move(record));
    bytes_ += Charge(records_.back());
    while (bytes_ > kListBudget && records_.size() > 1) {
        bytes_ -= Charge(records_.front());
        records_.pop_front();
    }
}

void VLog::RecordList::Clear() {
    records_.clear();
    bytes_ = 0;
}

void VLog::AppendToViewer(const VLogRecord& record) {
    viewer_.Append(record);
    ++appended_;
}

void VLog::CloseFile() {
    if (file_ >= 0) ::close(file_);
    file_ = -1;
}

bool VLog::FileReady() {
    if (narrowPath_.empty()) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now < nextFileCheck_) return file_ >= 0;
    nextFileCheck_ = now + kFileCheckInterval;
    if (file_ >= 0) {
        struct stat atPath, open;
        if (::stat(narrowPath_.c_str(), &atPath) == 0 && ::fstat(file_, &open) == 0 &&
            atPath.st_dev == open.st_dev && atPath.st_ino == open.st_ino)
            return true;
        CloseFile();
    }
    // A file made here begins with the mark, as one made by Open.
    file_ = ::open(narrowPath_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file_ >= 0)
        WriteAll(file_, kByteOrderMark, 3);
    else if (errno == EEXIST)
        file_ = ::open(narrowPath_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    return file_ >= 0;
}

void VLog::Keep(VLogRecord line, int level, bool toFile) {
    if (toFile) AppendFileLine(lines_, line);
    if (line.GetLevel() <= level) AppendToViewer(line);
    history_.Append(std::move(line));
}

void VLog::Write(const VLogRecord& record) {
    std::lock_guard<std::mutex> lock(mutex_);
    const bool toFile = FileReady();
    const std::wstring& text = record.GetText();
    const int level = level_.load();
    bool written = false;
    lines_.clear();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        if (end > start) {
            Keep(VLogRecord(text.substr(start, end - start), record.GetLevel(), record.GetTime(), written), level,
                 toFile);
            written = true;
        }
        start = end + 1;
    }
    // The lines of one record reach the file in one write.
    if (toFile && !lines_.empty()) WriteAll(file_, lines_.data(), lines_.size());
}

void VLog::Write(VLogRecord&& record) {
    // A text of one line is kept as it is, without a copy.
    const std::wstring& text = record.GetText();
    if (text.empty() || text.find(L'\n') != std::wstring::npos) {
        Write(static_cast<const VLogRecord&>(record));
        return;
    }
    const int level = record.GetLevel();
    const VTime stamp = record.GetTime();
    VLogRecord line(std::move(record).GetText(), level, stamp, false);
    std::lock_guard<std::mutex> lock(mutex_);
    const bool toFile = FileReady();
    lines_.clear();
    Keep(std::move(line), level_.load(), toFile);
    if (toFile) WriteAll(file_, lines_.data(), lines_.size());
}

void VLog::SetLevel(int level) {
    std::lock_guard<std::mutex> lock(mutex_);
    level_ = level;
    viewer_.Clear();
    for (const auto& record : history_)
        if (record.GetLevel() <= level) AppendToViewer(record);
}

std::size_t VLog::GetRecordCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return viewer_.Size();
}

VLogRecord VLog::GetRecord(std::size_t index) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (index >= viewer_.Size()) throw V_OUT_OF_BOUNDS();
    return viewer_[index];
}

std::uint64_t VLog::GetAppendedCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return appended_;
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
