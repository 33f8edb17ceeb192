#pragma once
// The connection to one database on a Firebird server, and everything that
// runs on it: transactions, direct queries and statement primitives.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dblib/connection/datahandler.h"
#include "dblib/connection/transaction.h"

class VIBBlob;
struct VIBBlobId;
struct VIBRecordCounts;

// Whether the script runner commits retaining after every structure statement
// (CREATE, ALTER, DROP, ...), so that the script's later statements can use
// what it made. The program's creation and update scripts ask for it; a
// user's script run in the window's transaction does not, so that it never
// commits the user's unsaved edits behind their back.
enum class VScriptCommits { None, AfterStructureStatements };

class VIBDatabase {
public:
    // The role and the client character set of every attachment.
    static constexpr const char* Role = "RDB$ADMIN";
    static constexpr const char* Charset = "WIN1251";
    // Statement texts longer than this are refused.
    static constexpr size_t MaxStatementLength = 65536;

    VIBDatabase();
    // Checks and stores the parameters; does not connect.
    VIBDatabase(const char* server, const char* path, const char* user, const char* password);
    // Disconnects; never throws.
    ~VIBDatabase();
    VIBDatabase(const VIBDatabase&) = delete;
    VIBDatabase& operator=(const VIBDatabase&) = delete;

    bool IsConnected() const { return handle_ != 0; }
    // The status text of the connection's last client call (database text).
    std::string GetErrorText() const;
    std::wstring GetErrorWText() const;
    // "server:path", or the path alone when there is no server.
    std::string GetConnectionString() const;
    const std::string& GetServer() const { return server_; }
    const std::string& GetDatabasePath() const { return path_; }
    const std::string& GetUserName() const { return user_; }
    const std::string& GetRole() const { return role_; }
    const std::string& GetCharsetName() const { return charset_; }

    // Connection life. Open, Connect and Create classify the server's version
    // first and refuse Firebird 2.1; an empty server, path, user or password
    // makes Connect log (unless silent) and return without connecting. Open
    // and Create disconnect a connected database first (Disconnect).
    void Open(const char* server, const char* path, const char* user, const char* password, bool silent);
    void Connect(bool silent);
    // The attachment itself, with the stored parameters.
    void Attach(bool silent);
    // A second attachment to the same database as the same user, with this
    // connection's parameters, for work that must outlive a reconnection of
    // this one; thrown as Attach throws.
    std::shared_ptr<VIBDatabase> AttachAnother() const;
    // Create makes the file as the administrator and attaches as the user; a
    // step after the file was made that fails (the grant, the attach as the
    // user, a refused login among them) removes it (RemoveUnfinished) and
    // throws VSimpleException "Не удалось создать БД <server:path>." with the
    // failure's text, and why the file stays when it does. A refused creation
    // throws the same with the server's text and leaves nothing.
    void Create(const char* server, const char* path, const char* user, const char* password);
    void CreateDatabase();
    // Drops the database through this attachment: the server deletes the
    // file, and the transactions still open go with it. Nothing when not
    // attached. Throws VSimpleException "Не удалось удалить БД." with the
    // server's text; the attachment then stays.
    void Drop();
    // After a creation that could not be finished: drops the database through
    // this attachment where it still holds one, then has its server remove
    // what is left (RemoveUnfinishedDatabase, dblib/services/databasefile.h).
    // An empty text when the server finds no file, else "\nФайл БД
    // <server:path> создан не до конца и не удалён: " and the reason. Never
    // throws.
    std::wstring RemoveUnfinished() noexcept;
    // Whether the server went away under the attachment: a question asked
    // over it (isc_database_info) fails because the connection broke or the
    // server shut down. False when not attached. Never throws.
    bool LostServer() const noexcept;
    // Rolls back every open transaction, detaches and reports the statement
    // statistics; nothing when not attached.
    void Disconnect();

    // Transactions. The object StartTransaction gives owns the transaction
    // and rolls it back when it goes uncommitted.
    [[nodiscard]] VIBTransaction StartTransaction();
    void Commit(VIBTransaction& transaction);
    void CommitRetaining(VIBTransaction& transaction);
    // A failed commit is logged and the transaction rolled back.
    void TryCommit(VIBTransaction& transaction);
    void Rollback(VIBTransaction& transaction);
    // The transaction's number in decimal.
    std::string GetTransactionInfo(const VIBTransaction& transaction);
    size_t GetOpenTransactionCount() const { return open_.size(); }
    std::uint64_t GetMaxOpenTransactions() const { return maxOpen_; }

    // Direct queries: each prepares, runs and frees one statement of the
    // statement type (VIBSqlStatement) and is timed and logged at every run.
    // Narrow SQL texts are database text (Windows-1251); a byte 0x98 goes to
    // the server as "?". A COMMIT or ROLLBACK statement ends the transaction
    // as Commit and Rollback do: its handle becomes 0 and the connection no
    // longer counts it; the RETAIN forms keep it open with its changed flag
    // cleared. The server's refusals keep their old forms: a text Query cannot
    // prepare throws std::runtime_error with the server's words, its failed
    // run VSimpleException "Не удалось выполнить запрос."; a text ExecuteSQL
    // cannot prepare throws that VSimpleException, its failed run
    // std::runtime_error with the server's words.
    // Query gives the rows of a SELECT to the handler; any other statement
    // runs without rows (the outputs of EXECUTE PROCEDURE and of RETURNING
    // are not read).
    void Query(VIBTransaction& transaction, const char* sql, VIBDataHandler& handler);
    void Query(VIBTransaction& transaction, const std::wstring& sql, VIBDataHandler& handler);
    // Runs a statement that is not a SELECT; a SELECT is only prepared.
    void ExecuteSQL(VIBTransaction& transaction, const char* sql);
    void ExecuteSQL(VIBTransaction& transaction, const std::wstring& sql);
    // ExecuteSQL that also gives the records the statement itself read,
    // inserted, updated and deleted (recordcounts.cpp); a SELECT runs nothing
    // and counts nothing.
    VIBRecordCounts ExecuteSQLCounted(VIBTransaction& transaction, const std::wstring& sql);
    // Executes a text without values and results at once (DDL, SAVEPOINT,
    // the statements of a script), also one the server cannot prepare.
    void ExecuteImmediate(VIBTransaction& transaction, const char* sql);
    void ExecuteImmediate(VIBTransaction& transaction, const std::wstring& sql);

    // Statement primitives: one client call each; the caller owns the handle
    // and the descriptor areas. A prepared statement that ends the
    // transaction closes it as above; one that commits or rolls back
    // retaining leaves the changed flag set, since its kind is not known here
    // (VIBSqlStatement knows it and clears the flag).
    void AllocateStatement(std::uint32_t* statement);
    void PrepareStatement(VIBTransaction& transaction, std::uint32_t* statement, const char* sql, VIBSqlda* out);
    void Describe(std::uint32_t* statement, VIBSqlda* out);
    void DescribeBind(std::uint32_t* statement, VIBSqlda* in);
    void ExecuteStatement(VIBTransaction& transaction, std::uint32_t* statement, VIBSqlda* in);
    // Executes a SELECT for fetching; the transaction's changed flag stays.
    void OpenCursor(VIBTransaction& transaction, std::uint32_t* statement, VIBSqlda* in);
    void ExecuteStatement2(VIBTransaction& transaction, std::uint32_t* statement, VIBSqlda* in, VIBSqlda* out);
    void FreeStatement(std::uint32_t* statement);

    // Prepares the statement without running it and drops it again (prepare.cpp):
    // throws with the server's text when it does not compile against the
    // database. Returns the SQL types (nullable bit cleared) of its result
    // columns; none for a statement that returns no rows.
    std::vector<std::int16_t> CheckStatement(VIBTransaction& transaction, const std::wstring& sql);

    // Helper queries on the service tables (helperqueries.cpp): each fact in a
    // transaction of its own.
    std::int32_t GetDatabaseVersion();
    std::int32_t GetDaysSinceBackup();
    std::int32_t GetDaysSinceCheck();
    bool IsBackupDue(std::int32_t allowedDays);
    bool IsCheckDue(std::int32_t allowedDays);
    std::wstring GetCharset();

    // Blobs (blob.cpp): reads the whole BLOB into the given content, replacing
    // it; creates a BLOB with the content and returns its identifier (also
    // through id).
    void ReadBlob(VIBTransaction& transaction, const VIBBlobId& id, VIBBlob& blob);
    VIBBlobId WriteBlob(VIBBlobId& id, VIBTransaction& transaction, const VIBBlob& blob);

    // SQL scripts (script.cpp), run in the caller's transaction; the runner
    // commits only when asked to (see VScriptCommits). A COMMIT or ROLLBACK
    // statement of the script ends that transaction, and the runner goes on
    // in a fresh one started into the same value, which the caller commits
    // or rolls back at the end as usual.
    void ExecuteScriptFile(VIBTransaction& transaction, const char* path, bool stopOnError,
                           VScriptCommits commits = VScriptCommits::None);
    void ExecuteScript(VIBTransaction& transaction, const std::wstring& script, bool stopOnError,
                       VScriptCommits commits = VScriptCommits::None);

private:
    // Reads the attachment handle for the blobs of the rows it fetches and
    // runs its statement with the effect of its kind.
    friend class VIBSqlStatement;

    void CheckParameters(const char* server, const char* path, const char* user, const char* password,
                         const wchar_t* passwordMessage, const char* source, int line) const;
    void StoreParameters(const char* server, const char* path, const char* user, const char* password);
    void ExecuteSQL(VIBTransaction& transaction, const char* sql, VIBRecordCounts* counts);
    void CheckStatementText(const char* sql, const char* source, int line) const;
    void CheckTimedStatement(const VIBTransaction& transaction, const char* sql) const;
    // The attachment is over: its transactions no longer reach the connection.
    void EndAttachment() noexcept;
    // Lets go of an attachment the server ended (RemoveUnfinished): its
    // transactions and the attachment itself are given up, whatever the
    // client answers.
    void LetGo() noexcept;

    // What an executed statement does to its transaction's data.
    enum class StatementEffect { ReadsOnly, MayChange, EndsWork };
    // Called after every client call that executes a statement with the
    // transaction's handle passed by address. A COMMIT or ROLLBACK statement
    // closes the transaction and sets that handle to 0 (their RETAIN forms
    // keep it); the transaction value and the open set take over whatever
    // handle the call left. A successful call (by the connection's status
    // vector) then marks the transaction changed, or unchanged when the
    // statement committed or rolled back its work.
    void FollowTransaction(VIBTransaction& transaction, std::uint32_t handle, StatementEffect effect);
    // The effect of a prepared statement of the server's type
    // (isc_info_sql_stmt_*).
    static StatementEffect EffectOfType(int type);
    // Executes a prepared statement with the given effect on its transaction;
    // out, when given, receives the single row of a statement that gives one.
    void RunStatement(VIBTransaction& transaction, std::uint32_t* statement, VIBSqlda* in, VIBSqlda* out,
                      StatementEffect effect);

    std::string server_;
    std::string path_;
    std::string user_;
    std::string password_;
    std::string role_;
    std::string charset_;
    std::uint32_t handle_ = 0;
    std::intptr_t status_[20] = {0};
    std::set<std::uint32_t> open_;
    std::uint64_t maxOpen_ = 0;
    // What the transactions of this attachment reach their connection by.
    std::shared_ptr<VIBDatabase*> attachment_;
};

// The connection as a statement takes it, for work that only has a
// reference: the caller keeps the connection alive while the statement lives.
inline std::shared_ptr<VIBDatabase> BorrowedDatabase(VIBDatabase& database) {
    return std::shared_ptr<VIBDatabase>(std::shared_ptr<VIBDatabase>(), &database);
}

// Reconnects as the administrator, recomputes every index's statistics and
// reconnects as the program's own user, also when a step fails.
void RecomputeIndexStatistics(std::shared_ptr<VIBDatabase> database);
