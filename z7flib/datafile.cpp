// Opening, reading and changing a ride data file; the block list is in
// datafileblocks.cpp, the change check in datafilechange.cpp and the two
// saves in datafileinplace.cpp and datafilerename.cpp.
#include "z7flib/datafile.h"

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

const char kBlockSignature[8] = {'D', 'A', 'T', 'A', 'B', 'L', 'K', '\0'};

namespace ridefile {

bool HasSignature(const std::uint8_t* header) {
    return std::memcmp(header + kSignatureField, kBlockSignature, 7) == 0;
}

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

std::wstring CreateReason(int error, const std::wstring& target) {
    if (error != EACCES && error != EPERM) return GetFileErrorReason(error);
    return L"нет права создать файл в папке " + StringToWString(GetFolderOf(WStringToString(target)));
}

std::wstring WriteReason(int error, std::uint64_t bytes) {
    if ((error == ENOSPC || error == EDQUOT) && bytes > 0)
        return L"недостаточно места на диске для " + std::to_wstring(bytes) + L" байт";
    return GetFileErrorReason(error);
}

bool HeaderHolds(VMappedFile& file, const VHeaderBytes& header) {
    VHeaderBytes now;
    return file.Read(0, now.data(), now.size()) && now == header;
}

// The length of the zstd frame that starts at start, found from its frame

}  // namespace ridefile

std::uint32_t VBlockDescriptor::GetBlockType() const { return LoadU32(headerCopy.data() + kBlockTypeField); }

std::uint32_t VBlockDescriptor::GetStoredSize() const { return LoadU32(headerCopy.data() + kStoredSizeField); }

VBaseDataFile::VWriteGuard::~VWriteGuard() {
    if (done) return;
    if (file.writeFailure_.empty()) {
        const int error = file.file_->GetLastError();
        file.writeFailure_ = error == 0 ? L"не удалось записать блок данных" : WriteReason(error, growth);
    }
    if ((file.replacing_ || file.inPlace_) && !file.changeSeen_) file.TakeStamp();
}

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
    // A failed open leaves nothing held. It throws the step's text (a
    // refusal of the system's with its reason after the path), or the text
    // of a change when the file changed meanwhile.
    auto fail = [&](const wchar_t* message, bool changed, int error = 0) {
        UnloadAll();
        blocks_.clear();
        pending_.Clear();
        unfinished_.reset();
        file_->Close();
        if (changed) return V_SIMPLE_EXCEPTION(ChangedText(false), L"");
        return V_SIMPLE_EXCEPTION(message, error == 0 ? path : path + L": " + GetFileErrorReason(error));
    };
    if (!file_->Open(path, mode)) {
        lastError_ = file_->GetLastError();
        // A mode of none of the three is the caller's fault.
        throw fail(L"Не удалось открыть файл", false, mode >= 1 && mode <= 3 ? lastError_ : 0);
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
            throw fail(L"Не удалось открыть файл", false, lastError_);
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
    for (std::size_t i = 0; same && i < listed.size(); ++i) {
        same = blocks_[i].offset == listed[i].offset && blocks_[i].headerCopy == listed[i].headerCopy;
        // The bytes read before Close are the ones the file is held to.
        blocks_[i].fingerprint = listed[i].fingerprint;
        blocks_[i].fingerprintLength = listed[i].fingerprintLength;
    }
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
    if (read && withData) {
        // What was read is what later looks hold the file to.
        const std::uint64_t printed =
            block.fingerprint ? block.fingerprintLength : FingerprintLength(blocks_, index, GetFileSize());
        const std::uint32_t print = BlockChecksum(bytes.get() + kBlockHeaderSize, printed);
        if (block.fingerprint && *block.fingerprint != print) ThrowChanged(false);
        block.fingerprint = print;
        block.fingerprintLength = printed;
    }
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
            // Its bytes as they are now, up to the end of its stretch: a
            // write into them later is told before the save is done.
            const std::uint64_t length =
                std::min<std::uint64_t>(blocks_[index].GetStoredSize(), stretch->length - kBlockHeaderSize);
            const std::optional<std::uint32_t> fingerprint = Fingerprint(offset, length);
            if (!fingerprint) throw V_SIMPLE_EXCEPTION(L"Не удалось удалить блок данных (read)", L"");
            killedFingerprints_[offset] = {length, *fingerprint};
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
    const std::deque<VBlockDescriptor> before = std::move(blocks_);
    if (!InitBlockList()) throw V_SIMPLE_EXCEPTION(L"Не удалось удалить блок данных (init block list)", L"");
    CarryFingerprints(before, [&](std::uint64_t at) { return at < start ? at : at + (end - start); });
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
        if (position < blocks_.size() || !writeFailure_.empty()) throw fail();
        PutNewBlock(header, bytes);
        return true;
    }
    const std::uint64_t offset = position < blocks_.size() ? blocks_[position].offset : GetFileSize();
    const std::uint64_t stored = LoadU32(header + kStoredSizeField);
    const std::uint64_t length = kBlockHeaderSize + stored;
    VWriteGuard guard{*this, false, length};
    UnloadAll();
    if (!file_->InsertPart(offset, length)) throw fail();
    if (!file_->Write(offset, header, kBlockHeaderSize) || !file_->Write(offset + kBlockHeaderSize, bytes, stored))
        throw fail();
    const std::deque<VBlockDescriptor> before = std::move(blocks_);
    if (!MapHeader() || !InitBlockList()) throw fail();
    CarryFingerprints(before, [&](std::uint64_t at) { return at < offset ? at : at - length; });
    // The block written is known as written.
    const auto written = std::find_if(blocks_.begin(), blocks_.end(),
                                      [&](const VBlockDescriptor& block) { return block.offset == offset; });
    if (written != blocks_.end() &&
        FingerprintLength(blocks_, static_cast<std::size_t>(written - blocks_.begin()), GetFileSize()) == stored) {
        written->fingerprint = BlockChecksum(bytes, stored);
        written->fingerprintLength = stored;
    }
    TakeStamp();
    guard.done = true;
    return true;
}

bool VBaseDataFile::HasRoomFor(std::uint64_t blockLength, std::int64_t replacedIndex) {
    refusal_.clear();
    std::uint64_t growth = blockLength;
    if (inPlace_) {
        for (const VStretch& stretch : stretches_)
            if (stretch.kind == VStretch::Kind::kDead &&
                (stretch.length == blockLength || stretch.length >= blockLength + kBlockHeaderSize))
                return true;
        // Past the end, with the room the save's record takes at its end
        // (a header for each stretch at most, this block's among them).
        growth += VSaveRecord::EncodedLength(stretches_.size() + 1);
    } else if (replacedIndex >= 0 && static_cast<std::uint64_t>(replacedIndex) < blocks_.size()) {
        const std::uint64_t freed = BlockRange(static_cast<std::size_t>(replacedIndex));
        growth = blockLength > freed ? blockLength - freed : 0;
    }
    if (blockLength <= VMappedFile::kMaxFileSize && (growth == 0 || file_->CanGrow(growth))) return true;
    refusal_ = WriteReason(blockLength > VMappedFile::kMaxFileSize ? EFBIG : file_->GetLastError(), growth);
    return false;
}
