#pragma once
// One data block of a ride data file in memory: the decoded header values and
// the block's data, filled by Create (to be written) or Load (read from a
// file) and written by Save. The data is checksummed with CRC-32 and may be
// compressed with zstd. Failures set the status text and return false; the
// block itself throws nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "baselib/vtime.h"

class VBaseDataFile;
struct VBlockDescriptor;

// The block type of a block that holds nothing.
constexpr std::uint32_t kNoBlockType = 0xFFFFFFFF;
// The element type code of structured records.
constexpr std::int32_t kStructuredElements = 10;
// The block type of the absolute coordinates, written as doubles.
constexpr std::uint32_t kAbsCoordBlockType = 11;

class VDataBlock;

// Where the data of a block goes: given the block with its header values
// read and a length, memory that holds at least that many bytes, or none.
// It is asked for ever longer lengths up to GetDataSize(), a piece at a
// time, and gives the same memory each time.
using VDataPlace = std::function<std::uint8_t*(const VDataBlock&, std::uint64_t length)>;

class VDataBlock {
public:
    VDataBlock();
    ~VDataBlock();
    VDataBlock(const VDataBlock&) = delete;
    VDataBlock& operator=(const VDataBlock&) = delete;

    // Frees owned data; the block is as new, "Загрузка не производилась".
    void Clear();
    // A writable block of dataSize bytes (uninitialised; the caller fills them
    // all). A size of 0 fails with "Некорректный набор параметров для
    // выполнения операции". The extra value is set afterwards when wanted.
    bool Create(std::uint32_t blockType, std::int32_t elementType, std::uint64_t dataSize, std::uint64_t recordCount,
                std::uint64_t recordSize, std::uint32_t userValue, bool extraValueFlag, bool compress);
    // Reads the first block of the type from an open file. Without copy, the
    // data of a block that is not compressed stays in the bytes the file read
    // for the block and is valid until the block is unloaded there; data of
    // the block's own (a copy, or unpacked) leaves the file's block unloaded.
    // The exceptions of VBaseDataFile::LoadBlock pass through.
    bool Load(VBaseDataFile& file, std::uint32_t blockType, bool copy);
    // Load without copy, except that the data of a block that is not
    // compressed, when place gives memory for it, is read from the file
    // straight into that memory (piece by piece, each checksummed while it
    // is in the cache) and the file loads the block's header alone; the
    // block then borrows that memory. A failed read, or memory refused or
    // moved after the first piece, gives "Блок данных в файле недоступен"; a
    // file changed before or during the reads throws as
    // VBaseDataFile::ThrowIfChanged. Any other block loads as Load without
    // copy.
    bool LoadInto(VBaseDataFile& file, std::uint32_t blockType, const VDataPlace& place);
    // Takes the block from a loaded descriptor: header, decompression, copy,
    // checksum.
    bool Attach(const VBlockDescriptor* descriptor, bool copy);
    // Takes the header values of a loaded descriptor.
    bool ParseHeader(const VBlockDescriptor* descriptor);
    // Writes the block at the end of the file in place of the first block of
    // its type. Everything that could refuse the new block is checked before
    // the old one is removed. The exceptions of VBaseDataFile::DeleteBlock
    // pass through; a failure to add gives "Не удалось записать блок в файл".
    bool Save(VBaseDataFile& file);
    // Load and Save for the stored members of a ride, which throw nothing
    // for a damaged or missing block: an exception of the file becomes the
    // failure (its message the status text of a load).
    bool TryLoad(VBaseDataFile& file, std::uint32_t blockType, bool copy);
    bool TrySave(VBaseDataFile& file);
    // Releases the bytes the file read for the first block of the type; data
    // borrowed from them is invalid afterwards.
    static void Unload(VBaseDataFile& file, std::uint32_t blockType);

    // Copies n bytes at the position and advances it. A range outside the
    // data copies nothing, leaves the position and gives false.
    bool GetBytes(void* destination, std::uint64_t n, std::uint64_t& position) const;
    // The n bytes at the position, which moves past them; null, the position
    // unmoved, when they would run past the end of the data. Inline: records
    // are read a field at a time.
    const std::uint8_t* TakeBytes(std::uint64_t n, std::uint64_t& position) const {
        if (!data_ || position > dataSize_ || n > dataSize_ - position) return nullptr;
        const std::uint8_t* bytes = data_ + position;
        position += n;
        return bytes;
    }
    bool PutBytes(const void* source, std::uint64_t n, std::uint64_t& position);
    // GetBytes of 8 bytes (a double or a 64-bit integer).
    bool GetValue8(void* destination, std::uint64_t& position) const;

    bool IsLoaded() const { return loaded_; }
    const std::wstring& GetStatus() const { return status_; }
    const std::uint8_t* GetData() const { return data_; }
    std::uint8_t* GetData() { return data_; }
    bool OwnsData() const { return ownsData_; }
    std::uint32_t GetBlockType() const { return blockType_; }
    std::int32_t GetElementType() const { return elementType_; }
    std::uint64_t GetDataSize() const { return dataSize_; }
    std::uint64_t GetStoredSize() const { return storedSize_; }
    std::uint64_t GetRecordCount() const { return recordCount_; }
    std::uint64_t GetRecordSize() const { return recordSize_; }
    std::uint32_t GetUserValue() const { return userValue_; }
    bool HasExtraValue() const { return extraValueFlag_; }
    std::uint64_t GetExtraValue() const { return extraValue_; }
    void SetExtraValue(std::uint64_t value) { extraValue_ = value; }
    bool IsCompressed() const { return compress_; }
    std::uint32_t GetFlags() const { return flags_; }
    std::uint8_t GetCompressionMethod() const { return method_; }
    const std::wstring& GetWriterVersion() const { return writerVersion_; }
    const VTime& GetFirstTime() const { return firstTime_; }
    const VTime& GetSecondTime() const { return secondTime_; }
    void SetFirstTime(const VTime& time) { firstTime_ = time; }
    void SetSecondTime(const VTime& time) { secondTime_ = time; }

private:
    // The first block of the type, loaded (its header alone without
    // withData); none (with the status) when the file is not open or holds
    // no such block.
    const VBlockDescriptor* MapBlock(VBaseDataFile& file, std::uint32_t blockType, bool withData);
    // ParseHeader of a block header; the stored bytes are needed for a
    // compressed block only, and without them it fails.
    bool ParseHeaderBytes(const std::uint8_t* header, const std::uint8_t* data);
    // Ends a load with the header's checksum test over the data; crc is the
    // data's checksum when it is known already.
    bool FinishLoad(const VBlockDescriptor* descriptor, std::optional<std::uint32_t> crc);
    // A load whose exceptions of the file become its failure.
    bool Guarded(const std::function<bool()>& load);
    // Allocates dataSize_ owned bytes; "Ошибка при выделении памяти" when
    // there is no memory.
    bool Allocate();
    void Fail(const wchar_t* status);

    bool loaded_ = false;
    bool extraValueFlag_ = false;
    bool compress_ = false;
    std::uint8_t* data_ = nullptr;
    bool ownsData_ = false;
    std::unique_ptr<std::uint8_t[]> owned_;
    std::uint32_t blockType_ = kNoBlockType;
    std::uint32_t userValue_ = 0;
    VTime firstTime_;
    VTime secondTime_;
    std::uint64_t recordCount_ = 0;
    std::uint64_t recordSize_ = 0;
    std::uint64_t dataSize_ = 0;
    std::uint64_t storedSize_ = 0;
    std::uint64_t extraValue_ = 0;
    std::int32_t elementType_ = -1;
    std::uint32_t flags_ = 0;
    std::uint8_t method_ = 0;
    std::wstring writerVersion_;
    std::wstring status_;
};
