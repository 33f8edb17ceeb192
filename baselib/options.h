#pragma once
// An option set: a fixed table of option records found by the hash of their
// key, read from and written to its option file.
#include <array>
#include <atomic>
#include <cstdint>
#include <istream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/optionrecord.h"

// One row of an option set's table. The choices are one text with ";"
// between them; none (nullptr) leaves the value free.
struct VOptionRow {
    const wchar_t* key;
    const wchar_t* defaultValue;
    const wchar_t* group;
    const wchar_t* label;
    const wchar_t* choices = nullptr;
    int32_t type = OPTION_TYPE_TEXT;
};

// Choice lists that options of several sets share.
inline constexpr const wchar_t* kYesNo = L"Да;Нет";
inline constexpr const wchar_t* kYesNoAuto = L"Да;Нет;авто";
inline constexpr const wchar_t* kSaveModes = L"В пользовательскую папку;В произвольную папку;Спрашивать при сохранении";
inline constexpr const wchar_t* kImageFormats = L"SVG;PNG";
inline constexpr const wchar_t* kCoordinateSources = L"GPS;БИНС";
inline constexpr const wchar_t* kWearSources = L"ППР;ППР по рабочей грани";

// Whether the choice list (as in a row) holds the text.
constexpr bool IsOptionChoice(std::wstring_view choices, std::wstring_view text) {
    for (;;) {
        const size_t end = choices.find(L';');
        if (choices.substr(0, end) == text) return true;
        if (end == std::wstring_view::npos) return false;
        choices.remove_prefix(end + 1);
    }
}

// Whether no two of the first count texts are equal: each goes into a table
// by its hash, open-addressed, so that a table of many rows is checked in few
// steps at compile time.
template <size_t N>
constexpr bool AllDiffer(const std::array<std::wstring_view, N>& texts, size_t count = N) {
    constexpr size_t kSlots = 2 * N + 1;
    // The text's index + 1; 0 for a free slot.
    std::array<size_t, kSlots> slots{};
    for (size_t i = 0; i < count; ++i) {
        size_t s = HashFNV1a(texts[i]) % kSlots;
        for (; slots[s] != 0; s = (s + 1) % kSlots)
            if (texts[slots[s] - 1] == texts[i]) return false;
        slots[s] = i + 1;
    }
    return true;
}

// What a table must be for the set built from it to work: keys differ, the
// rows of a group stand together (no group starts twice), and a default is
// one of its row's choices.
template <size_t N>
constexpr bool IsSoundOptionTable(const VOptionRow (&rows)[N]) {
    std::array<std::wstring_view, N> keys{}, groupStarts{};
    size_t groups = 0;
    for (size_t i = 0; i < N; ++i) {
        keys[i] = rows[i].key;
        if (i == 0 || std::wstring_view(rows[i].group) != rows[i - 1].group) groupStarts[groups++] = rows[i].group;
        if (rows[i].choices && !IsOptionChoice(rows[i].choices, rows[i].defaultValue)) return false;
    }
    return AllDiffer(keys) && AllDiffer(groupStarts, groups);
}

class VOptions {
public:
    VOptions() = default;
    VOptions(const VOptions&) = default;
    VOptions& operator=(const VOptions&) = default;
    // A plain set (the settings dialog's working copy) writes nothing when it goes.
    ~VOptions() = default;

    // Enters the key hash into the index, then appends a copy of the record.
    void AddOption(const VOptionRecord& record);
    // Appends a group name.
    void AddGroup(const std::wstring& group);
    // Appends a record for each row, in order, and a group name wherever the
    // row's group differs from the one before.
    void AddRows(std::span<const VOptionRow> rows);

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
