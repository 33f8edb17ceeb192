#pragma once
// The operating-system calls below a mapped file, behind an interface so that
// tests can make single calls fail. Every failing call returns false, -1 or
// nullptr and leaves its error code in errno.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// What the system tells of a file's state: its size and the time of its last
// change, to the nanosecond the file system keeps.
struct VFileStamp {
    std::uint64_t size = 0;
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;

    bool operator==(const VFileStamp&) const = default;
};

class VFilePlatform {
public:
    virtual ~VFilePlatform();

    // The granularity to which view offsets are aligned: 65536.
    virtual std::uint64_t GetGranularity() const;
    // Opens (mode 1: read, 2: read and write, 3: create or truncate, read and
    // write) and takes the advisory lock of the mode: shared for mode 1,
    // exclusive for modes 2 and 3, without waiting. A descriptor or -1.
    virtual int OpenFile(const std::string& path, int mode);
    virtual bool GetFileSize(int file, std::uint64_t& size);
    virtual bool GetFileStamp(int file, VFileStamp& stamp);
    // Places the end of the file at size: growth allocates zero-filled blocks
    // (a full disk fails here, not on a later write through a mapping) and a
    // failed growth leaves the old size.
    virtual bool SetEndOfFile(int file, std::uint64_t size);
    // Maps length bytes from a page-aligned offset; shared, read-only unless
    // write is set.
    virtual void* MapView(int file, std::uint64_t offset, std::size_t length, bool write);
    virtual bool UnmapView(void* start, std::size_t length);
    // Reads length bytes from offset into destination, whatever the pieces
    // the system returns them in; the end of the file before them fails.
    virtual bool ReadAt(int file, std::uint64_t offset, void* destination, std::size_t length);
    virtual bool CloseFile(int file);
    // Bytes that an unprivileged writer may still add to the file's file system.
    virtual bool GetFreeSpace(int file, std::uint64_t& bytes);
};

// The calls of this system.
std::shared_ptr<VFilePlatform> GetSystemFilePlatform();

// The system's text for an error code.
std::wstring GetSystemErrorText(int error);
