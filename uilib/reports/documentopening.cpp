#include "uilib/reports/documentopening.h"

#include <wx/dirdlg.h>
#include <wx/event.h>
#include <wx/msgdlg.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <boost/algorithm/string/replace.hpp>
#include <functional>
#include <map>
#include <mutex>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/platform.h"
#include "baselib/systemoptions.h"
#include "baselib/text.h"
#include "uilib/reports/reportview.h"

const wchar_t* const NO_OPENER_CAPTION = L"Открытие отчета";

namespace {

bool IsArgumentSeparator(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

std::wstring Replaced(std::wstring text, const std::wstring& path) {
    boost::replace_all(text, L"%f", path);
    return text;
}

}  // namespace

// A command for one file: its line as the log shows it and its arguments.
struct VOpenCommand {
    std::wstring line;
    std::vector<std::wstring> arguments;

    VOpenCommand(const std::wstring& command, const std::wstring& path)
        : line(Replaced(command, path)), arguments(MakeOpenArguments(command, path)) {}

    const std::wstring& Program() const {
        static const std::wstring none;
        return arguments.empty() ? none : arguments.front();
    }
    bool operator==(const VOpenCommand& other) const { return arguments == other.arguments; }

    // Starts the command, the log told so; false when it could not start.
    bool Start(std::function<void(int status)> ended) const {
        std::vector<std::string> argv;
        for (const std::wstring& argument : arguments) argv.push_back(WStringToUTF8(argument));
        if (!platform::StartProcess(argv, std::move(ended))) return false;
        GetLog().Write(VLogRecord(L"Выполнение команды: " + line, 4));
        return true;
    }

    // Logs that the command did not open the file (status: " (код
    // завершения N)" for one that ended so, empty for one that did not
    // start) and, when another comes next, that the default is tried.
    void LogFailure(const std::wstring& status, bool defaultNext) const {
        GetLog().Write(VLogRecord(L"Не удалось выполнить команду \"" + line + L"\"" + status +
                                      (defaultNext ? L". Попытка открыть отчетную форму командой по умолчанию..." : L"."),
                                  2));
    }
};

namespace {

// Why a command did not open the file: for the log, the status it ended
// with (empty for one that did not start); for the user, a sentence.
struct VFailure {
    std::wstring status;
    std::wstring why;
};

VFailure NotStarted(const VOpenCommand& command) {
    return {L"", L"Не найдена программа, которая открывает отчеты (" + command.Program() + L" из пакета xdg-utils)."};
}

VFailure EndedWith(const VOpenCommand& command, int status) {
    const std::wstring code = std::to_wstring(status);
    return {L" (код завершения " + code + L")", L"Программа, которая открывает отчеты (" + command.Program() +
                                                    L"), завершилась с ошибкой (код " + code + L")."};
}

// The error of a default command that did not open the file.
std::wstring DefaultFailure(const std::wstring& path) {
    std::wstring text = L"Не удалось выполнить команду по умолчанию. %1%";
    boost::replace_first(text, L"%1%", Replaced(DEFAULT_OPEN_COMMAND, path));
    return text;
}

}  // namespace

std::wstring GetSaveFolder(wxWindow* parent) {
    const VSystemOptions& options = RequireInitialized(GetSystemOptions());
    if (!options.GetOption(L"SAVE_MODE").ValueIs(L"Спрашивать при сохранении")) return options.GetSaveFolder();
    wxDirDialog dialog(parent, wxS("Укажите папку для сохранения документов..."), wxString(options.GetSaveFolder()),
                       wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    if (dialog.ShowModal() != wxID_OK) return std::wstring();
    return dialog.GetPath().ToStdWstring();
}

std::vector<std::wstring> SplitCommandLine(const std::wstring& command) {
    std::vector<std::wstring> arguments;
    std::wstring current;
    bool inArgument = false;
    wchar_t quote = 0;
    for (const wchar_t c : command) {
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                current += c;
        } else if (c == L'"' || c == L'\'') {
            quote = c;
            inArgument = true;
        } else if (IsArgumentSeparator(c)) {
            if (inArgument) arguments.push_back(current);
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument) arguments.push_back(current);
    return arguments;
}

std::vector<std::wstring> MakeOpenArguments(const std::wstring& command, const std::wstring& path) {
    std::vector<std::wstring> arguments = SplitCommandLine(command);
    for (std::wstring& argument : arguments) argument = Replaced(argument, path);
    return arguments;
}

void OpenDocument(const std::wstring& command, const std::wstring& path) {
    const VOpenCommand given(command, path), fallback(DEFAULT_OPEN_COMMAND, path);
    if (given.Start({})) return;
    given.LogFailure(L"", given != fallback);
    if (given == fallback || !fallback.Start({})) throw V_RUNTIME_ERROR(DefaultFailure(path));
}

// What the opener keeps on the window's thread: the reports whose programs
// have not ended, and the way work comes there from the threads that
// collect the programs. Those threads carry a report's number, never its
// window.
class VReportOpener::VState {
public:
    using VPost = std::function<void(std::function<void()> work)>;

    struct VReport {
        wxWeakRef<wxWindow> parent;
        std::wstring path;
        std::wstring title;
        // The default command runs in place of the given one, whose failure
        // the log has.
        bool fellBack = false;
    };

    VState() : shared_(std::make_shared<VShared>()) { shared_->handler = &handler_; }
    ~VState() {
        // Work queued and not yet run goes with the handler.
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->handler = nullptr;
    }
    VState(const VState&) = delete;
    VState& operator=(const VState&) = delete;

    // What another thread calls to have work done on the window's thread.
    VPost Poster() const {
        return [shared = shared_](std::function<void()> work) {
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (shared->handler) shared->handler->CallAfter(std::move(work));
        };
    }

    std::map<std::uint64_t, VReport> reports;
    std::uint64_t nextReport = 0;

private:
    struct VShared {
        std::mutex mutex;
        wxEvtHandler* handler = nullptr;
    };
    wxEvtHandler handler_;
    std::shared_ptr<VShared> shared_;
};

VReportOpener::VReportOpener() : state_(std::make_unique<VState>()) {}

VReportOpener::~VReportOpener() = default;

void VReportOpener::Open(wxWindow* parent, const std::wstring& command, const std::wstring& path,
                         const std::wstring& title) {
    if (command.empty()) {
        (new VReportView(parent, path, title))->Show();
        return;
    }
    const std::uint64_t report = state_->nextReport++;
    state_->reports.emplace(report, VState::VReport{parent, path, title});
    Start(report, VOpenCommand(command, path));
}

void VReportOpener::Start(std::uint64_t report, const VOpenCommand& command) {
    // The work runs on the window's thread, and only while this object
    // lives: it may use it.
    const auto ended = [this, report, command, post = state_->Poster()](int status) {
        post([this, report, command, status] { Ended(report, command, status); });
    };
    if (command.Start(ended)) return;
    const VFailure failure = NotStarted(command);
    Failed(report, command, failure.status, failure.why);
}

void VReportOpener::Ended(std::uint64_t report, const VOpenCommand& command, int status) {
    if (status == 0) {
        state_->reports.erase(report);
        return;
    }
    const VFailure failure = EndedWith(command, status);
    Failed(report, command, failure.status, failure.why);
}

void VReportOpener::Failed(std::uint64_t number, const VOpenCommand& command, const std::wstring& status,
                           const std::wstring& why) {
    const auto found = state_->reports.find(number);
    if (found == state_->reports.end()) return;
    const VOpenCommand fallback(DEFAULT_OPEN_COMMAND, found->second.path);
    if (command != fallback) {
        command.LogFailure(status, true);
        found->second.fellBack = true;
        Start(number, fallback);
        return;
    }
    const VState::VReport report = found->second;
    state_->reports.erase(found);
    if (!report.fellBack) command.LogFailure(status, false);
    GetLog().Write(
        VLogRecord(DefaultFailure(report.path) + L" " + why + L" Отчет показан во встроенном просмотре.", 2));
    // A parent that has gone, or is on its way out, takes no new window.
    const auto parent = [&report]() -> wxWindow* {
        wxWindow* window = report.parent.get();
        return window && !window->IsBeingDeleted() ? window : nullptr;
    };
    if (!told_) {
        told_ = true;
        wxMessageBox(wxString(why + L" Отчеты будут показаны во встроенном просмотре."), wxString(NO_OPENER_CAPTION),
                     wxOK | wxICON_INFORMATION, parent());
    }
    (new VReportView(parent(), report.path, report.title))->Show();
}
