#pragma once
// A folder of this machine that the local server may write files into and
// this process may read them from.
#include <string>

// The system user of the local server.
extern const char* const SERVER_SYSTEM_USER;  // "firebird"

// A folder of its own in the temporary folder that the local server may read
// and write, and the desktop user may read what the server writes there: it
// belongs to the server's group where this user may give it that group (mode
// 2770); else an access list opens it to the server's user alone (mode 0700
// besides); else, where the file system keeps no access lists, it stays in
// the user's group, open to the server as to others (mode 2777), so that the
// server's files take the user's group. Removed with everything in it with
// this object. Failures throw std::runtime_error.
class VServerWorkFolder {
public:
    explicit VServerWorkFolder(const std::string& systemUser = SERVER_SYSTEM_USER);
    ~VServerWorkFolder();
    VServerWorkFolder(const VServerWorkFolder&) = delete;
    VServerWorkFolder& operator=(const VServerWorkFolder&) = delete;

    const std::string& Path() const { return folder_; }
    // Whether only this user and the server may enter the folder (its group
    // or its access list): what the server writes there is read by nobody
    // else.
    bool IsClosedToOthers() const { return closed_; }
    // A copy of the file in the folder under the name given, that the server
    // may read and write.
    std::string CopyIn(const std::string& path, const std::string& name) const;

private:
    std::string folder_;
    bool closed_ = false;
};
