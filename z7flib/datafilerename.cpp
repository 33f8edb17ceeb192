// A save that writes a ride data file anew, into a new file beside it that
// takes its name, and the making of a new ride file the same way.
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

// How often a save's last look at the old file is taken again while only its
// time of any change moves under the look.
constexpr int kLastLooks = 3;

}  // namespace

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

bool VBaseDataFile::CopyInto(VMappedFile& fresh, std::deque<VBlockDescriptor>& copied, std::uint64_t& size,
                             bool& moved) {
    // The ranges copied, from where to where: the header around the mark,
    // the bytes up to the first block, and every block that is not dead
    // (with the index of the block, whose stored bytes it fingerprints).
    struct Range {
        std::uint64_t from, to, length;
        std::size_t block;
    };
    constexpr std::size_t kNoBlock = static_cast<std::size_t>(-1);
    std::vector<Range> ranges;
    size = kSaveNoteOffset;
    auto add = [&](std::uint64_t from, std::uint64_t length, std::size_t block) {
        if (length > 0) ranges.push_back({from, size, length, block});
        size += length;
    };
    ranges.push_back({0, 0, kSaveNoteOffset, kNoBlock});
    size = kSaveNoteOffset + kSaveNoteLength;
    const std::uint64_t first = blocks_.empty() ? GetFileSize() : blocks_.front().offset;
    add(size, first - size, kNoBlock);
    copied.clear();
    moved = false;
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        if (IsDeadBlockType(blocks_[i].GetBlockType())) continue;
        VBlockDescriptor& block = copied.emplace_back();
        block.offset = size;
        block.headerCopy = blocks_[i].headerCopy;
        add(blocks_[i].offset, BlockRange(i), i);
    }
    // The whole size at once: a full disk refuses the copy before a byte.
    if (!fresh.SetFileSize(size)) return false;
    std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min(size, kCopyPiece)));
    std::size_t copiedIndex = 0;
    for (const Range& range : ranges) {
        // The stored bytes of the range's block: [data, data + length).
        const std::uint64_t data = range.from + kBlockHeaderSize;
        const std::uint64_t length =
            range.block == kNoBlock ? 0 : FingerprintLength(blocks_, range.block, GetFileSize());
        std::uint32_t crc = 0;
        for (std::uint64_t done = 0; done < range.length;) {
            const std::uint64_t n = std::min(kCopyPiece, range.length - done);
            const std::uint64_t at = range.from + done;
            if (!ReadBytes(at, piece.data(), n) || !fresh.Write(range.to + done, piece.data(), n)) return false;
            const std::uint64_t from = std::max(at, data);
            const std::uint64_t to = std::min(at + n, data + length);
            if (from < to) crc = BlockChecksum(crc, piece.data() + (from - at), to - from);
            done += n;
        }
        if (range.block == kNoBlock) continue;
        VBlockDescriptor& original = blocks_[range.block];
        if (original.fingerprint && (original.fingerprintLength != length || *original.fingerprint != crc)) {
            moved = true;
            return false;
        }
        original.fingerprint = crc;
        original.fingerprintLength = length;
        copied[copiedIndex].fingerprint = crc;
        copied[copiedIndex].fingerprintLength = length;
        ++copiedIndex;
    }
    return true;
}

void VBaseDataFile::BeginReplace() {
    const std::wstring failed = L"Не удалось записать файл (" + fileName_ + L")";
    if (!open_ || replacing_ || inPlace_ || file_->GetMode() == 1) throw V_SIMPLE_EXCEPTION(failed, L"");
    RefuseIfChanged();
    writeFailure_.clear();
    changeSeen_ = false;
    if (!FinishUnfinishedSave())
        throw V_SIMPLE_EXCEPTION(failed + L": " + GetFileErrorReason(file_->GetLastError()), L"");
    target_ = StringToWString(ResolveLinks(WStringToString(fileName_)));
    // The file's name must still lead to it: a file renamed away, or
    // another put in its place, is not written.
    if (!TargetIsTheFile()) ThrowChanged(true);
    RemoveLeftBeside(target_);
    // Decided before a byte is written: a new file that could not be given
    // all the old one has is never put in its place. In place is the
    // ordinary way of every user who cannot list all the file's attributes:
    // told, not warned of.
    std::wstring kept;
    if (!file_->RenameKeeps(target_, kept)) {
        VLogStream(3) << L"Файл " << fileName_ << L" сохраняется на месте: " << kept;
        BeginInPlace();
        return;
    }
    auto fresh = std::make_unique<VMappedFile>(platform_);
    if (!fresh->CreateBeside(target_, CopyMark())) {
        VLogStream(1) << L"Не удалось создать файл рядом с " << target_ << L": "
                      << GetSystemErrorText(fresh->GetLastError());
        throw V_SIMPLE_EXCEPTION(failed + L": " + CreateReason(fresh->GetLastError(), target_), L"");
    }
    VFileAttributes given;
    if (!file_->GetAttributes(copiedAttributes_) || !fresh->TakeAttributesOf(*file_) ||
        !file_->GetAttributes(given) || given != copiedAttributes_) {
        VLogStream(2) << L"Файл " << fileName_ << L" сохраняется на месте: новому файлу не передать владельца, "
                      << L"группу, права и атрибуты прежнего (" << GetFileErrorReason(fresh->GetLastError()) << L")";
        fresh->Remove();
        BeginInPlace();
        return;
    }
    std::wstring reason;
    std::deque<VBlockDescriptor> copied;
    std::uint64_t copySize = 0;
    bool moved = false;
    bool same = CopyInto(*fresh, copied, copySize, moved);
    if (moved) {
        fresh->Remove();
        ThrowChanged(true);
    }
    // A disk without the room for a whole copy still takes the members that
    // fit: the save goes in place.
    if (!same && !file_->CanGrow(copySize) && file_->GetLastError() == ENOSPC) {
        VLogStream(3) << L"Файл " << fileName_ << L" сохраняется на месте: на диске нет места для его копии ("
                      << copySize << L" байт)";
        fresh->Remove();
        BeginInPlace();
        return;
    }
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
    writeFailure_.clear();
    changeSeen_ = false;
    open_ = true;
    TakeStamp();
}

std::wstring VBaseDataFile::CommitReplace() {
    const std::wstring failed = L"Не удалось записать файл (" + fileName_ + L")";
    if (!inPlace_ && !replacing_) return L"";
    if (changeSeen_) FailReplace(ChangedText(true));
    if (!writeFailure_.empty()) FailReplace(failed + L": " + writeFailure_);
    if (inPlace_) return CommitInPlace();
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
    if (original_) RetakeAttributes();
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
    if (original_ && late.empty()) late = KeepLateAttributes();
    if (original_) original_->Close();
    original_.reset();
    originalBlocks_.clear();
    replacing_ = false;
    TakeStamp();
    return late;
}

std::wstring VBaseDataFile::KeepLateAttributes() {
    VFileAttributes now;
    if (!original_->GetAttributes(now)) return L"";
    // The rename took one name of the old file.
    VFileAttributes expected = copiedAttributes_;
    expected.links = expected.links > 0 ? expected.links - 1 : 0;
    if (now == expected) return L"";
    std::wstring text;
    if (now.links != expected.links) {
        text = L"Файл сохранён (" + fileName_ +
               L"), но во время сохранения у него появилось другое имя: под тем именем осталось прежнее содержимое";
    } else {
        // The user's own attributes go across as the copy took them; an
        // access list or another namespace's attribute set after the last
        // look goes across whole where this process may set it (a save by
        // rename is root's), else it is told.
        const bool own = std::all_of(now.extended.begin(), now.extended.end(),
                                     [](const auto& a) { return a.first.rfind("user.", 0) == 0; });
        if (own && file_->TakeAttributesOf(*original_)) return L"";
        VFileAttributes given;
        if (file_->TakeAttributesOf(*original_) && file_->TakeEveryAttributeOf(*original_) &&
            file_->GetAttributes(given)) {
            given.links = now.links;
            if (given == now) return L"";
        }
        text = L"Файл сохранён (" + fileName_ +
               L"), но во время сохранения у него изменились права или атрибуты, которые сохранённому файлу не "
               L"переданы; проверьте их";
    }
    VLogStream(1) << text;
    return text;
}

void VBaseDataFile::RetakeAttributes() {
    const std::wstring failed = L"Не удалось записать файл (" + fileName_ + L")";
    for (int look = 0;; ++look) {
        VFileAttributes now;
        if (!original_->GetAttributes(now))
            FailReplace(failed + L": " + GetFileErrorReason(original_->GetLastError()));
        if (now == copiedAttributes_) return;
        // A second name would keep the old ride; an access list or an
        // attribute this user cannot give would be lost: the save is
        // refused, and the next one writes the file in place.
        std::wstring reason;
        if (!original_->RenameKeeps(target_, reason) || look == kLastLooks) {
            if (reason.empty()) reason = L"владелец, права или атрибуты файла меняются во время сохранения";
            VLogStream(1) << L"Файл " << fileName_ << L" изменён во время сохранения: " << reason;
            FailReplace(failed + L": во время сохранения у файла изменилось: " + reason +
                        L"; файл не изменён, сохраните его ещё раз");
        }
        if (!file_->TakeAttributesOf(*original_)) {
            const int error = file_->GetLastError();
            FailReplace(failed + L": " + GetFileErrorReason(error));
        }
        copiedAttributes_ = now;
    }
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
        copy.fingerprint = block.fingerprint;
        copy.fingerprintLength = block.fingerprintLength;
    }
}
