#include "app/startup/firstdatabase.h"

#include <wx/confbase.h>

#include <stdexcept>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "dblib/services.h"
#include "uilib/database/databaselist.h"

const char* const FIRST_DATABASE_FILE = "trelvik.fdb";
const wchar_t* const FIRST_DATABASE_NAME = L"Первая база";

namespace {

// Whether the local server opens the file for the program's user.
bool ServerOpens(const std::string& path) {
    try {
        VIBDatabase database;
        database.Open(LocalServer, path.c_str(), ProgramUser, ProgramPassword, true);
        const bool open = database.IsConnected();
        database.Disconnect();
        return open;
    } catch (const VException&) {
        return false;
    } catch (const std::exception&) {
        return false;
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
    if (!ServerOpens(path)) {
        VIBDatabase database;
        CreatePassportDatabase(database, LocalServer, path, sqlFolder);
        database.Disconnect();
        outcome = VFirstDatabaseOutcome::Created;
    }
    const VDatabaseEntry entry(FIRST_DATABASE_NAME, StringToWString(LocalServer), StringToWString(path), rideFolder);
    WriteCurrentDatabase(list, entry);
    WriteDatabaseEntry(list, NextDatabaseNumberByProbe(list), entry);
    if (!list.Flush()) throw std::runtime_error("the saved database list cannot be written");
    return outcome;
}
