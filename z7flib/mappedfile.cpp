#include "z7flib/mappedfile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "baselib/log.h"
#include "baselib/text.h"

namespace {

std::uint64_t PageSize() {
    static const auto size = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

}  // namespace

VMappedFile::VMappedFile(std::shared_ptr<VFilePlatform> platform)
    : platform_(platform ? std::move(platform) : GetSystemFilePlatform()),
      granularity_(std::max<std::uint64_t>(1, platform_->GetGranularity())) {}

VMappedFile::~VMappedFile() {
    CloseMapping();
    if (file_ >= 0) platform_->CloseFile(file_);
}

void VMappedFile::KeepError() { lastError_ = errno; }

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
    if (!mapping_ || offset % granularity_ != 0 || offset >= mappingSize_ ||
        length > mappingSize_ - offset) {
        lastError_ = EINVAL;
        return view;
    }
    if (length == 0) length = mappingSize_ - offset;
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
    view = VMappedView();
    return ok;
}

bool VMappedFile::Read(std::uint64_t offset, void* destination, std::uint64_t length) {
    if (!open_ || offset > size_ || length > size_ - offset) {
        lastError_ = EINVAL;
        return false;
    }
    if (length == 0) return true;
    if (!platform_->ReadAt(file_, offset, destination, static_cast<std::size_t>(length))) {
        KeepError();
        return false;
    }
    return true;
}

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
    return CreateMapping(size_);
}

bool VMappedFile::CanGrow(std::uint64_t bytes) {
    if (!open_) return false;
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

bool VMappedFile::MoveChunk(std::uint64_t from, std::uint64_t to, std::uint64_t chunk, bool clearSource,
                            const MoveTexts& texts) {
    auto fail = [this](const wchar_t* text, bool withError) {
        if (text) LogError(withError ? text + GetSystemErrorText(lastError_) : std::wstring(text));
        return false;
    };
    const std::uint64_t distance = from > to ? from - to : to - from;
    if (distance < chunk) {
        // Source and target overlap: one view holds both, so that the move
        // sees the overlap (two views of the same bytes would hide it).
        VMappedView view = MapRange(std::min(from, to), std::max(from, to) + chunk);
        if (!view) return fail(texts.mapTarget, true);
        std::memmove(view.At(to), view.At(from), chunk);
        // What the target leaves of the source.
        if (clearSource) std::memset(view.At(from < to ? from : to + chunk), 0, distance);
        return UnmapView(view) || fail(texts.unmapTarget, false);
    }
    VMappedView target = MapRange(to, to + chunk);
    if (!target) return fail(texts.mapTarget, true);
    VMappedView source = MapRange(from, from + chunk);
    if (!source) {
        fail(texts.mapSource, true);
        const int error = lastError_;
        UnmapView(target);
        lastError_ = error;
        return false;
    }
    std::memcpy(target.At(to), source.At(from), chunk);
    if (clearSource) std::memset(source.At(from), 0, chunk);
    if (!UnmapView(target)) {
        fail(texts.unmapTarget, false);
        const int error = lastError_;
        UnmapView(source);
        lastError_ = error;
        return false;
    }
    return UnmapView(source) || fail(texts.unmapSource, false);
}

bool VMappedFile::InsertPart(std::uint64_t position, std::uint64_t length) {
    if (!open_) return false;
    if (length == 0) return true;
    const std::uint64_t oldSize = size_;
    if (length > kMaxFileSize - oldSize) {
        lastError_ = EFBIG;
        return false;
    }
    if (!SetFileSize(oldSize + length)) return false;

    // The tail moves up from its end a granule at a time, and the bytes it
    // leaves are cleared, so that the inserted range ends up zero.
    const MoveTexts texts{L"Insert part: Map target error: ", L"Insert part: Map src error: ", nullptr, nullptr};
    std::uint64_t e = oldSize;
    while (position < e) {
        const std::uint64_t chunk = std::min(granularity_, e - position);
        if (!MoveChunk(e - chunk, e - chunk + length, chunk, true, texts)) return false;
        e -= chunk;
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
        // A file opened for reading has no views to write through.
        lastError_ = EACCES;
        LogError(L"Delete block: Map target error: " + GetSystemErrorText(lastError_));
        return false;
    }
    const std::uint64_t removed = end - start;
    // The tail moves down a granule at a time.
    const MoveTexts texts{L"Delete block: Map target error: ", L"Delete block: Map src error ",
                          L"Delete block: UnMap target failed", L"Delete block: UnMap src failed"};
    while (end < size_) {
        const std::uint64_t chunk = std::min(granularity_, size_ - end);
        if (!MoveChunk(end, start, chunk, false, texts)) return false;
        start += chunk;
        end += chunk;
    }
    if (!SetFileSize(size_ - removed)) {
        LogError(L"Delete block: SetFileSize() failed");
        return false;
    }
    return true;
}
