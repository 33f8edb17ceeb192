// Whether a ride data file is still as this object read or left it.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "z7flib/bytes.h"
#include "z7flib/checksum.h"
#include "z7flib/datafile.h"
#include "z7flib/datafilehelpers.h"

using namespace ridefile;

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
    // Only the time of any change moved: what was read tells whether it was
    // a change of the file's attributes alone.
    if (!ListedHeadersHold(blocks_) || !BlockDataHolds()) return false;
    stamp_ = now;
    return true;
}

bool VBaseDataFile::BlockDataHolds() { return BlockDataHolds(blocks_); }

// A block whose bytes this object never read holds nothing it relies on:
// its fingerprint is taken at the first look that needs it.
bool VBaseDataFile::BlockDataHolds(std::deque<VBlockDescriptor>& blocks, VMappedFile* from) {
    const std::uint64_t end = from ? from->GetSize() : GetFileSize();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        VBlockDescriptor& block = blocks[i];
        if (IsDeadBlockType(block.GetBlockType())) continue;
        const std::uint64_t length = block.fingerprint ? block.fingerprintLength : FingerprintLength(blocks, i, end);
        const std::optional<std::uint32_t> now = Fingerprint(block.offset, length, from);
        if (!now || (block.fingerprint && *block.fingerprint != *now)) return false;
        block.fingerprint = now;
        block.fingerprintLength = length;
    }
    return true;
}

std::optional<std::uint32_t> VBaseDataFile::Fingerprint(std::uint64_t offset, std::uint64_t length,
                                                        VMappedFile* from) {
    VMappedFile& file = from ? *from : *file_;
    std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min(length, kCheckPiece)));
    std::uint32_t crc = 0;
    for (std::uint64_t done = 0; done < length;) {
        const std::uint64_t n = std::min(kCheckPiece, length - done);
        if (!file.Read(offset + kBlockHeaderSize + done, piece.data(), n)) return std::nullopt;
        crc = BlockChecksum(crc, piece.data(), n);
        done += n;
    }
    return crc;
}

std::uint64_t VBaseDataFile::FingerprintLength(const std::deque<VBlockDescriptor>& blocks, std::size_t index,
                                               std::uint64_t end) {
    const VBlockDescriptor& block = blocks[index];
    const std::uint64_t limit = index + 1 < blocks.size() ? blocks[index + 1].offset : end;
    const std::uint64_t start = block.offset + kBlockHeaderSize;
    return limit > start ? std::min<std::uint64_t>(block.GetStoredSize(), limit - start) : 0;
}

void VBaseDataFile::KeepFingerprint(std::uint64_t dataOffset, std::uint64_t length, std::uint32_t checksum) {
    if (dataOffset < kBlockHeaderSize) return;
    const auto at = std::lower_bound(
        blocks_.begin(), blocks_.end(), dataOffset - kBlockHeaderSize,
        [](const VBlockDescriptor& block, std::uint64_t offset) { return block.offset < offset; });
    if (at == blocks_.end() || at->offset + kBlockHeaderSize != dataOffset) return;
    const auto index = static_cast<std::size_t>(at - blocks_.begin());
    const std::uint64_t covered =
        at->fingerprint ? at->fingerprintLength : FingerprintLength(blocks_, index, GetFileSize());
    if (covered != length) return;
    if (at->fingerprint && *at->fingerprint != checksum) ThrowChanged(false);
    at->fingerprint = checksum;
    at->fingerprintLength = length;
}

void VBaseDataFile::CarryFingerprints(const std::deque<VBlockDescriptor>& before,
                                      const std::function<std::uint64_t(std::uint64_t)>& was) {
    for (VBlockDescriptor& block : blocks_) {
        const std::uint64_t offset = was(block.offset);
        const auto old = std::lower_bound(
            before.begin(), before.end(), offset,
            [](const VBlockDescriptor& b, std::uint64_t at) { return b.offset < at; });
        if (old != before.end() && old->offset == offset && old->headerCopy == block.headerCopy && old->fingerprint) {
            block.fingerprint = old->fingerprint;
            block.fingerprintLength = old->fingerprintLength;
        }
    }
}

bool VBaseDataFile::FingerprintsHold(const VFingerprints& kept) {
    for (const auto& [offset, print] : kept)
        if (Fingerprint(offset, print.first) != print.second) return false;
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
    if ((replacing_ || inPlace_) && writeFailure_.empty()) changeSeen_ = true;
    throw V_SIMPLE_EXCEPTION(ChangedText(writing), L"");
}
