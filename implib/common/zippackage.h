#pragma once
// EKASUI packages as ZIP archives: the archive's XML files are unpacked into
// a folder (the per-user ekasui folder in the program), which is emptied
// before and after the import. Failures are written to the log only.
#include <string>

// What emptying a package folder found.
enum class VFolderEmptying {
    Emptied,     // every file but the hidden ones is gone
    Missing,     // no such folder: logged at error level
    Unreadable,  // the folder is there but cannot be listed; nothing deleted
};

// Deletes every file of the folder and of its sub-folders; dot-files, and
// whatever lies in dot-folders, stay, and so do the sub-folders themselves.
// A file that cannot be deleted stays and is logged.
VFolderEmptying EmptyPackageFolder(const std::wstring& folder);

// Unpacks, by index, every entry of the archive whose lower-cased name ends
// in "xml" into the target folder under its stored name, a stored sub-folder
// made inside the target. An entry named by an absolute path or with a ".."
// component is refused. Each entry is copied in pieces and must give exactly
// the size its header states. The first failure ends the unpacking: it is
// logged at error level, the file being written is removed (those written
// before stay), and the answer is false.
bool UnpackPackageZip(const std::wstring& archivePath, const std::wstring& targetFolder);

// Whether an archive entry's stored name stays inside the folder it is
// unpacked into: not empty, not absolute ("/", "\" or a drive letter), no ".."
// component ("/" and "\" both separate components).
bool IsSafeEntryName(const std::string& name);
