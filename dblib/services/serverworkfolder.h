#pragma once
// Folders of this machine as the local server's system user may use them, and
// a work folder of this process that the local server may write files into
// and this process may read them from.
#include <sys/types.h>

#include <cstdint>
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

// Copies the rest of one open file into another from where each stands: the
// kernel copies where it can, else (between two file systems, EXDEV) the
// bytes are read and written. 0, or the system's error number of the first
// failure.
int CopyFileContent(int from, int to);

// A folder of its own that the local server may read and write, and the
// desktop user may read what the server writes there. It is made in the first
// of the places that the server sees and that has `room` bytes free: a place
// whose folders the system user may not search by their modes (a private
// TMPDIR of mode 0700) is passed over, and so is one where the server, asked
// to read a file put in the new folder, finds none (a server with a /tmp of
// its own) or that has less room. Its mode is 0700 and an access list opens
// it to the server's user alone: no group and no other user may enter it,
// whatever groups they are in; what the server makes in it is this user's to
// read as well (the folder's default list). A place whose file system keeps
// no access lists (ramfs, a tmpfs without them) is passed over for the next;
// where there is none, or the server's system user is not known here, it is
// not made. While it lives it is recorded as this process's
// (VLeftoverRecord), so that the next start of the same user removes it
// should this process die. Removed with everything in it with this object.
// Failures throw std::runtime_error naming the places and why each would not
// do. The backup and the repair take their work folder so.
class VServerWorkFolder {
public:
    explicit VServerWorkFolder(std::uint64_t room = 0, const std::vector<std::string>& places = WorkFolderPlaces(),
                               const std::string& systemUser = SERVER_SYSTEM_USER);
    ~VServerWorkFolder();
    VServerWorkFolder(const VServerWorkFolder&) = delete;
    VServerWorkFolder& operator=(const VServerWorkFolder&) = delete;

    const std::string& Path() const { return folder_; }
    // A copy of the file in the folder under the name given, on any disk:
    // made new and open to this user alone (O_EXCL, mode 0600) while it is
    // written, then to the server's user to read and write, and to no one
    // else. Throws std::system_error with the system's error number, its
    // text "Не удалось скопировать файл <path> в папку <folder>: <the
    // system's reason>"; nothing is left of the copy then.
    std::string CopyIn(const std::string& path, const std::string& name) const;
    // A pipe (FIFO) in the folder under the name given, made closed (0600)
    // and then opened to the server's user alone to write into.
    std::string MakePipe(const std::string& name) const;
    // The path of a file of that name in the folder.
    std::string File(const std::string& name) const { return folder_ + "/" + name; }

private:
    std::unique_ptr<VLeftoverRecord> record_;
    std::string systemUser_;
    uid_t server_ = 0;
    std::string folder_;
};

// Copies a file that the server wrote in a work folder to where the user
// chose, as the user: through a temporary name beside the target, made open
// to this user alone, so that the target appears only whole, and never over a
// file that is there. Once whole the copy takes what the user's file carries
// (`like`, that file opened before the server's work, so that what another
// user puts at its name meanwhile gives nothing; `likePath` names it in the
// log; -1 where this process could not open it): its owner, group,
// permission bits, access list and the extended attributes this process can
// list (user.*, trusted.* for root). Where the system refuses any of them, or
// there is no such file, the copy stays open to its owner alone (the owner's
// bits of `like`, no access list), and the log says what was not kept; but
// another user's file without an access list of its own, of a group this
// user is in, gives the copy that group and its bits (the server's
// database, repaired by a member of its group, stays open to the server).
// Throws std::runtime_error "Не удалось записать файл <to>: <the system's
// reason>".
void CopyOutAsUser(const std::string& from, const std::string& to, int like, const std::string& likePath);
