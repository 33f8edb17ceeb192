/*
 * Walks the numbered part files of one table as a single run of rows. A part is loaded whole into
 * part_, where element 0 is the root with the header and the rows count from 1. ReadHeader checks
 * a part and stands on its first row, Next moves on and opens the following part when the rows run
 * out, and FillValues copies the row's attributes to where the getters search them. Once the walk
 * has ended, Next keeps answering false until Open starts it again.
 */
#include "implib/kvlp/kvlppackagereader.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "baselib/log.h"
#include "baselib/text.h"
#include "implib/common/importvalues.h"
#include "implib/common/packagefile.h"

namespace {

// Part 0 gives ".00.xml" and part 12 ".12.xml".
std::wstring PartPath(const std::wstring& basePath, std::int32_t part) {
    wchar_t suffix[32];
    std::swprintf(suffix, sizeof(suffix) / sizeof(suffix[0]), L".%02d.xml", int(part));
    return basePath + suffix;
}

}  // namespace

VKVLPPackageReader::VKVLPPackageReader(const std::wstring& folder, const std::wstring& table,
                                       const std::string& onlyField)
    : rowName_(table), basePath_(JoinPackagePath(folder, table)), onlyField_(onlyField) {
    // The reader stands on the first row from here on, so a caller handles the current row before
    // its first Next; otherwise that row is skipped.
    if (ParseFirstPart()) loaded_ = ReadHeader();
}

bool VKVLPPackageReader::ParseFirstPart() {
    ended_ = false;
    current_ = 0;
    partIndex_ = 0;
    ClearValues();
    return part_.Load(PartPath(basePath_, 0), VXmlRootChildren::Elements, onlyField_);
}

bool VKVLPPackageReader::Open() {
    // Cleared first, so a file that no longer parses does not leave the answer of an earlier load.
    loaded_ = false;
    if (!ParseFirstPart()) return false;
    loaded_ = ReadHeader();
    return true;
}

bool VKVLPPackageReader::ReadHeader() {
    current_ = 0;
    if (!part_.IsLoaded() || !EqualsNoCase(PackageText(part_.Name(0)), L"objects")) return false;
    const auto header = [this](std::string_view name) {
        const std::optional<std::string_view> value = part_.Attribute(0, name);
        return value ? PackageText(*value) : std::wstring();
    };
    version_ = header("version_bpd");
    roadCode_ = header("dor");
    const auto num = ReadInteger<std::int32_t>(header("package_num"));
    const auto count = ReadInteger<std::int32_t>(header("package_count"));
    // Both numbers must read before either is stored.
    if (!num || !count) return false;
    packageNum_ = *num;
    packageCount_ = *count;
    // The count is tested first, so element 1 is not asked for in a part without rows.
    if (part_.RowCount() == 0 || !EqualsNoCase(PackageText(part_.Name(1)), rowName_)) return false;
    current_ = 1;
    FillValues();
    return true;
}

void VKVLPPackageReader::FillValues() {
    size_t count = 0;
    part_.ForEachAttribute(current_, [this, &count](std::string_view name, std::string_view value) {
        // The storage grows to the widest row met and its strings are used again. Entries from
        // valueCount_ on are leftovers of earlier rows and must not be read.
        if (count == values_.size()) values_.emplace_back();
        AssignPackageText(values_[count].first, name);
        AssignPackageText(values_[count].second, value);
        ++count;
    });
    valueCount_ = count;
}

bool VKVLPPackageReader::Next() {
    if (ended_ || !part_.IsLoaded()) return false;
    if (current_ != 0 && current_ < part_.RowCount()) {
        ++current_;
        FillValues();
        return true;
    }
    if (packageNum_ >= packageCount_) {
        ended_ = true;
        return false;
    }
    // Numbers count from 1 and suffixes from 0, so the number of the current part is the suffix of
    // the next: after part 1 of 3 (".00") comes ".01".
    const std::wstring path = PartPath(basePath_, packageNum_);
    const std::int32_t previous = packageNum_;
    partIndex_ = packageNum_;
    current_ = 0;
    ClearValues();
    if (part_.Load(path, VXmlRootChildren::Elements, onlyField_)) {
        // ReadHeader overwrites packageNum_, hence the saved one. A number that did not grow would
        // open the same part again without end.
        loaded_ = ReadHeader() && packageNum_ > previous;
        if (loaded_) return true;
    } else {
        loaded_ = false;
    }
    // ReadHeader may already stand on the first row of the refused part, and that row must not be
    // seen.
    current_ = 0;
    ClearValues();
    ended_ = true;
    VLogStream(1) << L"Не удалось загрузить файл " << path;
    return false;
}

// The pointer leads into values_, so it holds only until the reader moves to another row.
const std::wstring* VKVLPPackageReader::Find(const std::wstring& name, bool lowerCase) const {
    // Attribute names are unique within an element; the name is lowered as
    // it is compared.
    const auto matches = [&](const std::wstring& key) {
        if (key.size() != name.size()) return false;
        for (size_t i = 0; i < key.size(); ++i)
            if (key[i] != (lowerCase ? wchar_t(std::towlower(wint_t(name[i]))) : name[i])) return false;
        return true;
    };
    for (size_t i = 0; i < valueCount_; ++i)
        if (matches(values_[i].first)) return &values_[i].second;
    return nullptr;
}

std::wstring VKVLPPackageReader::GetValue(const std::wstring& name, const std::wstring&, bool lowerCase) const {
    if (const std::wstring* value = Find(name, lowerCase)) return *value;
    throw std::out_of_range("the row has no such attribute");
}

std::wstring VKVLPPackageReader::GetField(const std::wstring& name) const {
    const std::wstring* value = Find(name, true);
    return value ? TrimWhiteSpace(*value) : std::wstring();
}

// The index moves before a part is loaded, so after a failed load this names the part that failed.
std::wstring VKVLPPackageReader::GetPartFile() const { return PartPath(UpperCase(rowName_), partIndex_); }

std::wstring VKVLPPackageReader::GetDecimal(const std::wstring& name, const std::wstring& defaultValue,
                                            bool lowerCase) const {
    return ReplaceFirstComma(GetValue(name, defaultValue, lowerCase));
}
