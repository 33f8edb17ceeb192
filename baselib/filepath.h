#pragma once
// File paths: folder components, a file name and the separator "/", with
// names that never hold characters a Windows file name cannot hold.
// Folder texts written on Windows (with "\") are accepted when read.
#include <cstdint>
#include <string>
#include <vector>

class VFilePath {
public:
    // The user's home folder.
    VFilePath();
    VFilePath(const VFilePath& other);
    VFilePath& operator=(const VFilePath& other) = default;
    // The folder path's components, then its name (when not empty) as one more
    // component; the name is sanitised.
    VFilePath(const VFilePath& folder, const std::wstring& name);
    VFilePath(const std::wstring& folder, const std::wstring& name);
    explicit VFilePath(const std::wstring& fullPath);
    explicit VFilePath(const wchar_t* fullPath);
    ~VFilePath();

    // Splits at the last separator: the folder before it, the name after it.
    void SetFullPath(const std::wstring& text);
    // Splits at every "/" and "\"; one trailing empty piece is dropped.
    void SetFolder(const std::wstring& text);
    void SetFolder(const wchar_t* text);
    void SetName(const std::wstring& name);
    void SanitizeFolders();
    void SetHomeFolder();

    // Each component followed by the separator, then the name.
    std::wstring GetFullPath() const;
    // Each component followed by the separator.
    std::wstring GetFolder() const;
    const std::vector<std::wstring>& GetFolders() const { return folders_; }
    const std::wstring& GetName() const { return name_; }
    bool HasNoName() const { return name_.empty(); }

    // True when a file or folder is there; any error gives false.
    bool Exists() const;
    bool CreateFolder() const;
    // True when a file was deleted, false when there was none; other failures
    // throw boost::filesystem::filesystem_error ("remove").
    bool Remove() const;

private:
    std::vector<std::wstring> folders_;
    std::wstring name_;
    std::wstring separator_;
};

// True when the path is a folder already or one was created (with its
// parents); false otherwise. Never throws.
bool CreateFolder(const std::wstring& path);
std::wstring GetPathSeparator();
// The running program file: its folder as components, its file name as name.
VFilePath GetProgramPath();
// The home folder as a full path (its own name last); empty when unknown.
VFilePath GetHomePath();
// Replaces : * ? " < > | / \ by "_".
void SanitizeFileName(std::wstring& name);
// A letter and a colon.
bool IsDriveSpec(const std::wstring& text);
// Base-36 digits, most significant first; zero and negative numbers give "".
std::wstring ToBase36(std::int64_t value);
// "<base>[YYYYMMDD.hhmmss.<process id>].<extension>" of the current local time.
std::wstring MakeStampedFileName(const std::wstring& base, const std::wstring& extension);
// The regular files of a folder whose names match a mask with "*" wildcards
// (case-sensitive); no subfolders.
std::vector<VFilePath> FindFiles(const std::wstring& folder, const std::wstring& mask);
// As FindFiles, limited to files written within the last given days.
std::vector<VFilePath> FindRecentFiles(const std::wstring& folder, const std::wstring& mask, int days);
// Deletes "<base>*.log" files last written more than 30 days ago; returns their paths.
std::vector<std::wstring> RemoveOldLogs(const VFilePath& folder, const std::wstring& base);
