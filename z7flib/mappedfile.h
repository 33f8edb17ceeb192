#pragma once
// A file on disk: open in one of three modes, map and unmap views, read and
// write byte ranges, change the size, and insert or remove a byte range in
// the middle by moving the tail. The ride data file reads and writes it and
// maps nothing: a mapped page that another program cuts off the file would
// end the process with a signal, a read or write past the end only fails.
// A file may also be made beside another, to take its place whole once it
// is written. Failures are reported by result; the system's error code of
// the last failure stays for the caller.
#include <cstdint>
#include <memory>
#include <string>

#include "z7flib/fileplatform.h"

// One mapped view. start points at the byte at offset; the system's mapping
// behind it may begin earlier (at a page boundary).
struct VMappedView {
    std::uint8_t* start = nullptr;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    void* base = nullptr;
    std::size_t baseLength = 0;

    explicit operator bool() const { return start != nullptr; }
    // The byte at a file offset inside the view.
    std::uint8_t* At(std::uint64_t fileOffset) const { return start + (fileOffset - offset); }
    bool Covers(std::uint64_t fileOffset, std::uint64_t bytes) const {
        return start && fileOffset >= offset && fileOffset - offset <= length && bytes <= length - (fileOffset - offset);
    }
};

class VMappedFile {
public:
    // The largest file: its size and offsets are 32-bit values on the
    // platform the format comes from, and positions signed.
    static constexpr std::uint64_t kMaxFileSize = 0x7FFFFFFF;

    // The system's calls unless a platform is given.
    explicit VMappedFile(std::shared_ptr<VFilePlatform> platform = nullptr);
    ~VMappedFile();
    VMappedFile(const VMappedFile&) = delete;
    VMappedFile& operator=(const VMappedFile&) = delete;

    // Mode 1 reads an existing file and lets others read it too; mode 2 reads
    // and writes an existing file alone; mode 3 creates or empties the file and
    // holds it alone. An open file is closed first. A file of 0 bytes opens
    // without a mapping: its views fail until the size changes.
    bool Open(const std::wstring& path, int mode);
    bool Close();
    bool IsOpen() const { return open_; }
    // The size when open, else 0.
    std::uint64_t GetSize() const { return open_ ? size_ : 0; }
    const std::wstring& GetPath() const { return path_; }
    int GetMode() const { return mode_; }
    std::uint64_t GetGranularity() const { return granularity_; }
    int GetLastError() const { return lastError_; }
    // The file's size and time of change as the system gives them now,
    // whoever changed the file; false when the file is not open or the
    // system cannot tell.
    bool GetStamp(VFileStamp& stamp);

    // The view start for a view that reaches back to offset: the multiple of
    // the granularity below it (an offset that is itself a multiple of the
    // granularity is mapped from one granule lower); 0 for 0.
    std::uint64_t AlignOffset(std::uint64_t offset) const;

    // Makes the mapping of the file's first size bytes; fails for 0 bytes.
    bool CreateMapping(std::uint64_t size);
    // A view of length bytes from offset (a multiple of the granularity);
    // length 0 reaches the end of the mapping. A view past the end of the
    // mapping fails: nothing is mapped.
    VMappedView MapView(std::uint64_t offset, std::uint64_t length);
    // The view that reaches from AlignOffset(first) up to end.
    VMappedView MapRange(std::uint64_t first, std::uint64_t end);
    // Releases a view and clears it; a view that is not mapped fails.
    bool UnmapView(VMappedView& view);
    // Copies length bytes from offset into destination with the system's
    // read, through no view. A range past the end of the file fails and
    // reads nothing; so does a read that the file, cut meanwhile by another
    // program, can no longer serve.
    bool Read(std::uint64_t offset, void* destination, std::uint64_t length);
    // Copies length bytes from source into the file at offset with the
    // system's write, through no view. The range must lie inside the file
    // (SetFileSize grows it first); a file open for reading writes nothing.
    bool Write(std::uint64_t offset, const void* source, std::uint64_t length);

    // Places the end of the file (growing it with zero bytes or cutting it)
    // and maps it anew; the views mapped before must be released first.
    bool SetFileSize(std::uint64_t size);
    // Makes room for length zero bytes at position by moving the tail up, a
    // granule at a time, with reads and writes.
    bool InsertPart(std::uint64_t position, std::uint64_t length);
    // Removes the bytes [start, end) by moving the tail down, a granule at a
    // time with reads and writes, then shortens the file.
    bool DeletePart(std::uint64_t start, std::uint64_t end);
    // Whether the file may grow by bytes: below the largest size, with room
    // on its file system.
    bool CanGrow(std::uint64_t bytes);

    // The lock of the open file without letting go of it: mode 1 shares the
    // file with readers (and writes nothing), modes 2 and 3 hold it alone,
    // which only a file opened for writing may. False, the mode as it was,
    // when the lock cannot be taken at once.
    bool SetMode(int mode);
    // Lets go of the lock, the file still open; SetMode takes one again.
    bool ReleaseLock();

    // Creates a new file beside path (its folder, a hidden name of its own)
    // that only this user may open, holding the mark, and opens it as mode 3
    // does (VFilePlatform::CreateBeside); an open file is closed first.
    bool CreateBeside(const std::wstring& path, const VFileMark& mark);
    // Gives the file the owner, group, permission bits and user's extended
    // attributes of other (VFilePlatform::CopyAttributes); false when the
    // system refuses any of them.
    bool TakeAttributesOf(const VMappedFile& other);
    // Gives the file every extended attribute of other this process can list
    // (VFilePlatform::CopyEveryAttribute).
    bool TakeEveryAttributeOf(const VMappedFile& other);
    // The file's owner, group, mode, links and the extended attributes this
    // process can list (VFilePlatform::GetFileAttributes).
    bool GetAttributes(VFileAttributes& attributes);
    // Gives this file, made to become the new file at path, the rights a
    // plain creation of path would give (VFilePlatform::GiveCreatedRights).
    bool TakeCreatedRights(const std::wstring& path);
    // Whether a new file beside path (the file's name, links followed),
    // renamed onto it, would keep all that this file has
    // (VFilePlatform::RenameKeepsFile); reason says what it would lose.
    bool RenameKeeps(const std::wstring& path, std::wstring& reason);
    // Writes the file's bytes to the disk.
    bool Sync();
    // Renames the file onto path, in place of the file there, which the
    // file then is; its descriptor stays open.
    bool MoveOver(const std::wstring& path);
    // Closes the file and deletes it.
    bool Remove();

private:
    void CloseMapping();
    // Takes errno as the last error.
    void KeepError();
    // Whether the file is open and the range lies inside it; else EINVAL.
    bool IsInside(std::uint64_t offset, std::uint64_t length);
    // The result of a call of the platform; a failure keeps errno.
    bool Kept(bool succeeded);
    // After a failed size change: the size and mapping of the file as it is.
    void RestoreMapping();
    // The log lines of a move of InsertPart or DeletePart, each followed by
    // the system's text of the error: a failed read of the bytes to move
    // and a failed write of the bytes moved.
    struct MoveTexts {
        const wchar_t* source;
        const wchar_t* target;
    };
    // Moves chunk bytes from `from` to `to` through the buffer, a read and a
    // write; source and target may overlap. A failure is logged with its
    // text and ends the move.
    bool MoveChunk(std::uint64_t from, std::uint64_t to, std::uint64_t chunk, std::uint8_t* buffer,
                   const MoveTexts& texts);

    std::shared_ptr<VFilePlatform> platform_;
    int file_ = -1;
    bool mapping_ = false;
    std::uint64_t mappingSize_ = 0;
    std::uint64_t size_ = 0;
    std::wstring path_;
    int mode_ = 0;
    // Opened for writing (modes 2 and 3): SetMode may take either lock.
    bool writable_ = false;
    bool open_ = false;
    std::uint64_t granularity_;
    int lastError_ = 0;
};
