/*
 * Reads a table split over numbered XML files as one run of rows, holding one file and the
 * attributes of one row at a time. The constructor or Open stands on the first row of part 0; Next
 * steps through the siblings and, past the last one, loads the following part through the same
 * ReadHeader. The getters see the current row's attributes only.
 */
#include "implib/kvlppackagereader.h"

#include <cstdio>
#include <cwctype>

#include "baselib/log.h"
#include "implib/importvalues.h"
#include "implib/packagefile.h"

namespace {

std::wstring PartPath(const std::wstring& basePath, std::int32_t part) {
    wchar_t suffix[32];
    std::swprintf(suffix, sizeof(suffix) / sizeof(suffix[0]), L".%02d.xml", int(part));
    return basePath + suffix;
}

}  // namespace

VKVLPPackageReader::VKVLPPackageReader(const std::wstring& folder, const std::wstring& table)
    : rowName_(table), basePath_(JoinPackagePath(folder, table)) {
    if (ParseFirstPart()) loaded_ = ReadHeader();
}

bool VKVLPPackageReader::ParseFirstPart() {
    ended_ = false;
    current_ = nullptr;
    values_.clear();
    document_ = std::make_unique<VXmlDocument>();
    return document_->Load(PartPath(basePath_, 0));
}

// The result tells only that part 0 was parsed: a wrong header or a missing first row still gives
// true, with loaded_ false.
bool VKVLPPackageReader::Open() {
    loaded_ = false;
    if (!ParseFirstPart()) return false;
    loaded_ = ReadHeader();
    return true;
}

bool VKVLPPackageReader::ReadHeader() {
    current_ = document_->Root();
    if (!IsElementNamed(current_, L"objects")) return false;
    version_ = Attribute(current_, L"version_bpd").value_or(L"");
    roadCode_ = Attribute(current_, L"dor").value_or(L"");
    const auto num = ReadInteger<std::int32_t>(Attribute(current_, L"package_num").value_or(L""));
    const auto count = ReadInteger<std::int32_t>(Attribute(current_, L"package_count").value_or(L""));
    if (!num || !count) return false;
    packageNum_ = *num;
    packageCount_ = *count;
    current_ = FirstChild(current_);
    if (!IsElementNamed(current_, rowName_)) return false;
    FillValues();
    return true;
}

void VKVLPPackageReader::FillValues() {
    // An attribute that the new row lacks must not keep the previous row's value, since GetValue
    // reports it by throwing.
    values_.clear();
    ForEachAttribute(
        current_, [this](const std::wstring& name, const std::wstring& value) { values_.emplace(name, value); });
}

bool VKVLPPackageReader::Next() {
    if (ended_ || !document_) return false;
    if (current_) {
        if (VXmlNode* next = NextSibling(current_)) {
            current_ = next;
            FillValues();
            return true;
        }
    }
    if (packageNum_ >= packageCount_) {
        ended_ = true;
        return false;
    }
    // The number of the part just read names the next file: after package_num 1 of 3 comes
    // ".01.xml".
    const std::wstring path = PartPath(basePath_, packageNum_);
    const std::int32_t previous = packageNum_;
    current_ = nullptr;
    values_.clear();
    document_ = std::make_unique<VXmlDocument>();
    if (document_->Load(path)) {
        // The number must grow; a ".01.xml" that again said package_num 1 would otherwise be
        // loaded without end.
        loaded_ = ReadHeader() && packageNum_ > previous;
        if (loaded_) return true;
    } else {
        loaded_ = false;
    }
    current_ = nullptr;
    values_.clear();
    // Later calls stop at once. loaded_ is false here, which tells this end from the regular one,
    // where it stays as it was.
    ended_ = true;
    VLogStream(1) << L"Не удалось загрузить файл " << path;
    return false;
}

std::wstring VKVLPPackageReader::GetValue(const std::wstring& name, const std::wstring&, bool lowerCase) const {
    std::wstring key = name;
    if (lowerCase)
        for (wchar_t& c : key) c = wchar_t(std::towlower(wint_t(c)));
    // A missing attribute throws std::out_of_range and the default text is not used;
    // ReadPackageWays relies on this to drop incomplete rows.
    return values_.at(key);
}

std::wstring VKVLPPackageReader::GetDecimal(const std::wstring& name, const std::wstring& defaultValue,
                                            bool lowerCase) const {
    return ReplaceFirstComma(GetValue(name, defaultValue, lowerCase));
}
