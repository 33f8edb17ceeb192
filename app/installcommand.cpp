#include "app/installcommand.h"

#include <wx/msgdlg.h>

#include <cstdio>
#include <cstring>

#include "baselib/exceptions.h"
#include "dblib/service.h"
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
    if (!services.userExists || !services.grantAdmin || !services.addUser) {
        std::fputs("trelvik install: setting up the program's database user is not built yet\n", stderr);
        return INSTALL_NOT_BUILT;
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
    // The user functions of the database layer (user exists, grant the
    // administrator flag, add a user) are not built yet; the program answers
    // "install" with INSTALL_NOT_BUILT until they are.
    services.showError = [](const std::wstring& text) {
        wxMessageBox(wxString(text), wxString(ERROR_CAPTION), wxOK | wxICON_ERROR, nullptr);
    };
    services.showException = [](const VException& e) { ShowException(e, nullptr); };
    services.showStdException = [](const std::exception& e) { ShowStdException(e, nullptr); };
    return services;
}
