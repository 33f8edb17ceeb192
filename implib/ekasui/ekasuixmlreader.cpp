#include "implib/ekasui/ekasuixmlreader.h"

#include "baselib/text.h"
#include "implib/common/importvalues.h"
#include "implib/common/packagefile.h"

VEKASUIXmlReader::VEKASUIXmlReader(const std::wstring& path, const std::wstring& rootName,
                                   const std::wstring& rowName, int mode)
    : mode_(mode), rootName_(rootName), rowName_(rowName) {
    // Every child of the root is a row, a comment or a text as much as an element.
    const bool parsed =
        mode_ == ChildElements ? document_.Load(path) : table_.Load(path, VXmlRootChildren::AllNodes);
    if (parsed) loaded_ = First();
    if (!parsed)
        failure_ = Failure::NotXml;
    else if (!loaded_ && failure_ == Failure::None)
        failure_ = Failure::NoRow;
}

bool VEKASUIXmlReader::First() { return mode_ == ChildElements ? FirstChildElementRow() : FirstAttributeRow(); }

std::wstring VEKASUIXmlReader::FailureText() const {
    switch (failure_) {
        case Failure::NotXml: return L"файл повреждён или обрезан: это не правильный XML";
        case Failure::WrongRoot: return L"в файле нет корневого элемента " + rootName_;
        case Failure::NoRow: return L"в файле нет ни одной строки " + rowName_;
        case Failure::WrongRow: return L"в файле нет строк " + rowName_ + L": первая строка — " + firstName_;
        case Failure::None: break;
    }
    return L"";
}

bool VEKASUIXmlReader::FirstAttributeRow() {
    if (!table_.IsLoaded()) return false;
    row_ = 0;
    if (!EqualsNoCase(PackageText(table_.Name(0)), rootName_)) {
        failure_ = Failure::WrongRoot;
        return false;
    }
    versionDate_ = GetValue(L"VersionDate", L"");
    // Comments and text before the first row are no rows.
    size_t first = 1;
    while (first <= table_.RowCount() && !table_.IsElement(first)) ++first;
    if (first > table_.RowCount()) {
        row_ = kNoRow;
        return false;
    }
    row_ = first;
    if (EqualsNoCase(PackageText(table_.Name(first)), rowName_)) return true;
    failure_ = Failure::WrongRow;
    firstName_ = PackageText(table_.Name(first));
    return false;
}

bool VEKASUIXmlReader::FirstChildElementRow() {
    current_ = document_.Root();
    if (!current_) return false;
    if (!IsElementNamed(current_, rootName_)) {
        failure_ = Failure::WrongRoot;
        return false;
    }
    versionDate_ = Attribute(current_, L"VersionDate").value_or(L"");
    current_ = FirstChild(current_);
    while (current_ && ElementName(current_).empty()) current_ = NextSibling(current_);
    if (!current_) return false;
    if (!IsElementNamed(current_, rowName_)) {
        failure_ = Failure::WrongRow;
        firstName_ = ElementName(current_);
        return false;
    }
    FillValues();
    return true;
}

bool VEKASUIXmlReader::Next() {
    if (mode_ != ChildElements) {
        // The root has no sibling that is a row.
        row_ = row_ != kNoRow && row_ != 0 && row_ < table_.RowCount() ? row_ + 1 : kNoRow;
        return row_ != kNoRow;
    }
    current_ = NextSibling(current_);
    if (!current_) return false;
    FillValues();
    return true;
}

void VEKASUIXmlReader::FillValues() {
    values_.clear();
    ForEachChildElement(
        current_, [this](const VXmlNode* child) { values_.emplace(ElementName(child), TextContent(child)); });
}

std::wstring VEKASUIXmlReader::GetValue(const std::wstring& name, const std::wstring& defaultValue) const {
    if (mode_ == ChildElements) return values_.at(name);
    if (row_ == kNoRow || !table_.IsElement(row_)) return defaultValue;
    const std::optional<std::string_view> value = table_.Attribute(row_, WStringToUTF8(name));
    if (!value) return defaultValue;
    // White space around a value is no part of it (a tab or a no-break space
    // as a plain space); a blank value stays as given, to be told as blank.
    std::wstring text = PackageText(*value);
    return IsBlankText(text) ? text : TrimWhiteSpace(text);
}

bool VEKASUIXmlReader::MarksUpdate() const {
    // Absent: the default names no value an attribute may hold, so a missing
    // ISDELETE is told from one that is present.
    const std::wstring absent(1, L'\0');
    const std::wstring value = GetValue(L"ISDELETE", absent);
    return value != absent && value != L"NULL";
}

std::wstring VEKASUIXmlReader::GetDecimal(const std::wstring& name, const std::wstring& defaultValue) const {
    return ReplaceFirstComma(GetValue(name, defaultValue));
}
