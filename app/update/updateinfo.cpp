/*
 * Covers the parts of an update check that work on text and files: it turns the server's XML into
 * a version and an address, takes addresses apart, keeps the skipped version, compares a file with
 * its checksum and looks for uninstaller data. The functions share no changing state, so they have
 * no required order of calls. Failures come back as an empty answer, empty text or false rather
 * than through exceptions raised here. UrlFileName builds on SplitUrl, and both one-line files go
 * through ReadFirstLine.
 */
#include "app/update/updateinfo.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <boost/filesystem.hpp>
#include <climits>
#include <fstream>
#include <memory>
#include <regex>
#include <vector>

#include "baselib/filepath.h"
#include "baselib/log.h"
#include "baselib/sha1.h"
#include "baselib/text.h"
#include "implib/common/importvalues.h"

namespace fs = boost::filesystem;

namespace {

// The description is small; anything larger is not one.

std::wstring AttributeOf(xmlNode* node, const char* name) {
    // libxml2 returns a copy that the caller owns, so the text is converted first and the copy
    // released afterwards. A missing attribute and an empty one both end as empty text.
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value) return L"";
    const std::wstring text = UTF8ToWString(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// The first line of a text file, its CR dropped.
bool ReadFirstLine(const std::wstring& path, std::string& line) {
    std::ifstream file(WStringToString(path), std::ios::binary);
    if (!file) return false;
    std::getline(file, line);
    // Binary mode leaves the CR of a CRLF ending in place, and it would otherwise become part of
    // the version or checksum line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

}  // namespace

xmlNode* FindXmlNode(xmlNode* element, const char* name) {
    if (!element) return nullptr;
    if (element->type == XML_ELEMENT_NODE && element->name &&
        std::string(reinterpret_cast<const char*>(element->name)) == name)
        return element;
    // Depth-first: a child's whole subtree is searched before its next sibling. Text and comment
    // nodes are passed over.
    for (xmlNode* child = element->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        if (xmlNode* found = FindXmlNode(child, name)) return found;
    }
    return nullptr;
}

VUpdateInfo ParseUpdateDescription(const std::string& body) {
    // The document owns all its nodes, so root and software are valid only while doc lives. The
    // answer holds copied strings and numbers, not nodes.
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(nullptr, xmlFreeDoc);
    // The limit also keeps the size within int for the cast. A longer body leaves doc null and
    // takes the same path as malformed XML.
    if (body.size() <= kDescriptionLimit)
        doc.reset(xmlReadMemory(body.data(), int(body.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR |
                                                                                     XML_PARSE_NOWARNING));
    xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root) {
        LogDebug(L"Не удалось проверить обновления. Некорректный документ xml.");
        return {};
    }
    xmlNode* software = FindXmlNode(root, "software");
    if (!software) {
        LogDebug(L"Не удалось проверить обновления. Неправильный формат xml.");
        return {};
    }
    const auto major = ReadInteger<std::int32_t>(AttributeOf(software, "major"));
    const auto minor = ReadInteger<std::int32_t>(AttributeOf(software, "minor"));
    const auto patch = ReadInteger<std::int32_t>(AttributeOf(software, "patch"));
    // This tests whether a number was read, not its value, so 0 is a valid part. A missing url is
    // no failure: the version is returned with an empty address.
    if (!major || !minor || !patch) {
        LogDebug(L"Не удалось проверить обновления. Некорректная информация о версии.");
        return {};
    }
    return VUpdateInfo{VVersion(*major, *minor, *patch), AttributeOf(software, "url")};
}

bool SplitUrl(const std::string& address, std::string& host, std::string& path) {
    const size_t scheme = address.find("://");
    if (scheme == std::string::npos) return false;
    const size_t start = scheme + 3;
    const size_t slash = address.find('/', start);
    const std::string authority = address.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // User information and the port are not used.
    std::string name = authority.substr(authority.rfind('@') == std::string::npos ? 0 : authority.rfind('@') + 1);
    name = name.substr(0, name.find(':'));
    if (name.empty() || slash == std::string::npos) return false;
    std::string rest = address.substr(slash);
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.empty()) return false;
    // The outputs are set only on success; after false the caller's strings keep their old
    // content.
    host = name;
    path = rest;
    return true;
}

std::string UrlFileName(const std::string& address) {
    std::string host, path;
    if (!SplitUrl(address, host, path)) return "";
    // The path starts with a slash, so rfind succeeds; "/a/" gives an empty name.
    const std::string name = path.substr(path.rfind('/') + 1);
    return name == "." || name == ".." ? "" : name;
}

std::wstring ReadSkippedVersion(const std::wstring& path) {
    std::string line;
    return ReadFirstLine(path, line) ? StringToWString(line) : L"";
}

void WriteSkippedVersion(const std::wstring& path, const std::wstring& version) {
    std::ofstream file(WStringToString(path), std::ios::binary | std::ios::trunc);
    if (file) file << WStringToString(version);
}

bool VerifySha1File(const std::wstring& file, const std::wstring& checksumFile) {
    std::ifstream data(WStringToString(file), std::ios::binary);
    std::string line;
    if (!data || !ReadFirstLine(checksumFile, line)) {
        LogError(L"Не удалось проверить контрольную сумму файла.");
        return false;
    }
    VSha1 sha1;
    char piece[1024];
    // The last, short read fails but still delivers bytes, which gcount reports. A file of 1500
    // bytes gives 1024, then 476, then 0, which ends the loop.
    while (data.read(piece, sizeof piece) || data.gcount() > 0)
        for (std::streamsize i = 0; i < data.gcount(); ++i) sha1.Update(piece[i]);
    const std::string digest = sha1.Final();

    std::vector<std::string> parts(1);
    // Each blank starts a new part, so the two blanks in "d  f" give "d", "" and "f". A file name
    // with a blank in it gives a fourth part and is rejected.
    for (const char c : line) {
        if (c == ' ')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    if (parts.size() != 3) {
        LogError(L"Некорректный файл контрольной суммы.");
        return false;
    }
    if (parts[0] == digest) return true;
    LogError(L"Контрольная сумма не совпадает.");
    return false;
}

bool IsInstalledByInstaller(const std::wstring& programFolder) {
    static const std::regex uninstallerData(".*unins[0-9][0-9][0-9].dat", std::regex::ECMAScript);
    boost::system::error_code ec;
    // With the error code, a folder that can't be opened skips the loop and gives false instead of
    // throwing.
    fs::directory_iterator it(fs::path(WStringToString(programFolder)), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        if (std::regex_match(it->path().string(), uninstallerData)) return true;
    return false;
}

bool IsInstalledByInstaller() { return IsInstalledByInstaller(GetProgramPath().GetFolder()); }
