/*
 * Recognises the install command line, sets up the local server's user and turns the outcome into
 * a result code. RunInstallCommand reaches the database and the dialogs through the callbacks of
 * VInstallServices, so it runs with whatever set it is handed; MakeInstallServices supplies the
 * real ones.
 */
#include "app/installcommand.h"

#include <wx/msgdlg.h>

#include <cstring>

#include "baselib/exceptions.h"
#include "dblib/users.h"
#include "uilib/messages.h"

const wchar_t* const NO_LOCAL_SERVER_TEXT =
    L"Не найден локальный сервер баз данных! Если требуется работа с локальными базами, установите и "
    L"запустите сервер и выполните команду 'trelvik.exe install' для его настройки.";

bool IsInstallCommandLine(int argc, const wchar_t* const* argv) {
    // The count includes the program name, so "trelvik.exe install" gives 2; a further argument or
    // "Install" with a capital does not match.
    return argc == 2 && argv[1] && std::wcscmp(argv[1], L"install") == 0;
}

int RunInstallCommand(const VInstallServices& services) {
    try {
        services.setUpUser();
    } catch (const VNoLocalServer&) {
        services.showError(NO_LOCAL_SERVER_TEXT);
        return INSTALL_NO_SERVER;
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
    services.setUpUser = [] { SetUpLocalServerUser(); };
    // The message callbacks pass a null parent, so no main window has to exist.
    services.showError = [](const std::wstring& text) {
        wxMessageBox(wxString(text), wxString(ERROR_CAPTION), wxOK | wxICON_ERROR, nullptr);
    };
    services.showException = [](const VException& e) { ShowException(e, nullptr); };
    services.showStdException = [](const std::exception& e) { ShowStdException(e, nullptr); };
    return services;
}
