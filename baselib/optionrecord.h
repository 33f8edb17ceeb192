#pragma once
// One user option: key, current value, default, group, description and the
// allowed choices, with the FNV-1a hashes of key and value.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Editor kind of an option in the settings dialog; loading, saving and
// lookups treat all kinds alike.
enum : int32_t {
    OPTION_TYPE_TEXT = 1,
    OPTION_TYPE_FOLDER = 2,
    OPTION_TYPE_FILE = 3,
    OPTION_TYPE_COLOUR = 4
};

// 64-bit FNV-1a over the UTF-16 code units of the text, each unit taken as
// one 16-bit number. Characters above U+FFFF count as their surrogate pair,
// so the results equal those of a 16-bit wchar_t platform.
constexpr uint64_t HashFNV1a(std::wstring_view text) {
    constexpr uint64_t prime = 0x100000001b3ULL;
    uint64_t h = 0xcbf29ce484222325ULL;
    for (wchar_t ch : text) {
        uint32_t cp = static_cast<uint32_t>(ch);
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            h = (h ^ (0xD800u + (cp >> 10))) * prime;
            h = (h ^ (0xDC00u + (cp & 0x3FFu))) * prime;
        } else {
            h = (h ^ (cp > 0x10FFFF ? 0xFFFDu : cp)) * prime;
        }
    }
    return h;
}

class VOptionRecord {
public:
    VOptionRecord(int32_t type, const std::wstring& key, const std::wstring& defaultValue,
                  const std::wstring& group, const std::wstring& description);
    // The choices are the pieces of the text split at every ";".
    VOptionRecord(int32_t type, const std::wstring& key, const std::wstring& defaultValue,
                  const std::wstring& group, const std::wstring& description,
                  const std::wstring& choices);

    VOptionRecord& AddChoice(const std::wstring& choice);

    int32_t GetType() const { return type_; }
    const std::wstring& GetKey() const { return key_; }
    const std::wstring& GetValue() const { return value_; }
    const std::wstring& GetDefault() const { return default_; }
    const std::wstring& GetGroup() const { return group_; }
    const std::wstring& GetDescription() const { return description_; }
    size_t GetChoiceCount() const { return choices_.size(); }
    const std::wstring& GetChoice(size_t index) const;
    uint64_t GetKeyHash() const { return keyHash_; }
    uint64_t GetValueHash() const { return valueHash_; }

    // Position of the first choice equal to the value; the choice count when none is.
    size_t GetValueIndex() const;

    // With choices, a text equal to none of them stores the default instead.
    void SetValue(const std::wstring& value);
    // The default back, without any choice check.
    void ResetToDefault();

    // These compare hashes only.
    bool ValueIs(const std::wstring& text) const;
    bool ValueIs(const wchar_t* text) const;
    bool ValueHashIs(uint64_t hash) const { return hash == valueHash_; }
    bool IsYes() const;
    bool IsNo() const;

    // The whole value as a decimal number; anything else is a runtime error.
    double GetDouble() const;

    // The record's two lines of the option file, UTF-8, CR LF.
    void Write(std::ostream& os) const;

private:
    int32_t type_;
    std::wstring key_;
    std::wstring value_;
    std::wstring default_;
    std::wstring group_;
    std::wstring description_;
    std::vector<std::wstring> choices_;
    uint64_t keyHash_;
    uint64_t valueHash_;
};
