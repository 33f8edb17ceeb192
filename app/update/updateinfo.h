#pragma once
// The program update check's texts and files, without windows or network:
// the server's update description, addresses, the skipped version, the
// installer's checksum and the installer condition on the program's folder.
#include <cstddef>
#include <string>

#include "baselib/version.h"

struct _xmlNode;

// The update server's answer: {3, 0, 0} and no address when nothing was read.
struct VUpdateInfo {
    VVersion version{3, 0, 0};
    std::wstring url;
};

// The element itself when its name equals the name exactly (case-sensitive),
// else the first match of the same search in its child elements in document
// order; null when none matches or the element is null.
_xmlNode* FindXmlNode(_xmlNode* element, const char* name);

// The most bytes of an update description that are read and parsed.
constexpr std::size_t kDescriptionLimit = 1 << 20;

// latest.xml: the attributes major, minor, patch (decimal integers of 32
// bits, optional sign) and url of the first element "software". Every failure
// is logged at debug level and gives the empty answer.
VUpdateInfo ParseUpdateDescription(const std::string& body);

// The host and path of an address "scheme://host[:port]/path[?query]"; false
// when it has no host or no path.
bool SplitUrl(const std::string& address, std::string& host, std::string& path);
// The last component of the address's path (no query); empty when that is
// empty, "." or "..".
std::string UrlFileName(const std::string& address);

// The first line of the file (to the first line break, a CR before it
// dropped); empty when it cannot be opened.
std::wstring ReadSkippedVersion(const std::wstring& path);
// Replaces the file's content by the text, without a line break; nothing when
// it cannot be opened.
void WriteSkippedVersion(const std::wstring& path, const std::wstring& version);

// True when the file's SHA-1 is the first part of the checksum file's first
// line, which must be exactly "digest", "" and "name" joined by single blanks
// (the digest in lower-case hexadecimal). Failures are logged at error level.
bool VerifySha1File(const std::wstring& file, const std::wstring& checksumFile);

// True when the folder (not its sub-folders) holds an entry whose full path
// matches the whole of ".*unins[0-9][0-9][0-9].dat", case-sensitive.
bool IsInstalledByInstaller(const std::wstring& programFolder);
// The same for the running program's folder.
bool IsInstalledByInstaller();
