#pragma once
// Where generated documents go, and how a written document is opened.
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

// The command that opens a document with the system's program when the
// given one cannot be started.
extern const wchar_t* const DEFAULT_OPEN_COMMAND;  // "xdg-open \"%f\""

// Starts the command for the file without a shell and without waiting. When
// it cannot be started (its program is missing, or it is empty), the default
// command is started instead; when that fails too, a runtime error "Не
// удалось выполнить команду по умолчанию. %1%" (the default command as it
// was started) in the "%1% [%2%:%3%]" form.
void OpenDocument(const std::wstring& command, const std::wstring& path);
