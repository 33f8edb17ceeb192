#pragma once
// One table of a KVL-P passport package: files NAME.00.xml, NAME.01.xml, …
// each with a root "objects" that carries the package header (version_bpd,
// dor, package_num counted from 1, package_count) and the rows as its
// children, fields as attributes. The parts are walked as one table.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "implib/common/xmlrowtable.h"

class VKVLPPackageReader {
public:
    // Parses folder/table.00.xml (any letter case) and stands on its first
    // row. Never throws; a missing or malformed first part, a wrong header or
    // a part without a first row leave the reader not loaded.
    // With `onlyField` the rows keep that attribute alone (a read of one
    // column, every part, for a fraction of the memory and time).
    VKVLPPackageReader(const std::wstring& folder, const std::wstring& table, const std::string& onlyField = "");
    VKVLPPackageReader(const VKVLPPackageReader&) = delete;
    VKVLPPackageReader& operator=(const VKVLPPackageReader&) = delete;

    bool IsLoaded() const { return loaded_; }
    // Parses the first part again and stands on its first row; true when the
    // file parsed (IsLoaded tells whether its header and first row fit).
    bool Open();
    // The next row, across parts. At the end of a part whose package_num is
    // below package_count the part with that number as its two-digit suffix
    // follows. A later part that does not parse, or whose header or first
    // row does not fit (package_num not above the previous part's included),
    // ends the walk with the error line "Не удалось загрузить файл " + path.
    bool Next();
    // The current row's attribute; the name is lower-cased first when
    // `lowerCase` is set. std::out_of_range when the row lacks it (the
    // default is not used).
    std::wstring GetValue(const std::wstring& name, const std::wstring& defaultValue, bool lowerCase) const;
    // The current row's attribute as the import reads it, by its lower-case
    // name: its text without the white space around it (TrimWhiteSpace), so
    // that an attribute the row leaves out, an empty one and one of blanks
    // (a tab, a no-break space too) are all the empty text (no value), and
    // " 100 " is 100.
    std::wstring GetField(const std::wstring& name) const;
    // GetValue with its first "," (only the first) replaced by ".".
    std::wstring GetDecimal(const std::wstring& name, const std::wstring& defaultValue, bool lowerCase) const;
    // Header texts of the current part.
    const std::wstring& GetVersion() const { return version_; }
    const std::wstring& GetRoadCode() const { return roadCode_; }
    std::int32_t GetPackageNumber() const { return packageNum_; }
    // The name of the current row's part as the package names it: the
    // table in capitals and the part's suffix ("GB.01.xml").
    std::wstring GetPartFile() const;
    // The line of that part where the current row stands (VXmlRowTable::Line).
    std::uint32_t GetRowLine() const { return current_ == 0 ? 0 : part_.Line(current_); }
    std::int32_t GetPackageCount() const { return packageCount_; }

private:
    // The current row's value of the attribute; null when the row lacks it.
    const std::wstring* Find(const std::wstring& name, bool lowerCase) const;
    bool ParseFirstPart();
    bool ReadHeader();
    void FillValues();
    void ClearValues() { valueCount_ = 0; }

    std::wstring rowName_;
    std::wstring basePath_;
    std::string onlyField_;
    VXmlRowTable part_;
    // The current row of the part, 0 for none.
    std::size_t current_ = 0;
    std::wstring version_;
    std::wstring roadCode_;
    std::int32_t packageNum_ = 0;
    // The current part's suffix.
    std::int32_t partIndex_ = 0;
    std::int32_t packageCount_ = 0;
    // The current row's attributes (name, value): the first valueCount_
    // entries; the storage is kept from row to row.
    std::vector<std::pair<std::wstring, std::wstring>> values_;
    size_t valueCount_ = 0;
    bool loaded_ = false;
    bool ended_ = false;
};
