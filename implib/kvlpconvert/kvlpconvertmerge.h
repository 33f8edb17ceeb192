#pragma once
// The frame of every KVL-P conversion loader: the values of a rowset row as
// they go into statements, the select and insert texts made of them, and the
// merge of a file's rows into one table of a way. A stored row that a file
// row equals in every written column stays with its ID; a file row without
// such a row is inserted; every other row of the way's period (or way) is
// deleted, unless a file row of the table could not be compared, which
// leaves the table's rows of the way in place.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "dblib/dblib.h"
#include "implib/common/rowfate.h"

class VKVLPConvertContext;
class VRowsetXmlReader;

// A calendar day as the client counts it (ISC_DATE).
struct VKVLPDay {
    std::int32_t day = 0;
    bool operator==(const VKVLPDay& other) const { return day == other.day; }
};
// The value of one marker: NULL, a whole number, a number, a text or a day.
using VKVLPBound = std::variant<std::monostate, std::int64_t, double, std::wstring, VKVLPDay>;

// A value as it stands in a statement: a "?" marker, or an expression of the
// program's own (a sub-select) with its markers, and the markers' values.
struct VKVLPSqlValue {
    std::wstring text;
    std::vector<VKVLPBound> bound;
    // Compared with IS NOT DISTINCT FROM: NULL, or a sub-select that may give it.
    bool mayBeNull = false;
    // The attribute of the file row the markers' values come from; empty for
    // values of the program's own.
    std::wstring attribute;

    static VKVLPSqlValue Integer(std::int64_t number);
    static VKVLPSqlValue Decimal(double number);
    static VKVLPSqlValue Text(const std::wstring& text);
    static VKVLPSqlValue Date(VKVLPDay day);
    static VKVLPSqlValue Null();
    // A sub-select that gives NULL when it finds nothing; its markers take `bound`.
    static VKVLPSqlValue Lookup(std::wstring subselect, std::vector<VKVLPBound> bound);
    // An expression without markers that always gives a value.
    static VKVLPSqlValue Expression(std::wstring expression);
};

// One compared column: its comparison as the statement writes it before the
// value ("km = ", "len="), and the value.
struct VKVLPCompare {
    const wchar_t* comparison;
    VKVLPSqlValue value;
};

// A statement text with the values of its markers in order.
struct VKVLPStatementText {
    std::wstring text;
    std::vector<VKVLPBound> bound;
    // The file row's attribute of each marker, as far as known (empty: none).
    std::vector<std::wstring> attributes;
    // The text and the values, as the log shows a statement: "text [v1, v2]".
    std::wstring Describe() const;
};

// "select ID from <table> where (<c1> and <c2> …)". A value that may be NULL
// is compared as "<column> IS NOT DISTINCT FROM <value>", every other one as
// written.
VKVLPStatementText KVLPSelect(const std::wstring& table, const std::vector<VKVLPCompare>& columns);
// The values of the columns, in their order.
std::vector<VKVLPSqlValue> KVLPValues(const std::vector<VKVLPCompare>& columns);
// The format with its "?" marks filled by the values in order: a marker by
// a value's marker, or by its expression.
VKVLPStatementText KVLPStatement(const std::wstring& format, const std::vector<VKVLPSqlValue>& values);

// The markers of a delete's "ID not in (?)" for `count` kept IDs: joined by
// ", ", and after every 1499 by ") and ID not in (", so that no list holds
// more than 1499.
std::wstring KVLPKeptIdMarkers(size_t count);

// The start of the log line of a file row's value that cannot go into the
// database.
const wchar_t* const kKVLPBadValue = L"Ошибочное значение в БД КВЛ-П: ";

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

// A row's key that the database would alter (AlteredKeyText): the row is not
// compared, as a value that cannot go into a statement.
class VKVLPAlteredKey : public VKVLPValueError {
public:
    VKVLPAlteredKey(const std::wstring& attribute, const std::wstring& value) : VKVLPValueError(attribute, value) {}
};

// The values of the reader's current row. A missing attribute reads "NULL"
// and goes into a statement as NULL; a present one must have the value's
// form, otherwise VKVLPValueError.
class VKVLPRow {
public:
    using Values = std::function<std::wstring(const std::wstring& attribute)>;
    explicit VKVLPRow(const VRowsetXmlReader& reader);
    explicit VKVLPRow(Values values) : values_(std::move(values)) {}

    std::wstring Raw(const std::wstring& attribute) const;
    bool IsMissing(const std::wstring& attribute) const;
    // A whole number of 32 bits.
    VKVLPSqlValue Integer(const std::wstring& attribute) const;
    // A number: sign, digits, decimal point, exponent.
    VKVLPSqlValue Decimal(const std::wstring& attribute) const;
    VKVLPSqlValue Text(const std::wstring& attribute) const;
    // A whole number of 32 bits; a missing one is an error too.
    std::int32_t RequiredInteger(const std::wstring& attribute) const;
    // A text that names rows (a number): VKVLPAlteredKey for one the
    // database would alter.
    VKVLPSqlValue Key(const std::wstring& attribute) const;
    // Its place as a clerk reads it: the kilometres of KMN, MN, KMK and MK
    // (or KM and M) and the number of NOM, those it has.
    std::wstring Place() const;

private:
    Values values_;
};

// A row whose attributes all hold a value (a date for the DATE_ ones), from
// which the statement list takes the texts a full file row runs.
VKVLPRow KVLPSampleRow();

// The select and the insert of one file row.
struct VKVLPRowStatements {
    VKVLPStatementText select;
    VKVLPStatementText insert;
};

// The prepared statements of a conversion step, one a text, each prepared
// when first run and run again with new values.
class VKVLPStatements {
public:
    // The transaction must outlive the statements.
    VKVLPStatements(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction)
        : database_(std::move(database)), transaction_(transaction) {}
    // The statement of the text; throws what preparing throws.
    VIBSqlStatement& Prepared(const std::wstring& text);
    // The same with the values bound.
    VIBSqlStatement& Bind(const VKVLPStatementText& statement);

private:
    std::shared_ptr<VIBDatabase> database_;
    VIBTransaction& transaction_;
    std::map<std::wstring, std::unique_ptr<VIBSqlStatement>> prepared_;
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
    // insert. A select that fails is logged and leaves the row unmatched; a
    // value longer than its column is named at level 1 by its attribute and
    // the file of MergeRow.
    void Merge(const VKVLPStatementText& select, const VKVLPStatementText& insert);
    void Merge(const VKVLPRowStatements& row) { Merge(row.select, row.insert); }
    // A file row of the table that could not be compared.
    void RowNotMatched() { unmatched_ = true; }
    // Runs `row` for the file row of `values`; a VKVLPValueError in it is
    // logged with the file and leaves the row unmatched, a key the database
    // would alter named with its attribute and file.
    void MergeRow(const std::wstring& file, const VKVLPRow& values, const std::function<void()>& row);
    // Deletes the scope's rows that were not kept (skipped, and logged, when
    // a row was unmatched), then runs the inserts in order; an insert that
    // fails is logged (a value too long as Merge names it, a row whose key
    // another row of the run holds as VRowFates decides, at its place) and
    // the next one runs. A failing delete throws.
    void Finish();

    // The scope id as a statement takes it.
    VKVLPSqlValue Scope() const { return VKVLPSqlValue::Integer(scopeId_); }
    const std::vector<std::int64_t>& KeptIds() const { return kept_; }
    // The statements of a delete of what was not kept: one, or several when
    // one would hold more markers than the database takes.
    std::vector<VKVLPStatementText> DeleteStatements();

    // The most kept IDs that one delete statement takes as markers.
    static constexpr size_t kMaxKeptMarkers = 2 * 1499;

private:
    VKVLPConvertContext& context_;
    VKVLPMergeTarget target_;
    std::int64_t scopeId_ = 0;
    std::wstring wayText_;
    VKVLPStatements statements_;
    std::vector<std::int64_t> kept_;
    // The file and the place of the row MergeRow runs; empty outside it.
    std::wstring file_;
    std::wstring place_;
    // The queued inserts with the files and places of their rows.
    struct Queued {
        VKVLPStatementText insert;
        std::wstring file;
        std::wstring place;
    };
    std::vector<Queued> inserts_;
    bool unmatched_ = false;
    VRowFates fates_;
};

// The select of the columns and the insert that writes their values in the
// columns' order.
VKVLPRowStatements KVLPRowOf(const std::wstring& table, const std::vector<VKVLPCompare>& columns,
                             const std::wstring& insert);

// The texts of the target's deletes and of a row's statements, for the list.
void KVLPListTarget(VSqlTexts& texts, const VKVLPMergeTarget& target);
void KVLPListRow(VSqlTexts& texts, const std::string& name, const VKVLPRowStatements& row);

// Runs the statement: the ID of its one row of one column, none for any
// other shape and for NULL.
std::optional<std::int64_t> KVLPSingleId(VIBSqlStatement& statement);

// Calls `row` for each row of the reader whose PUTGL_ID is the way's
// (exactly), in file order, from the reader's current row on.
void ForEachWayRow(VRowsetXmlReader& reader, const std::wstring& putglId,
                   const std::function<void(const VKVLPRow&)>& row);
