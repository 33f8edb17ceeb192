#include "z7flib/datafile.h"

#include <zstd.h>

#include <algorithm>
#include <boost/format.hpp>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "z7flib/bytes.h"
#include "z7flib/checksum.h"

const char kBlockSignature[8] = {'D', 'A', 'T', 'A', 'B', 'L', 'K', '\0'};

namespace {

// The longest window of the scan for signatures.
constexpr std::uint64_t kScanViewLength = 0x1000000;
// The bytes read at a time when a block's checksum is tested or a file is
// copied.
constexpr std::uint64_t kCheckPiece = 256 * 1024;
constexpr std::uint64_t kCopyPiece = 1024 * 1024;
// The largest record of a save in place that is read: the headers of a
// hundred thousand blocks.
constexpr std::uint64_t kLargestSaveRecord = 16 * 1024 * 1024;
// How often a save's last look at the old file is taken again while only its
// time of any change moves under the look.
constexpr int kLastLooks = 3;
// The largest data a block header can announce.
constexpr std::uint64_t kLargestBlockData = 0xFFFFFFFF;

using VHeaderBytes = std::array<std::uint8_t, kFileHeaderSize>;

// The seven letters; the byte after them is not looked at.
bool HasSignature(const std::uint8_t* header) {
    return std::memcmp(header + kSignatureField, kBlockSignature, 7) == 0;
}

const wchar_t kHeaderDataError[] = L"Некорректные данные заголовка блока данных для типа данных ";

void LogUnread(std::uint64_t offset, std::uint64_t length) {
    VLogStream(1) << L"VBaseDataFile::InitBlockList(): Не удалось прочитать " << length << L" байт по смещению "
                  << offset;
}

// The file header of a new file: the signature, the values 3, 64, 1, 1 and
// the length of the header area; the area all zero.
VHeaderBytes NewFileHeader() {
    VHeaderBytes header{};
    std::memcpy(header.data(), "Z7F", 4);
    StoreU32(header.data() + 4, 3);
    StoreU32(header.data() + 8, 64);
    StoreU32(header.data() + 12, 1);
    StoreU32(header.data() + 16, 1);
    StoreU32(header.data() + 28, static_cast<std::uint32_t>(kHeaderAreaSize));
    return header;
}

// Why a new file beside target could not be made: a refused right is the
// folder's.
std::wstring CreateReason(int error, const std::wstring& target) {
    if (error != EACCES && error != EPERM) return GetFileErrorReason(error);
    return L"нет права создать файл в папке " + StringToWString(GetFolderOf(WStringToString(target)));
}

// Why bytes could not be written: a full disk names what did not fit.
std::wstring WriteReason(int error, std::uint64_t bytes) {
    if (error == ENOSPC || error == EDQUOT)
        return L"недостаточно места на диске для " + std::to_wstring(bytes) + L" байт";
    return GetFileErrorReason(error);
}

// Whether the file's first bytes are the file header given.
bool HeaderHolds(VMappedFile& file, const VHeaderBytes& header) {
    VHeaderBytes now;
    return file.Read(0, now.data(), now.size()) && now == header;
}

// The length of the zstd frame that starts at start, found from its frame
// header and block headers alone (the frame format of RFC 8878), so that none
// of the compressed data is read; 0 when the frame is damaged, does not end
// within limit bytes or a read fails.
std::uint64_t ZstdFrameLength(VBaseDataFile& file, std::uint64_t start, std::uint64_t limit) {
    auto read = [&](std::uint64_t at, std::uint8_t* to, std::uint64_t n) {
        return at <= limit && n <= limit - at && file.ReadBytes(start + at, to, n);
    };
    std::uint8_t bytes[8];
    if (!read(0, bytes, 5)) return 0;
    const std::uint32_t magic = LoadU32(bytes);
    if ((magic & 0xFFFFFFF0u) == 0x184D2A50u) {
        // A skippable frame: its length follows the magic number.
        if (!read(4, bytes + 4, 4)) return 0;
        const std::uint64_t length = 8 + std::uint64_t{LoadU32(bytes + 4)};
        return length <= limit ? length : 0;
    }
    const std::uint8_t descriptor = bytes[4];
    if (magic != 0xFD2FB528u || (descriptor & 0x08) != 0) return 0;
    const bool singleSegment = (descriptor & 0x20) != 0;
    const unsigned contentFlag = descriptor >> 6;
    std::uint64_t at = 5;
    if (!singleSegment) {
        // The window's exponent: beyond a window of 2^31 the frame is refused.
        if (!read(at, bytes, 1) || (bytes[0] >> 3) + 10 > 31) return 0;
        at += 1;
    }
    static constexpr std::uint64_t kDictionaryBytes[] = {0, 1, 2, 4};
    static constexpr std::uint64_t kContentBytes[] = {0, 2, 4, 8};
    at += kDictionaryBytes[descriptor & 3] + (contentFlag == 0 && singleSegment ? 1 : kContentBytes[contentFlag]);
    for (;;) {
        if (!read(at, bytes, 3)) return 0;
        const std::uint32_t block = bytes[0] | bytes[1] << 8 | bytes[2] << 16;
        const unsigned type = (block >> 1) & 3;
        if (type == 3) return 0;
        // A block of one repeated byte stores that byte alone.
        at += 3 + (type == 1 ? 1 : block >> 3);
        if (at > limit) return 0;
        if ((block & 1) != 0) break;
    }
    if ((descriptor & 0x04) != 0) at += 4;
    return at <= limit ? at : 0;
}

// Windows of up to 16 MiB read from the file, for the scan for signatures.
class VScanWindow {
public:
    explicit VScanWindow(VBaseDataFile& file) : file_(file) {}

    // The bytes [offset, offset + bytes) of a window that ends at limit at
    // the latest; none, logged, when they cannot be read.
    const std::uint8_t* Get(std::uint64_t offset, std::uint64_t bytes, std::uint64_t limit) {
        if (!Covers(offset, bytes) && !ReadFrom(offset, limit)) return nullptr;
        return bytes_.data() + (offset - start_);
    }

    // The first offset at or after `from` whose header, ending before
    // limit, holds a block signature at byte 120; limit when there is none.
    // False when a window cannot be read. Every offset from `from` to limit
    // less 129 is looked at once: consecutive windows overlap by a block
    // header.
    bool Scan(std::uint64_t from, std::uint64_t limit, std::uint64_t& found) {
        found = limit;
        std::uint64_t i = from;
        while (i + kBlockHeaderSize < limit) {
            if (!Covers(i, limit - i) && !ReadFrom(i, limit)) return false;
            const std::uint64_t end = std::min(start_ + bytes_.size(), limit);
            // A header at h needs h + 128 < end: its signature ends two bytes
            // before the end at the latest.
            if (end >= i + kBlockHeaderSize + 1) {
                const std::uint8_t* first = bytes_.data() + (i + kSignatureField - start_);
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
    bool Covers(std::uint64_t offset, std::uint64_t bytes) const {
        return offset >= start_ && offset - start_ <= bytes_.size() && bytes <= bytes_.size() - (offset - start_);
    }

    // The window from offset up to 16 MiB further, or limit.
    bool ReadFrom(std::uint64_t offset, std::uint64_t limit) {
        const std::uint64_t end = std::min(limit, offset + kScanViewLength);
        start_ = offset;
        bytes_.resize(end > offset ? end - offset : 0);
        if (!file_.ReadBytes(offset, bytes_.data(), bytes_.size())) {
            LogUnread(offset, bytes_.size());
            bytes_.clear();
            return false;
        }
        return true;
    }

    VBaseDataFile& file_;
    std::uint64_t start_ = 0;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace

std::uint32_t VBlockDescriptor::GetBlockType() const { return LoadU32(headerCopy.data() + kBlockTypeField); }

std::uint32_t VBlockDescriptor::GetStoredSize() const { return LoadU32(headerCopy.data() + kStoredSizeField); }

VBaseDataFile::VBaseDataFile(std::shared_ptr<VFilePlatform> platform)
    : platform_(platform ? std::move(platform) : GetSystemFilePlatform()),
      file_(std::make_unique<VMappedFile>(platform_)) {}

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

// The file is stamped as soon as it is open and asked again once its header
// and block list are read: another program's change while they are read is
// told as a change, whichever step it makes fail.
void VBaseDataFile::Open(const std::wstring& path, int mode) {
    if (open_ || replacing_ || inPlace_) Close();
    fileName_ = path;
    closedBlocks_.clear();
    pending_.Clear();
    unfinished_.reset();
    // A failed open leaves nothing held. It throws the step's text, or the
    // text of a change when the file changed meanwhile.
    auto fail = [&](const wchar_t* message, bool changed) {
        UnloadAll();
        blocks_.clear();
        pending_.Clear();
        unfinished_.reset();
        file_->Close();
        return changed ? V_SIMPLE_EXCEPTION(ChangedText(false), L"") : V_SIMPLE_EXCEPTION(message, path);
    };
    if (!file_->Open(path, mode)) {
        lastError_ = file_->GetLastError();
        throw fail(L"Не удалось открыть файл", false);
    }
    lastError_ = 0;
    TakeStamp();
    RemoveLeftBeside(path);
    if (mode == 3) {
        headerBytes_ = NewFileHeader();
        diskHeader_ = headerBytes_;
        if (!file_->SetFileSize(kFileHeaderSize) || !file_->Write(0, headerBytes_.data(), kFileHeaderSize))
            throw fail(L"Не удалось инициализировать заголовок файла", false);
    } else {
        VFileStamp now;
        if (!file_->Read(0, diskHeader_.data(), diskHeader_.size())) {
            throw fail(L"Не удалось прочитать заголовок файла", !file_->GetStamp(now) || now != stamp_);
        }
        TakeUnfinishedSave();
        // A file open for writing is written as it is read.
        if (mode == 2 && !FinishUnfinishedSave()) {
            lastError_ = file_->GetLastError();
            throw fail(L"Не удалось открыть файл", false);
        }
        headerBytes_ = diskHeader_;
        pending_.LayOver(0, headerBytes_.data(), headerBytes_.size());
        if (!InitBlockList()) throw fail(L"Не удалось прочитать блоки данных", !IsUnchanged());
        if (!IsValidType()) throw fail(L"Неверный тип файла", !IsUnchanged());
        if (!IsUnchanged()) throw fail(L"", true);
    }
    open_ = true;
    TakeStamp();
}

void VBaseDataFile::RemoveLeftBeside(const std::wstring& path) {
    const int removed = platform_->RemoveLeftBeside(ResolveLinks(WStringToString(path)), CopyMark());
    if (removed > 0)
        VLogStream(2) << L"Удалены копии файла " << path << L", оставленные незавершённым сохранением: " << removed;
}

bool VBaseDataFile::OpenAgain(int mode) {
    if (open_) return true;
    const VFileStamp seen = stamp_;
    const VHeaderBytes header = headerBytes_;
    const std::deque<VBlockDescriptor> listed = std::move(closedBlocks_);
    try {
        Open(fileName_, mode);
    } catch (const VSimpleException&) {
        return false;
    }
    bool same = headerBytes_ == header && blocks_.size() == listed.size();
    for (std::size_t i = 0; same && i < listed.size(); ++i)
        same = blocks_[i].offset == listed[i].offset && blocks_[i].headerCopy == listed[i].headerCopy;
    const VFileStamp now = stamp_;
    stamp_ = seen;
    if (!same || !StampHolds(now)) {
        Close();
        ThrowChanged(true);
    }
    return true;
}

void VBaseDataFile::Close() {
    AbandonReplace();
    if (!open_) return;
    UnloadAll();
    closedBlocks_ = std::move(blocks_);
    blocks_.clear();
    file_->Close();
    open_ = false;
}

const std::uint8_t* VBaseDataFile::GetHeaderArea() const {
    return file_->IsOpen() ? headerBytes_.data() + kHeaderAreaOffset : nullptr;
}

bool VBaseDataFile::WriteHeaderArea(const std::uint8_t* record) {
    if (!open_ || file_->GetMode() == 1) return false;
    RefuseIfChanged();
    if (inPlace_) {
        // Written with the save's last writes.
        std::memcpy(headerBytes_.data() + kHeaderAreaOffset, record, kHeaderAreaSize);
        pending_.Put(0, headerBytes_.data(), headerBytes_.size());
        return true;
    }
    VWriteGuard guard{*this};
    if (!file_->Write(kHeaderAreaOffset, record, kHeaderAreaSize)) return false;
    std::memcpy(headerBytes_.data() + kHeaderAreaOffset, record, kHeaderAreaSize);
    std::memcpy(diskHeader_.data() + kHeaderAreaOffset, record, kHeaderAreaSize);
    TakeStamp();
    guard.done = true;
    return true;
}

bool VBaseDataFile::MapHeader() {
    VHeaderBytes header;
    if (!ReadBytes(0, header.data(), header.size())) return false;
    headerBytes_ = header;
    return true;
}

bool VBaseDataFile::ReadBytes(std::uint64_t offset, void* destination, std::uint64_t length) {
    if (offset > GetFileSize() || length > GetFileSize() - offset) return false;
    if (!file_->Read(offset, destination, length)) return false;
    pending_.LayOver(offset, static_cast<std::uint8_t*>(destination), length);
    return true;
}

void VBaseDataFile::TakeStamp() {
    if (!file_->GetStamp(stamp_)) stamp_ = VFileStamp{};
}

bool VBaseDataFile::IsUnchanged() {
    VFileStamp now;
    if (!file_->GetStamp(now) || !now.HasSameContentsStamp(stamp_) || now.size != file_->GetSize()) return false;
    // Under an unchanged stamp a header that cannot be read is a failing
    // disk, not a change: the read that follows tells it.
    VHeaderBytes header;
    if (file_->Read(0, header.data(), header.size()) && header != diskHeader_) return false;
    return StampHolds(now);
}

bool VBaseDataFile::StampHolds(const VFileStamp& now) {
    if (!now.HasSameContentsStamp(stamp_)) return false;
    if (now == stamp_) return true;
    // Only the time of any change moved: the bytes tell whether it was a
    // change of the file's attributes alone.
    if (!BlockDataHolds()) return false;
    stamp_ = now;
    return true;
}

bool VBaseDataFile::BlockDataHolds() { return BlockDataHolds(blocks_); }

bool VBaseDataFile::BlockDataHolds(const std::deque<VBlockDescriptor>& blocks, VMappedFile* from) {
    for (const VBlockDescriptor& block : blocks) {
        if (IsDeadBlockType(block.GetBlockType()) || LoadU32(block.headerCopy.data() + kChecksumField) == 0) continue;
        if (!ChecksumHolds(block.offset, block.headerCopy.data(), from)) return false;
    }
    return true;
}

bool VBaseDataFile::ListedHeadersHold(const std::deque<VBlockDescriptor>& blocks) {
    std::array<std::uint8_t, kBlockHeaderSize> header;
    for (const VBlockDescriptor& block : blocks)
        if (!ReadBytes(block.offset, header.data(), header.size()) || header != block.headerCopy) return false;
    return true;
}

bool VBaseDataFile::ListedHeadersHold(VMappedFile& file, const std::deque<VBlockDescriptor>& blocks) {
    std::array<std::uint8_t, kBlockHeaderSize> header;
    for (const VBlockDescriptor& block : blocks)
        if (!file.Read(block.offset, header.data(), header.size()) || header != block.headerCopy) return false;
    return true;
}

void VBaseDataFile::ThrowIfChanged() {
    if (!IsUnchanged()) ThrowChanged(false);
}

void VBaseDataFile::RefuseIfChanged() {
    // The new file of a save is this object's alone: its blocks are looked
    // at once, at the end, in the file it replaces.
    if (!IsUnchanged() || (!replacing_ && !ListedHeadersHold(blocks_))) ThrowChanged(true);
}

std::wstring VBaseDataFile::ChangedText(bool writing) const {
    return std::wstring(writing ? L"Не удалось записать файл" : L"Не удалось загрузить блок данных") +
           L": файл изменён после открытия (" + fileName_ + L")";
}

void VBaseDataFile::ThrowChanged(bool writing) {
    // After a write of the save failed, the file it wrote is not as the list
    // says, and that is no other program's doing.
    if ((replacing_ || inPlace_) && !writeFailed_) changeSeen_ = true;
    throw V_SIMPLE_EXCEPTION(ChangedText(writing), L"");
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
        const std::uint64_t frame = ZstdFrameLength(*this, offset + kBlockHeaderSize, stored);
        return frame != 0 && frame == stored;
    }
    const std::uint64_t recordSize = LoadU32(header + kRecordSizeField);
    const std::uint64_t recordCount = LoadU32(header + kRecordCountField);
    return (flags & (kFlagRecordCount | kFlagRecordSize)) && recordSize != 0 && recordCount != 0 &&
           recordSize * recordCount == stored;
}

bool VBaseDataFile::ChecksumHolds(std::uint64_t offset, const std::uint8_t* header, VMappedFile* from) {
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
        const std::uint64_t at = offset + kBlockHeaderSize + done;
        if (from ? !from->Read(at, piece.data(), n) : !ReadBytes(at, piece.data(), n)) return false;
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
// other gives the blocks and log lines of a scan of the whole file. The walk
// reads each header alone; the scan reads windows of the file, never past
// the end of the range it searches.
bool VBaseDataFile::InitBlockList() {
    UnloadAll();
    blocks_.clear();
    const std::uint64_t size = GetFileSize();
    if (size <= kFileHeaderSize) return true;
    VScanWindow window(*this);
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
            const std::uint8_t* at = window.Get(found, kBlockHeaderSize, end);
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
    std::array<std::uint8_t, kBlockHeaderSize> bytes;
    const std::uint8_t* header = bytes.data();
    while (position + kBlockHeaderSize < size) {
        if (!ReadBytes(position, bytes.data(), bytes.size())) {
            LogUnread(position, bytes.size());
            return false;
        }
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
    const std::uint64_t end = index + 1 < blocks_.size() ? blocks_[index + 1].offset : GetFileSize();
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
        block.offset + kBlockHeaderSize + stored > GetFileSize())
        throw V_SIMPLE_EXCEPTION(L"Не удалось загрузить блок данных", L"");
    const std::uint64_t length = kBlockHeaderSize + (withData ? stored : 0);
    std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[length]);
    const bool read = bytes && ReadBytes(block.offset, bytes.get(), length);
    ThrowIfChanged();
    if (read && std::memcmp(bytes.get(), listed, kBlockHeaderSize) != 0) ThrowChanged(false);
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

// A change moves bytes with reads and writes, after the question of a write.
// The stamp is taken again only when the change is whole: after a failure the
// file is not as this object knows it, and a load refuses it. A save in place
// moves nothing (PutNewBlock, the stretches).
void VBaseDataFile::DeleteBlock(std::size_t index) {
    if (index >= blocks_.size()) return;
    RefuseIfChanged();
    UnloadAll();
    if (inPlace_) {
        const std::uint64_t offset = blocks_[index].offset;
        const auto stretch = std::find_if(stretches_.begin(), stretches_.end(),
                                          [offset](const VStretch& s) { return s.offset == offset; });
        if (stretch != stretches_.end() && stretch->kind == VStretch::Kind::kLive) {
            // Its bytes as they are now: a write into them later is told
            // before the save is done.
            const std::optional<std::uint32_t> fingerprint =
                StoredFingerprint(offset, blocks_[index].headerCopy.data());
            if (!fingerprint) throw V_SIMPLE_EXCEPTION(L"Не удалось удалить блок данных (read)", L"");
            killedFingerprints_[offset] = *fingerprint;
            stretch->kind = VStretch::Kind::kKilled;
        }
        // A block of this save's own goes dead again, under the dead header it
        // was written under or inside the dead stretch it took.
        if (stretch != stretches_.end() && stretch->kind == VStretch::Kind::kNew) stretch->kind = VStretch::Kind::kRest;
        pending_.Remove(offset);
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(index));
        return;
    }
    const std::uint64_t start = blocks_[index].offset;
    const std::uint64_t end = start + BlockRange(index);
    VWriteGuard guard{*this};
    if (!file_->DeletePart(start, end))
        throw V_SIMPLE_EXCEPTION(L"Не удалось удалить блок данных (delete part)", L"");
    if (!MapHeader()) throw V_SIMPLE_EXCEPTION(L"Не удалось удалить блок данных (map headers)", L"");
    if (!InitBlockList()) throw V_SIMPLE_EXCEPTION(L"Не удалось удалить блок данных (init block list)", L"");
    TakeStamp();
    guard.done = true;
}

bool VBaseDataFile::InsertBlock(const std::uint8_t* header, const std::uint8_t* bytes, std::size_t position) {
    if (!header || !bytes) throw V_RUNTIME_ERROR(std::string("Null pointer"));
    auto fail = [] { return V_SIMPLE_EXCEPTION(L"Не удалось добавить блок данных", L""); };
    // Only 128-byte headers are written.
    if (LoadU32(header + kHeaderSizeField) != kBlockHeaderSize) throw fail();
    RefuseIfChanged();
    if (inPlace_) {
        // A failed write has doomed the save: nothing more is written.
        if (position < blocks_.size() || writeFailed_) throw fail();
        PutNewBlock(header, bytes);
        return true;
    }
    const std::uint64_t offset = position < blocks_.size() ? blocks_[position].offset : GetFileSize();
    const std::uint64_t stored = LoadU32(header + kStoredSizeField);
    const std::uint64_t length = kBlockHeaderSize + stored;
    VWriteGuard guard{*this};
    UnloadAll();
    if (!file_->InsertPart(offset, length)) throw fail();
    if (!file_->Write(offset, header, kBlockHeaderSize) || !file_->Write(offset + kBlockHeaderSize, bytes, stored))
        throw fail();
    if (!MapHeader() || !InitBlockList()) throw fail();
    TakeStamp();
    guard.done = true;
    return true;
}

bool VBaseDataFile::HasRoomFor(std::uint64_t blockLength, std::int64_t replacedIndex) {
    if (blockLength > VMappedFile::kMaxFileSize) return false;
    // A save in place frees the replaced block only once it is done.
    if (inPlace_) {
        for (const VStretch& stretch : stretches_)
            if (stretch.kind == VStretch::Kind::kDead &&
                (stretch.length == blockLength || stretch.length >= blockLength + kBlockHeaderSize))
                return true;
        return file_->CanGrow(blockLength);
    }
    const std::uint64_t freed = replacedIndex >= 0 && static_cast<std::uint64_t>(replacedIndex) < blocks_.size()
                                    ? BlockRange(static_cast<std::size_t>(replacedIndex))
                                    : 0;
    return blockLength <= freed || file_->CanGrow(blockLength - freed);
}

// --- What a save in place left unfinished -------------------------------------

void VBaseDataFile::TakeUnfinishedSave() {
    std::uint64_t at = 0;
    const VSaveNoteKind kind = ReadSaveNote(diskHeader_.data() + kSaveNoteOffset, at);
    if (kind == VSaveNoteKind::kNone) return;
    VHeaderBytes header = diskHeader_;
    if (kind == VSaveNoteKind::kCopy) {
        // A copy renamed into place whose mark was not yet taken out: the
        // bytes it took were a ride's, which holds none there.
        std::fill_n(header.begin() + kSaveNoteOffset, kSaveNoteLength, 0);
        VSaveRecord record;
        record.finalSize = file_->GetSize();
        std::copy_n(header.begin() + kHeaderAreaOffset, kHeaderAreaSize, record.area.begin());
        unfinished_ = record;
    } else {
        // The record is a block of its own type past the record's end, its
        // checksum over its stored bytes.
        const std::uint64_t size = file_->GetSize();
        std::array<std::uint8_t, kBlockHeaderSize> block;
        std::vector<std::uint8_t> stored;
        const bool readable = at >= kFileHeaderSize && at <= size && size - at >= kBlockHeaderSize &&
                              file_->Read(at, block.data(), block.size()) && HasSignature(block.data()) &&
                              LoadU32(block.data() + kBlockTypeField) == kSaveRecordType;
        const std::uint64_t length = readable ? LoadU32(block.data() + kStoredSizeField) : 0;
        if (readable && length <= size - at - kBlockHeaderSize && length <= kLargestSaveRecord) {
            stored.resize(static_cast<std::size_t>(length));
            if (!file_->Read(at + kBlockHeaderSize, stored.data(), length) ||
                BlockChecksum(stored.data(), length) != LoadU32(block.data() + kChecksumField))
                stored.clear();
        }
        unfinished_ = stored.empty() ? std::nullopt : VSaveRecord::Decode(stored.data(), stored.size(), at);
        if (!unfinished_) {
            VLogStream(1) << L"Запись незавершённого сохранения файла " << fileName_
                          << L" не читается; файл прочитан как есть";
            return;
        }
        std::copy(unfinished_->note.begin(), unfinished_->note.end(), header.begin() + kSaveNoteOffset);
        std::copy(unfinished_->area.begin(), unfinished_->area.end(), header.begin() + kHeaderAreaOffset);
        for (const auto& [offset, bytes] : unfinished_->headers) pending_.Put(offset, bytes.data(), bytes.size());
        pending_.SetEnd(unfinished_->finalSize);
    }
    pending_.Put(0, header.data(), header.size());
    VLogStream(2) << L"Файл " << fileName_ << L" прочитан так, как его оставляет незавершённое сохранение";
}

bool VBaseDataFile::FinishUnfinishedSave() {
    if (!unfinished_) return true;
    if (!ApplyRecord(*unfinished_)) {
        VLogStream(1) << L"Не удалось завершить сохранение файла " << fileName_ << L": "
                      << GetSystemErrorText(file_->GetLastError());
        return false;
    }
    VLogStream(2) << L"Завершено незавершённое сохранение файла " << fileName_;
    pending_.Clear();
    unfinished_.reset();
    return true;
}

bool VBaseDataFile::ApplyRecord(const VSaveRecord& record) {
    // Each step may be done again: a stop anywhere leaves the note, which
    // goes last.
    for (const bool live : {true, false}) {
        for (const auto& [offset, header] : record.headers)
            if (IsDeadBlockType(LoadU32(header.data() + kBlockTypeField)) != live &&
                !file_->Write(offset, header.data(), header.size()))
                return false;
        if (live && !file_->Sync()) return false;
    }
    if (!file_->Write(kHeaderAreaOffset, record.area.data(), record.area.size()) || !file_->Sync()) return false;
    std::copy(record.area.begin(), record.area.end(), diskHeader_.begin() + kHeaderAreaOffset);
    if (!file_->Write(kSaveNoteOffset, record.note.data(), record.note.size())) return false;
    std::copy(record.note.begin(), record.note.end(), diskHeader_.begin() + kSaveNoteOffset);
    TakeStamp();
    // The record and the dead blocks at the end are dead bytes: a cut that
    // fails leaves them so.
    if (file_->GetSize() > record.finalSize && !file_->SetFileSize(record.finalSize))
        VLogStream(1) << L"Не удалось укоротить файл " << fileName_ << L": "
                      << GetSystemErrorText(file_->GetLastError());
    TakeStamp();
    return true;
}

// --- A save in place ----------------------------------------------------------

void VBaseDataFile::BeginInPlace() {
    // The dead blocks at the end, a finished save's record among them, are
    // cut off: new blocks go there.
    std::size_t live = blocks_.size();
    while (live > 0 && IsDeadBlockType(blocks_[live - 1].GetBlockType())) --live;
    if (live < blocks_.size()) {
        const std::uint64_t end = blocks_[live].offset;
        VWriteGuard guard{*this};
        if (!file_->SetFileSize(end)) {
            const int error = file_->GetLastError();
            throw V_SIMPLE_EXCEPTION(L"Не удалось записать файл (" + fileName_ + L"): " + GetFileErrorReason(error),
                                     L"");
        }
        guard.done = true;
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(live), blocks_.end());
        TakeStamp();
    }
    startSize_ = file_->GetSize();
    stretches_.clear();
    killedFingerprints_.clear();
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        VStretch& stretch = stretches_.emplace_back();
        stretch.offset = blocks_[i].offset;
        stretch.length = BlockRange(i);
        stretch.kind = IsDeadBlockType(blocks_[i].GetBlockType()) ? VStretch::Kind::kDead : VStretch::Kind::kLive;
    }
    KeepOriginal();
    inPlace_ = true;
}

std::optional<std::size_t> VBaseDataFile::FindRoom(std::uint64_t length, std::uint32_t type) const {
    // Behind every block of the type: a block added comes after them.
    std::uint64_t after = 0;
    for (const VBlockDescriptor& block : blocks_)
        if (block.GetBlockType() == type) after = block.offset + 1;
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < stretches_.size(); ++i) {
        const VStretch& stretch = stretches_[i];
        if (stretch.kind != VStretch::Kind::kDead || stretch.offset < after) continue;
        if (stretch.length != length && stretch.length < length + kBlockHeaderSize) continue;
        if (!best || stretch.length < stretches_[*best].length) best = i;
    }
    return best;
}

bool VBaseDataFile::WriteInPieces(std::uint64_t offset, const std::uint8_t* bytes, std::uint64_t length) {
    for (std::uint64_t done = 0; done < length;) {
        const std::uint64_t n = std::min(kCopyPiece, length - done);
        if (!IsUnchanged()) ThrowChanged(true);
        if (!file_->Write(offset + done, bytes + done, n)) return false;
        TakeStamp();
        done += n;
    }
    return true;
}

void VBaseDataFile::PutNewBlock(const std::uint8_t* header, const std::uint8_t* bytes) {
    auto fail = [] { return V_SIMPLE_EXCEPTION(L"Не удалось добавить блок данных", L""); };
    const std::uint64_t stored = LoadU32(header + kStoredSizeField);
    const std::uint64_t length = kBlockHeaderSize + stored;
    VWriteGuard guard{*this};
    UnloadAll();
    std::uint64_t offset = 0;
    if (const std::optional<std::size_t> room = FindRoom(length, LoadU32(header + kBlockTypeField))) {
        // The dead stretch's header stays until the save is done: the bytes
        // behind it are dead to every reader meanwhile.
        offset = stretches_[*room].offset;
        if (!WriteInPieces(offset + kBlockHeaderSize, bytes, stored)) throw fail();
        // The dead block is listed no more: the new one reads there.
        std::erase_if(blocks_, [offset](const VBlockDescriptor& block) { return block.offset == offset; });
        const std::uint64_t rest = stretches_[*room].length - length;
        VStretch& taken = stretches_[*room];
        taken.kind = VStretch::Kind::kNew;
        taken.length = length;
        std::memcpy(taken.header.data(), header, kBlockHeaderSize);
        if (rest > 0) {
            VStretch left;
            left.offset = offset + length;
            left.length = rest;
            left.kind = VStretch::Kind::kRest;
            stretches_.insert(stretches_.begin() + static_cast<std::ptrdiff_t>(*room) + 1, left);
        }
    } else {
        // Past the end, under a dead header: the room first, so that a full
        // disk refuses the block before a byte of it.
        offset = file_->GetSize();
        if (!IsUnchanged()) ThrowChanged(true);
        if (!file_->SetFileSize(offset + length)) throw fail();
        TakeStamp();
        const VBlockHeaderBytes dead = DeadBlockHeader(length);
        if (!WriteInPieces(offset, dead.data(), dead.size()) ||
            !WriteInPieces(offset + kBlockHeaderSize, bytes, stored))
            throw fail();
        VStretch& added = stretches_.emplace_back();
        added.offset = offset;
        added.length = length;
        added.kind = VStretch::Kind::kNew;
        std::memcpy(added.header.data(), header, kBlockHeaderSize);
    }
    pending_.Put(offset, header, kBlockHeaderSize);
    const auto at = std::find_if(blocks_.begin(), blocks_.end(),
                                 [offset](const VBlockDescriptor& block) { return block.offset > offset; });
    VBlockDescriptor& block = *blocks_.emplace(at);
    block.offset = offset;
    std::memcpy(block.headerCopy.data(), header, kBlockHeaderSize);
    guard.done = true;
}

std::deque<VBlockDescriptor> VBaseDataFile::KilledBlocks() const {
    std::deque<VBlockDescriptor> killed;
    for (const VStretch& stretch : stretches_) {
        if (stretch.kind != VStretch::Kind::kKilled) continue;
        const auto block = std::find_if(originalBlocks_.begin(), originalBlocks_.end(),
                                        [&](const VBlockDescriptor& b) { return b.offset == stretch.offset; });
        if (block == originalBlocks_.end()) continue;
        VBlockDescriptor& copy = killed.emplace_back();
        copy.offset = block->offset;
        copy.headerCopy = block->headerCopy;
    }
    return killed;
}

std::optional<std::uint32_t> VBaseDataFile::StoredFingerprint(std::uint64_t offset, const std::uint8_t* header) {
    const std::uint64_t stored = LoadU32(header + kStoredSizeField);
    std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min(stored, kCheckPiece)));
    std::uint32_t crc = 0;
    for (std::uint64_t done = 0; done < stored;) {
        const std::uint64_t n = std::min(kCheckPiece, stored - done);
        if (!file_->Read(offset + kBlockHeaderSize + done, piece.data(), n)) return std::nullopt;
        crc = BlockChecksum(crc, piece.data(), n);
        done += n;
    }
    return crc;
}

bool VBaseDataFile::KilledBlocksHold(const std::deque<VBlockDescriptor>& killed) {
    for (const VBlockDescriptor& block : killed) {
        const auto kept = killedFingerprints_.find(block.offset);
        if (kept == killedFingerprints_.end() || StoredFingerprint(block.offset, block.headerCopy.data()) != kept->second)
            return false;
    }
    return BlockDataHolds(killed, file_.get());
}

std::wstring VBaseDataFile::LateWriteText() const {
    return L"Файл сохранён (" + fileName_ +
           L"), но другая программа записала в него во время сохранения: её запись в сохранённый файл не вошла";
}

std::wstring VBaseDataFile::CommitInPlace() {
    const std::wstring failed = L"Не удалось записать файл (" + fileName_ + L")";
    if (changeSeen_) FailReplace(ChangedText(true));
    if (writeFailed_) {
        const int error = file_->GetLastError();
        FailReplace(failed + L": " + (error != 0 ? GetFileErrorReason(error) : L"не удалось записать блок данных"));
    }
    // The last look: every block the file held is where it was, and every
    // block of the save where it was put.
    if (!IsUnchanged() || !ListedHeadersHold(*file_, originalBlocks_) || !ListedHeadersHold(blocks_) ||
        !TargetIsTheFile())
        FailReplace(ChangedText(true));
    VSaveRecord record;
    PlanStretches(stretches_, file_->GetSize(), record);
    std::copy_n(diskHeader_.begin() + kSaveNoteOffset, kSaveNoteLength, record.note.begin());
    std::copy_n(headerBytes_.begin() + kHeaderAreaOffset, kHeaderAreaSize, record.area.begin());
    const std::vector<std::uint8_t> block = record.Encode();
    const std::uint64_t at = file_->GetSize();
    // A failed write or sync: what it left is this object's own, and the
    // note, when it was being written, is put back as it was.
    auto failWrite = [&](bool note) {
        const int error = file_->GetLastError();
        VLogStream(1) << L"Не удалось записать файл " << fileName_ << L": " << GetSystemErrorText(error);
        if (note && file_->Write(kSaveNoteOffset, record.note.data(), record.note.size()))
            std::copy(record.note.begin(), record.note.end(), diskHeader_.begin() + kSaveNoteOffset);
        TakeStamp();
        FailReplace(failed + L": " + GetFileErrorReason(error));
    };
    if (!file_->SetFileSize(at + block.size())) failWrite(false);
    TakeStamp();
    bool written = false;
    try {
        written = WriteInPieces(at, block.data(), block.size());
    } catch (const VException&) {
        FailReplace(ChangedText(true));
    }
    if (!written) failWrite(false);
    if (!file_->Sync()) failWrite(false);
    if (!IsUnchanged()) FailReplace(ChangedText(true));
    // A write of another program between two of the save's, which the stamp
    // taken after each took in, is told by the data: of the blocks the save
    // makes dead, whose bytes the saved file would drop, and of its own.
    std::deque<VBlockDescriptor> killed = KilledBlocks();
    std::deque<VBlockDescriptor> own;
    for (const VStretch& stretch : stretches_) {
        if (stretch.kind != VStretch::Kind::kNew) continue;
        VBlockDescriptor& block = own.emplace_back();
        block.offset = stretch.offset;
        block.headerCopy = stretch.header;
    }
    if (!KilledBlocksHold(killed) || !BlockDataHolds(own)) {
        changeSeen_ = true;
        FailReplace(ChangedText(true));
    }
    // The note: from here on the save is done.
    const VSaveNote note = RecordNote(at);
    if (!file_->Write(kSaveNoteOffset, note.data(), note.size())) failWrite(true);
    std::copy(note.begin(), note.end(), diskHeader_.begin() + kSaveNoteOffset);
    TakeStamp();
    // Whether the note is on the disk is not known when the sync fails: it
    // is taken back.
    if (!file_->Sync()) failWrite(true);
    inPlace_ = false;
    stretches_.clear();
    originalBlocks_.clear();
    pending_.Clear();
    if (!ApplyRecord(record)) {
        // Done all the same: the note stands for the writes, which the next
        // writer makes; meanwhile the file is read as the record says.
        VLogStream(1) << L"Не удалось завершить запись файла " << fileName_ << L": "
                      << GetSystemErrorText(file_->GetLastError());
        TakeStamp();
        if (file_->Read(0, diskHeader_.data(), diskHeader_.size())) TakeUnfinishedSave();
    }
    MapHeader();
    InitBlockList();
    // A write into a block made dead since the look before the note: the
    // dead bytes that stay in the file tell it.
    std::erase_if(killed, [&](const VBlockDescriptor& block) {
        return block.offset + kBlockHeaderSize + LoadU32(block.headerCopy.data() + kStoredSizeField) >
               file_->GetSize();
    });
    const bool held = KilledBlocksHold(killed);
    killedFingerprints_.clear();
    if (held) return L"";
    VLogStream(1) << LateWriteText();
    return LateWriteText();
}

// --- Writing a file anew -----------------------------------------------------

bool VBaseDataFile::ReopenForWriting() {
    if (!open_ || replacing_ || inPlace_) return false;
    if (file_->GetMode() != 1) return true;
    RefuseIfChanged();
    // This object's own shared lock would keep the exclusive one away.
    file_->ReleaseLock();
    auto fresh = std::make_unique<VMappedFile>(platform_);
    VFileStamp now;
    const bool opened = fresh->Open(fileName_, 2);
    if (!opened || !fresh->GetStamp(now) || !now.IsSameFile(stamp_) || !StampHolds(now) ||
        !HeaderHolds(*fresh, diskHeader_)) {
        lastError_ = fresh->GetLastError();
        fresh->Close();
        file_->SetMode(1);
        if (!opened) return false;
        ThrowChanged(true);
    }
    file_ = std::move(fresh);
    return true;
}

void VBaseDataFile::KeepForReading() {
    if (open_) file_->SetMode(1);
}

VFileMark VBaseDataFile::CopyMark() {
    const VSaveNote note = CopyNote();
    return VFileMark{kSaveNoteOffset, std::vector<std::uint8_t>(note.begin(), note.end())};
}

bool VBaseDataFile::CopyInto(VMappedFile& fresh, std::deque<VBlockDescriptor>& copied, std::uint64_t& size) {
    // The ranges copied, from where to where: the header around the mark,
    // the bytes up to the first block, and every block that is not dead.
    struct Range {
        std::uint64_t from, to, length;
    };
    std::vector<Range> ranges;
    size = kSaveNoteOffset;
    auto add = [&](std::uint64_t from, std::uint64_t length) {
        if (length > 0) ranges.push_back({from, size, length});
        size += length;
    };
    ranges.push_back({0, 0, kSaveNoteOffset});
    size = kSaveNoteOffset + kSaveNoteLength;
    const std::uint64_t first = blocks_.empty() ? GetFileSize() : blocks_.front().offset;
    add(size, first - size);
    copied.clear();
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        if (IsDeadBlockType(blocks_[i].GetBlockType())) continue;
        VBlockDescriptor& block = copied.emplace_back();
        block.offset = size;
        block.headerCopy = blocks_[i].headerCopy;
        add(blocks_[i].offset, BlockRange(i));
    }
    // The whole size at once: a full disk refuses the copy before a byte.
    if (!fresh.SetFileSize(size)) return false;
    std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min(size, kCopyPiece)));
    for (const Range& range : ranges) {
        for (std::uint64_t done = 0; done < range.length;) {
            const std::uint64_t n = std::min(kCopyPiece, range.length - done);
            if (!ReadBytes(range.from + done, piece.data(), n) || !fresh.Write(range.to + done, piece.data(), n))
                return false;
            done += n;
        }
    }
    return true;
}

void VBaseDataFile::BeginReplace() {
    const std::wstring failed = L"Не удалось записать файл (" + fileName_ + L")";
    if (!open_ || replacing_ || inPlace_ || file_->GetMode() == 1) throw V_SIMPLE_EXCEPTION(failed, L"");
    RefuseIfChanged();
    writeFailed_ = false;
    changeSeen_ = false;
    if (!FinishUnfinishedSave())
        throw V_SIMPLE_EXCEPTION(failed + L": " + GetFileErrorReason(file_->GetLastError()), L"");
    target_ = StringToWString(ResolveLinks(WStringToString(fileName_)));
    // The file's name must still lead to it: a file renamed away, or
    // another put in its place, is not written.
    if (!TargetIsTheFile()) ThrowChanged(true);
    RemoveLeftBeside(target_);
    // Decided before a byte is written: a new file that could not be given
    // all the old one has is never put in its place.
    std::wstring kept;
    if (!file_->RenameKeeps(target_, kept)) {
        VLogStream(2) << L"Файл " << fileName_ << L" сохраняется на месте: " << kept;
        BeginInPlace();
        return;
    }
    auto fresh = std::make_unique<VMappedFile>(platform_);
    if (!fresh->CreateBeside(target_, CopyMark())) {
        VLogStream(1) << L"Не удалось создать файл рядом с " << target_ << L": "
                      << GetSystemErrorText(fresh->GetLastError());
        throw V_SIMPLE_EXCEPTION(failed + L": " + CreateReason(fresh->GetLastError(), target_), L"");
    }
    if (!fresh->TakeAttributesOf(*file_)) {
        VLogStream(2) << L"Файл " << fileName_ << L" сохраняется на месте: новому файлу не передать владельца, "
                      << L"группу, права и атрибуты прежнего (" << GetFileErrorReason(fresh->GetLastError()) << L")";
        fresh->Remove();
        BeginInPlace();
        return;
    }
    std::wstring reason;
    std::deque<VBlockDescriptor> copied;
    std::uint64_t copySize = 0;
    bool same = CopyInto(*fresh, copied, copySize);
    if (!same) {
        const int error = fresh->GetLastError() != 0 ? fresh->GetLastError() : file_->GetLastError();
        VLogStream(1) << L"Не удалось скопировать файл " << fileName_ << L": " << GetSystemErrorText(error);
        reason = WriteReason(error, copySize);
    }
    // The copy is the file as it was read: nothing changed it meanwhile, and
    // its headers are those of the list.
    VHeaderBytes copyHeader = diskHeader_;
    const VFileMark mark = CopyMark();
    std::copy(mark.bytes.begin(), mark.bytes.end(), copyHeader.begin() + kSaveNoteOffset);
    same = same && IsUnchanged() && HeaderHolds(*fresh, copyHeader) && ListedHeadersHold(*fresh, copied);
    if (!same) {
        fresh->Remove();
        if (!IsUnchanged() || reason.empty()) ThrowChanged(true);
        throw V_SIMPLE_EXCEPTION(failed + L": " + reason, L"");
    }
    original_ = std::move(file_);
    file_ = std::move(fresh);
    KeepOriginal();
    UnloadAll();
    blocks_ = std::move(copied);
    diskHeader_ = copyHeader;
    // Every read of the new file takes the note's bytes as the old file has
    // them, in place of the mark.
    pending_.Put(kSaveNoteOffset, originalDiskHeader_.data() + kSaveNoteOffset, kSaveNoteLength);
    replacing_ = true;
    TakeStamp();
}

void VBaseDataFile::BeginNew(const std::wstring& path) {
    Close();
    fileName_ = path;
    closedBlocks_.clear();
    pending_.Clear();
    unfinished_.reset();
    target_ = StringToWString(ResolveLinks(WStringToString(path)));
    RemoveLeftBeside(target_);
    auto fresh = std::make_unique<VMappedFile>(platform_);
    const VHeaderBytes header = NewFileHeader();
    const VFileMark mark = CopyMark();
    if (!fresh->CreateBeside(target_, mark)) {
        throw V_SIMPLE_EXCEPTION(L"Не удалось создать файл(" + path + L"): " +
                                     CreateReason(fresh->GetLastError(), target_),
                                 L"");
    }
    // The header around the mark, which the new file keeps until it is in
    // place.
    if (!fresh->SetFileSize(kFileHeaderSize) || !fresh->Write(0, header.data(), kSaveNoteOffset) ||
        !fresh->Write(kSaveNoteOffset + kSaveNoteLength, header.data() + kSaveNoteOffset + kSaveNoteLength,
                      kFileHeaderSize - kSaveNoteOffset - kSaveNoteLength)) {
        const int error = fresh->GetLastError();
        fresh->Remove();
        throw V_SIMPLE_EXCEPTION(L"Не удалось создать файл(" + path + L"): " + WriteReason(error, kFileHeaderSize),
                                 L"");
    }
    file_ = std::move(fresh);
    headerBytes_ = header;
    diskHeader_ = header;
    std::copy(mark.bytes.begin(), mark.bytes.end(), diskHeader_.begin() + kSaveNoteOffset);
    pending_.Put(kSaveNoteOffset, header.data() + kSaveNoteOffset, kSaveNoteLength);
    original_.reset();
    originalBlocks_.clear();
    replacing_ = true;
    writeFailed_ = false;
    changeSeen_ = false;
    open_ = true;
    TakeStamp();
}

std::wstring VBaseDataFile::CommitReplace() {
    const std::wstring failed = L"Не удалось записать файл (" + fileName_ + L")";
    if (inPlace_) return CommitInPlace();
    if (!replacing_) return L"";
    if (changeSeen_) FailReplace(ChangedText(true));
    if (writeFailed_) {
        const int error = file_->GetLastError();
        FailReplace(failed + L": " + (error != 0 ? GetFileErrorReason(error) : L"не удалось записать блок данных"));
    }
    if (!file_->Sync()) {
        VLogStream(1) << L"Не удалось записать на диск файл " << file_->GetPath() << L": "
                      << GetSystemErrorText(file_->GetLastError());
        FailReplace(failed + L": " + WriteReason(file_->GetLastError(), file_->GetSize()));
    }
    // The last look before the name changes hands. Where the time of any
    // change moved, the blocks' data tell a change of the bytes whose time
    // was put back from one of the file's attributes; the stamp is taken
    // again after them, until it stays.
    VFileStamp before;
    if (original_) {
        VFileStamp named;
        VFileStamp looked = originalStamp_;
        bool same = false;
        for (int look = 0; look < kLastLooks && !same; ++look) {
            same = original_->GetStamp(before) && before.HasSameContentsStamp(originalStamp_) &&
                   HeaderHolds(*original_, originalDiskHeader_) && ListedHeadersHold(*original_, originalBlocks_) &&
                   (before == looked || BlockDataHolds(originalBlocks_, original_.get()));
            if (!same) break;
            looked = before;
            same = original_->GetStamp(before) && before == looked;
        }
        same = same && platform_->GetPathStamp(WStringToString(target_), named) && named.IsSameFile(originalStamp_);
        if (!same) FailReplace(ChangedText(true));
    }
    // A new file gets its rights last, once all of it is written: the
    // clerk's other users read it no sooner than under its name.
    if (!original_ && !file_->TakeCreatedRights(target_)) {
        VLogStream(1) << L"Не удалось дать права файлу " << file_->GetPath() << L": "
                      << GetSystemErrorText(file_->GetLastError());
        FailReplace(failed + L": " + GetFileErrorReason(file_->GetLastError()));
    }
    if (!file_->MoveOver(target_)) {
        VLogStream(1) << L"Не удалось переименовать файл " << file_->GetPath() << L" в " << target_ << L": "
                      << GetSystemErrorText(file_->GetLastError());
        FailReplace(failed + L": " + GetFileErrorReason(file_->GetLastError()));
    }
    // In place, the file is a copy no more: the mark goes. A stop before
    // that leaves a mark that readers read as the bytes it took.
    const VHeaderBytes saved = headerBytes_;
    if (file_->Write(kSaveNoteOffset, saved.data() + kSaveNoteOffset, kSaveNoteLength)) {
        std::copy_n(saved.begin() + kSaveNoteOffset, kSaveNoteLength, diskHeader_.begin() + kSaveNoteOffset);
        pending_.Clear();
    } else {
        VLogStream(1) << L"Не удалось снять отметку копии с файла " << target_ << L": "
                      << GetSystemErrorText(file_->GetLastError());
    }
    // A program that held the old file open may have written into it since
    // the last look; the rename itself moves its time of any change (the
    // file loses a name), and so does a write whose time was put back: the
    // blocks' data tell them apart.
    std::wstring late;
    VFileStamp after;
    if (original_ && original_->GetStamp(after) &&
        (!after.HasSameContentsStamp(before) ||
         (after != before && !BlockDataHolds(originalBlocks_, original_.get())))) {
        late = LateWriteText();
        VLogStream(1) << late;
    }
    if (original_) original_->Close();
    original_.reset();
    originalBlocks_.clear();
    replacing_ = false;
    TakeStamp();
    return late;
}

bool VBaseDataFile::TargetIsTheFile() {
    VFileStamp named;
    return platform_->GetPathStamp(WStringToString(target_), named) && named.IsSameFile(stamp_);
}

void VBaseDataFile::FailReplace(const std::wstring& message) {
    AbandonReplace();
    throw V_SIMPLE_EXCEPTION(message, L"");
}

void VBaseDataFile::AbandonReplace() {
    if (inPlace_) {
        inPlace_ = false;
        // What the save wrote past the old end goes, unless another program
        // changed the file meanwhile: that file is left as it is.
        if (!changeSeen_ && IsUnchanged() && file_->GetSize() > startSize_) {
            if (file_->SetFileSize(startSize_)) {
                TakeStamp();
            } else {
                VLogStream(1) << L"Не удалось укоротить файл " << fileName_ << L": "
                              << GetSystemErrorText(file_->GetLastError());
            }
        }
    } else if (replacing_) {
        replacing_ = false;
        if (file_->IsOpen()) file_->Remove();
        if (!original_) {
            UnloadAll();
            blocks_.clear();
            pending_.Clear();
            file_ = std::make_unique<VMappedFile>(platform_);
            open_ = false;
            return;
        }
        file_ = std::move(original_);
        stamp_ = originalStamp_;
    } else {
        return;
    }
    UnloadAll();
    blocks_.clear();
    pending_.Clear();
    stretches_.clear();
    headerBytes_ = originalHeader_;
    diskHeader_ = originalDiskHeader_;
    blocks_ = std::move(originalBlocks_);
    originalBlocks_.clear();
}

void VBaseDataFile::KeepOriginal() {
    originalStamp_ = stamp_;
    originalHeader_ = headerBytes_;
    originalDiskHeader_ = diskHeader_;
    originalBlocks_.clear();
    for (const VBlockDescriptor& block : blocks_) {
        VBlockDescriptor& copy = originalBlocks_.emplace_back();
        copy.offset = block.offset;
        copy.headerCopy = block.headerCopy;
    }
}
