#pragma once
// The common face of everything a ride stores per sample or per item:
// parameter arrays, index lists, the operation history. Each carries a
// loaded flag and a status text: "Загрузка не производилась" before a load,
// empty after a successful one, else the text of the failure.
#include <cstddef>
#include <string>

// The status texts shared by the stored members of a ride.
extern const wchar_t kNotLoadedText[];   // "Загрузка не производилась"
extern const wchar_t kBadRecordText[];   // "Некорректная запись в файле"
extern const wchar_t kNotWrittenText[];  // "Не удалось записать блок в файл"
extern const wchar_t kBadVersionText[];  // "Некорректная версия или размер записи"
extern const wchar_t kUnexpectedEndText[];  // "Неожиданный конец блока"

// std::out_of_range "invalid vector subscript": an element index not below
// the count.
[[noreturn]] void ThrowInvalidSubscript();
// std::out_of_range "invalid vector<bool> subscript": a bit index not below
// the bit count.
[[noreturn]] void ThrowInvalidBitSubscript();

template <class T>
class VParameterProto {
public:
    VParameterProto() = default;
    VParameterProto(const VParameterProto&) = default;
    VParameterProto& operator=(const VParameterProto&) = default;
    virtual ~VParameterProto() = default;

    virtual std::size_t GetCount() const = 0;
    // Both throw "invalid vector subscript" for an index not below the count.
    virtual const T& At(std::size_t index) const = 0;
    virtual T& At(std::size_t index) = 0;

    bool IsLoaded() const { return loaded_; }
    const std::wstring& GetStatus() const { return status_; }

protected:
    bool loaded_ = false;
    std::wstring status_ = kNotLoadedText;
};
