#pragma once
// A free text of a ride kept in a block of its own (the comment, the text of
// the ride's options): UTF-8 bytes and one zero byte.
#include <cstdint>
#include <string>

#include "z7flib/parameterproto.h"

class VBaseDataFile;

// Stored text bytes up to the first zero byte (or the end), decoded as UTF-8
// when they are well-formed, else as Windows-1251 with "?" for the one byte
// that the code page leaves undefined.
std::wstring DecodeStoredText(const std::string& bytes);

class VTextData {
public:
    const std::wstring& GetText() const { return text_; }
    void SetText(const std::wstring& text) { text_ = text; }
    const std::wstring& GetStatus() const { return status_; }

    // Reads the first block of the type and unmaps it; true at once when the
    // text is not empty (an empty text counts as not loaded). A block that
    // does not load gives its own status text.
    bool Load(VBaseDataFile& file, std::uint32_t blockType);
    // Writes the text as a block of the type: element code 6, record size 1,
    // count and size the UTF-8 length + 1, user value 1, not compressed.
    // "Не удалось записать блок в файл" on failure.
    bool Save(VBaseDataFile& file, std::uint32_t blockType);
    // Empties the text; "Загрузка не производилась".
    void Unload();

private:
    std::wstring text_;
    std::wstring status_ = kNotLoadedText;
};
