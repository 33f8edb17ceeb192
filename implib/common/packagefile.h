#pragma once
// Package files are looked up as on Windows, where file names ignore letter
// case: the exact name first, else a file of the folder whose name equals it
// in any letter case (the first in name order when several do). Every
// "exists" and "open" of a package file goes through here.
#include <string>

// The full path of the regular file `name` in `folder` (a trailing "/" or
// "\" of the folder is accepted); empty when there is none.
std::wstring FindPackageFile(const std::wstring& folder, const std::wstring& name);
// The same for a full path, split at its last "/".
std::wstring FindPackageFile(const std::wstring& path);

bool PackageFileExists(const std::wstring& folder, const std::wstring& name);

// A folder's own name, its last path component (trailing "/" or "\" dropped):
// the package name of a package folder.
std::wstring PackageFolderName(const std::wstring& folder);

// Folder and name joined by one "/".
std::wstring JoinPackagePath(const std::wstring& folder, const std::wstring& name);

// Equal when every character is equal after lower-casing (towlower).
bool EqualsNoCase(const std::wstring& a, const std::wstring& b);
