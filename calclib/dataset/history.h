#pragma once
// The history of the operations applied to a ride data file (block 132):
// one record per operation with its time, code, text and data, back to back
// in the block.
#include <cstdint>
#include <string>
#include <vector>

#include "baselib/vtime.h"
#include "z7flib/parameterproto.h"

class VBaseDataFile;

class VOperationRecord {
public:
    VTime time;
    // Kept and written back unchanged.
    std::int32_t code = 0;
    std::wstring text;

    const std::vector<std::uint8_t>& GetData() const { return data_; }
    // A copy of size bytes replaces the data; no memory throws
    // std::runtime_error "Null pointer [VHistory:129]".
    void SetData(const void* source, std::uint32_t size);

    // The record at the position of the block's bytes: 16 bytes of time, the
    // code, the text's length and UTF-8 (else Windows-1251) bytes, the data's
    // length and bytes. False, reading nothing beyond the end, when a length
    // runs past the end.
    bool Read(const std::uint8_t* bytes, std::uint64_t size, std::uint64_t& position);
    // The record in that form, appended.
    void Write(std::string& out) const;

private:
    std::vector<std::uint8_t> data_;
};

class VHistory : public VParameterProto<VOperationRecord> {
public:
    std::size_t GetCount() const final { return records_.size(); }
    const VOperationRecord& At(std::size_t index) const final;
    VOperationRecord& At(std::size_t index) final;
    void Add(const VOperationRecord& record) { records_.push_back(record); }
    // No records, not loaded, "Загрузка не производилась".
    void Unload() {
        records_.clear();
        loaded_ = false;
        status_ = kNotLoadedText;
    }

    // Reads the block straight from the file's view (never compressed, the
    // checksum not tested). True at once when loaded; false, the status
    // unchanged, when the file is closed or the block is missing or cannot
    // be mapped. A record that runs past the block fails the load with
    // "Некорректная запись в файле" and keeps no record.
    bool Load(VBaseDataFile& file);
    // Writes the records as block 132 (element code 10, user value 1, not
    // compressed); an empty history writes nothing and gives false.
    bool Save(VBaseDataFile& file) const;

private:
    std::vector<VOperationRecord> records_;
};
