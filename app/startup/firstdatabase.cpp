#include "app/startup/firstdatabase.h"

#include <wx/confbase.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "dblib/services.h"
#include "uilib/database/databaselist.h"

const char* const FIRST_DATABASE_FILE = "trelvik.fdb";
const wchar_t* const FIRST_DATABASE_NAME = L"Первая база";

namespace {

// What the local server finds at the path for the program's user.
enum class VFoundDatabase {
    // Nothing it opens.
    None,
    // A database with its structure version: the creation ended.
    Whole,
    // A database without one: its creation stopped half-way.
    Unfinished,
};

VFoundDatabase FindDatabase(const std::string& path) {
    try {
        VIBDatabase database;
        database.Open(LocalServer, path.c_str(), ProgramUser, ProgramPassword, true);
        if (!database.IsConnected()) return VFoundDatabase::None;
        std::int32_t version = 0;
        try {
            version = database.GetDatabaseVersion();
        } catch (const VException&) {
            // No version table to ask.
        } catch (const std::exception&) {
        }
        database.Disconnect();
        return version > 0 ? VFoundDatabase::Whole : VFoundDatabase::Unfinished;
    } catch (const VException&) {
        return VFoundDatabase::None;
    } catch (const std::exception&) {
        return VFoundDatabase::None;
    }
}

// After a failed creation: a database the connection still holds was made
// here and is dropped, so that no half-made file is left. An empty text when
// nothing is left, else what stays and why.
std::wstring RemoveUnfinished(VIBDatabase& database, const std::string& path) {
    if (!database.IsConnected()) return std::wstring();
    try {
        database.Disconnect();
    } catch (const VException&) {
        // The drop below says whether the attachment still holds the file.
    }
    // The server ends the attachment left behind a moment after it is told.
    std::wstring reason;
    for (int attempt = 0; attempt < 5; ++attempt) {
        try {
            DropDatabase(LocalServer, path, DefaultAdminUser, DefaultAdminPassword);
            return std::wstring();
        } catch (const VException& e) {
            reason = e.GetText();
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    return L"\nФайл БД " + StringToWString(path) + L" создан не до конца и не удалён: " + reason;
}

// Makes the passport database, or nothing: a creation that fails drops the
// file it made before the failure goes on.
void CreateWholeDatabase(const std::string& path, const std::string& sqlFolder) {
    VIBDatabase database;
    try {
        CreatePassportDatabase(database, LocalServer, path, sqlFolder);
        database.Disconnect();
    } catch (const VException& e) {
        throw VSimpleException(e.GetMessage(), e.GetDescription() + RemoveUnfinished(database, path));
    } catch (const std::exception& e) {
        throw std::runtime_error(e.what() + WStringToString(RemoveUnfinished(database, path)));
    }
}

}  // namespace

VFirstDatabaseOutcome PrepareFirstDatabase(wxConfigBase& list, const std::string& dataFolder,
                                           const std::string& sqlFolder, const std::wstring& rideFolder) {
    if (list.HasEntry(wxString(CURRENT_DATABASE_KEY)) || list.HasEntry(wxString(GetDatabaseKey(1)))) {
        return VFirstDatabaseOutcome::ListNotEmpty;
    }
    const std::string path = dataFolder + "/" + FIRST_DATABASE_FILE;
    VFirstDatabaseOutcome outcome = VFirstDatabaseOutcome::Reused;
    switch (FindDatabase(path)) {
        case VFoundDatabase::Whole:
            break;
        case VFoundDatabase::Unfinished:
            throw std::runtime_error("Файл БД localhost:" + path +
                                     " создан не до конца и не используется. Удалите его, и база данных будет "
                                     "создана заново.");
        case VFoundDatabase::None:
            CreateWholeDatabase(path, sqlFolder);
            outcome = VFirstDatabaseOutcome::Created;
            break;
    }
    const VDatabaseEntry entry(FIRST_DATABASE_NAME, StringToWString(LocalServer), StringToWString(path), rideFolder);
    WriteCurrentDatabase(list, entry);
    WriteDatabaseEntry(list, NextDatabaseNumberByProbe(list), entry);
    if (!list.Flush()) throw std::runtime_error("the saved database list cannot be written");
    return outcome;
}
