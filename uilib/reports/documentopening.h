#pragma once
// Where generated documents go, and how a written document is opened.
#include <chrono>
#include <string>
#include <vector>

class wxWindow;

// The folder for generated documents by the option SAVE_MODE: chosen in a
// folder dialog that starts in SAVE_FOLDER for "Спрашивать при сохранении"
// (empty when the user cancels), else VSystemOptions::GetSaveFolder. An
// empty text means: build nothing.
std::wstring GetSaveFolder(wxWindow* parent);

// A command line as its arguments: white space outside quotes separates
// them; double and single quotes group what lies between them and are
// removed. Nothing else is special, so Windows paths keep their backslashes.
std::vector<std::wstring> SplitCommandLine(const std::wstring& command);

// The command's arguments with every "%f" in them replaced by the path; the
// path stays one argument whatever it holds.
std::vector<std::wstring> MakeOpenArguments(const std::wstring& command, const std::wstring& path);

// Starts the command for the file without a shell and watches it for a few
// seconds (kOpenWatch): it has opened the file when it still runs then or
// ended with status 0. When it cannot be started (its program is missing, or
// it is empty) or ended with another status, the log is told at the warning
// level and the default command (DEFAULT_OPEN_COMMAND) runs instead, unless
// it was that command; when that fails too, a runtime error "Не удалось
// выполнить команду по умолчанию. %1%" (the default command as it was
// started) in the "%1% [%2%:%3%]" form.
void OpenDocument(const std::wstring& command, const std::wstring& path);
// How long OpenDocument watches a command it started.
extern const std::chrono::milliseconds kOpenWatch;

// Opens the written reports of one session: with the command (OpenDocument)
// when it is not empty, else in the report view. When no program opens a
// report (neither the command nor the default one), the report view shows it
// all the same: the user is told why (the default program is missing, or the
// status it ended with) the first time, the log is told every time.
class VReportOpener {
public:
    void Open(wxWindow* parent, const std::wstring& command, const std::wstring& path, const std::wstring& title);

private:
    bool told_ = false;
};

// The caption of the box that tells why a report shows in the report view.
extern const wchar_t* const NO_OPENER_CAPTION;  // "Открытие отчета"
