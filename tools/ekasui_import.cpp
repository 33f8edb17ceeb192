// A development tool: imports an EKASUI package folder into a passport
// database through the import driver, with the import dialog's initial
// choices (every data kind, all ways, the database's default kilometre
// length) and the button "XML-FULL", or "XML-UPDATE" by option. Every box is
// printed; every question takes its default button, or Yes by option.
// --kvlp-tables converts a folder of KVL-P rowset files instead (all main
// ways, every kind); --kvlp-admin loads the administrative structure of the
// road with that code from such a folder. A FOLDER that names a ".csv" file
// loads the EKASUI way identifiers from it, printing what the import logged.
// All of them commit at the end.
//
//   ekasui_import [--update] [--ignore-dates] [--yes] [--log FILE] DATABASE FOLDER
//   ekasui_import --kvlp-tables [--log FILE] DATABASE FOLDER
//   ekasui_import --kvlp-admin ROAD_CODE [--log FILE] DATABASE FOLDER
//
// DATABASE is a bare path (the embedded engine) or "server:path" (for
// example "localhost:/var/lib/db/passport.fdb").
#include <algorithm>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/platform.h"
#include "baselib/text.h"
#include "consoleprompt.h"
#include "dblib/database.h"
#include "dblib/service.h"
#include "implib/ekasuidriver.h"
#include "implib/ekasuiimportcontext.h"
#include "implib/ekasuicodescsv.h"
#include "dblib/helperqueries.h"
#include "implib/kvlpconvertadmin.h"
#include "implib/kvlpconvertcontext.h"
#include "implib/kvlpconvertdriver.h"
#include "baselib/xmllibrary.h"

namespace {

int Usage() {
    std::cerr << "usage: ekasui_import [--update] [--ignore-dates] [--yes] [--log FILE] DATABASE FOLDER\n"
                 "       ekasui_import --kvlp-tables [--log FILE] DATABASE FOLDER\n"
                 "       ekasui_import --kvlp-admin ROAD_CODE [--log FILE] DATABASE FOLDER\n";
    return 2;
}

// "server:path" or a bare path; a ':' after a '/' belongs to the path.
void SplitDatabase(const std::string& text, std::string& server, std::string& path) {
    const size_t colon = text.find(':');
    if (colon != std::string::npos && text.find('/') > colon) {
        server = text.substr(0, colon);
        path = text.substr(colon + 1);
    } else {
        server.clear();
        path = text;
    }
}

// The folder's own name: the package name the road code is read from.
std::string FolderName(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const size_t slash = folder.rfind('/');
    return slash == std::string::npos ? folder : folder.substr(slash + 1);
}

// The road as the administrative load names it ("<code> - <name>"); empty
// when the database has no road of that code.
std::wstring RoadText(const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                      const std::wstring& code) {
    std::vector<std::wstring> roads;
    QueryColumn(database, transaction, std::wstring(kKVLPRoadsQuery), roads);
    for (const std::wstring& road : roads)
        if (road.rfind(code + L" - ", 0) == 0) return road;
    return L"";
}

bool IsCsvFile(const std::string& path) {
    return path.size() > 4 && EqualsIgnoringCase(StringToWString(path.substr(path.size() - 4)), L".csv");
}

// The way identifiers from the file; the log records the import wrote are printed.
void ImportCodes(std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                 const std::string& path) {
    VLog& log = GetLog();
    log.SetLevel(3);
    const std::uint64_t before = log.GetAppendedCount();
    ImportEKASUICodesCSV(database, transaction, StringToWString(path));
    const std::size_t count = log.GetRecordCount();
    const std::size_t fresh = std::size_t(std::min<std::uint64_t>(log.GetAppendedCount() - before, count));
    for (std::size_t i = count - fresh; i < count; ++i) std::cout << WStringToUTF8(log.GetRecord(i).GetText()) << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    platform::SetProgramLocale();
    const VXmlLibrary xml;

    bool update = false, ignoreDates = false, alwaysYes = false, kvlpTables = false;
    std::string log, kvlpRoad;
    std::vector<std::string> operands;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--update")
            update = true;
        else if (arg == "--ignore-dates")
            ignoreDates = true;
        else if (arg == "--yes")
            alwaysYes = true;
        else if (arg == "--log" && i + 1 < argc)
            log = argv[++i];
        else if (arg == "--kvlp-tables")
            kvlpTables = true;
        else if (arg == "--kvlp-admin" && i + 1 < argc)
            kvlpRoad = argv[++i];
        else if (!arg.empty() && arg[0] == '-')
            return Usage();
        else
            operands.push_back(arg);
    }
    if (operands.size() != 2) return Usage();
    if (!log.empty()) GetLog().Open(StringToWString(log), 4);

    std::string server, path;
    SplitDatabase(operands[0], server, path);
    const std::string folder = operands[1];
    try {
        auto database = std::make_shared<VIBDatabase>();
        database->Open(server.c_str(), path.c_str(), ProgramUser, ProgramPassword, server.empty());
        if (!database->IsConnected() && server.empty()) database->Attach(false);
        auto uiTransaction = std::make_shared<VIBTransaction>(database->StartTransaction());
        if (IsCsvFile(folder)) {
            ImportCodes(database, uiTransaction, folder);
            if (uiTransaction->IsActive()) database->Commit(*uiTransaction);
            database->Disconnect();
            return 0;
        }

        if (kvlpTables || !kvlpRoad.empty()) {
            if (kvlpTables) {
                VKVLPConvertContext context(database, uiTransaction, StringToWString(folder));
                if (!context.ReadMainWays()) std::cerr << "no kv_putgl.xml in " << folder << "\n";
                KVLP_ConvertTables(context);
            } else {
                const std::wstring road = RoadText(database, *uiTransaction, StringToWString(kvlpRoad));
                if (road.empty()) {
                    std::cerr << "no road " << kvlpRoad << " in the database\n";
                    return 1;
                }
                VKVLPAdminContext context{StringToWString(folder), database, uiTransaction, road};
                KVLP_ConvertAdminSections(context);
            }
            if (uiTransaction->IsActive()) database->Commit(*uiTransaction);
            database->Disconnect();
            return 0;
        }

        VEKASUIImportContext context(
            database, uiTransaction, StringToWString(folder), StringToWString(FolderName(folder)),
            [](const VException& e) { std::cerr << WStringToUTF8(e.GetFullText()) << "\n"; });
        context.m_updateMode = update;
        context.m_ignoreHronoDate = update && ignoreDates;

        VConsolePrompt prompt(std::cout, alwaysYes);
        ImportEKASUIPackage(context, prompt);
        if (uiTransaction->IsActive()) database->Commit(*uiTransaction);
        database->Disconnect();
    } catch (const VException& e) {
        std::cerr << WStringToUTF8(e.GetFullText()) << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
