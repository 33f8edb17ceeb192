#pragma once
// The frame of every KVL-P conversion loader: the values of a rowset row as
// they stand in SQL texts, the select and insert texts made of them, and the
// merge of a file's rows into one table of a way. A stored row that a file
// row equals in every written column stays with its ID; a file row without
// such a row is inserted; every other row of the way's period (or way) is
// deleted, unless a file row of the table could not be compared, which
// leaves the table's rows of the way in place.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

class VKVLPConvertContext;
class VRowsetXmlReader;

// A value as it stands in a statement: a checked number, a quoted text, a
// sub-select or NULL.
struct VKVLPSqlValue {
    std::wstring text;
    // Compared with IS NOT DISTINCT FROM: NULL, or a sub-select that may give it.
    bool mayBeNull = false;

    static VKVLPSqlValue Number(std::wstring number);
    static VKVLPSqlValue Null();
    // Between apostrophes, its own doubled.
    static VKVLPSqlValue Text(const std::wstring& text);
    // A sub-select that gives NULL when it finds nothing.
    static VKVLPSqlValue Lookup(std::wstring subselect);
};

// One compared column: its comparison as the statement writes it before the
// value ("km = ", "len="), and the value.
struct VKVLPCompare {
    const wchar_t* comparison;
    VKVLPSqlValue value;
};

// "select ID from <table> where (<c1> and <c2> …)". A value that may be NULL
// is compared as "<column> IS NOT DISTINCT FROM <value>", every other one as
// written.
std::wstring KVLPSelect(const std::wstring& table, const std::vector<VKVLPCompare>& columns);
// The values of the columns, in their order.
std::vector<VKVLPSqlValue> KVLPValues(const std::vector<VKVLPCompare>& columns);
// The format with its "%s" marks filled by the values in order.
std::wstring KVLPStatement(const std::wstring& format, const std::vector<VKVLPSqlValue>& values);

// The kept IDs of a delete's "ID not in (%s)": joined by ", ", and after every
// 1499 IDs by ") and ID not in (", so that no list holds more than 1499.
std::wstring KVLPKeptIdList(const std::vector<std::wstring>& ids);

// A row value that cannot go into a statement.
class VKVLPValueError : public std::runtime_error {
public:
    VKVLPValueError(const std::wstring& attribute, const std::wstring& value);
    const std::wstring& Attribute() const { return attribute_; }
    const std::wstring& Value() const { return value_; }

private:
    std::wstring attribute_;
    std::wstring value_;
};

// The values of the reader's current row. A missing attribute reads "NULL"
// and goes into a statement as NULL; a present one must have the value's
// form, otherwise VKVLPValueError.
class VKVLPRow {
public:
    explicit VKVLPRow(const VRowsetXmlReader& reader) : reader_(reader) {}

    std::wstring Raw(const std::wstring& attribute) const;
    bool IsMissing(const std::wstring& attribute) const;
    // A whole number of 32 bits.
    VKVLPSqlValue Integer(const std::wstring& attribute) const;
    // A number: sign, digits, decimal point, exponent.
    VKVLPSqlValue Decimal(const std::wstring& attribute) const;
    VKVLPSqlValue Text(const std::wstring& attribute) const;
    // A whole number of 32 bits; a missing one is an error too.
    std::int32_t RequiredInteger(const std::wstring& attribute) const;

private:
    const VRowsetXmlReader& reader_;
};

// The table a loader merges into, its scope (the period column, or the way
// column of test runs) and its two deletes: with the kept-ID list and the
// scope id, and with the scope id alone.
struct VKVLPMergeTarget {
    const wchar_t* table;
    const wchar_t* scopeColumn;
    const wchar_t* deleteKept;
    const wchar_t* deleteAll;
};

class VKVLPTableMerge {
public:
    // `scopeId` is an integer text (a period or way id).
    VKVLPTableMerge(VKVLPConvertContext& context, const VKVLPMergeTarget& target, std::wstring scopeId,
                    std::wstring wayText);

    // Runs the row's select: every ID it finds is kept; none queues the
    // insert. A select that fails is logged and leaves the row unmatched.
    void Merge(const std::wstring& select, const std::wstring& insert);
    // A file row of the table that could not be compared.
    void RowNotMatched() { unmatched_ = true; }
    // Runs `row`; a VKVLPValueError in it is logged with the file and leaves
    // the row unmatched.
    void MergeRow(const std::wstring& file, const std::function<void()>& row);
    // Deletes the scope's rows that were not kept (skipped, and logged, when
    // a row was unmatched), then runs the inserts in order; an insert that
    // fails is logged and the next one runs. A failing delete throws.
    void Finish();

    const std::vector<std::wstring>& KeptIds() const { return kept_; }
    // The statements of a delete of what was not kept: one, or several when
    // one would be longer than the database takes.
    std::vector<std::wstring> DeleteStatements();

private:
    VKVLPConvertContext& context_;
    VKVLPMergeTarget target_;
    std::wstring scopeId_;
    std::wstring wayText_;
    std::vector<std::wstring> kept_;
    std::vector<std::wstring> inserts_;
    bool unmatched_ = false;
};

// Calls `row` for each row of the reader whose PUTGL_ID is the way's
// (exactly), in file order, from the reader's current row on.
void ForEachWayRow(VRowsetXmlReader& reader, const std::wstring& putglId,
                   const std::function<void(const VKVLPRow&)>& row);
