/*
 * Writes rows of the import report into SRV_REPORT through one statement that lives as long as the
 * reporter. The constructor declares the columns and sets the values shared by all rows; Report
 * fills in the rest for each row, reading the code out of a database error's text, spelling out
 * characters the code page lacks and finding the way's ID. Values set on the statement stay for
 * later rows, and so do the coordinate pointers. The functions at the end find the number for the
 * next import from those already in the table.
 */
#include "implib/common/srvreporter.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "dblib/dblib.h"
#include "implib/common/identityclash.h"
#include "implib/common/importvalues.h"
#include "implib/common/wayqueries.h"

namespace {

// The limits on the description and the SQL text cut what is longer; those on the version and the
// entity make Limited throw.
const size_t kMaxDescription = 998;
const size_t kMaxVersion = 30;
const size_t kMaxEntity = 50;
const size_t kMaxSql = 998;
// Stored as the code when a description starts like a database exception but no number or text can
// be read from it.
const std::int16_t kUnreadDbError = -32767;
const wchar_t* const kExceptionPrefix = L"IB error: exception ";

// The code and the part of the description that a row stores.
struct CodeAndText {
    std::int16_t code;
    std::wstring text;
};

// "IB error: exception 12 345_ABC Bad value At trigger X" gives the code 345 and the text "Bad
// value": the number stands between the blank after "12" and the underscore, the text between the
// next blank and " At ". Any other code, or a text without the prefix, passes through with the
// description cut to its limit.
CodeAndText ReadDbErrorText(std::int16_t code, const std::wstring& description) {
    CodeAndText result{code, description.substr(0, kMaxDescription)};
    if (code != kDbError || description.compare(0, std::wcslen(kExceptionPrefix), kExceptionPrefix) != 0)
        return result;
    // The prefix is 20 characters long; starting at 21 leaves at least one character for the first
    // number.
    const size_t blank = description.find(L' ', 21);
    const size_t underscore = blank == std::wstring::npos ? blank : description.find(L'_', blank + 1);
    if (underscore == std::wstring::npos) return {kUnreadDbError, result.text};
    const std::optional<std::int64_t> number = ReadInt64(description.substr(blank + 1, underscore - blank - 1));
    const size_t next = description.find(L' ', underscore + 1);
    if (!number || next == std::wstring::npos) return {kUnreadDbError, result.text};
    // Keeps the low 16 bits, as the column is a short: 345 stays 345, while 40000 becomes -25536.
    const auto read = std::int16_t(std::uint16_t(std::uint64_t(*number) & 0xFFFF));
    const size_t at = description.find(L" At ", next + 2);
    // Without " At " the text runs to the end of the description, up to the limit.
    if (at == std::wstring::npos) return {read, description.substr(next + 1, kMaxDescription)};
    return {read, description.substr(next + 1, at - next - 1)};
}

// The text as read, in the report's code page: a character the code page
// lacks (a stress accent, a letter with a mark it has no place for) is
// written as its code point, "<U+0301>", where the conversion would leave it
// out or change it.
std::wstring AsRead(std::wstring text) {
    ComposeText(text);
    if (!DbTextAlters(text)) return text;
    std::wstring spelled;
    for (const wchar_t c : text) {
        if (!DbTextAlters(std::wstring(1, c))) {
            spelled += c;
            continue;
        }
        wchar_t code[16];
        std::swprintf(code, std::size(code), L"<U+%04X>", unsigned(c));
        spelled += code;
    }
    return spelled;
}

// The statement takes as many bytes as the column holds; the report's own
// limits are narrower.
const std::string& Limited(const std::string& text, size_t limit) {
    if (text.size() > limit)
        throw V_SIMPLE_EXCEPTION(L"Ошибка!", L"VIBStatement: строка превышает максимальную длину параметра");
    return text;
}

// The first value of a one-column query, when there is a row.
std::optional<std::wstring> FirstValue(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                       const char* sql) {
    std::vector<std::wstring> column;
    QueryColumn(std::move(database), transaction, sql, column);
    if (column.empty()) return std::nullopt;
    return column.front();
}

// What a number text gives when it is not wholly a number: its leading
// integer, 0 when it has none.
std::int64_t LeadingInteger(const std::wstring& text) { return std::wcstoll(text.c_str(), nullptr, 10); }

const wchar_t* const kNoImportNumber = L"VSrvReporter: Не удалось определить номер импорта.";

// An empty table gives the first number. Otherwise the step is added to the one found: 7 with step
// 1 gives 8, -3 with step -1 gives -4. A value that is not a whole number is logged and its
// leading integer used.
std::int32_t NextImportNumber(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction, const char* sql,
                              std::int32_t first, std::int32_t step) {
    const std::optional<std::wstring> value = FirstValue(std::move(database), transaction, sql);
    if (!value) return first;
    std::optional<std::int64_t> found = ReadInt64(*value);
    if (!found) {
        LogError(kNoImportNumber);
        found = LeadingInteger(*value);
    }
    const std::int64_t next = *found + step;
    // The column is a short. After 32767 the sum 32768 does not fit, so the error is logged and
    // 32767 is given out again; going down, the same holds at -32768.
    if (next > INT16_MAX || next < INT16_MIN) {
        LogError(kNoImportNumber);
        return step > 0 ? INT16_MAX : INT16_MIN;
    }
    return std::int32_t(next);
}

}  // namespace

const char* const kSrvReportTable = "SRV_REPORT";

// The names given here are the ones the Set calls use. Only columns declared NullableInput may be
// left NULL, which is why the constructor gives version_bd an empty text.
void DeclareSrvReportColumns(VIBStatement& s) {
    s.AddLongParam("adm_way_id", VIBStatement::NullableInput);
    s.AddShortParam("import_num", VIBStatement::Input);
    s.AddVarcharParam("description", VIBStatement::Input, 1000);
    s.AddTextParam("type_bug", VIBStatement::Input, 1);
    s.AddShortParam("code_bug", VIBStatement::Input);
    s.AddVarcharParam("version_bd", VIBStatement::Input, 30);
    s.AddVarcharParam("sql_string", VIBStatement::NullableInput, 1000);
    s.AddVarcharParam("entity", VIBStatement::NullableInput, 50);
    s.AddLongParam("km", VIBStatement::NullableInput);
    s.AddLongParam("m", VIBStatement::NullableInput);
    s.AddInt64Param("rowstamp", VIBStatement::NullableInput);
    s.AddShortParam("update_mode", VIBStatement::NullableInput);
}

VSrvReporter::VSrvReporter(bool updateMode, std::int32_t importNumber, const std::string& entity,
                           std::shared_ptr<VIBDatabase> database, VIBTransaction* transaction,
                           VDirectionWayList* directionWays)
    : database_(std::move(database)), transaction_(transaction), directionWays_(directionWays) {
    statement_ = std::make_unique<VIBStatement>(database_, transaction_, kSrvReportTable);
    VIBStatement& s = *statement_;
    DeclareSrvReportColumns(s);
    // The columns have to be declared before Init, and the values are set after it.
    s.Init();
    s.SetNull("adm_way_id");
    s.SetShort("import_num", std::int16_t(importNumber));
    s.SetVarchar("entity", Limited(entity, kMaxEntity));
    s.SetNull("km");
    s.SetNull("m");
    s.SetNull("rowstamp");
    s.SetShort("update_mode", updateMode ? 1 : 0);
    s.SetVarchar("version_bd", "");
    // Made last, when the statement is ready, because its callback writes a report row. The
    // callback holds this, so the reporter must stay where it is while the callback can be called.
    changes_ = std::make_unique<VDbTextChanges>(
        [this](const std::wstring& given, const std::wstring& stored, const std::wstring& why) {
            ReportChangedText(given, stored, why);
        });
}

VSrvReporter::~VSrvReporter() = default;

void VSrvReporter::ReportChangedText(const std::wstring& given, const std::wstring& stored, const std::wstring& why) {
    const std::wstring text = DbTextChangeText(given, stored, why);
    VLogStream(2) << text;
    Report('W', kChangedValue, text, L"", L"", "", L"");
}

// Holds for the rows reported from now on; those written before keep the version they had.
void VSrvReporter::SetVersionBD(const std::wstring& version) {
    statement_->SetVarchar("version_bd", Limited(WStringToDbTextQuietly(version), kMaxVersion));
}

// A report that cannot be written does not stop the import: without an active transaction, or on a
// VException, it logs the reason and returns false. Other exceptions go on to the caller.
bool VSrvReporter::Report(char type, std::int16_t code, const std::wstring& description,
                          const std::wstring& directionCode, const std::wstring& wayCode, const std::string& sql,
                          const std::wstring& rowstamp) {
    if (!transaction_ || !transaction_->IsActive()) {
        LogError(L"VSrvReporter.Report(): транзакция неактивна");
        return false;
    }
    const CodeAndText row = ReadDbErrorText(code, description);
    try {
        VIBStatement& s = *statement_;
        // The coordinates are read through the pointers at this moment. A null pointer stores
        // NULL, and the 0 beside it is only a filler.
        s.SetLong("km", km_ ? *km_ : 0, km_ == nullptr);
        s.SetLong("m", m_ ? *m_ : 0, m_ == nullptr);
        s.SetText("type_bug", type);
        s.SetShort("code_bug", row.code);
        // The spelled marks take no room the text itself did not have.
        const std::wstring text = AsRead(row.text).substr(0, std::max(row.text.size(), kMaxDescription));
        s.SetVarchar("description", WStringToDbTextQuietly(text));
        s.SetVarchar("sql_string", sql.substr(0, kMaxSql), sql.empty());

        // A value of -1 means no way and is stored as NULL. A way is looked for only when both
        // codes are given, and one not found does not hold back the row.
        std::int32_t wayId = -1;
        if (!directionCode.empty() && !wayCode.empty()) {
            if (directionWays_)
                wayId = GetAdmWayId(directionCode, wayCode);
            else
                LogError(L"VSrvReporter.Report(): список направлений-путей не инициализирован!");
        }
        s.SetLong("adm_way_id", wayId, wayId < 0);

        // A rowstamp that is no integer is logged and stored as NULL; the row is still written.
        std::optional<std::int64_t> stamp;
        if (!rowstamp.empty()) {
            stamp = ReadInt64(rowstamp);
            if (!stamp) LogError(L"VSrvReporter: ROWSTAMP не является целым числом: " + rowstamp);
        }
        s.SetInt64("rowstamp", stamp.value_or(0), !stamp);

        InsertWithFreshId(database_, *transaction_, kSrvReportTable, [&s] { s.Exec(); });
        return true;
    } catch (const VException& e) {
        LogError(L"VSrvReporter.Report(): " + e.GetFullText());
        return false;
    }
}

bool VSrvReporter::ReportInfo(const std::wstring& description) {
    return Report('I', -1, description, L"", L"", "", L"");
}

// Keeps the addresses, not the numbers: later changes to the caller's variables show in the next
// rows, and the variables must live until other pointers are set.
void VSrvReporter::SetCoordinate(const std::int32_t* km, const std::int32_t* m) {
    km_ = km;
    m_ = m;
}

// Gives one row its own coordinates. They point at this function's parameters, which end with the
// call, so the former pointers are put back on both ways out.
bool VSrvReporter::ReportForWay(char type, std::int16_t code, std::int32_t km, std::int32_t m,
                                const std::wstring& description, const std::wstring& directionCode,
                                const std::wstring& wayCode, const std::string& sql,
                                const std::wstring& rowstamp) {
    const std::int32_t* savedKm = km_;
    const std::int32_t* savedM = m_;
    SetCoordinate(&km, &m);
    try {
        const bool written = Report(type, code, description, directionCode, wayCode, sql, rowstamp);
        SetCoordinate(savedKm, savedM);
        return written;
    } catch (...) {
        SetCoordinate(savedKm, savedM);
        throw;
    }
}

// The code kDbError makes Report read the real code out of the description.
bool VSrvReporter::ReportDbErrorForWay(char type, std::int32_t km, std::int32_t m, const std::wstring& description,
                                       const std::wstring& directionCode, const std::wstring& wayCode,
                                       const std::string& sql, const std::wstring& rowstamp) {
    return ReportForWay(type, kDbError, km, m, description, directionCode, wayCode, sql, rowstamp);
}

// Looks in the caller's list first, under a key such as "24810 - 1", and then asks the database.
// An ID found there is added to the list, so the next row of that way needs no query; a failure is
// not kept and is asked again. Gives -1 when there is no ID.
std::int32_t VSrvReporter::GetAdmWayId(const std::wstring& directionCode, const std::wstring& wayCode) {
    const std::wstring key = directionCode + L" - " + wayCode;
    if (directionWays_) {
        const auto known = directionWays_->find(key);
        if (known != directionWays_->end()) return known->second;
    }
    // A code the database would alter would name another way.
    if (DbTextAlters(directionCode) || DbTextAlters(wayCode)) return -1;
    // Declared outside the try so that the handlers can describe it; it is still null when
    // preparing the query failed, and then the bare SQL text is logged.
    std::unique_ptr<VIBSqlStatement> query;
    try {
        query = std::make_unique<VIBSqlStatement>(database_, *transaction_, kAdmWayIdSql);
        const std::optional<std::int32_t> id = ReadInteger<std::int32_t>(QueryBoundValue(*query, directionCode, wayCode));
        if (id) {
            if (directionWays_) directionWays_->emplace(key, *id);
            return *id;
        }
        LogError(L"VSrvReporter: не удалось определить AdmWay.Id");
    } catch (const std::exception& e) {
        LogError(L"VSrvReporter: не удалось определить AdmWay.Id - ошибка выполнения запроса");
        VLogStream(4) << L"Query: " << (query ? query->Describe() : std::wstring(kAdmWayIdSql));
        VLogStream(4) << L"std::exception: " << e.what();
    } catch (const VException& e) {
        // A code longer than a marker takes.
        LogError(L"VSrvReporter: не удалось определить AdmWay.Id - ошибка выполнения запроса");
        VLogStream(4) << L"Query: " << (query ? query->Describe() : std::wstring(kAdmWayIdSql));
        VLogStream(4) << e.GetFullText();
    }
    return -1;
}

const char* const kLastEkasuiImportNumberSql = "select first 1 import_num from SRV_REPORT order by import_num desc";
const char* const kLastKvlpImportNumberSql = "select first 1 import_num from SRV_REPORT order by import_num";

// Takes the largest number in the table and goes one up, starting at 1 in an empty table.
std::int32_t NextEKASUIImportNumber(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction) {
    return NextImportNumber(std::move(database), transaction,
                            kLastEkasuiImportNumberSql, 1, 1);
}

// Takes the smallest number and goes one down, starting at -1, so the two kinds of import count in
// opposite directions in one column.
std::int32_t NextKVLPImportNumber(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction) {
    return NextImportNumber(std::move(database), transaction,
                            kLastKvlpImportNumberSql, -1, -1);
}
