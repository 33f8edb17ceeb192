#include "app/installcommand.h"

#include <wx/msgdlg.h>

#include <cstring>

#include "baselib/exceptions.h"
#include "dblib/service.h"
#include "dblib/users.h"
#include "baselib/text.h"
#include "uilib/messages.h"

const wchar_t* const NO_LOCAL_SERVER_TEXT =
    L"Не найден локальный сервер баз данных! Если требуется работа с локальными базами, установите и "
    L"запустите сервер и выполните команду 'trelvik.exe install' для его настройки.";

bool IsInstallCommandLine(int argc, const wchar_t* const* argv) {
    return argc == 2 && argv[1] && std::wcscmp(argv[1], L"install") == 0;
}

int RunInstallCommand(const VInstallServices& services) {
    if (!services.checkServiceManager()) {
        services.showError(NO_LOCAL_SERVER_TEXT);
        return INSTALL_NO_SERVER;
    }
    try {
        if (services.userExists(ProgramUser)) {
            services.grantAdmin(ProgramUser);
        } else {
            services.addUser(ProgramUser, ProgramPassword);
        }
    } catch (const VException& e) {
        services.showException(e);
        return INSTALL_FAILED;
    } catch (const std::exception& e) {
        services.showStdException(e);
        return INSTALL_FAILED;
    }
    return INSTALL_DONE;
}

VInstallServices MakeInstallServices() {
    VInstallServices services;
    services.checkServiceManager = [] { return CheckServiceManager("localhost"); };
    services.userExists = [](const std::string& user) { return DatabaseUserExists(StringToWString(user)); };
    services.grantAdmin = [](const std::string& user) { GrantDatabaseUserAdmin(StringToWString(user)); };
    services.addUser = [](const std::string& user, const std::string& password) {
        AddDatabaseUser(StringToWString(user), StringToWString(password));
    };
    services.showError = [](const std::wstring& text) {
        wxMessageBox(wxString(text), wxString(ERROR_CAPTION), wxOK | wxICON_ERROR, nullptr);
    };
    services.showException = [](const VException& e) { ShowException(e, nullptr); };
    services.showStdException = [](const std::exception& e) { ShowStdException(e, nullptr); };
    return services;
}
