/*
 * Turns a stored block, a header followed by its data, into checked bytes in memory and back. A
 * load finds the block through MapBlock, decodes the header, then unpacks, copies, borrows or
 * reads the data into place, and ends in FinishLoad, which tests the checksum and marks the block
 * loaded. A save completes the header and the stored bytes before it removes the old block from
 * the file. data_ points into owned_ or into memory that someone else keeps alive; ownsData_ tells
 * which, and PutBytes, Save and Load act on it.
 */
#include "z7flib/datablock.h"

#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "baselib/version.h"
#include "z7flib/bytes.h"
#include "z7flib/checksum.h"
#include "z7flib/datafile.h"
#include "baselib/hugepages.h"

namespace {

// Byte offsets in the block header. They are the file format: a changed offset misreads the blocks
// already written. The first time fills the 16 bytes from 40 to 55, so the second starts at 56.
constexpr std::size_t kUserValueField = 36;
constexpr std::size_t kFirstTimeField = 40;
constexpr std::size_t kSecondTimeField = 56;
constexpr std::size_t kElementTypeField = 28;
constexpr std::size_t kExtraValueField = 88;
constexpr std::size_t kMethodField = 92;
constexpr std::size_t kVersionField = 93;
// The version fills bytes 93 to 109. A text of the full 17 bytes has no terminator, so reading it
// needs strnlen with this limit.
constexpr std::size_t kVersionLength = 17;
constexpr std::uint8_t kZstdMethod = 1;
constexpr int kZstdLevel = 3;
// The header keeps sizes and counts in 32-bit fields, so this is the largest value Save can store.
constexpr std::uint64_t kMax32 = 0xFFFFFFFF;

const wchar_t kNotLoaded[] = L"Загрузка не производилась";
const wchar_t kNotWritten[] = L"Не удалось записать блок в файл";
const wchar_t kZstdFailed[] = L"Ошибка распаковки ZSTD";
const wchar_t kUnavailable[] = L"Блок данных в файле недоступен";
const wchar_t kBadBlock[] = L"Некорректный блок данных";

void LogLengthMismatch(std::uint64_t length, std::uint64_t expected) {
    VLogStream(1) << L"Размер разархивированного блока [" << length << L"] не совпадает с ожидаемым [" << expected
                  << L"]";
}

// An owned buffer of n bytes, left uninitialised; none when there is no memory.
std::unique_ptr<std::uint8_t[]> NewBuffer(std::uint64_t n) {
    // Where size_t is narrower than 64 bits, the cast below would cut the length and give too
    // small a buffer.
    if (n > std::numeric_limits<std::size_t>::max()) return nullptr;
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(n)]);
    if (buffer) AdviseHugePages(buffer.get(), static_cast<std::size_t>(n));
    return buffer;
}

}  // namespace

// Members are initialised in declaration order, and firstTime_ is declared before secondTime_, so
// the copy reads a finished value.
VDataBlock::VDataBlock() : firstTime_(VTime::Now()), secondTime_(firstTime_), status_(kNotLoaded) {}

VDataBlock::~VDataBlock() { Clear(); }

// Owned memory is freed, borrowed memory only forgotten. Pointers taken from GetData into owned
// memory are invalid afterwards.
void VDataBlock::Clear() {
    owned_.reset();
    data_ = nullptr;
    ownsData_ = false;
    loaded_ = false;
    extraValueFlag_ = false;
    compress_ = false;
    blockType_ = kNoBlockType;
    userValue_ = 0;
    firstTime_ = VTime::Now();
    secondTime_ = firstTime_;
    recordCount_ = recordSize_ = dataSize_ = storedSize_ = extraValue_ = 0;
    elementType_ = -1;
    flags_ = 0;
    method_ = 0;
    writerVersion_.clear();
    status_ = kNotLoaded;
}

// The status is set after Clear, which writes a text of its own. For the same reason the argument
// must not point into status_.
void VDataBlock::Fail(const wchar_t* status) {
    Clear();
    status_ = status;
}

// Takes its length from dataSize_, which the caller sets first. A failure clears the whole block,
// header values included.
bool VDataBlock::Allocate() {
    owned_ = NewBuffer(dataSize_);
    if (!owned_) {
        Fail(L"Ошибка при выделении памяти");
        return false;
    }
    data_ = owned_.get();
    ownsData_ = true;
    return true;
}

// The values other than the size are set after Allocate, whose failure would clear them. The
// record count and size are kept as given, not compared with dataSize, and storedSize_ stays 0
// until a save succeeds.
bool VDataBlock::Create(std::uint32_t blockType, std::int32_t elementType, std::uint64_t dataSize,
                        std::uint64_t recordCount, std::uint64_t recordSize, std::uint32_t userValue,
                        bool extraValueFlag, bool compress) {
    Clear();
    if (dataSize == 0) {
        status_ = L"Некорректный набор параметров для выполнения операции";
        return false;
    }
    dataSize_ = dataSize;
    if (!Allocate()) return false;
    blockType_ = blockType;
    elementType_ = elementType;
    recordCount_ = recordCount;
    recordSize_ = recordSize;
    userValue_ = userValue;
    extraValueFlag_ = extraValueFlag;
    compress_ = compress;
    loaded_ = true;
    status_.clear();
    return true;
}

// The descriptor belongs to the file's own block list, so adding or deleting a block there can
// invalidate it.
const VBlockDescriptor* VDataBlock::MapBlock(VBaseDataFile& file, std::uint32_t blockType, bool withData) {
    Clear();
    if (!file.IsOpen()) {
        status_ = L"Файл данных не загружен";
        return nullptr;
    }
    // The 0 asks for the first block of the type; the answer is -1 when there is none.
    const std::int64_t index = file.FindBlock(blockType, 0);
    if (index < 0) {
        status_ = L"Отсутствует блок данных в файле";
        return nullptr;
    }
    const auto at = static_cast<std::size_t>(index);
    const VBlockDescriptor* descriptor = withData ? file.LoadBlock(at) : file.LoadBlockHeader(at);
    if (!descriptor) status_ = kUnavailable;
    return descriptor;
}

bool VDataBlock::Load(VBaseDataFile& file, std::uint32_t blockType, bool copy) {
    const VBlockDescriptor* descriptor = MapBlock(file, blockType, true);
    if (!descriptor) return false;
    const bool loaded = Attach(descriptor, copy);
    // Data of the block's own no longer needs the bytes the file read: their
    // memory serves the next load.
    if (!loaded || ownsData_) Unload(file, blockType);
    return loaded;
}

bool VDataBlock::LoadInto(VBaseDataFile& file, std::uint32_t blockType, const VDataPlace& place) {
    // The header alone first: the data of a block that is not compressed
    // goes straight to its place.
    const VBlockDescriptor* descriptor = MapBlock(file, blockType, false);
    if (!descriptor) return false;
    // A failed read still gives a descriptor, but without bytes. ParseHeader turns that into the
    // bad-block status.
    if (!descriptor->header) return ParseHeader(descriptor);
    // Compressed data must be unpacked into a buffer of its own, so place is not asked and Load
    // reads the block again, this time with its data.
    if ((LoadU32(descriptor->header + kFlagsField) & kFlagCompressed) != 0) return Load(file, blockType, false);
    if (!ParseHeaderBytes(descriptor->header, nullptr)) return false;
    // Pieces small enough to stay in the cache from the moment the memory
    // is given to the read and the checksum.
    constexpr std::uint64_t kPiece = 256 * 1024;
    std::uint8_t* destination = place(*this, std::min(kPiece, dataSize_));
    // Nothing has been read yet, so an ordinary load can still take over. Once a piece is in
    // place, a refusal fails the load instead.
    if (!destination) return Load(file, blockType, false);
    const std::uint64_t start = descriptor->offset + kBlockHeaderSize;
    // 0 is the checksum of no bytes. Each call below continues from the last, so the final value
    // equals one pass over all the data.
    std::uint32_t crc = 0;
    // A block of 600 KiB asks place for 256, 512 and 600 KiB in turn and reads pieces of 256, 256
    // and 88 KiB.
    for (std::uint64_t done = 0; done < dataSize_;) {
        const std::uint64_t piece = std::min(kPiece, dataSize_ - done);
        // The earlier pieces already lie at destination, so memory at another address would lack
        // them.
        if (done != 0 && place(*this, done + piece) != destination) {
            Fail(kUnavailable);
            return false;
        }
        if (!file.ReadBytes(start + done, destination + done, piece)) {
            // A file cut under the read is a changed file.
            file.ThrowIfChanged();
            Fail(kUnavailable);
            return false;
        }
        crc = BlockChecksum(crc, destination + done, piece);
        done += piece;
    }
    // This comes before KeepFingerprint: when it throws, no fingerprint of these bytes is kept and
    // data_ is not set.
    file.ThrowIfChanged();
    file.KeepFingerprint(start, dataSize_, crc);
    data_ = destination;
    ownsData_ = false;
    return FinishLoad(descriptor, crc);
}

// A descriptor loaded with its header alone has null data and is refused here, which is why
// LoadInto hands such a header to ParseHeaderBytes.
bool VDataBlock::ParseHeader(const VBlockDescriptor* descriptor) {
    if (!descriptor || !descriptor->header || !descriptor->data) {
        Fail(kBadBlock);
        return false;
    }
    return ParseHeaderBytes(descriptor->header, descriptor->data);
}

bool VDataBlock::ParseHeaderBytes(const std::uint8_t* header, const std::uint8_t* data) {
    Clear();
    if (LoadU32(header + kStoredSizeField) == 0) {
        status_ = kBadBlock;
        return false;
    }
    flags_ = LoadU32(header + kFlagsField);
    blockType_ = LoadU32(header + kBlockTypeField);
    // A type above 300 is only logged; the block still loads.
    if (blockType_ > 300) VLogStream(2) << L"Неизвестный тип параметра [" << blockType_ << L"]";
    // Without its flag a time field is not read, and the moment of the load stands in for it.
    firstTime_ = (flags_ & kFlagFirstTime) ? LoadTime(header + kFirstTimeField) : VTime::Now();
    secondTime_ = (flags_ & kFlagSecondTime) ? LoadTime(header + kSecondTimeField) : VTime::Now();
    userValue_ = (flags_ & kFlagUserValue) ? LoadU32(header + kUserValueField) : 0;
    // For a compressed block dataSize_ is replaced further down by the unpacked length;
    // storedSize_ keeps the length in the file.
    dataSize_ = storedSize_ = LoadU32(header + kStoredSizeField);
    // Either flag is enough for both fields to be read. Save of 0 records of 8 bytes sets the size
    // flag alone, and the count still comes back as 0, not as the 1 of a header with neither flag.
    if (flags_ & (kFlagRecordCount | kFlagRecordSize)) {
        recordCount_ = LoadU32(header + kRecordCountField);
        recordSize_ = LoadU32(header + kRecordSizeField);
        // Save leaves out the type of structured records, so a missing flag stands for them.
        elementType_ = (flags_ & kFlagElementType) ? static_cast<std::int32_t>(LoadU32(header + kElementTypeField))
                                                   : kStructuredElements;
    } else {
        recordCount_ = 1;
        recordSize_ = storedSize_;
        elementType_ = kStructuredElements;
    }
    extraValueFlag_ = (flags_ & kFlagExtraValue) != 0;
    extraValue_ = LoadU32(header + kExtraValueField);
    compress_ = (flags_ & kFlagCompressed) != 0;
    const char* version = reinterpret_cast<const char*>(header + kVersionField);
    writerVersion_ = StringToWString(std::string(version, strnlen(version, kVersionLength)));
    if (!compress_) return true;
    if (!data) {
        Fail(kBadBlock);
        return false;
    }

    const unsigned long long content = ZSTD_getFrameContentSize(data, storedSize_);
    // zstd's two special results are huge unsigned values, so they are tested before the size
    // limit, which would otherwise take them for a length.
    if (content == ZSTD_CONTENTSIZE_ERROR) {
        status_ = kZstdFailed;
        return false;
    }
    // Attach sizes its buffer from this number, so a frame that does not tell its length cannot be
    // unpacked here.
    if (content == ZSTD_CONTENTSIZE_UNKNOWN || content == 0) {
        VLogStream(2) << L"Неизвестна длина блока данных";
        return false;
    }
    // The frame's own size counts, whatever the header's uncompressed size
    // says; no header could announce more.
    if (content > kMax32) {
        LogLengthMismatch(content, LoadU32(header + kUncompressedSizeField));
        status_ = kZstdFailed;
        return false;
    }
    dataSize_ = content;
    method_ = header[kMethodField];
    return true;
}

// Unpacked data is owned even when copy is false; only plain data can be borrowed.
bool VDataBlock::Attach(const VBlockDescriptor* descriptor, bool copy) {
    if (!ParseHeader(descriptor)) return false;
    if (compress_) {
        if (!Allocate()) return false;
        // dataSize_ is both the room and the expected length: a frame that unpacks to more gives a
        // zstd error, and one that gives less is caught by the comparison below.
        const std::size_t length = ZSTD_decompress(data_, dataSize_, descriptor->data, storedSize_);
        if (ZSTD_isError(length)) {
            VLogStream(1) << L"Ошибка распаковки: " << ZSTD_getErrorName(length);
            Fail(kZstdFailed);
            return false;
        }
        if (length != dataSize_) {
            LogLengthMismatch(length, dataSize_);
            Fail(kZstdFailed);
            return false;
        }
    } else if (copy) {
        if (!Allocate()) return false;
        std::memcpy(data_, descriptor->data, dataSize_);
    } else {
        // Borrowed from the file's bytes of the block: this block never
        // writes through them.
        data_ = const_cast<std::uint8_t*>(descriptor->data);
        ownsData_ = false;
    }
    return FinishLoad(descriptor, std::nullopt);
}

bool VDataBlock::FinishLoad(const VBlockDescriptor* descriptor, std::optional<std::uint32_t> crc) {
    const std::uint32_t checksum = LoadU32(descriptor->header + kChecksumField);
    // A checksum of 0 in the header means there is none to test. The sum covers the unpacked data,
    // and a crc already known spares a second pass over it.
    if (checksum != 0 && (crc ? *crc : BlockChecksum(data_, dataSize_)) != checksum) {
        VLogStream(1) << L"Контрольная сумма блока не совпадает с записанной в заголовке [" << blockType_ << L"]";
        Clear();
        return false;
    }
    loaded_ = true;
    status_.clear();
    return true;
}

bool VDataBlock::Save(VBaseDataFile& file) {
    auto refuse = [this] {
        status_ = kNotWritten;
        return false;
    };
    // A block that holds nothing (a failed Create) adds nothing.
    if (!data_ || dataSize_ == 0) return refuse();
    // Sizes that the 32-bit header fields cannot hold are refused, not cut.
    if (dataSize_ > kMax32 || recordCount_ > kMax32 || recordSize_ > kMax32) return refuse();

    // Zeroed, so a field that is not written, such as the extra value without its flag, is 0 in
    // the file.
    std::uint8_t header[kBlockHeaderSize] = {};
    StoreU32(header + kHeaderSizeField, kBlockHeaderSize);
    // Seven letters are copied; the eighth byte of the signature is the zero already in the array.
    std::memcpy(header + kSignatureField, kBlockSignature, 7);
    std::uint32_t flags = kFlagUserValue | kFlagFirstTime | kFlagSecondTime;
    if (extraValueFlag_) {
        flags |= kFlagExtraValue;
        StoreU32(header + kExtraValueField, static_cast<std::uint32_t>(extraValue_));
    }
    StoreU32(header + kBlockTypeField, blockType_);
    StoreTime(header + kFirstTimeField, firstTime_);
    StoreTime(header + kSecondTimeField, secondTime_);
    StoreU32(header + kUserValueField, userValue_);
    StoreU32(header + kStoredSizeField, static_cast<std::uint32_t>(dataSize_));
    StoreU32(header + kRecordCountField, static_cast<std::uint32_t>(recordCount_));
    StoreU32(header + kRecordSizeField, static_cast<std::uint32_t>(recordSize_));
    // Taken over the plain data, before any compression, because FinishLoad tests the unpacked
    // bytes.
    StoreU32(header + kChecksumField, BlockChecksum(data_, dataSize_));
    const std::string version = GetFullVersionNarrow();
    // A longer version is cut to 17 bytes; a shorter one is followed by the array's zeros.
    std::memcpy(header + kVersionField, version.data(), std::min(version.size(), kVersionLength));
    // Absolute coordinates are expected as 8-byte records of element type 1. Another shape is only
    // logged and still written.
    if (blockType_ == kAbsCoordBlockType && (recordSize_ != 8 || elementType_ != 1)) {
        VLogStream(1) << L"Попытка записать абсолютную координату с записью типа " << elementType_ << L" (sizeof="
                      << recordSize_ << L")";
    }
    if (recordCount_ > 0) flags |= kFlagRecordCount;
    if (recordSize_ > 0) flags |= kFlagRecordSize;
    if (elementType_ != kStructuredElements) {
        StoreU32(header + kElementTypeField, static_cast<std::uint32_t>(elementType_));
        flags |= kFlagElementType;
    }

    // The stored bytes are ready before the file is touched: compressed, or a
    // copy of data that the file's bytes of an old block lend.
    const std::uint8_t* stored = data_;
    std::uint64_t storedSize = dataSize_;
    std::unique_ptr<std::uint8_t[]> buffer;
    if (compress_) {
        // The bound is the longest result a single-pass compression can give, so data that grows
        // under compression still fits.
        const std::size_t bound = ZSTD_compressBound(dataSize_);
        buffer = NewBuffer(bound);
        if (!buffer) return refuse();
        const std::size_t length = ZSTD_compress(buffer.get(), bound, data_, dataSize_, kZstdLevel);
        if (ZSTD_isError(length)) return refuse();
        stored = buffer.get();
        storedSize = length;
        StoreU32(header + kUncompressedSizeField, static_cast<std::uint32_t>(dataSize_));
        flags |= kFlagCompressed;
        header[kMethodField] = kZstdMethod;
    } else if (!ownsData_) {
        // DeleteBlock unloads the blocks of the file, and data_ may point into one of them.
        buffer = NewBuffer(dataSize_);
        if (!buffer) return refuse();
        std::memcpy(buffer.get(), data_, dataSize_);
        stored = buffer.get();
    }
    // Tested again for the stored form: data just under the limit can grow past it when
    // compressed.
    if (storedSize > kMax32) return refuse();
    // The stored size and the flags are known only now, and the header must be complete before
    // AcceptsBlock is given it.
    StoreU32(header + kStoredSizeField, static_cast<std::uint32_t>(storedSize));
    StoreU32(header + kFlagsField, flags);

    // Whatever can refuse the new block is asked before the old one goes.
    const std::int64_t old = file.FindBlock(blockType_, 0);
    if (!file.AcceptsBlock(header, old) || !file.HasRoomFor(kBlockHeaderSize + storedSize, old)) return refuse();
    // With no old block, old is -1 and the new one is simply added. The call stands outside the
    // try, so its exceptions reach the caller, while those of AddBlock become a refusal.
    if (old >= 0) file.DeleteBlock(static_cast<std::size_t>(old));
    try {
        if (!file.AddBlock(header, stored)) return refuse();
    } catch (...) {
        return refuse();
    }
    storedSize_ = storedSize;
    status_.clear();
    return true;
}

// Catches VException and what derives from it; other exceptions pass through. The block is
// cleared, and the message becomes its status.
bool VDataBlock::Guarded(const std::function<bool()>& load) {
    try {
        return load();
    } catch (const VException& e) {
        Fail(e.GetMessage().c_str());
        return false;
    }
}

bool VDataBlock::TryLoad(VBaseDataFile& file, std::uint32_t blockType, bool copy) {
    return Guarded([&] { return Load(file, blockType, copy); });
}

// Unlike Guarded, a caught exception sets the status alone and does not clear the block.
bool VDataBlock::TrySave(VBaseDataFile& file) {
    try {
        return Save(file);
    } catch (const VException&) {
        status_ = kNotWritten;
        return false;
    }
}

// The block is looked up again by type, and a type the file does not hold is no error.
void VDataBlock::Unload(VBaseDataFile& file, std::uint32_t blockType) {
    const std::int64_t index = file.FindBlock(blockType, 0);
    if (index >= 0) file.UnloadBlock(static_cast<std::size_t>(index));
}

bool VDataBlock::GetBytes(void* destination, std::uint64_t n, std::uint64_t& position) const {
    const std::uint8_t* bytes = TakeBytes(n, position);
    if (!bytes) return false;
    // For n of 0 the copy is skipped, so destination may then be null. Such a read succeeds even
    // at the very end of the data.
    if (n != 0) std::memcpy(destination, bytes, n);
    return true;
}

bool VDataBlock::PutBytes(const void* source, std::uint64_t n, std::uint64_t& position) {
    // The position is tested first so that the subtraction cannot wrap, as position + n could.
    // With 10 bytes of data and position 8, n of 2 fits and 3 is refused. Borrowed data is not
    // written to.
    if (!data_ || !ownsData_ || position > dataSize_ || n > dataSize_ - position) return false;
    if (n != 0) std::memcpy(data_ + position, source, n);
    position += n;
    return true;
}

// The bytes are copied as they lie, without the byte order conversion of LoadU64.
bool VDataBlock::GetValue8(void* destination, std::uint64_t& position) const {
    return GetBytes(destination, 8, position);
}
