/*
 * Converts between the wide string in memory and the zero-terminated bytes of a block. Load
 * decodes through DecodeStoredText, which takes two encodings, while Save writes UTF-8 alone, so a
 * text read as Windows-1251 becomes UTF-8 once saved again.
 */
#include "z7flib/textdata.h"

#include <cstring>

#include "baselib/text.h"
#include "z7flib/datablock.h"
#include "z7flib/parameterproto.h"

namespace {
constexpr std::int32_t kCharElements = 6;
constexpr std::uint32_t kTextUserValue = 1;
}  // namespace

std::wstring DecodeStoredText(const std::string& bytes) {
    // Without a zero byte find gives npos, and substr then takes the whole string.
    const std::string text = bytes.substr(0, bytes.find('\0'));
    return IsUTF8(text) ? UTF8ToWString(text) : CP1251ToWString(text, L'?');
}

bool VTextData::Load(VBaseDataFile& file, std::uint32_t blockType) {
    // A text given by SetText stops the read as well; Unload first to read the block again.
    if (!text_.empty()) return true;
    VDataBlock block;
    if (!block.TryLoad(file, blockType, false)) {
        status_ = block.GetStatus();
        return false;
    }
    text_ = DecodeStoredText(
        std::string(reinterpret_cast<const char*>(block.GetData()), static_cast<std::size_t>(block.GetDataSize())));
    VDataBlock::Unload(file, blockType);
    block.Clear();
    status_.clear();
    return true;
}

bool VTextData::Save(VBaseDataFile& file, std::uint32_t blockType) {
    const std::string bytes = WStringToUTF8(text_);
    const std::uint64_t size = bytes.size() + 1;
    VDataBlock block;
    bool saved = false;
    if (block.Create(blockType, kCharElements, size, size, 1, kTextUserValue, false, false)) {
        // The byte that memcpy does not reach stays 0 and ends the text; an empty text still makes
        // a block of one byte.
        std::memset(block.GetData(), 0, size);
        std::memcpy(block.GetData(), bytes.data(), bytes.size());
        saved = block.TrySave(file);
    }
    status_ = saved ? L"" : kNotWrittenText;
    return saved;
}

void VTextData::Unload() {
    text_.clear();
    status_ = kNotLoadedText;
}
