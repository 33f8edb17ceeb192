#pragma once
// Database files as their server sees them: where a request's file lies, what
// a file holds (its header page, or the server's answer where this process may
// not read it), whether the server finds it, and its removal through the
// server.
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

class VIBService;

// The statement that ends every attachment to the database but the one that
// runs it, and the one that reads the database's shut-down mode.
namespace dbsql {
extern const char* const kEndOtherAttachments;
extern const char* const kShutdownMode;
}

// A file as a request to a server names it: "host:/path", "host/port:/path"
// and "[::1]:/path" lie on that host, any other text (a path, an alias, "C:x")
// on the server the request goes to.
struct VServerFile {
    std::string host;
    std::string path;
};
VServerFile LocateServerFile(const std::string& server, const std::string& text);

// Page 0 of a database file is its header page: the page type 1 in byte 0,
// the page size in the two bytes from 16 and the on-disk structure version in
// the two bytes from 18, little-endian. These bytes say that a file is a
// database: type 1, a page size that is a power of two from 1024 to 32768,
// and a structure version other than 0 (the server zeroes it when it drops a
// database).
constexpr size_t DatabaseHeaderBytes = 20;
bool IsDatabaseHeader(const std::string& firstBytes);

enum class VFileContent {
    // No file at the path.
    Missing,
    // A database file.
    Database,
    // A file that is not a database.
    Other,
    // Neither this process nor the server could tell.
    Unknown,
};

// What the file holds. A file of this machine's server that this process may
// read is judged by its first bytes (IsDatabaseHeader); a path this process
// finds nothing at is Missing. Any other (a file or folder of the server's own
// user, a remote server's file) is judged by the server's answer to an attach
// as the administrator, without the database's triggers: an attachment, a
// database shut down, or one of another structure version, is a Database; "not a valid
// database" or a dropped database's zeroed header is Other; "no such file" is
// Missing; any other answer is Unknown. Never throws.
VFileContent FindFileContent(const VServerFile& file);

// Who shut a database down, as its server tells the administrator in the
// database's header page: the program's maintenance shutdown (multi-user
// maintenance, the mode of MakeShutdownRequest) that a killed repair or
// check leaves (or a running one the server is not seen at work on: see
// ServerWorksOn), or the administrator's own (single-user maintenance or full
// shutdown). An administrator's multi-user maintenance is taken as the
// program's.
enum class VShutdown {
    Online,
    Maintenance,
    Administrator,
    // The server said nothing of it (it could not be asked, or named another
    // mode).
    Unknown,
    // The maintenance shutdown of a repair or check that is running: the
    // server is seen at work on the database (LookAtShutdown).
    Running,
};
// The header's attributes line of a database shut down or in maintenance
// ("Attributes  force write, multi-user maintenance"), as the server's
// header page statistics give it; an empty text for a database online. The
// server reads the header without an attachment to the database, so that
// the look fails no one's work on it (a mend or a backup of a damaged
// database that starts only where no other attachment is there). serverFile,
// where given, gets the file as the server names it (its statistics'
// "Database" line: the path expanded, links resolved, an alias replaced by
// its file). Throws std::runtime_error "Сервер не открывает базу данных
// <path>: ..." where the server cannot open it.
std::string ShutdownAttributes(VIBService& service, const std::string& databasePath,
                               std::string* serverFile = nullptr);
// The shut-down an attributes line tells.
VShutdown ShutdownOfAttributes(const std::string& attributes);
// The shut-down of the database as its server tells the administrator
// (ShutdownAttributes through a service of its own, serverFile as there);
// Unknown, logged as a detail, where it cannot be asked (a file the server
// may not read). Never throws.
VShutdown FindShutdown(const std::string& server, const std::string& path, std::string* serverFile = nullptr);

// The databases the server has in use (attached to by anyone, a service's
// action among them), by the names it gives them (its own expansion of the
// path: links resolved, an alias replaced by its file), read from its answer
// to isc_info_svc_svr_db_info; what an answer cut short names, or nothing
// for an answer of another item.
std::vector<std::string> DatabasesInUse(const char* answer, size_t size);

// Whether the server works on the database at some moment of the watch,
// which lasts `watch` by the clock (ServiceCalls().Now()) however long each
// answer takes: its service manager is asked as the administrator for its
// list of the databases in use (DatabasesInUse), so that asking attaches to
// no database, kWorkWatchPause after each answer, until the watch is over
// (once at least). A repair's or check's every step (its shut-down, mend,
// validation, backup) is an attachment, the moments between them are short;
// a running action whose next step the server starts later than the watch
// lasts is not seen, and is taken for a killed one's maintenance.
// The file is found by the name the server gives it (serverFile, or
// FindShutdown's where that is empty). A server that does not answer (the
// administrator's login refused) is never seen at work (logged). Stops at
// the first sighting. Never throws.
constexpr std::chrono::milliseconds kWorkWatch{2000};
constexpr std::chrono::milliseconds kWorkWatchPause{10};
bool ServerWorksOn(const std::string& server, const std::string& path, std::string serverFile = std::string(),
                   std::chrono::milliseconds watch = kWorkWatch);

// The shut-down of the database (FindShutdown); the maintenance shut-down
// that the server is seen at work on (ServerWorksOn, unless watch is off) is
// Running. Asks without an attachment to the database. Never throws.
VShutdown LookAtShutdown(const std::string& server, const std::string& path, bool watch = true);

// The sentence of a database that is shut down: by whom and what brings it
// back ("Исправить ошибки БД" for the program's maintenance shutdown, the
// server's administrator for his), or that a repair or check works on it
// (Running).
std::wstring ShutdownSentence(const std::string& path, VShutdown shutdown);

// Deletes a database file through its server (a bare path through the
// embedded engine): attaches as the user, ends every other attachment to it
// (kEndOtherAttachments) and drops the database, so that a file in a folder
// only the server may write goes too. Throws VSimpleException "Не удалось
// удалить БД." with the server's text; the file then stays.
void DropDatabase(const std::string& server, const std::string& path, const char* user, const char* password);

// Whether the server, asked to open the file for the user, answers that there
// is no such file: the system's reason as the embedded engine gives it, or as
// the text the server sends (in the C locale's words or this process's). False
// when it opens it or fails for any other reason. Never throws.
bool ServerFindsNoFile(const std::string& server, const std::string& path, const char* user, const char* password);

// Whether the server opens the file at the path, asked as the administrator:
// it attaches to it, or says what it found in it (no database, a damaged or
// shut-down one, one in use); not where it finds no file or the system
// refused its open. Never throws.
bool ServerOpensFile(const std::string& server, const std::string& path);

// Removes a database file that a creation made and could not finish, as the
// administrator through its server, until the server finds no file there: a
// drop (DropDatabase), or for a file whose header a drop zeroed while another
// attachment still held it, a creation over it and its drop. Between tries it
// waits a second for the server to end an attachment it was told to end, up
// to RemoveUnfinishedTries tries. Once a drop went through, a database that
// opens at the path is another's, made since, and is left alone (the text
// says so). An empty text when the server finds no file,
// else the server's last reason (or that the drop left the file). Never
// throws.
constexpr int RemoveUnfinishedTries = 10;
std::wstring RemoveUnfinishedDatabase(const std::string& server, const std::string& path);
