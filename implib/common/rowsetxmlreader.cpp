/*
 * Walks the rows of an XML table with one cursor: Load parses the document and calls First, Next
 * moves along the siblings, and GetValue reads the attributes where the cursor stands. The shape
 * chosen at construction decides where First looks for the rows.
 */
#include "implib/common/rowsetxmlreader.h"

#include <boost/format.hpp>

#include "baselib/exceptions.h"

namespace {
const wchar_t* const kAdoContainer = L"rs:data";
const wchar_t* const kAdoRow = L"z:row";
const wchar_t* const kObjectsRoot = L"objects";
}  // namespace

VRowsetXmlReader::VRowsetXmlReader() : containerName_(kAdoContainer), rowName_(kAdoRow) {}

VRowsetXmlReader::VRowsetXmlReader(const std::wstring& path, const std::wstring& rowName)
    : containerName_(rowName.empty() ? kAdoContainer : kObjectsRoot),
      rowName_(rowName.empty() ? kAdoRow : rowName),
      objectsShape_(!rowName.empty()) {
    if (!Load(path))
        throw V_SIMPLE_EXCEPTION(L"Ошибка разбора XML", (boost::wformat(L"Ошибка разбора файла %s") % path).str());
}

bool VRowsetXmlReader::Load(const std::wstring& path) {
    // Cleared before parsing, so that a failed load leaves no cursor into the tree read before.
    current_ = nullptr;
    hasRow_ = false;
    if (!document_.Load(path)) return false;
    hasRow_ = First();
    return true;
}

bool VRowsetXmlReader::First() {
    current_ = nullptr;
    VXmlNode* root = document_.Root();
    VXmlNode* container = nullptr;
    if (objectsShape_) {
        if (!IsElementNamed(root, kObjectsRoot)) return false;
        // Read before the rows are looked for, so a file without rows still gives its road code.
        roadCode_ = Attribute(root, L"dor").value_or(L"");
        container = root;
    } else {
        for (VXmlNode* child = FirstChild(root); child && !container; child = NextSibling(child))
            if (IsElementNamed(child, containerName_)) container = child;
    }
    VXmlNode* first = FirstChild(container);
    // The container's first child alone decides: when it has another name, the table counts as
    // having no rows.
    if (!IsElementNamed(first, rowName_)) return false;
    current_ = first;
    return true;
}

bool VRowsetXmlReader::Next() {
    if (!current_) return false;
    current_ = NextSibling(current_);
    return current_ != nullptr;
}

std::wstring VRowsetXmlReader::GetValue(const std::wstring& name) const {
    return Attribute(current_, name).value_or(L"NULL");
}
