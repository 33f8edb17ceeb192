/*
 * Keeps a list of records, each a time, a signed code, a text and a run of raw bytes, in one block
 * of type 132. Load hands a running position from record to record, and each Read moves it past
 * its own bytes. Save joins the records' bytes in list order and writes them as a new block. Read
 * and Write must agree on the layout: time, code, text length, text, data length, data.
 */
#include "calclib/dataset/history.h"

#include <cstring>
#include <new>
#include <stdexcept>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "z7flib/bytes.h"
#include "z7flib/datablock.h"
#include "z7flib/datafile.h"
#include "z7flib/textdata.h"

namespace {

constexpr std::uint32_t kHistoryBlockType = 132;
constexpr std::uint32_t kHistoryUserValue = 1;

// Takes n bytes at the position when they are there.
const std::uint8_t* Take(const std::uint8_t* bytes, std::uint64_t size, std::uint64_t& position, std::uint64_t n) {
    // Comparing n with the bytes left avoids a sum that could wrap. With size 20 and position 12,
    // n = 8 passes and n = 9 gives null with the position unmoved. A length of 0 at the very end
    // passes, so an empty last part is no failure.
    if (position > size || n > size - position) return nullptr;
    const std::uint8_t* at = bytes + position;
    position += n;
    return at;
}

void AppendU32(std::string& out, std::uint32_t value) {
    std::uint8_t bytes[4];
    StoreU32(bytes, value);
    out.append(reinterpret_cast<const char*>(bytes), 4);
}

}  // namespace

void VOperationRecord::SetData(const void* source, std::uint32_t size) {
    try {
        // The bytes are copied because Load unloads the block they come from once the records are
        // read.
        data_.assign(static_cast<const std::uint8_t*>(source), static_cast<const std::uint8_t*>(source) + size);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error(FormatNullPointer("VHistory", 129));
    }
}

bool VOperationRecord::Read(const std::uint8_t* bytes, std::uint64_t size, std::uint64_t& position) {
    // Works on a copy of the position, so a record that is cut short leaves the caller's position
    // where it was.
    std::uint64_t at = position;
    const std::uint8_t* head = Take(bytes, size, at, kTimeBytes + 8);
    if (!head) return false;
    const std::uint32_t textLength = LoadU32(head + kTimeBytes + 4);
    const std::uint8_t* textBytes = Take(bytes, size, at, textLength);
    // Each step runs only when the one before it succeeded, so the single test of data covers the
    // text, the length and the data.
    const std::uint8_t* dataLength = textBytes ? Take(bytes, size, at, 4) : nullptr;
    const std::uint8_t* data = dataLength ? Take(bytes, size, at, LoadU32(dataLength)) : nullptr;
    if (!data) return false;
    std::wstring decoded;
    try {
        decoded = DecodeStoredText(std::string(reinterpret_cast<const char*>(textBytes), textLength));
    } catch (const std::bad_alloc&) {
        throw std::runtime_error(FormatNullPointer("VHistory", 78));
    }
    time = LoadTime(head);
    code = static_cast<std::int32_t>(LoadU32(head + kTimeBytes));
    text = std::move(decoded);
    SetData(data, LoadU32(dataLength));
    position = at;
    return true;
}

void VOperationRecord::Write(std::string& out) const {
    std::uint8_t time[kTimeBytes];
    StoreTime(time, this->time);
    out.append(reinterpret_cast<const char*>(time), kTimeBytes);
    AppendU32(out, static_cast<std::uint32_t>(code));
    const std::string utf8 = WStringToUTF8(text);
    // The length counts UTF-8 bytes, not characters: a text of the one letter "Ж" is stored with
    // length 2.
    AppendU32(out, static_cast<std::uint32_t>(utf8.size()));
    out += utf8;
    AppendU32(out, static_cast<std::uint32_t>(data_.size()));
    out.append(reinterpret_cast<const char*>(data_.data()), data_.size());
}

const VOperationRecord& VHistory::At(std::size_t index) const {
    if (index >= records_.size()) ThrowInvalidSubscript();
    return records_[index];
}

VOperationRecord& VHistory::At(std::size_t index) {
    if (index >= records_.size()) ThrowInvalidSubscript();
    return records_[index];
}

bool VHistory::Load(VBaseDataFile& file) {
    if (loaded_) return true;
    if (!file.IsOpen()) return false;
    const std::int64_t index = file.FindBlock(kHistoryBlockType, 0);
    if (index < 0) return false;
    const VBlockDescriptor* block = nullptr;
    try {
        block = file.LoadBlock(static_cast<std::size_t>(index));
    } catch (const VException&) {
        return false;
    }
    if (!block || !block->header || !block->data) return false;
    const std::uint32_t flags = LoadU32(block->header + kFlagsField);
    // Without either flag the count field is not read and the block is taken as one record. A
    // count of 0 gives an empty list and still counts as loaded.
    const std::uint64_t count =
        (flags & (kFlagRecordCount | kFlagRecordSize)) ? LoadU32(block->header + kRecordCountField) : 1;
    const std::uint64_t size = LoadU32(block->header + kStoredSizeField);
    // Records gather in a local list, so a bad one leaves the held list untouched and the next
    // Load reads the block again.
    std::vector<VOperationRecord> records;
    std::uint64_t position = 0;
    bool whole = true;
    for (std::uint64_t i = 0; i < count && whole; ++i) {
        VOperationRecord record;
        whole = record.Read(block->data, size, position);
        if (whole) records.push_back(std::move(record));
    }
    file.UnloadBlock(static_cast<std::size_t>(index));
    if (!whole) {
        status_ = kBadRecordText;
        return false;
    }
    records_ = std::move(records);
    loaded_ = true;
    status_.clear();
    return true;
}

bool VHistory::Save(VBaseDataFile& file) const {
    std::string bytes;
    // The records are written out first because Create needs the total size; the record count goes
    // with it, as Load needs it to know where to stop.
    for (const VOperationRecord& record : records_) record.Write(bytes);
    VDataBlock block;
    if (!block.Create(kHistoryBlockType, kStructuredElements, bytes.size(), records_.size(), 0, kHistoryUserValue,
                      false, false))
        return false;
    std::memcpy(block.GetData(), bytes.data(), bytes.size());
    return block.TrySave(file);
}
