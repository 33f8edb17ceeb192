#pragma once
// Files that a maintenance action of this process makes for the time it runs
// (the local server's work folder, a backup's part file beside the user's
// file) and that stay behind when the process is killed or crashes. Each
// action keeps a record of them in the user's own temporary folder
// (VFolders::GetTempFolder), locked while the action runs; the next backup,
// start or exit of the same user removes what the records of ended actions
// name.
#include <string>

// The extended attribute that marks a recorded file or folder with its
// record's token while the action runs (VLeftoverRecord).
extern const char* const LEFTOVER_MARK_ATTRIBUTE;  // "user.trelvik.leftover"

// A name beside the file for a copy of it in the making, to be made anew
// (O_EXCL) and given the file's name only whole: "<name>.XXXX.part" (XXXX
// random hexadecimal digits), or ".trelvik-XXXXXXXX.part" where that would be
// longer than a file name may be.
std::string PartFilePath(const std::string& target);

// Makes a part file of the target (PartFilePath) anew with the mode (before
// the umask), a link at its name never followed, trying another name where
// one is taken, up to 100 names. Returns the open file (O_WRONLY,
// close-on-exec) and sets path to its name. Throws std::runtime_error "Не
// удалось записать файл <target>: ..." where it cannot be made or every name
// tried is taken.
int CreatePartFile(const std::string& target, unsigned mode, std::string& path);

// The user's own temporary folder opened (O_DIRECTORY): the folder "own" of
// the user's temporary folder, made 0700 whatever the umask, a folder of this
// user that no other user may write into, so that nothing in it is another's
// making. -1 where it is not such a folder or cannot be opened (logged).
int OpenOwnTemporaryFolder();
// The path of that folder, made or not.
std::string OwnTemporaryFolderPath();

// One action's record. It is made, locked (flock) and marked as a record of
// this program with a token of its own, holds the device, inode and birth
// time of every path added, marks each with the token (an extended attribute
// "user.trelvik.leftover", where the file system keeps them), and goes with
// the object. Where the folder is not the user's alone or the record cannot
// be written, nothing is recorded and the reason is logged. Never throws.
class VLeftoverRecord {
public:
    VLeftoverRecord();
    ~VLeftoverRecord();
    VLeftoverRecord(const VLeftoverRecord&) = delete;
    VLeftoverRecord& operator=(const VLeftoverRecord&) = delete;

    // Adds a file or folder this process made (a link is not followed); one
    // that is not there is left out.
    void Add(const std::string& path);
    // The file recorded at one path now lies at another, to stay (renamed or
    // linked to the user's name): it goes off the record, and its mark off
    // the file. Should the process die in between, the recorded path no
    // longer leads to it, and at worst the mark stays on it.
    void Keep(const std::string& recorded, const std::string& kept);

private:
    int file_ = -1;
    std::string path_;
    std::string token_;
    std::string text_;
};

// Removes the folder with everything in it: links themselves, never what
// they lead to; a pipe of this user is opened and closed before it goes, so
// that a process waiting to open its other end goes on. Never throws.
void RemoveOwnFolder(const std::string& path);

// Removes what the records of ended actions of this user name, each only
// while the path still leads to the file or folder recorded (the same device,
// inode and birth time, and the record's mark where it was given one) and
// that belongs to this user; a folder goes with everything in it, links not
// followed. A pipe there is opened and closed first, so that a server still
// waiting to open it goes on and fails. The records of running actions
// (locked) stay, and so does everything in a folder another user may write.
// A path whose folder this process does not see as recorded (a start with a
// /tmp of its own sees another folder there, or none), in the same boot of
// the system, and one that could not be removed, stay on their record for
// the first start or exit that reaches them; a record goes once nothing is
// left on it. Failures are logged; never throws.
void RemoveLeftovers();
