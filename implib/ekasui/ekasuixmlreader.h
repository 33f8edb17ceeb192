#pragma once
// One file of an EKASUI passport package (STEM.xml): a root STEM_result with
// the package version in its VersionDate attribute, and one child per table
// row. Rows carry their fields as attributes (mode 1, what every importer
// uses) or as child elements (mode 2).
#include <cstddef>
#include <limits>
#include <map>
#include <string>

#include "implib/common/xmldocument.h"
#include "implib/common/xmlrowtable.h"

class VEKASUIXmlReader {
public:
    enum Mode { Attributes = 1, ChildElements = 2 };

    // Parses the file and stands on its first row (comments and text before
    // it passed over). Never throws: a missing or malformed file, a wrong root
    // name, a root without rows or a first row of another name leave the
    // reader not loaded; the parser's message goes to the thread's
    // libxml2 message handler.
    VEKASUIXmlReader(const std::wstring& path, const std::wstring& rootName, const std::wstring& rowName,
                     int mode);
    VEKASUIXmlReader(const VEKASUIXmlReader&) = delete;
    VEKASUIXmlReader& operator=(const VEKASUIXmlReader&) = delete;

    bool IsLoaded() const { return loaded_; }
    // Why the reader is not loaded, as a clerk reads it after the file's
    // name ("файл повреждён или обрезан: …"); empty when it is loaded.
    std::wstring FailureText() const;
    // Whether the file was read and its root holds no row.
    bool HasNoRows() const { return failure_ == Failure::NoRow; }
    // Back to the first row; reads VersionDate again once the root matched.
    bool First();
    // The next sibling of the current row, whatever its name or kind; false
    // at the end and on every call after it.
    bool Next();
    // Mode 1: the attribute of exactly that name without the white space
    // around it (TrimWhiteSpace; a blank one as given), or the default when
    // the row lacks it or there is no current row. Mode 2: the row's child element of
    // that name; std::out_of_range when the row has none (the default is not
    // used).
    std::wstring GetValue(const std::wstring& name, const std::wstring& defaultValue) const;
    // Whether the current row marks an update package: it carries ISDELETE,
    // with any value but "NULL" (an export writes that for a full package).
    bool MarksUpdate() const;
    // GetValue with its first "," (only the first) replaced by ".".
    std::wstring GetDecimal(const std::wstring& name, const std::wstring& defaultValue) const;
    std::wstring GetVersionDate() const { return versionDate_; }

private:
    static constexpr std::size_t kNoRow = std::numeric_limits<std::size_t>::max();

    bool FirstAttributeRow();
    bool FirstChildElementRow();
    void FillValues();

    int mode_;
    std::wstring rootName_;
    std::wstring rowName_;
    // Mode 1: the root's children, read without a document tree (a package
    // file of tens of thousands of rows costs little more than its text);
    // the current one by its place, 0 the root.
    VXmlRowTable table_;
    std::size_t row_ = kNoRow;
    // Mode 2: the document and its current node.
    VXmlDocument document_;
    VXmlNode* current_ = nullptr;
    std::map<std::wstring, std::wstring> values_;
    std::wstring versionDate_;
    bool loaded_ = false;
    enum class Failure { None, NotXml, WrongRoot, NoRow, WrongRow };
    Failure failure_ = Failure::None;
    // The name of the first row when it is not a row of the file's.
    std::wstring firstName_;
};
