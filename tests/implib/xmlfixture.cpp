#include "xmlfixture.h"

#include "baselib/text.h"

namespace implibtest {

std::wstring PackageFolder::WPath(const std::string& name) const { return StringToWString(folder_.File(name)); }

std::wstring PackageFolder::WFolder() const { return StringToWString(folder_.Path()); }

std::string EscapeXml(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '"': escaped += "&quot;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

std::string Utf8Xml(const std::string& body) { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body; }

}  // namespace implibtest
