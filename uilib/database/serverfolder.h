#pragma once
// Whether the local Firebird server may write files into a folder. The server
// runs as its own system user ("firebird"), so it writes backup, restore and
// repair files only where that user may: not into a home folder of mode 0700.
// The answer is found from the folders' owners and modes, as the desktop user
// sees them, before the server is asked to start.
#include <string>

enum class VServerWrite {
    Allowed,
    Refused,
    // The desktop user cannot see the folder's modes, or the server's system
    // user is not known here: the server is left to decide.
    Unknown,
};

// The system user of the local server.
extern const char* const SERVER_SYSTEM_USER;  // "firebird"

// Whether that system user may create a file in the folder: search rights on
// every folder above it, write and search rights on the folder itself (owner,
// group and other bits; the administrator may do anything). A folder that
// does not exist is Refused.
VServerWrite ServerCanWriteFolder(const std::string& folder, const std::string& systemUser = SERVER_SYSTEM_USER);

// A backup file as the local server may read it for a restore: the file
// itself when the server may search every folder above it and read it (or
// that is unknown), else a copy in a temporary folder open to the server,
// removed with this object. Copy failures throw std::runtime_error.
class VServerReadableFile {
public:
    explicit VServerReadableFile(const std::string& path, const std::string& systemUser = SERVER_SYSTEM_USER);
    ~VServerReadableFile();
    VServerReadableFile(const VServerReadableFile&) = delete;
    VServerReadableFile& operator=(const VServerReadableFile&) = delete;

    const std::string& Path() const { return path_; }
    bool IsCopy() const { return !folder_.empty(); }

private:
    std::string path_;
    std::string folder_;
};

// The plain-words refusal for a file that the server is to write, or an empty
// text when the server may write into the file's folder (or that is unknown).
std::wstring ServerWriteRefusal(const std::wstring& filePath, const std::string& systemUser = SERVER_SYSTEM_USER);
