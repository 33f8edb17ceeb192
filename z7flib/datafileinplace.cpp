// A save that writes a ride data file in place (savejournal.h), and the
// finishing of one that stopped after its note.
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

namespace {

// The largest record of a save in place that is read: the headers of a
// hundred thousand blocks.
constexpr std::uint64_t kLargestSaveRecord = 16 * 1024 * 1024;

// Whether the bytes [from, to) of the file are all zero.
bool HoldsOnlyZeros(VMappedFile& file, std::uint64_t from, std::uint64_t to) {
    std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min(to - from, kCopyPiece)));
    for (std::uint64_t at = from; at < to;) {
        const std::uint64_t n = std::min(kCopyPiece, to - at);
        if (!file.Read(at, piece.data(), n) ||
            std::any_of(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(n), [](auto b) { return b != 0; }))
            return false;
        at += n;
    }
    return true;
}

}  // namespace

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
    // cut off: new blocks go there. So are zeros past the last block's
    // stored bytes, which a save stopped between growing the file and
    // writing the dead header there leaves.
    std::size_t live = blocks_.size();
    while (live > 0 && IsDeadBlockType(blocks_[live - 1].GetBlockType())) --live;
    std::uint64_t end = live < blocks_.size() ? blocks_[live].offset : file_->GetSize();
    if (live == blocks_.size()) {
        const std::uint64_t stored =
            blocks_.empty() ? kFileHeaderSize
                            : blocks_.back().offset + kBlockHeaderSize + blocks_.back().GetStoredSize();
        if (stored < end && HoldsOnlyZeros(*file_, stored, end)) end = stored;
    }
    if (end < file_->GetSize()) {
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
    newFingerprints_.clear();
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
        guard.growth = length;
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
    block.fingerprint = BlockChecksum(bytes, stored);
    block.fingerprintLength = stored;
    newFingerprints_[offset] = {stored, *block.fingerprint};
    guard.done = true;
}

std::wstring VBaseDataFile::LateWriteText() const {
    return L"Файл сохранён (" + fileName_ +
           L"), но другая программа записала в него во время сохранения: её запись в сохранённый файл не вошла";
}

std::wstring VBaseDataFile::CommitInPlace() {
    const std::wstring failed = L"Не удалось записать файл (" + fileName_ + L")";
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
    auto failWrite = [&](bool note, std::uint64_t growth = 0) {
        const int error = file_->GetLastError();
        VLogStream(1) << L"Не удалось записать файл " << fileName_ << L": " << GetSystemErrorText(error);
        if (note && file_->Write(kSaveNoteOffset, record.note.data(), record.note.size()))
            std::copy(record.note.begin(), record.note.end(), diskHeader_.begin() + kSaveNoteOffset);
        TakeStamp();
        FailReplace(failed + L": " + WriteReason(error, growth));
    };
    if (!file_->SetFileSize(at + block.size())) failWrite(false, block.size());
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
    VFingerprints killed = killedFingerprints_;
    VFingerprints own;
    for (const VStretch& stretch : stretches_) {
        const auto written = newFingerprints_.find(stretch.offset);
        if (stretch.kind == VStretch::Kind::kNew && written != newFingerprints_.end()) own.insert(*written);
    }
    if (!FingerprintsHold(killed) || !FingerprintsHold(own)) {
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
    const std::deque<VBlockDescriptor> before = std::move(blocks_);
    InitBlockList();
    CarryFingerprints(before, [](std::uint64_t at) { return at; });
    // A write into a block made dead since the look before the note: the
    // dead bytes that stay in the file tell it.
    std::erase_if(killed, [&](const auto& print) {
        return print.first + kBlockHeaderSize + print.second.first > file_->GetSize();
    });
    const bool held = FingerprintsHold(killed);
    killedFingerprints_.clear();
    newFingerprints_.clear();
    if (held) return L"";
    VLogStream(1) << LateWriteText();
    return LateWriteText();
}
