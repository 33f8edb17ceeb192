#pragma once
// Folders of this machine as the local server's system user may use them, and
// a work folder of this process that the local server may write files into
// and this process may read them from.
#include <memory>
#include <string>
#include <vector>

class VLeftoverRecord;

// The system user of the local server.
extern const char* const SERVER_SYSTEM_USER;  // "firebird"

enum class VServerWrite {
    Allowed,
    Refused,
    // The desktop user cannot see the folders' modes, or the server's system
    // user is not known here: the server is left to decide.
    Unknown,
};

// Walks the path from the root as the system user, by the owners, groups and
// mode bits this process sees: every part but the last must be a folder it
// may search, and the last must grant the rights asked (of 07: read 4, write
// 2, search 1), and be a folder where one is asked; the administrator may do
// anything. A part that is not there gives `missing`.
VServerWrite ServerRightsOn(const std::string& path, unsigned rights, bool folder, VServerWrite missing,
                            const std::string& systemUser = SERVER_SYSTEM_USER);

// The folders a work folder may be made in, in this order and each once: the
// temporary folder of this process (TMPDIR), /tmp and /var/tmp.
std::vector<std::string> WorkFolderPlaces();

// A folder of its own that the local server may read and write, and the
// desktop user may read what the server writes there. It is made in the first
// of the places whose every folder the system user may search (a private
// TMPDIR of mode 0700 is passed over), else in the first where that is
// unknown. It belongs to the server's group where this user may give it that
// group (mode 2770); else access lists open it to the server's user alone
// (mode 0700 besides) and give what the server makes in it to this user as
// well; else, where the file system keeps no access lists, it stays in the
// user's group, open to the server as to others (mode 2777), so that the
// server's files take the user's group. While it lives it is recorded as this
// process's (VLeftoverRecord), so that the next start of the same user
// removes it should this process die. Removed with everything in it with
// this object. Failures throw std::runtime_error.
class VServerWorkFolder {
public:
    explicit VServerWorkFolder(const std::string& systemUser = SERVER_SYSTEM_USER,
                               const std::vector<std::string>& places = WorkFolderPlaces());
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
    // The file under a second name in the folder, for the server to read:
    // where both lie on one disk and the server's user may read the file by
    // its mode (whatever the folders above it). An empty text where it
    // cannot be linked.
    std::string LinkIn(const std::string& path, const std::string& name) const;
    // A pipe (FIFO) in the folder under the name given, that the server may
    // open to write into.
    std::string MakePipe(const std::string& name) const;

private:
    std::unique_ptr<VLeftoverRecord> record_;
    std::string systemUser_;
    std::string folder_;
    bool closed_ = false;
};
