#pragma once
// An option set: a fixed table of option records found by the hash of their
// key, read from and written to its option file.
#include <atomic>
#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/optionrecord.h"

class VOptions {
public:
    VOptions() = default;
    VOptions(const VOptions&) = default;
    VOptions& operator=(const VOptions&) = default;
    // A plain set (the settings dialog's working copy) writes nothing when it goes.
    ~VOptions() = default;

    // Enters the key hash into the index, then appends a copy of the record.
    void AddOption(const VOptionRecord& record);
    // Appends a group name; the tables call it when a new group begins.
    void AddGroup(const std::wstring& group);

    size_t GetCount() const { return options_.size(); }
    VOptionRecord& GetOptionAt(size_t index);
    const VOptionRecord& GetOptionAt(size_t index) const;

    // Found by hash only; an absent key is a runtime error.
    VOptionRecord& GetOption(const std::wstring& key);
    const VOptionRecord& GetOption(const std::wstring& key) const;
    VOptionRecord& GetOptionByHash(uint64_t keyHash);
    const VOptionRecord& GetOptionByHash(uint64_t keyHash) const;

    size_t GetGroupCount() const { return groups_.size(); }
    const std::wstring& GetGroup(size_t index) const;

    const std::wstring& GetFilePath() const { return path_; }
    const std::wstring& GetLoadStatus() const { return loadStatus_; }

    // Stores the path as the set's file, then loads it.
    void Open(const std::wstring& path);
    // Applies the file over the current values; a file that cannot be opened
    // is logged (level 4) and changes nothing. The stored path stays.
    void Load(const std::wstring& path);
    // Applies option-file text: pairs of an ignored line and a KEY=value line
    // (an empty line counts as a line of its pair). Unknown keys, and pairs
    // whose bytes cannot be decoded, are skipped.
    void Read(std::istream& is);
    // The option set carried by a ride data file block, given as the block's
    // bytes: applied over the current values. Never throws; the result and the
    // load status tell the outcome (empty status on success).
    bool LoadFromDataFile(const std::string& blockBytes);

    // Write the whole set; a file that cannot be written is a runtime error.
    void WriteFile(const std::wstring& path) const;
    void SaveAs(const std::wstring& path) const { WriteFile(path); }
    // WriteFile to the set's own path, when it has one.
    void Save() const;

    void ResetToDefaults();
    void ResetLoadStatus();
    // The outcome of a load that another layer runs (a ride file's block).
    void SetLoadStatus(const std::wstring& status) { loadStatus_ = status; }

protected:
    // For the sets' destructors: writes the own file, logging a failure
    // instead of throwing.
    void WriteOwnFileNoThrow() const noexcept;

private:
    std::wstring path_;
    std::vector<VOptionRecord> options_;
    std::unordered_map<uint64_t, size_t> index_;
    std::vector<std::wstring> groups_;
    std::wstring loadStatus_;
};

// The process-wide instance of an option set class, with the flag that the
// start-up code sets once the set has been loaded from its file.
template <class T>
struct VOptionsInstance {
    T options;
    std::atomic<bool> initialized{false};
};

// Defined by each set class beside its accessor.
template <class T>
VOptionsInstance<T>& GetOptionsInstance();

// The class name as the error texts show it ("class VCalcOptions").
template <class T>
const char* GetOptionsClassName();

// Marks the process-wide instance of T as loaded; never cleared.
template <class T>
void SetInitialized() {
    GetOptionsInstance<T>().initialized = true;
}

std::string FormatNotInitialized(const char* className, const char* source, int line);

// The process-wide set when the start-up code has loaded it; a runtime error otherwise.
template <class T>
T& RequireInitialized(T& instance) {
    if (!GetOptionsInstance<T>().initialized) {
        throw std::runtime_error(FormatNotInitialized(GetOptionsClassName<T>(), __FILE__, __LINE__));
    }
    return instance;
}

// Declares, in a set's header, the process-wide instance of the class.
#define V_DECLARE_OPTIONS_INSTANCE(CLASS)                  \
    template <>                                            \
    VOptionsInstance<CLASS>& GetOptionsInstance<CLASS>();  \
    template <>                                            \
    const char* GetOptionsClassName<CLASS>()

// Defines, in a set's source, the process-wide instance, its class name and
// its accessor. The instance is made on first use (thread-safe) and
// destroyed at the end of the program.
#define V_DEFINE_OPTIONS_INSTANCE(CLASS, ACCESSOR)             \
    template <>                                                \
    VOptionsInstance<CLASS>& GetOptionsInstance<CLASS>() {     \
        static VOptionsInstance<CLASS> instance;               \
        return instance;                                       \
    }                                                          \
    template <>                                                \
    const char* GetOptionsClassName<CLASS>() {                 \
        return "class " #CLASS;                                \
    }                                                          \
    CLASS& ACCESSOR() { return GetOptionsInstance<CLASS>().options; }
