// Whether a ride data file is still as this object read or left it.
#include <algorithm>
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
