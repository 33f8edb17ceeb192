#pragma once
// The command line "trelvik install": prepares the local database server for
// the program's own database user.
#include <exception>
#include <functional>
#include <optional>
#include <string>

class VException;

// What the command uses of the database layer and of the error boxes; the
// real ones come from MakeInstallServices.
struct VInstallServices {
    // The set-up of the program's user on the local server; throws
    // VNoLocalServer when no local server answers.
    std::function<void()> setUpUser;
    std::function<void(const std::wstring& text)> showError;
    std::function<void(const VException& e)> showException;
    std::function<void(const std::exception& e)> showStdException;
};

// The box text when no local server answers.
extern const wchar_t* const NO_LOCAL_SERVER_TEXT;

// Exit codes of the command.
enum VInstallResult {
    INSTALL_DONE = 0,
    INSTALL_FAILED = 1,
    INSTALL_NO_SERVER = 3,
};

// True for a command line of exactly one argument "install".
bool IsInstallCommandLine(int argc, const wchar_t* const* argv);

// Runs the command and returns the process exit code: 3 without a local
// server (after the error box), 0 when the user exists with the
// administrator flag afterwards, 1 when a step failed (after its error box).
int RunInstallCommand(const VInstallServices& services);

// The database layer's services and the program's error boxes.
VInstallServices MakeInstallServices();

// The program's entry for a command line: when it is the install command,
// runs it before and without the toolkit's main loop and gives its exit code;
// nothing for any other command line. The toolkit is started only for the
// command's error boxes and only when it can open a display; without one the
// boxes' texts go to standard error. Expects the program's C run-time locale.
std::optional<int> RunCommandLineCommand(int& argc, char** argv);
