// Direct queries, thin forms of the statement type, and the statement
// primitives of a connection.
#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/client/errortexts.h"
#include "dblib/client/ibapi.h"
#include "dblib/client/servererror.h"
#include "dblib/connection/database.h"
#include "dblib/connection/querystats.h"
#include "dblib/statements/recordcounts.h"
#include "dblib/statements/sqlstatement.h"
#include "dblib/text/dbtext.h"

namespace {

// ExecuteSQL compares a caught message with this text to recognise a failure of the run, so
// RunStatement has to throw exactly this constant.
const wchar_t* const QueryFailed = L"Не удалось выполнить запрос.";
const wchar_t* const NoTransaction = L"Нет активной транзакции.";

// The first words of a statement, upper-cased, past blanks and comments.
std::vector<std::string> LeadingWords(const std::string& sql, size_t count) {
    std::vector<std::string> words;
    size_t i = 0;
    const size_t n = sql.size();
    // A comment without an end sets i to npos, the largest size_t, so this condition stops the
    // loop and the words found so far are returned.
    while (i < n && words.size() < count) {
        const unsigned char c = static_cast<unsigned char>(sql[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (sql.compare(i, 2, "--") == 0) {
            // Stops on the line break itself, which the next pass skips as a blank.
            i = sql.find('\n', i);
        } else if (sql.compare(i, 2, "/*") == 0) {
            i = sql.find("*/", i + 2);
            if (i != std::string::npos) i += 2;
        } else if (std::isalpha(c)) {
            std::string word;
            while (i < n && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '_'))
                word += char(std::toupper(static_cast<unsigned char>(sql[i++])));
            words.push_back(word);
        } else {
            // Any other character, such as a quote, a digit or a bracket, ends the search, so
            // fewer words than asked for may come back.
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
    // WORK is optional and shifts the place of TO. "ROLLBACK WORK TO SAVEPOINT A" gives next = 2
    // and finds TO there, so the work goes on; "ROLLBACK RETAIN" gives next = 1, finds no TO and
    // counts as ending the work.
    const size_t next = words.size() > 1 && words[1] == "WORK" ? 2 : 1;
    return !(words.size() > next && words[next] == "TO");
}

// The server refused to allocate or prepare the text; the connection's
// status still holds its words.
bool RefusedByServer(const VException& e) {
    // The match is on the whole message, so these texts must stay equal to those thrown by
    // AllocateStatement, PrepareStatement and VIBSqlStatement::Prepare. The "Not NULL" refusal of
    // AllocateStatement has a longer message and does not match.
    return e.GetMessage() == L"Не удалось подготовить запрос." || e.GetMessage() == L"Не удалось выделить память под запрос.";
}

}  // namespace

// Counts the bytes before the terminating zero; a text of exactly MaxStatementLength bytes passes.
// The source and line are those of the caller, so that the error points there.
void VIBDatabase::CheckStatementText(const char* sql, const char* source, int line) const {
    if (std::strlen(sql) > MaxStatementLength)
        throw ibapi::LocatedError("Statement too long", source, line);
}

// The checks of a timed statement, after its timer started: the length, then
// an active transaction.
void VIBDatabase::CheckTimedStatement(const VIBTransaction& transaction, const char* sql) const {
    CheckStatementText(sql, __FILE__, __LINE__);
    if (!transaction.IsActive()) throw V_SIMPLE_EXCEPTION(NoTransaction, DbTextToWString(sql));
}

void VIBDatabase::Query(VIBTransaction& transaction, const std::wstring& sql, VIBDataHandler& handler) {
    Query(transaction, WStringToDbText(sql).c_str(), handler);
}

// Prepares the text as a VIBSqlStatement and feeds the rows of a SELECT to the handler. Any other
// statement is run without the handler being called.
void VIBDatabase::Query(VIBTransaction& transaction, const char* sql, VIBDataHandler& handler) {
    if (!sql) throw DB_NULL_POINTER();
    VQueryTimer timer(DbTextToWString(sql), transaction.handle_);
    CheckTimedStatement(transaction, sql);
    // The optional lets the statement be built inside the try block and still be used after it.
    std::optional<VIBSqlStatement> statement;
    try {
        statement.emplace(BorrowedDatabase(*this), transaction, sql);
    } catch (const VException& e) {
        if (!RefusedByServer(e)) throw;
        // The failed constructor drops its handle with a separate status, so the connection's
        // status still holds the refusal that GetErrorWText reads here.
        throw V_RUNTIME_ERROR(GetErrorWText());
    }
    // The timer above already covers the whole call; without this Execute would start a second one
    // for the same text.
    statement->SetTimed(false);
    if (statement->IsSelect())
        statement->ExecuteInto(handler);
    else
        statement->Execute();
}

void VIBDatabase::ExecuteSQL(VIBTransaction& transaction, const std::wstring& sql) {
    ExecuteSQL(transaction, WStringToDbText(sql).c_str());
}

void VIBDatabase::ExecuteSQL(VIBTransaction& transaction, const char* sql) { ExecuteSQL(transaction, sql, nullptr); }

// Both a refused prepare and a failed run are rethrown in another form: the first as a simple
// exception under QueryFailed, the second as a runtime error that carries only the server's
// description. Errors with other messages pass through unchanged.
void VIBDatabase::ExecuteSQL(VIBTransaction& transaction, const char* sql, VIBRecordCounts* counts) {
    if (!sql) throw DB_NULL_POINTER();
    VQueryTimer timer(DbTextToWString(sql), transaction.handle_);
    CheckTimedStatement(transaction, sql);
    std::optional<VIBSqlStatement> statement;
    try {
        statement.emplace(BorrowedDatabase(*this), transaction, sql);
    } catch (const VException& e) {
        if (!RefusedByServer(e)) throw;
        throw V_SIMPLE_EXCEPTION(QueryFailed, GetErrorWText());
    }
    // A SELECT is prepared, and so checked by the server, but not run; counts then keeps what the
    // caller had in it.
    if (statement->IsSelect()) return;
    statement->SetTimed(false);
    try {
        statement->Execute();
    } catch (const VException& e) {
        if (e.GetMessage() != QueryFailed) throw;
        throw V_RUNTIME_ERROR(e.GetDescription());
    }
    // The counts belong to the last execution of this handle, so they are read while the statement
    // still exists.
    if (counts) *counts = statement->GetRecordCounts();
}

void VIBDatabase::ExecuteImmediate(VIBTransaction& transaction, const std::wstring& sql) {
    ExecuteImmediate(transaction, WStringToDbText(sql).c_str());
}

// Sends the text in one call with no prepared handle, so there is no statement type to ask for;
// whether it ends the transaction is judged from its leading words by TextEndsWork.
void VIBDatabase::ExecuteImmediate(VIBTransaction& transaction, const char* sql) {
    if (!sql) throw DB_NULL_POINTER();
    VQueryTimer timer(DbTextToWString(sql), transaction.handle_);
    CheckTimedStatement(transaction, sql);
    const std::string text = DbTextForServer(sql);
    isc_db_handle db = handle_;
    isc_tr_handle tr = transaction.handle_;
    isc_dsql_execute_immediate(status_, &db, &tr, 0, text.c_str(), ibapi::kDialect, nullptr);
    // Comes before the failure test, so that the transaction object is brought up to date with the
    // handle the call left in tr even when the statement failed.
    FollowTransaction(transaction, tr, TextEndsWork(text) ? StatementEffect::EndsWork : StatementEffect::MayChange);
    if (ibapi::Failed(status_)) throw VServerError(QueryFailed, GetErrorWText(), status_, __FILE__, __LINE__);
}

// The caller's handle must be 0 on entry: overwriting a live one would lose the only means to free
// it. It is written only after the server has succeeded.
void VIBDatabase::AllocateStatement(std::uint32_t* statement) {
    if (!statement) throw DB_NULL_POINTER();
    if (*statement != 0) throw V_SIMPLE_EXCEPTION(L"Не удалось выделить память под запрос.\nNot NULL.", L"");
    isc_db_handle db = handle_;
    isc_stmt_handle h = 0;
    isc_dsql_allocate_statement(status_, &db, &h);
    if (ibapi::Failed(status_)) throw V_SIMPLE_EXCEPTION(L"Не удалось выделить память под запрос.", GetErrorWText());
    *statement = h;
}

// Compiles the text into an allocated handle and describes its columns into out. If out has too
// little room, its sqld still gives the full count, and the caller has to call Describe with a
// larger area.
void VIBDatabase::PrepareStatement(VIBTransaction& transaction, std::uint32_t* statement, const char* sql,
                                   VIBSqlda* out) {
    if (!statement || !sql || !out) throw DB_NULL_POINTER();
    CheckStatementText(sql, __FILE__, __LINE__);
    if (*sql == 0) throw V_SIMPLE_EXCEPTION(L"Подготовка пустого запроса!.", L"");
    if (!transaction.IsActive()) throw V_SIMPLE_EXCEPTION(NoTransaction, L"");
    const std::string text = DbTextForServer(sql);
    isc_tr_handle tr = transaction.handle_;
    isc_stmt_handle h = *statement;
    isc_dsql_prepare(status_, &tr, &h, 0, text.c_str(), ibapi::kDialect, ibapi::Sqlda(out));
    *statement = h;
    // VServerError takes the status vector along, so callers can read the engine's code and names,
    // which VIBSqlStatement::Prepare does.
    if (ibapi::Failed(status_))
        throw VServerError(L"Не удалось подготовить запрос.", GetErrorWText(), status_, __FILE__, __LINE__);
}

void VIBDatabase::Describe(std::uint32_t* statement, VIBSqlda* out) {
    if (!statement || !out) throw DB_NULL_POINTER();
    isc_stmt_handle h = *statement;
    isc_dsql_describe(status_, &h, SQLDA_VERSION1, ibapi::Sqlda(out));
    if (ibapi::Failed(status_))
        throw V_SIMPLE_EXCEPTION(L"Не удалось связать выходные параметры запроса.", GetErrorWText());
}

// The counterpart of Describe for the "?" markers: it fills in the type, scale and length the
// server expects for each value.
void VIBDatabase::DescribeBind(std::uint32_t* statement, VIBSqlda* in) {
    if (!statement || !in) throw DB_NULL_POINTER();
    isc_stmt_handle h = *statement;
    isc_dsql_describe_bind(status_, &h, SQLDA_VERSION1, ibapi::Sqlda(in));
    if (ibapi::Failed(status_))
        throw V_SIMPLE_EXCEPTION(L"Не удалось связать входные параметры запроса.", GetErrorWText());
}

// Tells FollowTransaction what a run may do to the transaction. Types not listed, among them
// procedures and data definition, count as a possible change, so an unknown type is not mistaken
// for a read.
VIBDatabase::StatementEffect VIBDatabase::EffectOfType(int type) {
    switch (type) {
        case isc_info_sql_stmt_select:
        case isc_info_sql_stmt_select_for_upd: return StatementEffect::ReadsOnly;
        case isc_info_sql_stmt_commit:
        case isc_info_sql_stmt_rollback: return StatementEffect::EndsWork;
        default: return StatementEffect::MayChange;
    }
}

// The one place where prepared statements are run. in is required even for a statement without
// markers. out is given only when the single row comes back with the run; the rows of a cursor are
// fetched afterwards.
void VIBDatabase::RunStatement(VIBTransaction& transaction, std::uint32_t* statement, VIBSqlda* in, VIBSqlda* out,
                               StatementEffect effect) {
    if (!statement || !in) throw DB_NULL_POINTER();
    if (!transaction.IsActive()) throw V_SIMPLE_EXCEPTION(NoTransaction, L"");
    isc_tr_handle tr = transaction.handle_;
    isc_stmt_handle h = *statement;
    if (out)
        isc_dsql_execute2(status_, &tr, &h, SQLDA_VERSION1, ibapi::Sqlda(in), ibapi::Sqlda(out));
    else
        isc_dsql_execute(status_, &tr, &h, SQLDA_VERSION1, ibapi::Sqlda(in));
    // Called before the failure test, as in ExecuteImmediate, so a failed run is followed too.
    FollowTransaction(transaction, tr, effect);
    if (ibapi::Failed(status_)) throw VServerError(QueryFailed, GetErrorWText(), status_, __FILE__, __LINE__);
}

void VIBDatabase::ExecuteStatement(VIBTransaction& transaction, std::uint32_t* statement, VIBSqlda* in) {
    RunStatement(transaction, statement, in, nullptr, StatementEffect::MayChange);
}

// Makes the same server call as ExecuteStatement but reports it as a read, so it is meant for a
// SELECT only.
void VIBDatabase::OpenCursor(VIBTransaction& transaction, std::uint32_t* statement, VIBSqlda* in) {
    RunStatement(transaction, statement, in, nullptr, StatementEffect::ReadsOnly);
}

void VIBDatabase::ExecuteStatement2(VIBTransaction& transaction, std::uint32_t* statement, VIBSqlda* in,
                                    VIBSqlda* out) {
    // RunStatement takes a null out as a run without a row, so a missing area has to be refused
    // here.
    if (!out) throw DB_NULL_POINTER();
    RunStatement(transaction, statement, in, out, StatementEffect::MayChange);
}

// DSQL_drop releases the statement itself, not just its cursor, so it must be prepared anew before
// further use. On failure the caller's handle keeps its value.
void VIBDatabase::FreeStatement(std::uint32_t* statement) {
    if (!statement) throw DB_NULL_POINTER();
    isc_stmt_handle h = *statement;
    isc_dsql_free_statement(status_, &h, DSQL_drop);
    if (ibapi::Failed(status_))
        throw V_SIMPLE_EXCEPTION(L"Не удалось освободить память из-под запроса.", GetErrorWText());
    *statement = h;
}
