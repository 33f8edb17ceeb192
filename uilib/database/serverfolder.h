#pragma once
// Whether the local Firebird server may write files into a folder. The server
// runs as its own system user ("firebird"), so it writes backup, restore and
// repair files only where that user may: not into a home folder of mode 0700.
// The answer is found from the folders' owners and modes, as the desktop user
// sees them, before the server is asked to start.
#include <memory>
#include <string>

#include "dblib/services.h"

// Debian's data folder of the local Firebird 3 server (owner firebird, mode
// 0770): the place for the server's own database files.
extern const char* const LOCAL_SERVER_DATA_FOLDER;  // "/var/lib/firebird/3.0/data"

// Whether that system user may create a file in the folder: search rights on
// every folder above it, write and search rights on the folder itself (owner,
// group and other bits; the administrator may do anything). A folder that
// does not exist is Refused.
VServerWrite ServerCanWriteFolder(const std::string& folder, const std::string& systemUser = SERVER_SYSTEM_USER);

// The path on this machine of a file the local server is asked for: the text
// without a host of this machine before it ("localhost:/data/x.fdb" gives
// "/data/x.fdb", LocateServerFile), the text itself when it names none, and
// an empty text when it names another host.
std::string LocalServerPath(const std::string& text);

// The folder a new database file of the local server is proposed in: the
// data folder, unless the server may not write there; then an empty text.
std::string ProposedDatabaseFolder(const std::string& dataFolder = LOCAL_SERVER_DATA_FOLDER,
                                   const std::string& systemUser = SERVER_SYSTEM_USER);

// The plain-words refusal for a file that the server is to write, or an empty
// text when the server may write into the file's folder (or that is unknown,
// as for a file of another host). A host of this machine before the path
// ("localhost:") is not part of the folder.
std::wstring ServerWriteRefusal(const std::wstring& filePath, const std::string& systemUser = SERVER_SYSTEM_USER);
