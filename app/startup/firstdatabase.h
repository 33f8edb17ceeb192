#pragma once
// A working database for a newcomer: when the user's saved database list is
// empty, a passport database in the local server's data folder becomes its
// current entry and first list entry. scripts/run.sh runs it through the
// program "trelvik-firstdb" before it starts the editor.
#include <string>

class wxConfigBase;

// The data folder is LOCAL_SERVER_DATA_FOLDER (uilib/database/serverfolder.h)
// unless one is given: a desktop user outside the server's group cannot see
// into it, so every question about the file there goes to the server.
// The database file in the data folder and the entry's name.
extern const char* const FIRST_DATABASE_FILE;     // "trelvik.fdb"
extern const wchar_t* const FIRST_DATABASE_NAME;  // "Первая база"

enum class VFirstDatabaseOutcome {
    // The list holds the current entry or a numbered one: nothing was done.
    ListNotEmpty,
    // The server opened an existing file, which is now the current entry.
    Reused,
    // The file was made by the program's creation path and is now the current entry.
    Created,
};

// For an empty list: keeps the file when the local server opens it for the
// program's user and it holds its structure version (ReadPassportMaking),
// creates it when the server finds no file there (the server never creates
// over an existing file), then writes the entry under "Database" and the
// first free numbered key and writes the file. rideFolder is the entry's ride
// folder. A creation that fails leaves no file (CreatePassportDatabase); one
// the server still finds afterwards is named in the failure with why the next
// run does not use it. A file without the version table or a version in it (a
// creation that stopped half-way) is refused: std::runtime_error "Файл БД
// localhost:<path> создан не до конца и не используется. ...". A file the
// server does not open, or whose version table cannot be read, is refused
// with the server's text after "Сервер не открывает файл БД
// localhost:<path>." or "Не удалось прочитать версию структуры БД
// localhost:<path>.". Failures are thrown; the list is then left as it was.
VFirstDatabaseOutcome PrepareFirstDatabase(wxConfigBase& list, const std::string& dataFolder,
                                           const std::string& sqlFolder, const std::wstring& rideFolder);
