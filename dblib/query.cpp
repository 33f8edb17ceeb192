// Direct queries and the statement primitives of a connection.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/database.h"
#include "dblib/dbtext.h"
#include "dblib/errortexts.h"
#include "dblib/ibapi.h"
#include "dblib/querystats.h"
#include "dblib/recordcounts.h"

namespace {

const wchar_t* const QueryFailed = L"Не удалось выполнить запрос.";
const wchar_t* const NoTransaction = L"Нет активной транзакции.";

// A zeroed descriptor area for n variables, with the column buffers that the
// query allocates for it.
class BufferedArea {
public:
    // Room is made for at least one variable, because the structure itself contains one; with n =
    // 0 the area is still valid and both counts are 0.
    explicit BufferedArea(int n) : bytes_(XSQLDA_LENGTH(std::max(n, 1)), 0) {
        Get()->version = SQLDA_VERSION1;
        // sqln is the capacity and sqld the number of variables in use. Equal counts suit an input
        // area, where the server reads n parameters; Query and ExecuteSQL reset sqld to 0 for
        // output.
        Get()->sqln = ISC_SHORT(n);
        Get()->sqld = ISC_SHORT(n);
    }
    // The pointer stays good for the life of the area, since bytes_ is not resized after the
    // constructor.
    XSQLDA* Get() { return reinterpret_cast<XSQLDA*>(bytes_.data()); }

    // Buffers for every described column. A VARYING column is delivered as
    // such (a 2-byte length and the bytes), so that its value reads back as
    // stored; it keeps its nullable bit, so NULL stays NULL.
    void PrepareOutput() {
        // Must run after a describe, whose sqld, sqltype and sqllen size the buffers. A negative
        // count or length is taken as 0.
        XSQLDA* area = Get();
        data_.assign(size_t(std::max<ISC_SHORT>(area->sqld, 0)), {});
        // Sized in full before the loop: the descriptors keep pointers to the elements, and later
        // growth would move them.
        indicators_.assign(data_.size(), 0);
        for (size_t i = 0; i < data_.size(); ++i) {
            XSQLVAR& var = area->sqlvar[i];
            const size_t length = size_t(std::max<ISC_SHORT>(var.sqllen, 0));
            // The lowest bit of sqltype is the nullable flag, cleared here so that both forms of a
            // type compare equal: 449 becomes 448, SQL_VARYING.
            const int type = var.sqltype & ~1;
            // A VARYING column of length 10 gets 12 bytes, 2 for the length and 10 for the text.
            // Other types get at least one byte, so that sqldata has an address.
            data_[i].assign(type == SQL_TEXT || type == SQL_VARYING ? length + 2 : std::max<size_t>(length, 1), 0);
            var.sqldata = data_[i].data();
            // A column without the nullable bit has no indicator; readers must expect a null
            // sqlind.
            var.sqlind = (var.sqltype & 1) ? &indicators_[i] : nullptr;
        }
    }

private:
    std::vector<char> bytes_;
    std::vector<std::vector<char>> data_;
    std::vector<ISC_SHORT> indicators_;
};

// Serves the methods that prepare a statement and can ask the server for its type. The immediate
// ones have no statement to ask about and go by TextEndsWork.
bool TypeEndsWork(int type) { return type == isc_info_sql_stmt_commit || type == isc_info_sql_stmt_rollback; }

// The first words of a statement, upper-cased, past blanks and comments.
std::vector<std::string> LeadingWords(const std::string& sql, size_t count) {
    // Scanning stops at the first character that starts neither a word, a blank nor a comment, so
    // "SELECT 1, A" gives only SELECT. The result may hold fewer words than asked for, even none.
    std::vector<std::string> words;
    size_t i = 0;
    const size_t n = sql.size();
    while (i < n && words.size() < count) {
        const unsigned char c = static_cast<unsigned char>(sql[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (sql.compare(i, 2, "--") == 0) {
            // The line feed itself is skipped as a blank in the next round. Without one, i becomes
            // npos, which is not below n, and the loop ends.
            i = sql.find('\n', i);
        } else if (sql.compare(i, 2, "/*") == 0) {
            i = sql.find("*/", i + 2);
            // An unclosed comment leaves i at npos and ends the loop; adding 2 to npos would wrap
            // round to the start of the text.
            if (i != std::string::npos) i += 2;
        } else if (std::isalpha(c)) {
            std::string word;
            // A word starts with a letter but may go on with digits and underscores, so RDB_1 is
            // one word.
            while (i < n && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '_'))
                word += char(std::toupper(static_cast<unsigned char>(sql[i++])));
            words.push_back(word);
        } else {
            break;
        }
    }
    return words;
}

// A COMMIT or ROLLBACK statement, retaining or not (ROLLBACK TO SAVEPOINT
// keeps the work before the savepoint).
bool TextEndsWork(const std::string& sql) {
    // Three words are enough for the longest form to be told apart, ROLLBACK WORK TO.
    const std::vector<std::string> words = LeadingWords(sql, 3);
    if (words.empty()) return false;
    if (words[0] == "COMMIT") return true;
    if (words[0] != "ROLLBACK") return false;
    // The optional WORK is stepped over. "ROLLBACK WORK TO SAVEPOINT A" gives next = 2 and finds
    // TO, so the answer is false; "ROLLBACK RETAIN" gives next = 1, finds no TO and ends the work.
    const size_t next = words.size() > 1 && words[1] == "WORK" ? 2 : 1;
    return !(words.size() > next && words[next] == "TO");
}

}  // namespace

void VIBDatabase::CheckStatementText(const char* sql, const char* source, int line) const {
    // Counts the bytes of the text as the caller passed it, before DbTextForServer converts it. A
    // text of exactly MaxStatementLength is accepted.
    if (std::strlen(sql) > MaxStatementLength)
        throw ibapi::LocatedError("Statement too long", source, line);
}

// The checks of a timed statement, after its timer started: the length, then
// an active transaction.
void VIBDatabase::CheckTimedStatement(const VIBTransaction& transaction, const char* sql) const {
    // The location given is this one, so a too long timed statement is reported here, whichever
    // method was called.
    CheckStatementText(sql, __FILE__, __LINE__);
    if (!transaction.IsActive()) throw V_SIMPLE_EXCEPTION(NoTransaction, DbTextToWString(sql));
}

void VIBDatabase::Query(VIBTransaction& transaction, const std::wstring& sql, VIBDataHandler& handler) {
    Query(transaction, WStringToDbText(sql).c_str(), handler);
}

void VIBDatabase::Query(VIBTransaction& transaction, const char* sql, VIBDataHandler& handler) {
    // Comes before the timer, which already converts the text.
    if (!sql) throw DB_NULL_POINTER();
    VQueryTimer timer(DbTextToWString(sql), transaction.handle);
    CheckTimedStatement(transaction, sql);
    const std::string text = DbTextForServer(sql);

    BufferedArea one(1);
    // Prepare and describe write the real column count here; until then no column is in use.
    one.Get()->sqld = 0;
    ibapi::StatementGuard statement;
    // The client calls take handles by address and may change them, so they get copies. After
    // execution FollowTransaction receives the transaction's copy together with what the statement
    // may have done.
    isc_db_handle db = handle_;
    isc_tr_handle tr = transaction.handle;
    isc_dsql_allocate_statement(status_, &db, &statement.handle);
    if (ibapi::Failed(status_)) throw V_RUNTIME_ERROR(GetErrorWText());
    // A length of 0 tells the client that the text ends at its null character.
    isc_dsql_prepare(status_, &tr, &statement.handle, 0, text.c_str(), ibapi::kDialect, one.Get());
    if (ibapi::Failed(status_)) throw V_RUNTIME_ERROR(GetErrorWText());
    const int type = ibapi::StatementType(status_, &statement.handle);
    if (ibapi::Failed(status_)) throw V_RUNTIME_ERROR(GetErrorWText());

    // Whatever is not a plain select is executed without fetching, and the handler receives
    // neither columns nor rows.
    if (type != isc_info_sql_stmt_select) {
        isc_dsql_execute(status_, &tr, &statement.handle, 3, nullptr);
        // Called before the status check, so the transaction object follows the server's handle
        // whether the statement succeeded or failed. The same order is kept in the other executing
        // methods.
        FollowTransaction(transaction, tr, TypeEndsWork(type) ? StatementEffect::EndsWork : StatementEffect::MayChange);
        if (ibapi::Failed(status_)) throw V_SIMPLE_EXCEPTION(QueryFailed, GetErrorWText());
    } else {
        BufferedArea* area = &one;
        std::unique_ptr<BufferedArea> wide;
        // The first area has room for one column. A select of five reports sqld = 5 against sqln =
        // 1, so an area for five is made and the statement described again; a single column needs
        // no second call.
        isc_dsql_describe(status_, &statement.handle, SQLDA_VERSION1, one.Get());
        if (!ibapi::Failed(status_) && one.Get()->sqld > one.Get()->sqln) {
            const ISC_SHORT columns = one.Get()->sqld;
            wide = std::make_unique<BufferedArea>(columns);
            area = wide.get();
            isc_dsql_describe(status_, &statement.handle, SQLDA_VERSION1, area->Get());
        }
        // Executing opens the cursor and delivers no data yet, so the column buffers can wait
        // until it has succeeded.
        if (!ibapi::Failed(status_)) {
            isc_dsql_execute(status_, &tr, &statement.handle, 3, nullptr);
            FollowTransaction(transaction, tr, StatementEffect::ReadsOnly);
        }
        if (ibapi::Failed(status_)) throw V_SIMPLE_EXCEPTION(QueryFailed, GetErrorWText());
        // The buffers must be in place before the first fetch, which writes through the sqldata
        // and sqlind pointers set here.
        area->PrepareOutput();
        if (area->Get()->sqld > 0) {
            // The handler is tied to this connection and transaction before it sees any column or
            // row.
            handler.database = this;
            handler.transaction = &transaction;
            handler.SetColumns(ibapi::Opaque(area->Get()));
            for (;;) {
                // Fetch returns 0 for a row, 100 after the last one and an error otherwise. Each
                // row overwrites the same buffers, so AddRow has to take what it needs before the
                // next round.
                ISC_STATUS fetched = isc_dsql_fetch(status_, &statement.handle, SQLDA_VERSION1, area->Get());
                if (fetched == 100) break;
                if (fetched != 0) throw V_SIMPLE_EXCEPTION(L"Не удалось получить результаты запроса.", GetErrorWText());
                handler.AddRow(ibapi::Opaque(area->Get()), &handle_, &transaction);
            }
        }
    }
    isc_dsql_free_statement(status_, &statement.handle, DSQL_drop);
    if (ibapi::Failed(status_)) throw V_SIMPLE_EXCEPTION(QueryFailed, GetErrorWText());
    // The statement is already dropped; clearing the handle keeps the guard from holding a freed
    // one.
    statement.handle = 0;
}

void VIBDatabase::ExecuteSQL(VIBTransaction& transaction, const std::wstring& sql) {
    ExecuteSQL(transaction, WStringToDbText(sql).c_str());
}

void VIBDatabase::ExecuteSQL(VIBTransaction& transaction, const char* sql) { ExecuteSQL(transaction, sql, nullptr); }

// Works like Query for statements without rows. A select is prepared and dropped but not executed,
// and counts then keeps the caller's values.
void VIBDatabase::ExecuteSQL(VIBTransaction& transaction, const char* sql, VIBRecordCounts* counts) {
    if (!sql) throw DB_NULL_POINTER();
    VQueryTimer timer(DbTextToWString(sql), transaction.handle);
    CheckTimedStatement(transaction, sql);
    const std::string text = DbTextForServer(sql);

    BufferedArea one(1);
    one.Get()->sqld = 0;
    ibapi::StatementGuard statement;
    isc_db_handle db = handle_;
    isc_tr_handle tr = transaction.handle;
    isc_dsql_allocate_statement(status_, &db, &statement.handle);
    // Each step runs only if the one before succeeded, so status_ still holds the first error when
    // the single check below reads it.
    if (!ibapi::Failed(status_)) isc_dsql_prepare(status_, &tr, &statement.handle, 0, text.c_str(), ibapi::kDialect, one.Get());
    int type = 0;
    if (!ibapi::Failed(status_)) type = ibapi::StatementType(status_, &statement.handle);
    if (ibapi::Failed(status_)) throw V_SIMPLE_EXCEPTION(QueryFailed, GetErrorWText());
    if (type != isc_info_sql_stmt_select) {
        isc_dsql_execute(status_, &tr, &statement.handle, 3, nullptr);
        FollowTransaction(transaction, tr, TypeEndsWork(type) ? StatementEffect::EndsWork : StatementEffect::MayChange);
        if (ibapi::Failed(status_)) throw V_RUNTIME_ERROR(GetErrorWText());
        // The counts are asked for by statement handle, so this has to come before the drop.
        if (counts) *counts = GetRecordCounts(statement.handle);
    }
    isc_dsql_free_statement(status_, &statement.handle, DSQL_drop);
    if (ibapi::Failed(status_)) throw V_SIMPLE_EXCEPTION(QueryFailed, GetErrorWText());
    statement.handle = 0;
}

void VIBDatabase::ExecuteImmediate(VIBTransaction& transaction, const std::wstring& sql) {
    ExecuteImmediate(transaction, WStringToDbText(sql).c_str());
}

// Runs the text in one client call with no statement handle. Without a prepared type, its effect
// on the transaction is judged from its leading words.
void VIBDatabase::ExecuteImmediate(VIBTransaction& transaction, const char* sql) {
    if (!sql) throw DB_NULL_POINTER();
    VQueryTimer timer(DbTextToWString(sql), transaction.handle);
    CheckTimedStatement(transaction, sql);
    const std::string text = DbTextForServer(sql);
    isc_db_handle db = handle_;
    isc_tr_handle tr = transaction.handle;
    isc_dsql_execute_immediate(status_, &db, &tr, 0, text.c_str(), ibapi::kDialect, nullptr);
    FollowTransaction(transaction, tr, TextEndsWork(text) ? StatementEffect::EndsWork : StatementEffect::MayChange);
    if (ibapi::Failed(status_)) throw V_SIMPLE_EXCEPTION(QueryFailed, GetErrorWText());
}

void VIBDatabase::ExecuteImmediateRow(VIBTransaction& transaction, const std::wstring& sql,
                                      std::vector<VIBValue>& values) {
    ExecuteImmediateRow(transaction, WStringToDbText(sql).c_str(), values);
}

// Runs one statement with values as its input parameters, values[i] being the parameter at
// position i. The values must stay unchanged until the call returns, as the descriptors point into
// them.
void VIBDatabase::ExecuteImmediateRow(VIBTransaction& transaction, const char* sql, std::vector<VIBValue>& values) {
    if (!sql) throw DB_NULL_POINTER();
    VQueryTimer timer(DbTextToWString(sql), transaction.handle);
    CheckTimedStatement(transaction, sql);
    const std::string text = DbTextForServer(sql);

    BufferedArea in(int(values.size()));
    // Text values go to the server as DbTextForServer makes them, from copies:
    // the caller's buffers stay as they are.
    std::vector<std::string> texts(values.size());
    // texts already has its full size, so the pointers taken from its strings below stay valid up
    // to the execution.
    for (size_t i = 0; i < values.size(); ++i) {
        VIBValue& value = values[i];
        XSQLVAR& var = in.Get()->sqlvar[i];
        var.sqltype = value.sqltype;
        var.sqlscale = value.sqlscale;
        var.sqlsubtype = value.sqlsubtype;
        var.sqllen = value.sqllen;
        // Values other than text are read straight from the caller's buffer; an empty one is
        // passed as a null pointer.
        var.sqldata = value.data.empty() ? nullptr : value.data.data();
        const int type = value.GetBaseType();
        if (!value.data.empty() && (type == SQL_TEXT || type == SQL_VARYING)) {
            // A varying value starts with its 2-byte length, which stays as it is.
            const size_t start = type == SQL_VARYING ? std::min<size_t>(2, value.data.size()) : 0;
            // For a varying value of the bytes 5, 0 and "hello", start is 2: the two length bytes
            // are copied unconverted and only "hello" is converted. Plain text has start 0 and is
            // converted whole.
            texts[i].assign(value.data.begin(), value.data.begin() + std::ptrdiff_t(start));
            texts[i] += DbTextForServer(std::string(value.data.begin() + std::ptrdiff_t(start), value.data.end()));
            var.sqldata = texts[i].data();
        }
        // A value without an indicator passes none.
        var.sqlind = value.indicator ? &*value.indicator : nullptr;
        auto name = [](const std::string& from, ISC_SHORT& length, ISC_SCHAR* to) {
            // The descriptor's names are counted, not null-terminated: a name of 40 bytes is cut
            // to 31 and its length field says 31.
            length = ISC_SHORT(std::min<size_t>(from.size(), 31));
            std::memcpy(to, from.data(), size_t(length));
        };
        name(value.sqlname, var.sqlname_length, var.sqlname);
        name(value.relname, var.relname_length, var.relname);
        name(value.ownname, var.ownname_length, var.ownname);
        name(value.aliasname, var.aliasname_length, var.aliasname);
    }
    isc_db_handle db = handle_;
    isc_tr_handle tr = transaction.handle;
    isc_dsql_execute_immediate(status_, &db, &tr, 0, text.c_str(), ibapi::kDialect, in.Get());
    FollowTransaction(transaction, tr, TextEndsWork(text) ? StatementEffect::EndsWork : StatementEffect::MayChange);
    if (ibapi::Failed(status_)) throw V_SIMPLE_EXCEPTION(QueryFailed, GetErrorWText());
}

void VIBDatabase::AllocateStatement(std::uint32_t* statement) {
    if (!statement) throw DB_NULL_POINTER();
    // A handle that is already set is refused, since overwriting it would lose the statement it
    // stands for.
    if (*statement != 0) throw V_SIMPLE_EXCEPTION(L"Не удалось выделить память под запрос.\nNot NULL.", L"");
    isc_db_handle db = handle_;
    isc_stmt_handle h = 0;
    isc_dsql_allocate_statement(status_, &db, &h);
    // Thrown before the result is stored, so on failure the caller's handle is still 0.
    if (ibapi::Failed(status_)) throw V_SIMPLE_EXCEPTION(L"Не удалось выделить память под запрос.", GetErrorWText());
    *statement = h;
}

void VIBDatabase::PrepareStatement(VIBTransaction& transaction, std::uint32_t* statement, const char* sql,
                                   VIBSqlda* out) {
    // This and the methods below are the single steps of Query for callers that keep a statement:
    // allocate, prepare, describe, execute, free. They start no query timer.
    if (!statement || !sql || !out) throw DB_NULL_POINTER();
    CheckStatementText(sql, __FILE__, __LINE__);
    // Only a text of no characters is refused here; one of blanks goes on to the server.
    if (*sql == 0) throw V_SIMPLE_EXCEPTION(L"Подготовка пустого запроса!.", L"");
    if (!transaction.IsActive()) throw V_SIMPLE_EXCEPTION(NoTransaction, L"");
    const std::string text = DbTextForServer(sql);
    isc_tr_handle tr = transaction.handle;
    isc_stmt_handle h = *statement;
    // The handle is stored back before the status is checked, so the caller's copy is current even
    // when this throws.
    isc_dsql_prepare(status_, &tr, &h, 0, text.c_str(), ibapi::kDialect, ibapi::Sqlda(out));
    *statement = h;
    if (ibapi::Failed(status_)) throw V_SIMPLE_EXCEPTION(L"Не удалось подготовить запрос.", GetErrorWText());
}

void VIBDatabase::Describe(std::uint32_t* statement, VIBSqlda* out) {
    if (!statement || !out) throw DB_NULL_POINTER();
    isc_stmt_handle h = *statement;
    // If the statement has more columns than the area has room for, sqld still gives the full
    // count; the caller must then describe again into a larger area, as Query does.
    isc_dsql_describe(status_, &h, SQLDA_VERSION1, ibapi::Sqlda(out));
    if (ibapi::Failed(status_))
        throw V_SIMPLE_EXCEPTION(L"Не удалось связать выходные параметры запроса.", GetErrorWText());
}

void VIBDatabase::DescribeBind(std::uint32_t* statement, VIBSqlda* in) {
    if (!statement || !in) throw DB_NULL_POINTER();
    isc_stmt_handle h = *statement;
    // The counterpart of Describe for the input parameters, with the same rule about the area's
    // size.
    isc_dsql_describe_bind(status_, &h, SQLDA_VERSION1, ibapi::Sqlda(in));
    if (ibapi::Failed(status_))
        throw V_SIMPLE_EXCEPTION(L"Не удалось связать входные параметры запроса.", GetErrorWText());
}

void VIBDatabase::ExecuteStatement(VIBTransaction& transaction, std::uint32_t* statement, VIBSqlda* in) {
    if (!statement || !in) throw DB_NULL_POINTER();
    if (!transaction.IsActive()) throw V_SIMPLE_EXCEPTION(NoTransaction, L"");
    isc_tr_handle tr = transaction.handle;
    isc_stmt_handle h = *statement;
    isc_dsql_execute(status_, &tr, &h, SQLDA_VERSION1, ibapi::Sqlda(in));
    // Only a handle is known here, not the text or type, so the statement is taken as one that may
    // change data.
    FollowTransaction(transaction, tr, StatementEffect::MayChange);
    if (ibapi::Failed(status_)) throw V_SIMPLE_EXCEPTION(QueryFailed, GetErrorWText());
}

void VIBDatabase::OpenCursor(VIBTransaction& transaction, std::uint32_t* statement, VIBSqlda* in) {
    if (!statement || !in) throw DB_NULL_POINTER();
    if (!transaction.IsActive()) throw V_SIMPLE_EXCEPTION(NoTransaction, L"");
    isc_tr_handle tr = transaction.handle;
    isc_stmt_handle h = *statement;
    // The same client call as in ExecuteStatement: for a select, executing opens the cursor. The
    // difference is the effect reported, which is reading only.
    isc_dsql_execute(status_, &tr, &h, SQLDA_VERSION1, ibapi::Sqlda(in));
    FollowTransaction(transaction, tr, StatementEffect::ReadsOnly);
    if (ibapi::Failed(status_)) throw V_SIMPLE_EXCEPTION(QueryFailed, GetErrorWText());
}

void VIBDatabase::ExecuteStatement2(VIBTransaction& transaction, std::uint32_t* statement, VIBSqlda* in,
                                    VIBSqlda* out) {
    if (!statement || !in || !out) throw DB_NULL_POINTER();
    if (!transaction.IsActive()) throw V_SIMPLE_EXCEPTION(NoTransaction, L"");
    isc_tr_handle tr = transaction.handle;
    isc_stmt_handle h = *statement;
    // The result row is delivered by the execution itself, without a fetch, so the buffers of out
    // must be attached before the call.
    isc_dsql_execute2(status_, &tr, &h, SQLDA_VERSION1, ibapi::Sqlda(in), ibapi::Sqlda(out));
    FollowTransaction(transaction, tr, StatementEffect::MayChange);
    if (ibapi::Failed(status_)) throw V_SIMPLE_EXCEPTION(QueryFailed, GetErrorWText());
}

void VIBDatabase::FreeStatement(std::uint32_t* statement) {
    if (!statement) throw DB_NULL_POINTER();
    isc_stmt_handle h = *statement;
    // DSQL_drop releases the statement altogether, not just its cursor. The caller's handle is
    // updated only on success.
    isc_dsql_free_statement(status_, &h, DSQL_drop);
    if (ibapi::Failed(status_))
        throw V_SIMPLE_EXCEPTION(L"Не удалось освободить память из-под запроса.", GetErrorWText());
    *statement = h;
}
