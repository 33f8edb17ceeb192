#pragma once
// The operating-system calls below a mapped file, behind an interface so that
// tests can make single calls fail. Every failing call returns false, -1 or
// nullptr and leaves its error code in errno.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// What the system tells of a file's state: its size, the time of its last
// change of contents and of its last change of any kind (which no program
// can put back, but which a change of the file's owner, rights, access list,
// links or extended attributes moves too), to the nanosecond the file system
// keeps, and which file it is (a file put in another's place under its name
// is another file).
struct VFileStamp {
    std::uint64_t size = 0;
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    std::int64_t changeSeconds = 0;
    std::int64_t changeNanoseconds = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const VFileStamp&) const = default;
    bool IsSameFile(const VFileStamp& other) const { return device == other.device && inode == other.inode; }
    // The same file, of the same size and time of change of contents: only
    // the time of any change can tell it from the other.
    bool HasSameContentsStamp(const VFileStamp& other) const {
        return IsSameFile(other) && size == other.size && seconds == other.seconds && nanoseconds == other.nanoseconds;
    }
};

// Bytes at an offset of a file that tell this program's copies from any other
// file.
struct VFileMark {
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> bytes;
};

// What a file has besides its bytes, as this process sees it: owner, group,
// mode, number of names, and the extended attributes it can list, with
// their values (the access list among them).
struct VFileAttributes {
    std::uint32_t mode = 0;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::uint64_t links = 0;
    std::map<std::string, std::vector<char>> extended;

    bool operator==(const VFileAttributes&) const = default;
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
    // Creates a new file in the folder of path, for reading and writing, that
    // only this user may open (mode 0600, an access list the folder gives it
    // masked to nothing), holding the mark and nothing else, held with the
    // exclusive lock for as long as it is open, and named after path with a
    // name no other program gives (a dot, the name, ".trelvik-save-" and six
    // letters or digits; the name cut between two letters where the whole
    // would not fit 255 bytes). Where the file system makes files without a name,
    // the file gets its name only once it holds the mark and the lock. The
    // descriptor and the created path, or -1.
    virtual int CreateBeside(const std::string& path, const VFileMark& mark, std::string& created);
    // Removes the files beside path that CreateBeside made and that no open
    // file holds locked: what a write that did not finish left. A file is
    // removed only when it has such a name, is a plain file of this process's
    // user (for root also of the owner of the file at path, which root's
    // copies take), holds the mark and can be locked at once; every other
    // file stays (another user's too, in a folder without the sticky bit).
    // The number removed.
    virtual int RemoveLeftBeside(const std::string& path, const VFileMark& mark);
    // Whether a new file made beside path (the open file's name, its links
    // followed) and renamed onto it would keep all that the file has: this
    // user can give the new file the file's owner and group (it is
    // privileged, or the owner and a member of the group), the file has one
    // link, no access list and no extended attribute outside the user's
    // namespace, the folder, on the file's own file system, lets this user
    // create and rename files there (a sticky folder lets the owner), and
    // the new file's name fits the folder. A process without the right to
    // administer the system cannot list the file's trusted.* attributes: it
    // renames only on a file system that keeps none (NFS, SMB, FAT, exFAT).
    // Otherwise reason says, in Russian, what would be lost.
    virtual bool RenameKeepsFile(int file, const std::string& path, std::wstring& reason);
    // Changes the advisory lock of an open file without waiting: mode 0
    // releases it, 1 shares it, 2 and 3 hold the file alone.
    virtual bool LockFile(int file, int mode);
    virtual bool GetFileSize(int file, std::uint64_t& size);
    // The file's attributes as this process sees them now.
    virtual bool GetFileAttributes(int file, VFileAttributes& attributes);
    virtual bool GetFileStamp(int file, VFileStamp& stamp);
    // The stamp of the file that the path names now.
    virtual bool GetPathStamp(const std::string& path, VFileStamp& stamp);
    // Places the end of the file at size: growth allocates zero-filled blocks
    // (a full disk fails here, not on a later write) and a failed growth
    // leaves the old size.
    virtual bool SetEndOfFile(int file, std::uint64_t size);
    // Maps length bytes from a page-aligned offset; shared, read-only unless
    // write is set.
    virtual void* MapView(int file, std::uint64_t offset, std::size_t length, bool write);
    virtual bool UnmapView(void* start, std::size_t length);
    // Reads length bytes from offset into destination, whatever the pieces
    // the system returns them in; the end of the file before them fails.
    virtual bool ReadAt(int file, std::uint64_t offset, void* destination, std::size_t length);
    // Writes length bytes from source at offset, whatever the pieces the
    // system takes them in.
    virtual bool WriteAt(int file, std::uint64_t offset, const void* source, std::size_t length);
    // Writes what the system holds of the file to the disk.
    virtual bool SyncFile(int file);
    // Gives the file `to` the owner, group, user's extended attributes and
    // permission bits of `from` (CopyOwnerModeAndUserAttributes,
    // baselib/fileattributes.h).
    virtual bool CopyAttributes(int from, int to);
    // Gives the file `to` every extended attribute of `from` this process can
    // list (CopyEveryAttribute, baselib/fileattributes.h).
    virtual bool CopyEveryAttribute(int from, int to);
    // Gives a file CreateBeside made for path, which stands for no file yet,
    // the rights a plain creation of path with mode 0666 would have given
    // it: under the folder's default access list, which the file took, the
    // list's rights; 0666 less the umask otherwise.
    virtual bool GiveCreatedRights(int file, const std::string& path);
    // Renames from to to, in place of whatever to named, and writes the
    // folder's change to the disk.
    virtual bool ReplaceFile(const std::string& from, const std::string& to);
    virtual bool RemoveFile(const std::string& path);
    virtual bool CloseFile(int file);
    // Bytes that an unprivileged writer may still add to the file's file system.
    virtual bool GetFreeSpace(int file, std::uint64_t& bytes);
};

// The calls of this system.
std::shared_ptr<VFilePlatform> GetSystemFilePlatform();

// The system's text for an error code.
std::wstring GetSystemErrorText(int error);

// Why a file operation failed, in Russian, for the clerk: the usual errors
// of a file's writing (rights, room, a read-only or failing disk, a file in
// use) in words of their own, any other as "ошибка системы: " and the
// system's text.
std::wstring GetFileErrorReason(int error);

// The folder of a path as the system opens it: "." for a bare name, "/" for
// a file in the root.
std::string GetFolderOf(const std::string& path);

// The path with its links followed, the file at its end named; the path
// itself when it cannot be followed.
std::string ResolveLinks(const std::string& path);
