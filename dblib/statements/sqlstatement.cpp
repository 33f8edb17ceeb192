/*
 * Wraps one prepared statement: the constructor compiles the text and binds a buffer to each
 * marker and column, the Set methods fill the marker buffers, Execute runs it, and Fetch brings
 * one row at a time into the column buffers that the Get methods read. The server works directly
 * on the addresses in the two descriptor areas, so these must match the buffers at every call. A
 * statement can be run again with new values without a new prepare. Database and transaction must
 * be usable for as long as it runs.
 */
#include "dblib/statements/sqlstatement.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/client/ibapi.h"
#include "dblib/client/servererror.h"
#include "dblib/connection/querystats.h"
#include "dblib/text/dbtext.h"

namespace {

// Prepare recognises the server's refusal by this message, so it must equal the one
// VIBDatabase::PrepareStatement throws.
const wchar_t* const kPrepareFailed = L"Не удалось подготовить запрос.";
const wchar_t* const kFetchFailed = L"Не удалось получить результаты запроса.";
// A VARYING value area: a 16-bit byte count and the bytes.
constexpr size_t kMaxText = 32765;

// The column a marker's value goes to, as the server describes it, or the
// marker's number from 1.
std::wstring MarkerField(const XSQLVAR& var, size_t marker) {
    const std::string column = ibapi::FieldName(var.sqlname, var.sqlname_length);
    return column.empty() ? L"параметр " + std::to_wstring(marker + 1) : DbTextToWString(column);
}

// The described variables of a statement's markers (or columns), with room for all.
std::vector<char> DescribedArea(VIBDatabase& database, std::uint32_t* statement, bool columns) {
    std::vector<char> area = ibapi::MakeSqlda(1);
    auto describe = [&] {
        if (columns)
            database.Describe(statement, ibapi::Opaque(area));
        else
            database.DescribeBind(statement, ibapi::Opaque(area));
    };
    describe();
    const ISC_SHORT count = ibapi::Sqlda(area)->sqld;
    // The first call has room for one variable. If the server counts more, say 4, the area is
    // rebuilt for 4 and described again, since the first call could not fill them in.
    if (count > ibapi::Sqlda(area)->sqln) {
        area = ibapi::MakeSqlda(size_t(count));
        describe();
    }
    return area;
}

// Drops the statement with a status of its own: the connection's last error
// stays for its caller to read.
void DropStatementQuietly(std::uint32_t& statement) {
    // The guard frees the handle at the end of this function; zeroing the member first means it
    // can't be dropped twice.
    ibapi::StatementGuard dropped;
    dropped.handle = statement;
    statement = 0;
}

bool IsExactNumber(std::int16_t type) { return type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64; }

bool IsText(std::int16_t type) { return type == SQL_TEXT || type == SQL_VARYING; }

}  // namespace

VIBSqlStatement::VIBSqlStatement(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                 const std::string& sql)
    : database_(std::move(database)), transaction_(&transaction), sql_(sql) {
    Prepare();
}

VIBSqlStatement::VIBSqlStatement(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                 const std::wstring& sql)
    : database_(std::move(database)), transaction_(&transaction), sql_(WStringToDbText(sql)) {
    Prepare();
}

// Not run when the constructor throws; Prepare cleans up for that case itself.
VIBSqlStatement::~VIBSqlStatement() {
    // After a disconnect the server has released the statement already.
    if (database_->IsConnected()) DropStatementQuietly(statement_);
}

// Allocates, compiles, asks for the type, then binds the columns and the markers, in that order,
// as each step needs the one before. The buffers are sized once here, because their addresses go
// into the descriptor areas.
void VIBSqlStatement::Prepare() {
    if (!database_) throw DB_NULL_POINTER();
    out_ = ibapi::MakeSqlda(1);
    database_->AllocateStatement(&statement_);
    try {
        wideSql_ = DbTextToWString(sql_);
        try {
            database_->PrepareStatement(*transaction_, &statement_, sql_.c_str(), ibapi::Opaque(out_));
        } catch (const VServerError& e) {
            // The server's refusal names the text and keeps its code and
            // names, so that a caller still tells it apart (a right missing).
            if (e.GetMessage() != kPrepareFailed) throw;
            // Rebuilds a status vector from the caught error: the engine code, then pairs of a
            // string tag and a name. Unused slots are already isc_arg_end, so the vector is
            // terminated wherever the names stop.
            std::vector<std::intptr_t> status(ISC_STATUS_LENGTH, isc_arg_end);
            status[0] = isc_arg_gds;
            status[1] = e.GetEngineCode();
            size_t at = 2;
            for (const std::string& name : e.GetArguments()) {
                // Leaves at least one end mark. With 20 slots, 8 names fill up to slot 17, and a
                // ninth is left out.
                if (at + 2 >= status.size()) break;
                status[at++] = isc_arg_string;
                status[at++] = reinterpret_cast<std::intptr_t>(name.c_str());
            }
            throw VServerError(kPrepareFailed, e.GetDescription() + L" Запрос: " + wideSql_, status.data(), __FILE__,
                               __LINE__);
        } catch (const VException& e) {
            // The layer's own checks (no transaction, an empty text) say
            // enough as they are.
            if (e.GetMessage() != kPrepareFailed) throw;
            throw V_SIMPLE_EXCEPTION(kPrepareFailed, e.GetDescription() + L" Запрос: " + wideSql_);
        }
        {
            // A local status keeps the connection's own untouched. The type decides later whether
            // a run opens a cursor and what it does to the transaction.
            ISC_STATUS status[20] = {0};
            isc_stmt_handle handle = statement_;
            type_ = ibapi::StatementType(status, &handle);
        }
        if (ibapi::Sqlda(out_)->sqld > 0) out_ = DescribedArea(*database_, &statement_, true);
        XSQLDA* out = ibapi::Sqlda(out_);
        const size_t columns = size_t(std::max<ISC_SHORT>(out->sqld, 0));
        columns_.assign(columns, {});
        indicators_.assign(columns, 0);
        for (size_t i = 0; i < columns; ++i) {
            XSQLVAR& var = out->sqlvar[i];
            const size_t length = size_t(std::max<ISC_SHORT>(var.sqllen, 0));
            // Two more bytes for text, since a VARYING value starts with its byte count: a length
            // of 10 gets 12 bytes. Other types get their length, but at least 1, so that data()
            // points to real storage.
            columns_[i].assign(IsText(std::int16_t(var.sqltype & ~1)) ? length + 2 : std::max<size_t>(length, 1), 0);
            var.sqldata = columns_[i].data();
            // Only a nullable column gets an indicator; IsNull relies on that.
            var.sqlind = (var.sqltype & 1) ? &indicators_[i] : nullptr;
        }

        in_ = DescribedArea(*database_, &statement_, false);
        XSQLDA* in = ibapi::Sqlda(in_);
        // Every slot is in place before its address is bound.
        params_.assign(size_t(std::max<ISC_SHORT>(in->sqld, 0)), {});
        for (size_t i = 0; i < params_.size(); ++i) {
            Param& param = params_[i];
            XSQLVAR& var = in->sqlvar[i];
            // The server's description is kept apart because Coerce overwrites the descriptor with
            // the type of the value set. SetDouble, Coerce and ThrowTooLongText need the original.
            param.describedType = std::int16_t(var.sqltype & ~1);
            param.describedScale = var.sqlscale;
            param.describedSubtype = var.sqlsubtype;
            param.describedLength = var.sqllen;
            param.data.assign(size_t(std::max<ISC_SHORT>(var.sqllen, 0)) + 2, 0);
            // Marked nullable whatever the server says, so that SetNull works for every marker.
            var.sqltype = ISC_SHORT(param.describedType | 1);
            var.sqldata = param.data.data();
            var.sqlind = &param.indicator;
        }
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the handle is dropped
        // here. The connection's status is left for callers such as Query, which read the server's
        // words from it afterwards.
        DropStatementQuietly(statement_);
        throw;
    }
}

// For callers that bind a whole list: one value too many or too few is refused, with both numbers
// and the text in the error.
void VIBSqlStatement::CheckValueCount(size_t count) const {
    if (count != params_.size())
        throw V_SIMPLE_EXCEPTION(L"Число значений не совпадает с числом параметров запроса.",
                                 std::to_wstring(count) + L" / " + std::to_wstring(params_.size()) +
                                     L". Запрос: " + wideSql_);
}

// Redescribes a marker to the type of the value about to be written and returns its buffer; the
// server converts from there to the column's type. A marker out of range throws std::out_of_range.
char* VIBSqlStatement::Coerce(size_t marker, std::int16_t type, std::int16_t scale, size_t bytes,
                              std::int16_t length) {
    Param& param = params_.at(marker);
    XSQLVAR& var = ibapi::Sqlda(in_)->sqlvar[marker];
    // The buffer only grows, and growing may move it, which is why sqldata is set again below.
    if (param.data.size() < bytes) param.data.assign(bytes, 0);
    var.sqltype = ISC_SHORT(type | 1);
    var.sqlscale = scale;
    var.sqllen = length;
    // A text keeps the character set of a text marker; into anything else it
    // goes as plain bytes for the server to read.
    if (type == SQL_BLOB)
        var.sqlsubtype = param.describedSubtype;
    else if (IsText(type))
        var.sqlsubtype = IsText(param.describedType) ? param.describedSubtype : 0;
    else
        var.sqlsubtype = 0;
    var.sqldata = param.data.data();
    // Cancels an earlier SetNull.
    param.indicator = 0;
    return param.data.data();
}

std::int16_t VIBSqlStatement::GetParamLength(size_t marker) const {
    return params_.at(marker).describedLength;
}

// Only the indicator changes; type and bytes stay as they were, and the next Set method makes the
// marker non-null again.
void VIBSqlStatement::SetNull(size_t marker) { params_.at(marker).indicator = -1; }

void VIBSqlStatement::SetInt32(size_t marker, std::int32_t value) {
    std::memcpy(Coerce(marker, SQL_LONG, 0, sizeof(value), sizeof(value)), &value, sizeof(value));
}

void VIBSqlStatement::SetInt64(size_t marker, std::int64_t value) {
    std::memcpy(Coerce(marker, SQL_INT64, 0, sizeof(value), sizeof(value)), &value, sizeof(value));
}

// For a marker with decimal places the value is sent as a scaled integer, rounded to the column's
// scale: 12.34 at scale -2 becomes 1234 with scale -2. This avoids sending the binary fraction.
// All other markers get a plain double.
void VIBSqlStatement::SetDouble(size_t marker, double value) {
    const Param& param = params_.at(marker);
    if (IsExactNumber(param.describedType) && param.describedScale < 0 && std::isfinite(value)) {
        const double scaled = value * std::pow(10.0, -param.describedScale);
        // Keeps the rounded value inside 64 bits, whose limit is about 9.22e18; a larger one goes
        // as a double.
        if (std::fabs(scaled) < 9.2e18) {
            const std::int64_t exact = std::llround(scaled);
            std::memcpy(Coerce(marker, SQL_INT64, param.describedScale, sizeof(exact), sizeof(exact)), &exact,
                        sizeof(exact));
            return;
        }
    }
    std::memcpy(Coerce(marker, SQL_DOUBLE, 0, sizeof(value), sizeof(value)), &value, sizeof(value));
}

void VIBSqlStatement::SetText(size_t marker, const std::string& value) { SetText(marker, value.data(), value.size()); }

void VIBSqlStatement::SetText(size_t marker, const char* bytes, size_t size) {
    if (size > kMaxText)
        throw V_SIMPLE_EXCEPTION(L"Текст длиннее параметра запроса.",
                                 std::to_wstring(size) + L" > " + std::to_wstring(kMaxText));
    // sqllen counts the text without its 2-byte prefix: "abc" takes 5 bytes and has sqllen 3. The
    // limit of 32765 keeps both numbers within 16 bits.
    char* data = Coerce(marker, SQL_VARYING, 0, size + 2, std::int16_t(size));
    const std::uint16_t count = std::uint16_t(size);
    std::memcpy(data, &count, sizeof(count));
    // As DbTextForServer makes it, written in place.
    char* to = data + sizeof(count);
    // Replaces byte for byte, so the count written above stays right.
    for (size_t i = 0; i < size; ++i) to[i] = static_cast<unsigned char>(bytes[i]) == 0x98 ? '?' : bytes[i];
}

void VIBSqlStatement::SetText(size_t marker, const std::wstring& value) { SetText(marker, WStringToDbText(value)); }

// The number is taken as an ISC_DATE day as it is, with no conversion.
void VIBSqlStatement::SetDate(size_t marker, std::int32_t clientDay) {
    ISC_DATE date = clientDay;
    std::memcpy(Coerce(marker, SQL_TYPE_DATE, 0, sizeof(date), sizeof(date)), &date, sizeof(date));
}

void VIBSqlStatement::SetDate(size_t marker, const std::tm& day) {
    // The client function takes a non-const pointer, so it is given a copy.
    std::tm copy = day;
    ISC_DATE date = 0;
    isc_encode_sql_date(&copy, &date);
    SetDate(marker, std::int32_t(date));
}

void VIBSqlStatement::SetTimestamp(size_t marker, const std::tm& moment) {
    std::tm copy = moment;
    ISC_TIMESTAMP stamp{};
    isc_encode_timestamp(&copy, &stamp);
    std::memcpy(Coerce(marker, SQL_TIMESTAMP, 0, sizeof(stamp), sizeof(stamp)), &stamp, sizeof(stamp));
}

void VIBSqlStatement::SetBlob(size_t marker, const VIBBlob& blob) {
    // Checks the marker first: a wrong index throws before a blob has been written to the
    // database.
    params_.at(marker);
    VIBBlobId id;
    database_->WriteBlob(id, *transaction_, blob);
    // The marker carries only the blob's id; the content was stored by WriteBlob in the
    // statement's transaction.
    std::memcpy(Coerce(marker, SQL_BLOB, 0, sizeof(id), sizeof(id)), &id, sizeof(id));
}

// DSQL_close ends the cursor but keeps the statement prepared, so Execute can run it again. The
// status is local and not examined, so closing never hides an earlier error.
void VIBSqlStatement::CloseCursor() {
    if (!cursorOpen_) return;
    cursorOpen_ = false;
    ISC_STATUS status[20] = {0};
    isc_stmt_handle handle = statement_;
    isc_dsql_free_statement(status, &handle, DSQL_close);
}

// Any cursor and row of the previous run are given up first, even if this run then fails. After a
// SELECT the rows wait in a cursor; a statement with columns of another type, such as one with
// RETURNING, leaves its one row in the buffers for the first Fetch.
void VIBSqlStatement::Execute() {
    std::optional<VQueryTimer> timer;
    // The last argument is true for the first run only, as traced_ is set right after.
    if (timed_) timer.emplace(wideSql_, transaction_->GetHandle(), !traced_);
    traced_ = true;
    // The server refuses to execute a statement whose cursor is still open.
    CloseCursor();
    rowPending_ = false;
    hasRow_ = false;
    database_->CheckTimedStatement(*transaction_, sql_.c_str());
    const VIBDatabase::StatementEffect effect = VIBDatabase::EffectOfType(type_);
    // A statement with columns that is no SELECT gives its one row with the run.
    const bool rowWithRun = !IsSelect() && !columns_.empty();
    // Starts every nullable column as NULL, so one the run does not write can't show a value from
    // the run before.
    if (rowWithRun)
        for (std::int16_t& indicator : indicators_) indicator = -1;
    try {
        database_->RunStatement(*transaction_, &statement_, ibapi::Opaque(in_),
                                rowWithRun ? ibapi::Opaque(out_) : nullptr, effect);
        // Set only after the run has succeeded; after a failure Fetch finds neither a cursor nor a
        // row.
        cursorOpen_ = IsSelect();
        rowPending_ = rowWithRun;
    } catch (const VException& e) {
        // Throws a more exact error if a text value was too long; otherwise it returns and the
        // original goes on.
        ThrowTooLongText(e);
        throw;
    }
}

// Looks for the first text marker whose value is longer than its column and names that column and
// value. Returns without throwing if the error is of another kind or no marker fits.
void VIBSqlStatement::ThrowTooLongText(const VException& e) const {
    // The server refuses a text longer than the column it goes to or is
    // compared with; a quoted literal used to find no row there instead.
    if (e.GetDescription().find(L"truncation") == std::wstring::npos) return;
    const XSQLDA* in = ibapi::Sqlda(const_cast<std::vector<char>&>(in_));
    for (size_t i = 0; i < params_.size(); ++i) {
        const Param& param = params_[i];
        const XSQLVAR& var = in->sqlvar[i];
        if (param.indicator == -1 || (var.sqltype & ~1) != SQL_VARYING || !IsText(param.describedType)) continue;
        // Both lengths are in bytes: a 14-byte value for a marker described with 10 is reported,
        // one of exactly 10 is not.
        if (var.sqllen <= param.describedLength) continue;
        std::uint16_t count = 0;
        std::memcpy(&count, param.data.data(), sizeof(count));
        throw VTooLongValue(L"Значение длиннее поля базы данных.", MarkerField(var, i),
                            DbTextToWString(std::string(param.data.data() + 2, count)), size_t(param.describedLength),
                            __FILE__, __LINE__, i);
    }
}

// Returns true when a row is in the column buffers, which then stay valid until the next Fetch or
// Execute. After the last row, or before any run, it returns false.
bool VIBSqlStatement::Fetch() {
    if (rowPending_) {
        // The row that came with the run is handed out once; the next call finds no cursor and
        // returns false.
        rowPending_ = false;
        hasRow_ = true;
        return true;
    }
    hasRow_ = false;
    if (!cursorOpen_) return false;
    ISC_STATUS status[20] = {0};
    isc_stmt_handle handle = statement_;
    const ISC_STATUS fetched = isc_dsql_fetch(status, &handle, SQLDA_VERSION1, ibapi::Sqlda(out_));
    // 100 is the client library's answer for the end of the rows, not an error.
    if (fetched == 100) {
        CloseCursor();
        return false;
    }
    if (fetched != 0) {
        // CloseCursor uses its own status, so the one from the fetch is still intact for the
        // exception below.
        CloseCursor();
        // With the server's code: a row another transaction holds (a select
        // with lock) is told apart from other failures. Through a server, a
        // text longer than the column it is compared with is refused here,
        // at the first fetch, where the embedded engine refuses it at the run.
        const VServerError failure(kFetchFailed, StatusToWString(status), status, __FILE__, __LINE__);
        ThrowTooLongText(failure);
        throw failure;
    }
    hasRow_ = true;
    return true;
}

// Runs the statement and passes the rows to the handler. SetColumns is called once, before the
// first row and also when there are no rows; a statement without columns does not touch the
// handler.
void VIBSqlStatement::ExecuteInto(VIBDataHandler& handler) {
    Execute();
    if (columns_.empty()) return;
    handler.database = database_.get();
    handler.transaction = transaction_;
    handler.SetColumns(ibapi::Opaque(out_));
    // All rows share one set of buffers, so a handler has to take what it needs during AddRow,
    // before the next Fetch overwrites it.
    std::uint32_t attachment = database_->handle_;
    while (Fetch()) handler.AddRow(ibapi::Opaque(out_), &attachment, transaction_);
}

VIBRecordCounts VIBSqlStatement::GetRecordCounts() const { return ::GetRecordCounts(statement_); }

bool VIBSqlStatement::IsSelect() const {
    return type_ == isc_info_sql_stmt_select || type_ == isc_info_sql_stmt_select_for_upd;
}

size_t VIBSqlStatement::GetColumnCount() const { return columns_.size(); }

// Guards the value getters: the index is checked first, then that the last Fetch delivered a row.
// Without it they would read leftover buffer contents.
size_t VIBSqlStatement::CheckColumn(size_t column) const {
    if (column >= columns_.size()) throw std::out_of_range("column " + std::to_string(column));
    if (!hasRow_) throw V_SIMPLE_EXCEPTION(kFetchFailed, L"Нет текущей строки. Запрос: " + wideSql_);
    return column;
}

// Gives the alias, which the server sets to the column's own name where the query has none. Needs
// no current row.
std::string VIBSqlStatement::GetColumnName(size_t column) const {
    if (column >= columns_.size()) throw std::out_of_range("column " + std::to_string(column));
    const XSQLVAR& var = ibapi::Sqlda(const_cast<std::vector<char>&>(out_))->sqlvar[column];
    return ibapi::FieldName(var.aliasname, var.aliasname_length);
}

bool VIBSqlStatement::IsNull(size_t column) const {
    const XSQLVAR& var = ibapi::Sqlda(const_cast<std::vector<char>&>(out_))->sqlvar[CheckColumn(column)];
    // A column the server describes as not nullable has no indicator and is never NULL.
    return (var.sqltype & 1) && var.sqlind && *var.sqlind == -1;
}

VIBValue VIBSqlStatement::GetValue(size_t column) const {
    std::uint32_t attachment = database_->handle_;
    return GetColumnValue(ibapi::Opaque(const_cast<std::vector<char>&>(out_)), CheckColumn(column), &attachment,
                          transaction_);
}

// NULL reads as 0; a caller that must tell the two apart has to ask IsNull first.
std::int64_t VIBSqlStatement::GetInt64(size_t column) const {
    if (IsNull(column)) return 0;
    return GetValue(column).AsInt64();
}

std::int32_t VIBSqlStatement::GetInt32(size_t column) const {
    const std::int64_t value = GetInt64(column);
    // Refuses a value out of range instead of cutting it: 3000000000 throws, 2147483647 passes.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        throw V_SIMPLE_EXCEPTION(L"Значение не помещается в 32-битное целое.", std::to_wstring(value));
    return std::int32_t(value);
}

double VIBSqlStatement::GetDouble(size_t column) const {
    if (IsNull(column)) return 0.0;
    return GetValue(column).AsDouble();
}

// Text columns come back as the database's own bytes; other types are formatted first and then
// converted to that encoding. NULL and an empty text both give an empty string.
std::string VIBSqlStatement::GetText(size_t column) const {
    if (IsNull(column)) return std::string();
    const VIBValue value = GetValue(column);
    if (value.GetBaseType() == SQL_TEXT) return value.TextValue();
    return WStringToDbText(value.AsString());
}

std::wstring VIBSqlStatement::GetWText(size_t column) const { return DbTextToWString(GetText(column)); }

std::tm VIBSqlStatement::GetTm(size_t column) const {
    // NULL gives a structure of zeros, which is no valid date, as its day of the month is 0.
    if (IsNull(column)) return std::tm{};
    return GetValue(column).AsTm();
}

// The row holds only the blob's id, so the content is read from the server at this call, in the
// statement's transaction. NULL gives an empty blob.
VIBBlob VIBSqlStatement::GetBlob(size_t column) const {
    VIBBlob blob;
    if (IsNull(column)) return blob;
    const XSQLVAR& var = ibapi::Sqlda(const_cast<std::vector<char>&>(out_))->sqlvar[column];
    if ((var.sqltype & ~1) != SQL_BLOB)
        throw V_SIMPLE_EXCEPTION(L"Столбец запроса не BLOB.", DbTextToWString(GetColumnName(column)));
    VIBBlobId id;
    std::memcpy(&id, var.sqldata, sizeof(id));
    database_->ReadBlob(*transaction_, id, blob);
    return blob;
}

// Gives the text followed by the current marker values in order, for messages: "... WHERE A = ?
// AND B = ? [5, 'abc']". The types shown are those of the values set, not those of the columns.
std::wstring VIBSqlStatement::Describe() const {
    std::wstring out = DbTextToWString(sql_);
    if (params_.empty()) return out;
    out += L" [";
    const XSQLDA* in = ibapi::Sqlda(const_cast<std::vector<char>&>(in_));
    for (size_t i = 0; i < params_.size(); ++i) {
        if (i) out += L", ";
        const Param& param = params_[i];
        const XSQLVAR& var = in->sqlvar[i];
        if (param.indicator == -1) {
            out += L"NULL";
            continue;
        }
        VIBValue value;
        value.sqltype = var.sqltype;
        value.sqlscale = var.sqlscale;
        value.sqllen = var.sqllen;
        value.indicator = param.indicator;
        if ((var.sqltype & ~1) == SQL_VARYING) {
            std::uint16_t count = 0;
            std::memcpy(&count, param.data.data(), sizeof(count));
            out += L"'" + DbTextToWString(std::string(param.data.data() + 2, count)) + L"'";
            continue;
        }
        // Takes only sqllen bytes, because the buffer may be larger than the value: a 32-bit
        // number uses 4 bytes of a buffer that held 8.
        value.data.assign(param.data.begin(), param.data.begin() + std::ptrdiff_t(var.sqllen));
        out += value.AsString();
    }
    return out + L"]";
}
