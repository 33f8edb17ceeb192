#pragma once
// A KVL-P table in one XML file. The ADO rowset shape (files "kv_*.xml"): the
// root's child "rs:data" holds the rows "z:row". The objects shape: a root
// "objects" whose attribute dor is the road code and whose children are the
// rows, named as the caller says. Names of containers and rows ignore letter
// case; fields are attributes, matched exactly.
#include <string>

#include "implib/common/xmldocument.h"

// The text of a missing value, in the rows read and in the converted values.
const wchar_t* const kMissingValue = L"NULL";

class VRowsetXmlReader {
public:
    // The ADO shape, no document.
    VRowsetXmlReader();
    // An empty row name selects the ADO shape, another the objects shape.
    // Throws VSimpleException "Ошибка разбора XML" / "Ошибка разбора файла "
    // + path when the file cannot be parsed.
    VRowsetXmlReader(const std::wstring& path, const std::wstring& rowName);
    VRowsetXmlReader(const VRowsetXmlReader&) = delete;
    VRowsetXmlReader& operator=(const VRowsetXmlReader&) = delete;

    // Parses the file and stands on its first row; false when it does not
    // parse. True also for a file without rows (HasRow tells).
    bool Load(const std::wstring& path);
    bool First();
    // The next sibling of the current row, whatever its name; false when
    // there is none or no current row.
    bool Next();
    // The attribute of the current row, or "NULL".
    std::wstring GetValue(const std::wstring& name) const;

    bool HasRow() const { return hasRow_; }
    // The dor attribute of the objects shape; empty otherwise.
    const std::wstring& GetRoadCode() const { return roadCode_; }

private:
    std::wstring containerName_;
    std::wstring rowName_;
    bool objectsShape_ = false;
    std::wstring roadCode_;
    VXmlDocument document_;
    VXmlNode* current_ = nullptr;
    bool hasRow_ = false;
};
