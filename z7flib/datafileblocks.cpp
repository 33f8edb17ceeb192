// The block list of a ride data file: the walk along stored sizes, the
// scan for signatures where it breaks, and the checks of a block's size and
// checksum.
#include <zstd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>
#include <boost/format.hpp>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "z7flib/bytes.h"
#include "z7flib/checksum.h"
#include "z7flib/datafile.h"
#include "z7flib/datafilehelpers.h"

using namespace ridefile;

namespace {

// The longest window of the scan for signatures.
constexpr std::uint64_t kScanViewLength = 0x1000000;
// The largest data a block header can announce.
constexpr std::uint64_t kLargestBlockData = 0xFFFFFFFF;

const wchar_t kHeaderDataError[] = L"Некорректные данные заголовка блока данных для типа данных ";

void LogUnread(std::uint64_t offset, std::uint64_t length) {
    VLogStream(1) << L"VBaseDataFile::InitBlockList(): Не удалось прочитать " << length << L" байт по смещению "
                  << offset;
}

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
        const std::uint64_t at = offset + kBlockHeaderSize + done;
        if (!ReadBytes(at, piece.data(), n)) return false;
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
