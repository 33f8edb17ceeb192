/*
 * Recognises the install command line, runs the set-up and turns its outcome into an exit code.
 * RunCommandLineCommand widens the arguments, lets every other command line pass, and starts the
 * toolkit around RunInstallCommand. That function reaches the database and the error boxes only
 * through the callbacks it is given, so it can run with other ones.
 */
#include "app/commands/installcommand.h"

#include <wx/init.h>
#include <wx/log.h>

#include <cstring>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/services.h"
#include "uilib/dialogs/messages.h"

const wchar_t* const NO_LOCAL_SERVER_TEXT =
    L"Не найден локальный сервер баз данных! Если требуется работа с локальными базами, установите и "
    L"запустите сервер и выполните команду 'trelvik.exe install' для его настройки.";

bool IsInstallCommandLine(int argc, const wchar_t* const* argv) {
    return argc == 2 && argv[1] && std::wcscmp(argv[1], L"install") == 0;
}

int RunInstallCommand(const VInstallServices& services) {
    try {
        // The handlers are tried in order, so VNoLocalServer has to stay first to keep its own
        // text and exit code.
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
    services.showError = [](const std::wstring& text) { ShowErrorBox(text, nullptr); };
    services.showException = [](const VException& e) { ShowException(e, nullptr); };
    services.showStdException = [](const std::exception& e) { ShowStdException(e, nullptr); };
    return services;
}

std::optional<int> RunCommandLineCommand(int& argc, char** argv) {
    std::vector<std::wstring> texts;
    for (int i = 0; i < argc; ++i) texts.push_back(StringToWString(argv[i]));
    std::vector<const wchar_t*> args;
    // Pointers are taken only once texts is complete; a later push_back could move the strings and
    // leave them dangling.
    for (const auto& text : texts) args.push_back(text.c_str());
    if (!IsInstallCommandLine(argc, args.data())) return std::nullopt;

    bool toolkit = false;
    {
        // Without a display the toolkit complains on its own; the boxes then
        // go to standard error instead.
        wxLogNull quiet;
        toolkit = wxEntryStart(argc, argv);
    }
    const int code = RunInstallCommand(MakeInstallServices());
    // Cleanup is paired with a successful start only.
    if (toolkit) wxEntryCleanup();
    return code;
}
