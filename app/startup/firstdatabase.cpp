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

// What the local server finds at the path for the program's user.
enum class VFoundDatabase {
    // No file there.
    None,
    // A database with its structure version: the creation ended.
    Whole,
    // A database without the version table or a version in it: its creation
    // stopped half-way.
    Unfinished,
};

std::wstring ServerName(const std::string& path) { return StringToWString(std::string(LocalServer) + ":" + path); }

// Runs the step; a failure is thrown again led by the sentence.
template <class Step>
void TellFailureOf(const std::wstring& sentence, const Step& step) {
    try {
        step();
    } catch (const VException& e) {
        throw V_SIMPLE_EXCEPTION(sentence, e.GetText());
    } catch (const std::exception& e) {
        throw V_SIMPLE_EXCEPTION(sentence, StringToWString(e.what()));
    }
}

VFoundDatabase FindDatabase(const std::string& path) {
    if (ServerFindsNoFile(LocalServer, path, DefaultAdminUser, DefaultAdminPassword)) return VFoundDatabase::None;
    VIBDatabase database;
    TellFailureOf(L"Сервер не открывает файл БД " + ServerName(path) + L".",
                  [&] { database.Open(LocalServer, path.c_str(), ProgramUser, ProgramPassword, true); });
    VPassportMaking making = VPassportMaking::Unfinished;
    TellFailureOf(L"Не удалось прочитать версию структуры БД " + ServerName(path) + L".",
                  [&] { making = ReadPassportMaking(database); });
    database.Disconnect();
    return making == VPassportMaking::Whole ? VFoundDatabase::Whole : VFoundDatabase::Unfinished;
}

// Makes the passport database, or nothing: a creation that fails removes the
// file it made (CreatePassportDatabase). Where the server still finds the
// file, the failure says why the next run does not take it up.
void CreateWholeDatabase(const std::string& path, const std::string& sqlFolder) {
    VIBDatabase database;
    try {
        CreatePassportDatabase(database, LocalServer, path, sqlFolder);
        database.Disconnect();
    } catch (const VException& e) {
        if (ServerFindsNoFile(LocalServer, path, DefaultAdminUser, DefaultAdminPassword)) throw;
        throw VSimpleException(e.GetMessage(), e.GetDescription() + L"\nСледующий запуск не возьмёт файл " +
                                                   ServerName(path) +
                                                   L" в работу: его создание не завершено. Удалите его, и база "
                                                   L"данных будет создана заново.");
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
    if (!list.Flush()) throw std::runtime_error("Не удалось записать список баз данных.");
    return outcome;
}
