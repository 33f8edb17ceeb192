#include "z7flib/fileplatform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

#include "baselib/text.h"

namespace {

// Runs a positioned read or write (call) until all length bytes are done,
// whatever pieces the system takes; the end of the file before them fails.
template <class Byte, class Call>
bool Whole(Byte* at, std::uint64_t offset, std::size_t length, Call call) {
    while (length > 0) {
        const ssize_t n = call(at, length, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        at += n;
        offset += static_cast<std::uint64_t>(n);
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

VFilePlatform::~VFilePlatform() = default;

std::uint64_t VFilePlatform::GetGranularity() const { return 65536; }

int VFilePlatform::OpenFile(const std::string& path, int mode) {
    int flags = O_CLOEXEC;
    int lock = LOCK_EX;
    switch (mode) {
        case 1: flags |= O_RDONLY; lock = LOCK_SH; break;
        case 2: flags |= O_RDWR; break;
        case 3: flags |= O_RDWR | O_CREAT; break;
        default: errno = EINVAL; return -1;
    }
    const int file = ::open(path.c_str(), flags, 0666);
    if (file < 0) return -1;
    // Truncating waits for the lock, so that a file held by another writer
    // keeps its contents.
    if (::flock(file, lock | LOCK_NB) != 0 || (mode == 3 && ::ftruncate(file, 0) != 0)) {
        const int error = errno;
        ::close(file);
        errno = error;
        return -1;
    }
    return file;
}

int VFilePlatform::CreateBeside(const std::string& path, std::string& created) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = path.substr(folder.size());
    // A path that names no file has nothing to stand beside.
    if (name.empty()) {
        errno = EINVAL;
        return -1;
    }
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = folder + "." + name + ".";
        for (int i = 0; i < 6; ++i) candidate += kLetters[random() % (sizeof kLetters - 1)];
        const int file = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file < 0 && errno == EEXIST) continue;
        if (file < 0) return -1;
        if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(file);
            ::unlink(candidate.c_str());
            errno = error;
            return -1;
        }
        created = candidate;
        return file;
    }
    errno = EEXIST;
    return -1;
}

bool VFilePlatform::LockFile(int file, int mode) {
    const int operation = mode == 0 ? LOCK_UN : mode == 1 ? LOCK_SH : LOCK_EX;
    return ::flock(file, operation | LOCK_NB) == 0;
}

bool VFilePlatform::GetFileSize(int file, std::uint64_t& size) {
    struct stat st {};
    if (::fstat(file, &st) != 0) return false;
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool VFilePlatform::GetFileStamp(int file, VFileStamp& stamp) {
    struct stat st {};
    if (::fstat(file, &st) != 0) return false;
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.seconds = st.st_mtim.tv_sec;
    stamp.nanoseconds = st.st_mtim.tv_nsec;
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

bool VFilePlatform::GetPathStamp(const std::string& path, VFileStamp& stamp) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.seconds = st.st_mtim.tv_sec;
    stamp.nanoseconds = st.st_mtim.tv_nsec;
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

bool VFilePlatform::SetEndOfFile(int file, std::uint64_t size) {
    std::uint64_t current = 0;
    if (!GetFileSize(file, current)) return false;
    if (size > current) {
        const int error = ::posix_fallocate(file, static_cast<off_t>(current), static_cast<off_t>(size - current));
        if (error != 0) {
            // A partial allocation may have moved the end: put it back.
            (void)::ftruncate(file, static_cast<off_t>(current));
            errno = error;
            return false;
        }
        return true;
    }
    return ::ftruncate(file, static_cast<off_t>(size)) == 0;
}

void* VFilePlatform::MapView(int file, std::uint64_t offset, std::size_t length, bool write) {
    void* start = ::mmap(nullptr, length, write ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, file,
                         static_cast<off_t>(offset));
    return start == MAP_FAILED ? nullptr : start;
}

bool VFilePlatform::UnmapView(void* start, std::size_t length) { return ::munmap(start, length) == 0; }

bool VFilePlatform::ReadAt(int file, std::uint64_t offset, void* destination, std::size_t length) {
    return Whole(static_cast<std::uint8_t*>(destination), offset, length, [file](auto* at, std::size_t n, off_t o) {
        return ::pread(file, at, n, o);
    });
}

bool VFilePlatform::WriteAt(int file, std::uint64_t offset, const void* source, std::size_t length) {
    return Whole(static_cast<const std::uint8_t*>(source), offset, length, [file](auto* at, std::size_t n, off_t o) {
        return ::pwrite(file, at, n, o);
    });
}

bool VFilePlatform::SyncFile(int file) { return ::fsync(file) == 0; }

bool VFilePlatform::CopyOwnership(int from, int to) {
    struct stat st {};
    if (::fstat(from, &st) != 0 || ::fchmod(to, st.st_mode & 07777) != 0) return false;
    // Another user's file stays the saver's: only a privileged user may give
    // a file away.
    const int given = ::fchown(to, st.st_uid, st.st_gid);
    static_cast<void>(given);
    return true;
}

bool VFilePlatform::ReplaceFile(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    // The folder's entry reaches the disk as far as the file system lets a
    // folder be written; the file is in place whatever it answers.
    const std::size_t slash = to.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : to.substr(0, slash);
    const int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle >= 0) {
        const int synced = ::fsync(handle);
        static_cast<void>(synced);
        ::close(handle);
    }
    return true;
}

bool VFilePlatform::RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool VFilePlatform::CloseFile(int file) { return ::close(file) == 0; }

bool VFilePlatform::GetFreeSpace(int file, std::uint64_t& bytes) {
    struct statvfs st {};
    if (::fstatvfs(file, &st) != 0) return false;
    bytes = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
    return true;
}

std::shared_ptr<VFilePlatform> GetSystemFilePlatform() {
    static const auto platform = std::make_shared<VFilePlatform>();
    return platform;
}

std::wstring GetSystemErrorText(int error) {
    char buffer[256] = {};
    // The GNU form returns the text, which may or may not be the buffer.
    const char* text = ::strerror_r(error, buffer, sizeof buffer);
    return StringToWString(text ? text : "");
}

std::string ResolveLinks(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}
