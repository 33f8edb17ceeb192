#include "baselib/optionrecord.h"

#include <boost/algorithm/string/replace.hpp>
#include <charconv>
#include <cstdlib>
#include <stdexcept>

#include "baselib/exceptions.h"
#include "baselib/text.h"

namespace {
constexpr uint64_t HASH_YES = HashFNV1a(L"Да");
constexpr uint64_t HASH_NO = HashFNV1a(L"Нет");

// Strict decimal reading: the whole text, no blanks, a point as separator,
// an optional sign ("+" too), inf/infinity/nan in any letter case.
bool ParseStrictDouble(const std::wstring& text, double& result) {
    if (text.empty()) return false;
    std::string narrow;
    narrow.reserve(text.size());
    for (wchar_t ch : text) {
        if (ch <= 0x20 || ch >= 0x7F || ch == L'(') return false;
        narrow.push_back(static_cast<char>(ch));
    }
    const char last = narrow.back();
    if (last == 'e' || last == 'E' || last == '+' || last == '-') return false;
    const char* begin = narrow.data();
    const char* end = begin + narrow.size();
    bool negative = false;
    if (*begin == '+' || *begin == '-') {
        negative = *begin == '-';
        ++begin;
        if (begin == end || *begin == '+' || *begin == '-') return false;
    }
    double value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    if (ptr != end) return false;
    if (ec == std::errc::invalid_argument) return false;
    // Out of range: the text is a number all the same; take what it gives.
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves the value untouched; fall back to the C reader.
        value = std::strtod(std::string(begin, end).c_str(), nullptr);
    }
    result = negative ? -value : value;
    return true;
}
}  // namespace

VOptionRecord::VOptionRecord(int32_t type, const std::wstring& key, const std::wstring& defaultValue,
                             const std::wstring& group, const std::wstring& description)
    : type_(type),
      key_(key),
      value_(defaultValue),
      default_(defaultValue),
      group_(group),
      description_(description),
      keyHash_(HashFNV1a(key)),
      valueHash_(HashFNV1a(defaultValue)) {}

VOptionRecord::VOptionRecord(int32_t type, const std::wstring& key, const std::wstring& defaultValue,
                             const std::wstring& group, const std::wstring& description,
                             const std::wstring& choices)
    : VOptionRecord(type, key, defaultValue, group, description) {
    size_t start = 0;
    for (;;) {
        size_t pos = choices.find(L';', start);
        choices_.push_back(choices.substr(start, pos == std::wstring::npos ? std::wstring::npos : pos - start));
        if (pos == std::wstring::npos) break;
        start = pos + 1;
    }
}

VOptionRecord& VOptionRecord::AddChoice(const std::wstring& choice) {
    choices_.push_back(choice);
    return *this;
}

const std::wstring& VOptionRecord::GetChoice(size_t index) const {
    if (index >= choices_.size()) throw V_OUT_OF_BOUNDS();
    return choices_[index];
}

size_t VOptionRecord::GetValueIndex() const {
    for (size_t i = 0; i < choices_.size(); ++i) {
        if (choices_[i] == value_) return i;
    }
    return choices_.size();
}

void VOptionRecord::SetValue(const std::wstring& value) {
    bool allowed = choices_.empty();
    for (const auto& choice : choices_) {
        if (choice == value) {
            allowed = true;
            break;
        }
    }
    value_ = allowed ? value : default_;
    valueHash_ = HashFNV1a(value_);
}

void VOptionRecord::ResetToDefault() {
    value_ = default_;
    valueHash_ = HashFNV1a(value_);
}

bool VOptionRecord::ValueIs(const std::wstring& text) const { return HashFNV1a(text) == valueHash_; }

bool VOptionRecord::ValueIs(const wchar_t* text) const {
    return HashFNV1a(text ? std::wstring_view(text) : std::wstring_view()) == valueHash_;
}

bool VOptionRecord::IsYes() const { return valueHash_ == HASH_YES; }
bool VOptionRecord::IsNo() const { return valueHash_ == HASH_NO; }

double VOptionRecord::GetDouble() const {
    double result = 0;
    if (!ParseStrictDouble(value_, result)) {
        std::string text = "Некорректное значение %1% параметра %2%";
        // The description is put in first so that a "%1%" inside it stays as it is.
        boost::replace_first(text, "%2%", WStringToString(description_));
        boost::replace_first(text, "%1%", WStringToString(value_));
        throw V_RUNTIME_ERROR(text);
    }
    return result;
}

void VOptionRecord::Write(std::ostream& os) const {
    std::string comment = "// " + WStringToUTF8(group_) + " : " + WStringToUTF8(description_);
    if (!choices_.empty()) {
        comment += " [";
        for (size_t i = 0; i < choices_.size(); ++i) {
            if (i) comment += ";";
            comment += WStringToUTF8(choices_[i]);
        }
        comment += "]";
    }
    os << comment << "\r\n" << WStringToUTF8(key_) << "=" << WStringToUTF8(value_) << "\r\n";
}
