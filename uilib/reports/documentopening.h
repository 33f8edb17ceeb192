#pragma once
// Where generated documents go, and how a written document is opened.
#include <cstdint>
#include <memory>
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

// Starts the command for the file without a shell, and the default command
// (DEFAULT_OPEN_COMMAND) when it cannot be started (its program is missing,
// or it is empty) and is not that command; neither is waited for, and how
// they end is not looked at (VReportOpener watches that). The log is told
// "Выполнение команды: <command>" at the debug level for a command that
// started, at the warning level for one that did not. When the default
// command cannot be started either: a runtime error "Не удалось выполнить
// команду по умолчанию. %1%" (the default command as it was started) in the
// "%1% [%2%:%3%]" form.
void OpenDocument(const std::wstring& command, const std::wstring& path);

// A command line for one file (documentopening.cpp).
struct VOpenCommand;

// Opens the written reports of one session: with the command as
// OpenDocument starts it when the command is not empty, else in the report
// view. Each program it starts is watched for as long as it runs, on a
// thread of its own, and the window goes on meanwhile: one that ends with a
// status other than 0 has not opened the report, as one that cannot start
// has not, and gives way to the default command (unless it was that
// command). When no program opens a report, the report view shows it all
// the same, at once or when the last program ends, whenever that is: the
// user is told why (the default program is missing, or the status it ended
// with) the first time, the log every time. A program that keeps running is
// left to run. The ends of programs are heard on the window's thread only
// while the opener lives: once it has gone (its window closed) they are
// collected and nothing more is done.
class VReportOpener {
public:
    VReportOpener();
    ~VReportOpener();
    VReportOpener(const VReportOpener&) = delete;
    VReportOpener& operator=(const VReportOpener&) = delete;

    // The parent of the report view and of the box; a parent that has gone
    // by the time a late failure is heard leaves the view without one.
    void Open(wxWindow* parent, const std::wstring& command, const std::wstring& path, const std::wstring& title);

private:
    class VState;
    // Starts the command for the report of the number; one that cannot
    // start leads to Failed, one that ends to Ended.
    void Start(std::uint64_t report, const VOpenCommand& command);
    void Ended(std::uint64_t report, const VOpenCommand& command, int status);
    // The command did not open the report: the default command runs next,
    // or the report view shows the report.
    void Failed(std::uint64_t report, const VOpenCommand& command, const std::wstring& status,
                const std::wstring& why);

    std::unique_ptr<VState> state_;
    bool told_ = false;
};

// The caption of the box that tells why a report shows in the report view.
extern const wchar_t* const NO_OPENER_CAPTION;  // "Открытие отчета"
