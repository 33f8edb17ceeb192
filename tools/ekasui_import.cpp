// A development tool: imports an EKASUI package folder, or a ZIP archive of
// one, into a passport database through the import driver, with the import dialog's initial
// choices (every data kind, all ways, the database's default kilometre
// length) and the button "XML-FULL", or "XML-UPDATE" by option. Every box is
// printed; every question takes its default button, or Yes by option.
// --kvlp-tables converts a folder of KVL-P rowset files instead (all main
// ways, every kind), printing what the conversion logged; --kvlp-admin
// loads the administrative structure of the road with that code from such a
// folder. A FOLDER that names a ".csv" file loads the EKASUI way
// identifiers from it, printing what the import logged. All of them commit
// at the end.
//
// A folder that holds the first part of a KVL-P package table (UP.00.xml,
// VUS.00.xml, ...) is a KVL-P package: it goes through the KVL-P import
// driver with its dialog's initial choices (every data kind, all directions
// and ways, data cleared, directions and ways kept, the database's default
// kilometre length), the kinds by their positions in the dialog's list
// (--kinds 0,1,7) and the clearing choices by option.
//
//   ekasui_import [--update] [--ignore-dates] [--yes] [--log FILE] [--wait SECONDS] DATABASE FOLDER|ARCHIVE.zip
//   ekasui_import [--kinds LIST] [--clear-ways] [--keep-data] [--log FILE] [--wait SECONDS] DATABASE FOLDER
//   ekasui_import --kvlp-tables [--log FILE] [--wait SECONDS] DATABASE FOLDER
//   ekasui_import --kvlp-admin ROAD_CODE [--log FILE] [--wait SECONDS] DATABASE FOLDER
//   ekasui_import --passport-csv [--log FILE] [--wait SECONDS] DATABASE FILE...
//
// With --passport-csv it imports KVL-P passport tables saved as CSV files
// instead, as the command "Импорт паспортных данных КВЛП (CSV)" does,
// prints the import's log lines of levels 1 to 3 and commits what the
// import wrote.
//
// --wait SECONDS is how long any of them waits for another import that holds
// a direction it writes, or rows of a road that the imports of the road's
// several directions share and it writes too (the road's administrative
// structure, its stations and their parks): 90 unless given. A package that
// waits longer loads nothing and says who holds what and why the package
// writes there; so does the administrative structure load (--kvlp-admin).
//
// An archive is unpacked as the program's ZIP import unpacks it, into the
// per-user ekasui folder, which is emptied before and after the import; its
// package name is the archive's file name.
// DATABASE is a bare path (the embedded engine) or "server:path" (for
// example "localhost:/var/lib/db/passport.fdb").
//
// The tool ends with 0 when what it was given was loaded, whatever rows,
// ways or directions of it were refused (they are printed): an EKASUI or
// KVL-P package whose every chosen kind ran, a table conversion that went
// through the folder's main ways, a structure load that ran to its end, a
// way identifier file whose rows were written, and the passport CSV import,
// which loads file by file and direction by direction, once it ran. It ends
// with 1 when it was not loaded: a package refused whole (its key files or
// its road refused, a direction another import keeps past --wait, a question
// answered no), an import stopped before its last kind, a folder without
// main ways to convert, a structure load refused or without kv_podr.xml, a
// way identifier file that stopped without a change (unreadable, not such a
// file, a failed look-up, a direction or the identifiers another import
// holds), an archive not unpacked, or an error that ended the import; with 2
// for a command line it does not take.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <boost/filesystem.hpp>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/folders.h"
#include "baselib/log.h"
#include "baselib/platform.h"
#include "baselib/text.h"
#include "consoleprompt.h"
#include "dblib/dblib.h"
#include "dblib/services.h"
#include "implib/ekasui/ekasuidriver.h"
#include "implib/ekasui/ekasuiimportcontext.h"
#include "implib/kvlp/kvlpdriver.h"
#include "implib/common/packagefile.h"
#include "implib/ekasui/ekasuicodescsv.h"
#include "implib/kvlpconvert/kvlpconvertadmin.h"
#include "implib/kvlpconvert/kvlpconvertcontext.h"
#include "implib/kvlpconvert/kvlpconvertdriver.h"
#include "implib/passportcsv/passportcsvimport.h"
#include "implib/common/importvalues.h"
#include "implib/common/packagefile.h"
#include "implib/common/directionlock.h"
#include "implib/common/zippackage.h"
#include "baselib/xmllibrary.h"

namespace {

int Usage() {
    std::cerr
        << "usage: ekasui_import [--update] [--ignore-dates] [--yes] [--log FILE] [--wait SECONDS] DATABASE "
           "FOLDER|ARCHIVE.zip\n"
           "       ekasui_import [--kinds LIST] [--clear-ways] [--keep-data] [--log FILE] [--wait SECONDS] DATABASE "
           "FOLDER\n"
           "       ekasui_import --kvlp-tables [--log FILE] [--wait SECONDS] DATABASE FOLDER\n"
           "       ekasui_import --kvlp-admin ROAD_CODE [--log FILE] [--wait SECONDS] DATABASE FOLDER\n"
           "       ekasui_import --passport-csv [--log FILE] [--wait SECONDS] DATABASE FILE...\n"
           "--wait SECONDS: how long to wait for another import that holds a direction the import writes or a road's\n"
           "  rows it shares (the administrative structure, the stations and their parks); 90 unless given\n"
           "Ends with 0 when the package (the folder, the files) was loaded, rows of it refused or not; with 1 when\n"
           "  it was not loaded: refused whole, the import stopped before its last kind, or an error; with 2 for\n"
           "  a command line it does not take.\n";
    return 2;
}

// "0,1,7": the kinds at those positions of the dialog's list; false for
// anything else.
bool ReadKinds(const std::string& list, std::vector<bool>& kinds) {
    std::fill(kinds.begin(), kinds.end(), false);
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (item.empty() || item.find_first_not_of("0123456789") != std::string::npos || item.size() > 2) return false;
        const size_t kind = std::stoul(item);
        if (kind >= kinds.size()) return false;
        kinds[kind] = true;
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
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

bool IsZipArchive(const std::string& path) {
    boost::system::error_code ec;
    return path.size() > 4 && EqualsNoCase(StringToWString(path.substr(path.size() - 4)), L".zip") &&
           boost::filesystem::is_regular_file(path, ec);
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

// Prints the log records of levels 1 to 3 appended since `before`.
void PrintLoggedSince(std::uint64_t before) {
    VLog& log = GetLog();
    const std::size_t count = log.GetRecordCount();
    const std::size_t fresh = std::size_t(std::min<std::uint64_t>(log.GetAppendedCount() - before, count));
    for (std::size_t i = count - fresh; i < count; ++i) {
        const VLogRecord record = log.GetRecord(i);
        if (record.GetLevel() <= 3) std::cout << WStringToUTF8(record.GetText()) << "\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    platform::SetProgramLocale();
    const VXmlLibrary xml;

    bool update = false, ignoreDates = false, alwaysYes = false, clearWays = false, keepData = false;
    bool kvlpTables = false, passportCsv = false;
    std::string log, kinds, kvlpRoad, wait;
    std::vector<std::string> operands;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--update")
            update = true;
        else if (arg == "--ignore-dates")
            ignoreDates = true;
        else if (arg == "--yes")
            alwaysYes = true;
        else if (arg == "--passport-csv")
            passportCsv = true;
        else if (arg == "--log" && i + 1 < argc)
            log = argv[++i];
        else if (arg == "--kinds" && i + 1 < argc)
            kinds = argv[++i];
        else if (arg == "--wait" && i + 1 < argc)
            wait = argv[++i];
        else if (arg == "--clear-ways")
            clearWays = true;
        else if (arg == "--keep-data")
            keepData = true;
        else if (arg == "--kvlp-tables")
            kvlpTables = true;
        else if (arg == "--kvlp-admin" && i + 1 < argc)
            kvlpRoad = argv[++i];
        else if (!arg.empty() && arg[0] == '-')
            return Usage();
        else
            operands.push_back(arg);
    }
    if (passportCsv ? operands.size() < 2 : operands.size() != 2) return Usage();
    std::vector<bool> kvlpKinds(kKVLPDataKindCount, true);
    if (!kinds.empty() && !ReadKinds(kinds, kvlpKinds)) return Usage();
    std::chrono::milliseconds patience = kHeldPatience;
    if (!wait.empty()) {
        const std::optional<std::int32_t> seconds = ReadCount(StringToWString(wait));
        if (!seconds) return Usage();
        patience = std::chrono::seconds(*seconds);
    }
    if (!log.empty()) GetLog().Open(StringToWString(log), 4);

    std::string server, path;
    SplitDatabase(operands[0], server, path);
    std::string folder = operands[1];
    std::wstring packageName = PackageFolderName(StringToWString(folder));
    const bool archive = !kvlpTables && kvlpRoad.empty() && IsZipArchive(folder);
    const std::wstring ekasui = VFolders::Instance().GetEkasuiFolder().GetFullPath();
    if (archive) {
        packageName = StringToWString(boost::filesystem::path(folder).filename().string());
        if (EmptyPackageFolder(ekasui) == VFolderEmptying::Missing || !UnpackPackageZip(StringToWString(folder), ekasui)) {
            std::cerr << "the archive was not unpacked; --log FILE names the reason\n";
            return 1;
        }
        folder = WStringToString(ekasui);
    }
    int result = 0;
    try {
        auto database = std::make_shared<VIBDatabase>();
        database->Open(server.c_str(), path.c_str(), ProgramUser, ProgramPassword, server.empty());
        if (!database->IsConnected() && server.empty()) database->Attach(false);
        auto uiTransaction = std::make_shared<VIBTransaction>(database->StartTransaction());
        if (passportCsv) {
            std::vector<std::wstring> files;
            for (size_t i = 1; i < operands.size(); ++i) files.push_back(UTF8ToWString(operands[i]));
            const std::uint64_t before = GetLog().GetAppendedCount();
            ImportPassportCSV(database, uiTransaction, files, VDirectionsHeld::ToTheEnd, patience);
            PrintLoggedSince(before);
            if (uiTransaction->IsActive()) database->Commit(*uiTransaction);
            database->Disconnect();
            return 0;
        }
        if (IsCsvFile(folder)) {
            GetLog().SetLevel(3);
            const std::uint64_t before = GetLog().GetAppendedCount();
            const bool loaded = ImportEKASUICodesCSV(database, uiTransaction, StringToWString(folder),
                                                     VDirectionsHeld::ToTheEnd, patience);
            PrintLoggedSince(before);
            if (uiTransaction->IsActive()) database->Commit(*uiTransaction);
            database->Disconnect();
            return loaded ? 0 : 1;
        }

        VConsolePrompt prompt(std::cout, alwaysYes);
        bool loaded = false;
        if (kvlpTables || !kvlpRoad.empty()) {
            if (kvlpTables) {
                VKVLPConvertContext context(database, uiTransaction, StringToWString(folder));
                // Refused as the window refuses it, before the dialog.
                if (!context.ReadMainWays() || context.m_wayChoices.empty()) {
                    std::cerr << "В выбранной папке нет XML файлов с корректными данными.\n";
                    return 1;
                }
                context.m_held = VDirectionsHeld::ToTheEnd;
                context.m_heldPatience = patience;
                // A way left out, its direction held by another import, is told
                // here as the CSV imports tell theirs.
                const std::uint64_t before = GetLog().GetAppendedCount();
                KVLP_ConvertTables(context);
                PrintLoggedSince(before);
                loaded = true;
            } else {
                const std::wstring road = RoadText(database, *uiTransaction, StringToWString(kvlpRoad));
                if (road.empty()) {
                    std::cerr << "no road " << kvlpRoad << " in the database\n";
                    return 1;
                }
                VKVLPAdminContext context{StringToWString(folder), database, uiTransaction, road};
                const std::uint64_t before = GetLog().GetAppendedCount();
                KVLP_ConvertAdminSections(context, VDirectionsHeld::ToTheEnd, patience);
                // A load that changed nothing says why.
                if (!context.m_loaded) PrintLoggedSince(before);
                loaded = context.m_loaded;
            }
        } else if (IsKVLPPackageFolder(StringToWString(folder))) {
            VKVLPImportContext context(database, uiTransaction, StringToWString(folder), [](const VException& e) {
                std::cerr << WStringToUTF8(e.GetFullText()) << "\n";
            });
            context.m_dataKinds = kvlpKinds;
            context.m_heldPatience = patience;
            context.m_clearDirectionsAndWays = clearWays;
            context.m_clearData = !keepData;
            KVLP_ImportPackage(context, prompt);
            loaded = context.m_loaded;
        } else {
            VEKASUIImportContext context(database, uiTransaction, StringToWString(folder), packageName,
                                         [](const VException& e) {
                                             std::cerr << WStringToUTF8(e.GetFullText()) << "\n";
                                         });
            context.m_updateMode = update;
            context.m_heldPatience = patience;
            context.m_ignoreHronoDate = update && ignoreDates;
            ImportEKASUIPackage(context, prompt);
            loaded = context.m_loaded;
        }
        if (uiTransaction->IsActive()) database->Commit(*uiTransaction);
        database->Disconnect();
        if (!loaded) result = 1;
    } catch (const VException& e) {
        std::cerr << WStringToUTF8(e.GetFullText()) << "\n";
        result = 1;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        result = 1;
    }
    if (archive) EmptyPackageFolder(ekasui);
    return result;
}
