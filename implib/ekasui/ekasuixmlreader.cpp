#include "implib/ekasui/ekasuixmlreader.h"

#include "implib/common/importvalues.h"

VEKASUIXmlReader::VEKASUIXmlReader(const std::wstring& path, const std::wstring& rootName,
                                   const std::wstring& rowName, int mode)
    : mode_(mode), rootName_(rootName), rowName_(rowName) {
    if (document_.Load(path)) loaded_ = First();
}

bool VEKASUIXmlReader::First() {
    current_ = document_.Root();
    if (!current_) return false;
    if (!IsElementNamed(current_, rootName_)) return false;
    versionDate_ = Attribute(current_, L"VersionDate").value_or(L"");
    current_ = FirstChild(current_);
    if (!current_) return false;
    if (!IsElementNamed(current_, rowName_)) return false;
    if (mode_ == ChildElements) FillValues();
    return true;
}

bool VEKASUIXmlReader::Next() {
    current_ = NextSibling(current_);
    if (!current_) return false;
    if (mode_ == ChildElements) FillValues();
    return true;
}

void VEKASUIXmlReader::FillValues() {
    values_.clear();
    ForEachChildElement(
        current_, [this](const VXmlNode* child) { values_.emplace(ElementName(child), TextContent(child)); });
}

std::wstring VEKASUIXmlReader::GetValue(const std::wstring& name, const std::wstring& defaultValue) const {
    if (mode_ == ChildElements) return values_.at(name);
    return Attribute(current_, name).value_or(defaultValue);
}

std::wstring VEKASUIXmlReader::GetDecimal(const std::wstring& name, const std::wstring& defaultValue) const {
    return ReplaceFirstComma(GetValue(name, defaultValue));
}
