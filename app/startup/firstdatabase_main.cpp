// trelvik-firstdb [DATA_FOLDER]: gives a user whose saved database list is
// empty a passport database on the local server (see firstdatabase.h). The
// data folder is Debian's server data folder unless one is given. Exit code 0
// when the list was left alone or now names the database, 1 after a failure,
// whose text goes to standard error.
#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/init.h>

#include <clocale>
#include <iostream>

#include "app/startup/firstdatabase.h"
#include "baselib/exceptions.h"
#include "baselib/filepath.h"
#include "baselib/folders.h"
#include "baselib/text.h"
#include "uilib/database/databaselist.h"
#include "uilib/database/serverfolder.h"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    // A console application object: the settings files need the toolkit's
    // base services, never a display, which a console program may not have.
    wxApp::SetInstance(new wxAppConsole);
    wxInitializer toolkit;
    const std::string dataFolder = argc > 1 ? argv[1] : LOCAL_SERVER_DATA_FOLDER;
    const VFolders& folders = VFolders::Instance();
    const std::wstring listPath = VFilePath(folders.GetConfigFolder(), L".databases").GetFullPath();
    try {
        auto list = OpenSettingsFile(listPath);
        const std::string sqlFolder = WStringToString(folders.GetSqlFolder().GetFullPath());
        const std::string path = dataFolder + "/" + FIRST_DATABASE_FILE;
        switch (PrepareFirstDatabase(*list, dataFolder, sqlFolder, folders.GetRootFolder().GetFullPath())) {
            case VFirstDatabaseOutcome::ListNotEmpty:
                break;
            case VFirstDatabaseOutcome::Reused:
                std::cout << "trelvik-firstdb: в список внесена существующая БД localhost:" << path << "\n";
                break;
            case VFirstDatabaseOutcome::Created:
                std::cout << "trelvik-firstdb: создана БД localhost:" << path << "\n";
                break;
        }
        return 0;
    } catch (const VException& e) {
        std::cerr << "trelvik-firstdb: " << WStringToUTF8(e.GetFullText()) << "\n";
    } catch (const std::exception& e) {
        std::cerr << "trelvik-firstdb: " << e.what() << "\n";
    }
    return 1;
}
