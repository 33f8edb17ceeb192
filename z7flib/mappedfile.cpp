/*
 * Holds one file descriptor with its size, the extent views may cover and the last error code.
 * Open or CreateBeside fills this state and Close ends it; in between, IsInside screens the ranges
 * of Read and Write, and as IsInside(0, 0) it merely tests that the file is open. A mapping is
 * just a flag and a length here: MapView makes the system's mapping, one per view. InsertPart and
 * DeletePart build on MoveChunk and SetFileSize, which brings size and mapping up to date.
 */
#include "z7flib/mappedfile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "baselib/log.h"
#include "baselib/text.h"

namespace {

// The system maps a file only from a page boundary, and the granularity may be a different number,
// so MapView rounds by this.
std::uint64_t PageSize() {
    static const auto size = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

}  // namespace

// granularity_ asks the member platform_, declared before it, since the parameter may have been
// moved from. It is at least 1 because AlignOffset and MapView divide by it.
VMappedFile::VMappedFile(std::shared_ptr<VFilePlatform> platform)
    : platform_(platform ? std::move(platform) : GetSystemFilePlatform()),
      granularity_(std::max<std::uint64_t>(1, platform_->GetGranularity())) {}

VMappedFile::~VMappedFile() {
    CloseMapping();
    if (file_ >= 0) platform_->CloseFile(file_);
}

// To be called straight after the failed platform call, before another call can change errno.
void VMappedFile::KeepError() { lastError_ = errno; }

// Only stops new views: those already handed out stay mapped until UnmapView.
void VMappedFile::CloseMapping() {
    mapping_ = false;
    mappingSize_ = 0;
}

bool VMappedFile::Open(const std::wstring& path, int mode) {
    if (open_) Close();
    path_ = path;
    mode_ = mode;
    if (mode < 1 || mode > 3) {
        lastError_ = EINVAL;
        return false;
    }
    file_ = platform_->OpenFile(WStringToString(path), mode);
    if (file_ < 0) {
        KeepError();
        return false;
    }
    std::uint64_t size = 0;
    if (!platform_->GetFileSize(file_, size) || size > kMaxFileSize) {
        lastError_ = size > kMaxFileSize ? EFBIG : errno;
        platform_->CloseFile(file_);
        file_ = -1;
        return false;
    }
    size_ = size;
    writable_ = mode != 1;
    // CreateMapping refuses a closed file, so open_ is set first. For 0 bytes it fails with
    // EINVAL, which the reset of lastError_ wipes, as the open itself succeeded.
    open_ = true;
    CreateMapping(size_);
    lastError_ = 0;
    return true;
}

bool VMappedFile::GetStamp(VFileStamp& stamp) {
    if (!open_) return false;
    if (!platform_->GetFileStamp(file_, stamp)) {
        KeepError();
        return false;
    }
    return true;
}

bool VMappedFile::Close() {
    if (!open_) return true;
    lastError_ = 0;
    CloseMapping();
    bool ok = true;
    if (!platform_->CloseFile(file_)) {
        KeepError();
        ok = false;
    }
    file_ = -1;
    open_ = false;
    return ok;
}

// Subtracting 1 sends an exact multiple one granule down: with a granularity of 4096, 4097 gives
// 4096 but 4096 gives 0. The test for 0 keeps offset - 1 from wrapping.
std::uint64_t VMappedFile::AlignOffset(std::uint64_t offset) const {
    return offset == 0 ? 0 : (offset - 1) / granularity_ * granularity_;
}

bool VMappedFile::CreateMapping(std::uint64_t size) {
    CloseMapping();
    if (!open_ || size == 0 || size > size_) {
        lastError_ = EINVAL;
        return false;
    }
    mapping_ = true;
    mappingSize_ = size;
    return true;
}

VMappedView VMappedFile::MapView(std::uint64_t offset, std::uint64_t length) {
    VMappedView view;
    if (!open_) return view;
    // Testing offset against mappingSize_ first keeps the subtraction from wrapping and leaves a
    // remainder above 0, so that a length of 0 can stand for the rest.
    if (!mapping_ || offset % granularity_ != 0 || offset >= mappingSize_ ||
        length > mappingSize_ - offset) {
        lastError_ = EINVAL;
        return view;
    }
    if (length == 0) length = mappingSize_ - offset;
    // With 16384-byte pages and a granularity of 4096, offset 20480 is mapped from 16384 with a
    // lead of 4096. start skips the lead; base and baseLength keep the whole mapping for
    // UnmapView.
    const std::uint64_t pageOffset = offset / PageSize() * PageSize();
    const std::uint64_t lead = offset - pageOffset;
    void* base = platform_->MapView(file_, pageOffset, static_cast<std::size_t>(lead + length), mode_ != 1);
    if (!base) {
        KeepError();
        return view;
    }
    view.base = base;
    view.baseLength = static_cast<std::size_t>(lead + length);
    view.start = static_cast<std::uint8_t*>(base) + lead;
    view.offset = offset;
    view.length = length;
    return view;
}

VMappedView VMappedFile::MapRange(std::uint64_t first, std::uint64_t end) {
    const std::uint64_t start = AlignOffset(first);
    // Otherwise the length could wrap, or be 0, which MapView takes as everything up to the end.
    if (end <= start) {
        lastError_ = EINVAL;
        return VMappedView();
    }
    return MapView(start, end - start);
}

bool VMappedFile::UnmapView(VMappedView& view) {
    if (!view.base) {
        lastError_ = EINVAL;
        return false;
    }
    const bool ok = platform_->UnmapView(view.base, view.baseLength);
    if (!ok) KeepError();
    // Cleared after a failure too, so a second call for the same view gets EINVAL.
    view = VMappedView();
    return ok;
}

bool VMappedFile::IsInside(std::uint64_t offset, std::uint64_t length) {
    // Compared by subtraction because offset + length could wrap for a huge length and pass.
    if (open_ && offset <= size_ && length <= size_ - offset) return true;
    lastError_ = EINVAL;
    return false;
}

bool VMappedFile::Read(std::uint64_t offset, void* destination, std::uint64_t length) {
    if (!IsInside(offset, length)) return false;
    if (length == 0) return true;
    if (!platform_->ReadAt(file_, offset, destination, static_cast<std::size_t>(length))) {
        KeepError();
        return false;
    }
    return true;
}

bool VMappedFile::Write(std::uint64_t offset, const void* source, std::uint64_t length) {
    if (!IsInside(offset, length)) return false;
    if (mode_ == 1) {
        lastError_ = EACCES;
        return false;
    }
    if (length == 0) return true;
    if (!platform_->WriteAt(file_, offset, source, static_cast<std::size_t>(length))) {
        KeepError();
        return false;
    }
    return true;
}

// When the system cannot give the size, the old one stays. For an empty file CreateMapping sets
// EINVAL, so both callers set lastError_ again afterwards.
void VMappedFile::RestoreMapping() {
    std::uint64_t size = 0;
    if (platform_->GetFileSize(file_, size)) size_ = size;
    CreateMapping(size_);
}

bool VMappedFile::SetFileSize(std::uint64_t size) {
    if (!open_) return false;
    if (size > kMaxFileSize) {
        lastError_ = EFBIG;
        return false;
    }
    CloseMapping();
    if (!platform_->SetEndOfFile(file_, size)) {
        KeepError();
        const int error = lastError_;
        RestoreMapping();
        lastError_ = error;
        return false;
    }
    size_ = size;
    // An empty file has no mapping, and is no failure.
    if (size_ > 0) CreateMapping(size_);
    return true;
}

bool VMappedFile::CanGrow(std::uint64_t bytes) {
    if (!open_) return false;
    // RestoreMapping may have taken a size above the limit from the system; min then makes the
    // room 0 instead of letting it wrap.
    if (bytes > kMaxFileSize - std::min(size_, kMaxFileSize)) {
        lastError_ = EFBIG;
        return false;
    }
    std::uint64_t free = 0;
    if (!platform_->GetFreeSpace(file_, free)) {
        KeepError();
        return false;
    }
    if (bytes > free) {
        lastError_ = ENOSPC;
        return false;
    }
    return true;
}

// The whole chunk is in the buffer before the write starts, so its own overlap does no harm; the
// order of the chunks is the caller's concern.
bool VMappedFile::MoveChunk(std::uint64_t from, std::uint64_t to, std::uint64_t chunk, std::uint8_t* buffer,
                            const MoveTexts& texts) {
    if (!Read(from, buffer, chunk)) {
        LogError(texts.source + GetSystemErrorText(lastError_));
        return false;
    }
    if (!Write(to, buffer, chunk)) {
        LogError(texts.target + GetSystemErrorText(lastError_));
        return false;
    }
    return true;
}

bool VMappedFile::InsertPart(std::uint64_t position, std::uint64_t length) {
    if (!open_) return false;
    if (length == 0) return true;
    const std::uint64_t oldSize = size_;
    if (length > kMaxFileSize - oldSize) {
        lastError_ = EFBIG;
        return false;
    }
    if (position > oldSize) {
        lastError_ = EINVAL;
        return false;
    }
    // Growing comes first to give the tail room, and a refused size change returns before any byte
    // has moved.
    if (!SetFileSize(oldSize + length)) return false;

    // The tail moves up from its end a granule at a time; then the bytes it
    // left are cleared, so that the inserted range ends up zero (past the old
    // end the growth gave zeros).
    const MoveTexts texts{L"Insert part: Map src error: ", L"Insert part: Map target error: "};
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(granularity_, oldSize - position)));
    // Working down from the end keeps a chunk from landing on bytes still unread. With a
    // granularity of 4, position 2, old size 10 and length 3, bytes 6-9 go to 9-12, then 2-5 to
    // 5-8, and 2-4 are cleared.
    std::uint64_t e = oldSize;
    while (position < e) {
        const std::uint64_t chunk = std::min(granularity_, e - position);
        if (!MoveChunk(e - chunk, e - chunk + length, chunk, buffer.data(), texts)) return false;
        e -= chunk;
    }
    std::fill(buffer.begin(), buffer.end(), 0);
    // Inserting at the old end leaves the buffer empty, but then end equals position and the loop
    // does not run.
    for (std::uint64_t at = position, end = std::min(position + length, oldSize); at < end;) {
        const std::uint64_t chunk = std::min<std::uint64_t>(buffer.size(), end - at);
        if (!Write(at, buffer.data(), chunk)) {
            LogError(texts.target + GetSystemErrorText(lastError_));
            return false;
        }
        at += chunk;
    }
    return true;
}

bool VMappedFile::DeletePart(std::uint64_t start, std::uint64_t end) {
    if (!open_) {
        LogError(L"Delete block: file is not loaded");
        return false;
    }
    if (start >= end || end > size_) {
        LogError(L"Delete block: Target >= Source || Source > FileSize");
        return false;
    }
    if (mode_ == 1) {
        // A file opened for reading is never written.
        lastError_ = EACCES;
        LogError(L"Delete block: Map target error: " + GetSystemErrorText(lastError_));
        return false;
    }
    const std::uint64_t removed = end - start;
    // The tail moves down a granule at a time.
    const MoveTexts texts{L"Delete block: Map src error ", L"Delete block: Map target error: "};
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(granularity_, size_ - end)));
    // Working up from the front, as the target lies below the source. With a granularity of 4,
    // size 10 and the range [2, 5), bytes 5-8 go to 2-5, byte 9 goes to 6, and the file is cut to
    // 7.
    while (end < size_) {
        const std::uint64_t chunk = std::min(granularity_, size_ - end);
        if (!MoveChunk(end, start, chunk, buffer.data(), texts)) return false;
        start += chunk;
        end += chunk;
    }
    if (!SetFileSize(size_ - removed)) {
        LogError(L"Delete block: SetFileSize() failed");
        return false;
    }
    return true;
}

bool VMappedFile::Kept(bool succeeded) {
    if (!succeeded) KeepError();
    return succeeded;
}

// writable_ remembers how the file was opened: from mode 2 it can go to 1 and back, from mode 1 it
// cannot rise. mode_ changes only once the lock is held, and then governs Write and MapView.
bool VMappedFile::SetMode(int mode) {
    if (!IsInside(0, 0) || mode < 1 || mode > 3 || (mode != 1 && !writable_)) {
        lastError_ = EINVAL;
        return false;
    }
    if (!Kept(platform_->LockFile(file_, mode))) return false;
    mode_ = mode;
    return true;
}

bool VMappedFile::ReleaseLock() { return IsInside(0, 0) && Kept(platform_->LockFile(file_, 0)); }

bool VMappedFile::CreateBeside(const std::wstring& path, const VFileMark& mark) {
    if (open_) Close();
    std::string created;
    file_ = platform_->CreateBeside(WStringToString(path), mark, created);
    if (!Kept(file_ >= 0)) return false;
    path_ = StringToWString(created);
    mode_ = 3;
    writable_ = true;
    open_ = true;
    RestoreMapping();
    lastError_ = 0;
    return true;
}

bool VMappedFile::TakeAttributesOf(const VMappedFile& other) {
    return IsInside(0, 0) && other.open_ && Kept(platform_->CopyAttributes(other.file_, file_));
}

bool VMappedFile::TakeEveryAttributeOf(const VMappedFile& other) {
    return IsInside(0, 0) && other.open_ && Kept(platform_->CopyEveryAttribute(other.file_, file_));
}

bool VMappedFile::GetAttributes(VFileAttributes& attributes) {
    return IsInside(0, 0) && Kept(platform_->GetFileAttributes(file_, attributes));
}

bool VMappedFile::TakeCreatedRights(const std::wstring& path) {
    return IsInside(0, 0) && Kept(platform_->GiveCreatedRights(file_, WStringToString(path)));
}

bool VMappedFile::RenameKeeps(const std::wstring& path, std::wstring& reason) {
    if (!IsInside(0, 0)) {
        reason = GetFileErrorReason(EINVAL);
        return false;
    }
    return platform_->RenameKeepsFile(file_, WStringToString(path), reason);
}

bool VMappedFile::Sync() { return IsInside(0, 0) && Kept(platform_->SyncFile(file_)); }

bool VMappedFile::MoveOver(const std::wstring& path) {
    if (!IsInside(0, 0) || !Kept(platform_->ReplaceFile(WStringToString(path_), WStringToString(path))))
        return false;
    // Remove and a later MoveOver find the file by path_, and the old name is gone.
    path_ = path;
    return true;
}

bool VMappedFile::Remove() {
    if (!IsInside(0, 0)) return false;
    const std::wstring path = path_;
    const bool closed = Close();
    // The removal stands before closed so that it is tried even when closing failed.
    return Kept(platform_->RemoveFile(WStringToString(path))) && closed;
}
