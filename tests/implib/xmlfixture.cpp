#include "xmlfixture.h"

#include "baselib/text.h"

namespace implibtest {

std::wstring PackageFolder::WPath(const std::string& name) const { return StringToWString(folder_.File(name)); }

std::wstring PackageFolder::WFolder() const { return StringToWString(folder_.Path()); }

std::string Utf8Xml(const std::string& body) { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body; }

}  // namespace implibtest
