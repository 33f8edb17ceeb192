#include "z7flib/datafile.h"

#include <zstd.h>

#include <boost/format.hpp>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "z7flib/bytes.h"
#include "z7flib/checksum.h"

const char kBlockSignature[8] = {'D', 'A', 'T', 'A', 'B', 'L', 'K', '\0'};

namespace {

// The longest view of the block list's walk and scan.
constexpr std::uint64_t kScanViewLength = 0x1000000;
// The bytes read at a time when a block's checksum is tested.
constexpr std::uint64_t kCheckPiece = 256 * 1024;
// The largest data a block header can announce.
constexpr std::uint64_t kLargestBlockData = 0xFFFFFFFF;

// The seven letters; the byte after them is not looked at.
bool HasSignature(const std::uint8_t* header) {
    return std::memcmp(header + kSignatureField, kBlockSignature, 7) == 0;
}

const wchar_t kHeaderDataError[] = L"Некорректные данные заголовка блока данных для типа данных ";

// Views of up to 16 MiB over the file, for the walk along the blocks and the
// scan for signatures.
class VScanWindow {
public:
    explicit VScanWindow(VMappedFile& file) : file_(file), size_(file.GetSize()) {}
    ~VScanWindow() { Release(); }
    VScanWindow(const VScanWindow&) = delete;
    VScanWindow& operator=(const VScanWindow&) = delete;

    // The view from AlignOffset(offset) up to 16 MiB past offset (or the end
    // of the file); false, logged, when it cannot be mapped.
    bool MapFrom(std::uint64_t offset) {
        Release();
        const std::uint64_t start = file_.AlignOffset(offset);
        const std::uint64_t end = std::min(size_, offset + kScanViewLength);
        view_ = file_.MapRange(offset, end);
        if (!view_) {
            VLogStream(1) << L"VBaseDataFile::InitBlockList(): Не удалось спроецировать память размером "
                          << (end - start) << L" байт по смещению " << start;
            return false;
        }
        return true;
    }

    // The bytes [offset, offset + bytes) in a view; none when no view can be
    // mapped.
    const std::uint8_t* Get(std::uint64_t offset, std::uint64_t bytes) {
        if (!view_.Covers(offset, bytes) && !MapFrom(offset)) return nullptr;
        return view_.At(offset);
    }

    // The first offset at or after `from` whose header, ending before
    // limit, holds a block signature at byte 120; limit when there is none.
    // False when a view cannot be mapped. Every offset from `from` to limit
    // less 129 is looked at once: consecutive views overlap by a block header.
    bool Scan(std::uint64_t from, std::uint64_t limit, std::uint64_t& found) {
        found = limit;
        std::uint64_t i = from;
        while (i + kBlockHeaderSize < limit) {
            if (!view_.Covers(i, limit - i) && !MapFrom(i)) return false;
            const std::uint64_t end = std::min(view_.offset + view_.length, limit);
            // A header at h needs h + 128 < end: its signature ends two bytes
            // before the end at the latest.
            if (end >= i + kBlockHeaderSize + 1) {
                const std::uint8_t* first = view_.At(i + kSignatureField);
                const auto* hit = static_cast<const std::uint8_t*>(
                    ::memmem(first, end - 2 - (i + kSignatureField), kBlockSignature, 7));
                if (hit) {
                    found = i + static_cast<std::uint64_t>(hit - first);
                    return true;
                }
            }
            if (end == limit) break;
            i = end - kBlockHeaderSize;
        }
        return true;
    }

private:
    void Release() {
        if (view_) file_.UnmapView(view_);
    }

    VMappedFile& file_;
    std::uint64_t size_;
    VMappedView view_;
};

}  // namespace

std::uint32_t VBlockDescriptor::GetBlockType() const { return LoadU32(headerCopy.data() + kBlockTypeField); }

std::uint32_t VBlockDescriptor::GetStoredSize() const { return LoadU32(headerCopy.data() + kStoredSizeField); }

VBaseDataFile::VBaseDataFile(std::shared_ptr<VFilePlatform> platform) : file_(std::move(platform)) {}

VBaseDataFile::~VBaseDataFile() { Close(); }

bool VBaseDataFile::IsValidType() { return true; }

bool VBaseDataFile::AcceptsBlock(const std::uint8_t*, std::int64_t) const { return true; }

bool VBaseDataFile::AddBlock(const std::uint8_t* header, const std::uint8_t* bytes) {
    return InsertBlock(header, bytes, blocks_.size());
}

std::int64_t VBaseDataFile::FindBlock(std::uint32_t blockType, std::size_t n) const {
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        if (blocks_[i].GetBlockType() == blockType) {
            if (n == 0) return static_cast<std::int64_t>(i);
            --n;
        }
    }
    return -1;
}

void VBaseDataFile::Open(const std::wstring& path, int mode) {
    if (open_) Close();
    // A failed open leaves nothing mapped or held.
    auto fail = [&](const wchar_t* message) {
        UnmapHeader();
        UnloadAll();
        blocks_.clear();
        file_.Close();
        return V_SIMPLE_EXCEPTION(message, path);
    };
    if (!file_.Open(path, mode)) throw fail(L"Не удалось открыть файл");
    if (mode == 3) {
        if (!file_.IsOpen() || !file_.SetFileSize(kFileHeaderSize) || !MapHeader())
            throw fail(L"Не удалось инициализировать заголовок файла");
        std::uint8_t* header = headerView_.start;
        std::memcpy(header, "Z7F", 4);
        StoreU32(header + 4, 3);
        StoreU32(header + 8, 64);
        StoreU32(header + 12, 1);
        StoreU32(header + 16, 1);
        StoreU32(header + 28, static_cast<std::uint32_t>(kHeaderAreaSize));
    } else {
        if (!MapHeader()) throw fail(L"Не удалось прочитать заголовок файла");
        if (!InitBlockList()) throw fail(L"Не удалось прочитать блоки данных");
        if (!IsValidType()) throw fail(L"Неверный тип файла");
    }
    open_ = true;
    fileName_ = path;
    TakeStamp();
}

void VBaseDataFile::Close() {
    if (!open_) return;
    UnmapHeader();
    UnloadAll();
    blocks_.clear();
    file_.Close();
    open_ = false;
}

std::uint8_t* VBaseDataFile::GetHeaderArea() {
    if (!headerView_) return nullptr;
    if (file_.GetMode() == 1) return headerBytes_.data() + kHeaderAreaOffset;
    headerLent_ = true;
    return headerView_.start + kHeaderAreaOffset;
}

bool VBaseDataFile::MapHeader() {
    UnmapHeader();
    headerView_ = file_.MapView(0, kFileHeaderSize);
    if (!headerView_) return false;
    // A file open for reading is read from its copy only: nothing reads the
    // mapped bytes that another program may cut off.
    if (file_.GetMode() == 1 && !file_.Read(0, headerBytes_.data(), kFileHeaderSize)) {
        UnmapHeader();
        return false;
    }
    return true;
}

void VBaseDataFile::TakeStamp() {
    if (!file_.GetStamp(stamp_)) stamp_ = VFileStamp{};
    headerLent_ = false;
}

void VBaseDataFile::ThrowIfChanged() {
    VFileStamp now;
    bool same = file_.GetStamp(now) && now.size == stamp_.size && now.size == file_.GetSize();
    if (same && now != stamp_) {
        // This program's own writes through the header area move the time
        // of a file open for writing.
        same = file_.GetMode() != 1 && headerLent_;
        if (same) stamp_ = now;
    }
    headerLent_ = false;
    if (!same) ThrowChanged();
}

void VBaseDataFile::ThrowChanged() const {
    throw V_SIMPLE_EXCEPTION(L"Не удалось загрузить блок данных: файл изменён после открытия (" + fileName_ + L")",
                             L"");
}

void VBaseDataFile::UnmapHeader() {
    if (headerView_) file_.UnmapView(headerView_);
}

void VBaseDataFile::TakeBlock(std::uint64_t offset, const std::uint8_t* header) {
    if (!blocks_.empty()) {
        const VBlockDescriptor& last = blocks_.back();
        const auto distance = static_cast<std::int64_t>(offset - last.offset - kBlockHeaderSize);
        const std::int64_t stored = last.GetStoredSize();
        if (distance != stored) {
            VLogStream(distance < stored ? 1 : 2)
                << kHeaderDataError << last.GetBlockType() << L"\nФактический размер блока данных " << distance
                << (distance < stored ? L" меньше указанного в заголовке блока "
                                      : L" не соответствует указанному в заголовке блока ")
                << stored;
        }
    }
    const std::uint32_t flags = LoadU32(header + kFlagsField);
    const std::uint64_t dataSize =
        LoadU32(header + ((flags & kFlagCompressed) ? kUncompressedSizeField : kStoredSizeField));
    const std::uint64_t recordSize = LoadU32(header + kRecordSizeField);
    const std::uint64_t recordCount = LoadU32(header + kRecordCountField);
    if (recordSize != 0 && recordCount != 0 && recordSize * recordCount != dataSize) {
        VLogStream(1) << kHeaderDataError << LoadU32(header + kBlockTypeField) << L"\n"
                      << (boost::wformat(L"Размер данных %1% != размер записи %2% * число записей %3%") % dataSize %
                          recordSize % recordCount)
                             .str();
    }
    VBlockDescriptor& block = blocks_.emplace_back();
    block.offset = offset;
    std::memcpy(block.headerCopy.data(), header, kBlockHeaderSize);
}

bool VBaseDataFile::StoredSizeHolds(std::uint64_t offset, const std::uint8_t* header) {
    const std::uint32_t flags = LoadU32(header + kFlagsField);
    const std::uint64_t stored = LoadU32(header + kStoredSizeField);
    if (flags & kFlagCompressed) {
        const std::uint64_t start = offset + kBlockHeaderSize;
        VMappedView view = file_.MapRange(start, start + stored);
        if (!view) return false;
        const std::size_t frame = ZSTD_findFrameCompressedSize(view.At(start), stored);
        file_.UnmapView(view);
        return !ZSTD_isError(frame) && frame == stored;
    }
    const std::uint64_t recordSize = LoadU32(header + kRecordSizeField);
    const std::uint64_t recordCount = LoadU32(header + kRecordCountField);
    return (flags & (kFlagRecordCount | kFlagRecordSize)) && recordSize != 0 && recordCount != 0 &&
           recordSize * recordCount == stored;
}

bool VBaseDataFile::ChecksumHolds(std::uint64_t offset, const std::uint8_t* header) {
    const std::uint32_t checksum = LoadU32(header + kChecksumField);
    const std::uint64_t stored = LoadU32(header + kStoredSizeField);
    if (checksum == 0 || stored == 0) return false;
    const bool compressed = (LoadU32(header + kFlagsField) & kFlagCompressed) != 0;
    std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> unpacker(compressed ? ZSTD_createDCtx() : nullptr,
                                                                  ZSTD_freeDCtx);
    if (compressed && !unpacker) return false;
    std::vector<std::uint8_t> piece(std::min(stored, kCheckPiece));
    std::vector<std::uint8_t> unpacked(compressed ? ZSTD_DStreamOutSize() : 0);
    std::uint32_t crc = 0;
    std::uint64_t produced = 0;
    // zstd's hint of what the frame still holds; 0 once it has ended.
    std::size_t frameLeft = 1;
    for (std::uint64_t done = 0; done < stored;) {
        const std::uint64_t n = std::min(kCheckPiece, stored - done);
        if (!file_.Read(offset + kBlockHeaderSize + done, piece.data(), n)) return false;
        done += n;
        if (!compressed) {
            crc = BlockChecksum(crc, piece.data(), n);
            continue;
        }
        // The frame must end with the stored bytes, and unpack to no more
        // than a header can announce.
        if (frameLeft == 0) return false;
        ZSTD_inBuffer in{piece.data(), static_cast<std::size_t>(n), 0};
        for (;;) {
            ZSTD_outBuffer out{unpacked.data(), unpacked.size(), 0};
            frameLeft = ZSTD_decompressStream(unpacker.get(), &out, &in);
            if (ZSTD_isError(frameLeft)) return false;
            produced += out.pos;
            if (produced > kLargestBlockData) return false;
            crc = BlockChecksum(crc, unpacked.data(), out.pos);
            if (frameLeft == 0 || (in.pos == in.size && out.pos < out.size)) break;
        }
        if (frameLeft == 0 && in.pos != in.size) return false;
    }
    return (!compressed || frameLeft == 0) && crc == checksum;
}

// The list follows the stored sizes from block to block while each header is
// sound (its signature in place, its bytes inside the file), so that a
// signature inside a block's data is never taken for a block. A stored size
// that the block's own header does not bear out may be damaged and jump over
// blocks: such a block is searched for signatures, and unless its own
// checksum holds, every block found inside whose header and checksum hold is
// listed too. Where the chain breaks, the file is scanned for signatures from
// just after the last block's header, as far as the next one; what the scan
// finds is compared with the stored size before it and logged. A file whose
// blocks lie back to back is thus listed without reading their data, and any
// other gives the blocks and log lines of a scan of the whole file.
bool VBaseDataFile::InitBlockList() {
    UnloadAll();
    blocks_.clear();
    const std::uint64_t size = file_.GetSize();
    if (size <= kFileHeaderSize) return true;
    VScanWindow window(file_);
    // The sound blocks inside [start, end), the stored bytes of the last
    // block listed.
    auto takeHidden = [&](std::uint64_t start, std::uint64_t end) {
        const std::array<std::uint8_t, kBlockHeaderSize> outer = blocks_.back().headerCopy;
        if (StoredSizeHolds(blocks_.back().offset, outer.data())) return true;
        bool outerChecked = false;
        for (std::uint64_t from = start; from + kBlockHeaderSize < end;) {
            std::uint64_t found;
            if (!window.Scan(from, end, found)) return false;
            if (found == end) break;
            if (!outerChecked) {
                if (ChecksumHolds(blocks_.back().offset, outer.data())) return true;
                outerChecked = true;
            }
            const std::uint8_t* at = window.Get(found, kBlockHeaderSize);
            if (!at) return false;
            std::array<std::uint8_t, kBlockHeaderSize> inner;
            std::memcpy(inner.data(), at, kBlockHeaderSize);
            const std::uint64_t innerEnd = found + kBlockHeaderSize + LoadU32(inner.data() + kStoredSizeField);
            if (LoadU32(inner.data() + kHeaderSizeField) == kBlockHeaderSize && inner[kSignatureField + 7] == 0 &&
                innerEnd <= end && ChecksumHolds(found, inner.data())) {
                TakeBlock(found, inner.data());
                from = innerEnd;
            } else {
                from = found + 1;
            }
        }
        return true;
    };
    std::uint64_t position = kFileHeaderSize;
    while (position + kBlockHeaderSize < size) {
        const std::uint8_t* header = window.Get(position, kBlockHeaderSize);
        if (!header) return false;
        std::uint64_t from;
        if (HasSignature(header)) {
            TakeBlock(position, header);
            const std::uint64_t end = position + kBlockHeaderSize + LoadU32(header + kStoredSizeField);
            if (end <= size) {
                if (!takeHidden(position + kBlockHeaderSize, end)) return false;
                position = end;
                continue;
            }
            from = position + 1;
        } else {
            from = blocks_.empty() ? kFileHeaderSize : blocks_.back().offset + 1;
        }
        if (!window.Scan(from, size, position)) return false;
    }
    return true;
}

std::uint64_t VBaseDataFile::BlockRange(std::size_t index) const {
    const std::uint64_t end = index + 1 < blocks_.size() ? blocks_[index + 1].offset : file_.GetSize();
    return end - blocks_[index].offset;
}

const VBlockDescriptor* VBaseDataFile::LoadBlock(std::size_t index) { return ReadBlock(index, true); }

const VBlockDescriptor* VBaseDataFile::LoadBlockHeader(std::size_t index) { return ReadBlock(index, false); }

// Blocks are read, never mapped: no page of a loaded block can vanish when
// another program shortens the file, whose cut only fails a read. The file
// is compared with its stamp before and after the read, and the header read
// with the header the list holds, so that a load gives either the bytes of
// the file as it was opened (or as this object changed it) or an error. A
// load that throws leaves the block as an earlier load left it.
const VBlockDescriptor* VBaseDataFile::ReadBlock(std::size_t index, bool withData) {
    if (index >= blocks_.size()) throw V_SIMPLE_EXCEPTION(L"Блок не найден в файле", L"");
    ThrowIfChanged();
    VBlockDescriptor& block = blocks_[index];
    const std::uint8_t* listed = block.headerCopy.data();
    const std::uint64_t stored = LoadU32(listed + kStoredSizeField);
    if (std::memcmp(listed + kSignatureField, kBlockSignature, sizeof kBlockSignature) != 0 ||
        block.offset + kBlockHeaderSize + stored > file_.GetSize())
        throw V_SIMPLE_EXCEPTION(L"Не удалось загрузить блок данных", L"");
    const std::uint64_t length = kBlockHeaderSize + (withData ? stored : 0);
    std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[length]);
    const bool read = bytes && file_.Read(block.offset, bytes.get(), length);
    ThrowIfChanged();
    if (read && std::memcmp(bytes.get(), listed, kBlockHeaderSize) != 0) ThrowChanged();
    UnloadBlock(index);
    if (!read) return &block;
    block.bytes = std::move(bytes);
    block.header = block.bytes.get();
    block.data = withData ? block.header + kBlockHeaderSize : nullptr;
    return &block;
}

void VBaseDataFile::UnloadBlock(std::size_t index) {
    if (index >= blocks_.size()) return;
    VBlockDescriptor& block = blocks_[index];
    block.bytes.reset();
    block.header = nullptr;
    block.data = nullptr;
}

void VBaseDataFile::UnloadAll() {
    for (std::size_t i = 0; i < blocks_.size(); ++i) UnloadBlock(i);
}

void VBaseDataFile::DeleteBlock(std::size_t index) {
    if (index >= blocks_.size()) return;
    const std::uint64_t start = blocks_[index].offset;
    const std::uint64_t end = start + BlockRange(index);
    const VStampAfter restamp{*this};
    if (!headerView_ || !file_.UnmapView(headerView_))
        throw V_SIMPLE_EXCEPTION(L"Не удалось удалить блок данных (unmap headers)", L"");
    UnloadAll();
    if (!file_.DeletePart(start, end)) throw V_SIMPLE_EXCEPTION(L"Не удалось удалить блок данных (delete part)", L"");
    if (!MapHeader()) throw V_SIMPLE_EXCEPTION(L"Не удалось удалить блок данных (map headers)", L"");
    if (!InitBlockList()) throw V_SIMPLE_EXCEPTION(L"Не удалось удалить блок данных (init block list)", L"");
}

bool VBaseDataFile::InsertBlock(const std::uint8_t* header, const std::uint8_t* bytes, std::size_t position) {
    if (!header || !bytes) throw V_RUNTIME_ERROR(std::string("Null pointer"));
    auto fail = [] { return V_SIMPLE_EXCEPTION(L"Не удалось добавить блок данных", L""); };
    // Only 128-byte headers are written.
    if (LoadU32(header + kHeaderSizeField) != kBlockHeaderSize) throw fail();
    const std::uint64_t offset = position < blocks_.size() ? blocks_[position].offset : file_.GetSize();
    const std::uint64_t stored = LoadU32(header + kStoredSizeField);
    const std::uint64_t length = kBlockHeaderSize + stored;
    const VStampAfter restamp{*this};
    if (!headerView_ || !file_.UnmapView(headerView_)) throw fail();
    UnloadAll();
    if (!file_.InsertPart(offset, length)) throw fail();
    VMappedView view = file_.MapRange(offset, offset + length);
    if (!view) throw fail();
    std::memcpy(view.At(offset), header, kBlockHeaderSize);
    if (stored != 0) std::memcpy(view.At(offset + kBlockHeaderSize), bytes, stored);
    if (!file_.UnmapView(view)) throw fail();
    if (!MapHeader() || !InitBlockList()) throw fail();
    return true;
}

bool VBaseDataFile::HasRoomFor(std::uint64_t blockLength, std::int64_t replacedIndex) {
    const std::uint64_t freed =
        replacedIndex >= 0 && static_cast<std::uint64_t>(replacedIndex) < blocks_.size()
            ? BlockRange(static_cast<std::size_t>(replacedIndex))
            : 0;
    if (blockLength > VMappedFile::kMaxFileSize) return false;
    return blockLength <= freed || file_.CanGrow(blockLength - freed);
}
