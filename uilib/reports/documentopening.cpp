#include "uilib/reports/documentopening.h"

#include <wx/dirdlg.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <boost/algorithm/string/replace.hpp>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/platform.h"
#include "baselib/systemoptions.h"
#include "baselib/text.h"
#include "uilib/reports/reportview.h"

const std::chrono::milliseconds kOpenWatch{3000};
const wchar_t* const NO_OPENER_CAPTION = L"Открытие отчета";

namespace {

bool IsArgumentSeparator(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

std::wstring Replaced(std::wstring text, const std::wstring& path) {
    boost::replace_all(text, L"%f", path);
    return text;
}

// How a command ended for the file: it opened the file when both texts are empty.
struct VRun {
    std::wstring status;  // for the log: the status it ended with, if any
    std::wstring why;     // for the user
};

VRun Run(const std::vector<std::wstring>& arguments) {
    std::vector<std::string> argv;
    for (const std::wstring& argument : arguments) argv.push_back(WStringToUTF8(argument));
    const platform::VProcessOutcome outcome = platform::StartProcessAndWatch(argv, kOpenWatch);
    const std::wstring program = arguments.empty() ? std::wstring() : arguments.front();
    if (outcome.kind == platform::VProcessOutcome::NotStarted)
        return {L"", L"Не найдена программа, которая открывает отчеты (" + program + L" из пакета xdg-utils)."};
    if (outcome.kind == platform::VProcessOutcome::Exited && outcome.status != 0) {
        const std::wstring code = std::to_wstring(outcome.status);
        return {L" (код завершения " + code + L")",
                L"Программа, которая открывает отчеты (" + program + L"), завершилась с ошибкой (код " + code + L")."};
    }
    return {};
}

// The error of a default command that did not open the file.
std::wstring DefaultFailure(const std::wstring& path) {
    std::wstring text = L"Не удалось выполнить команду по умолчанию. %1%";
    boost::replace_first(text, L"%1%", Replaced(DEFAULT_OPEN_COMMAND, path));
    return text;
}

// Opens the file as OpenDocument does; the user's text saying why no command
// opened it, empty when one did.
std::wstring OpenOrTellWhy(const std::wstring& command, const std::wstring& path) {
    const std::wstring line = Replaced(command, path);
    const std::vector<std::wstring> arguments = MakeOpenArguments(command, path);
    const VRun run = Run(arguments);
    if (run.why.empty()) {
        GetLog().Write(VLogRecord(L"Выполнение команды: " + line, 4));
        return run.why;
    }
    // The default command that failed is not run a second time.
    const std::vector<std::wstring> fallback = MakeOpenArguments(DEFAULT_OPEN_COMMAND, path);
    if (arguments == fallback) {
        GetLog().Write(VLogRecord(L"Не удалось выполнить команду \"" + line + L"\"" + run.status + L".", 2));
        return run.why;
    }
    GetLog().Write(VLogRecord(L"Не удалось выполнить команду \"" + line + L"\"" + run.status +
                                  L". Попытка открыть отчетную форму командой по умолчанию...",
                              2));
    return Run(fallback).why;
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
    if (!OpenOrTellWhy(command, path).empty()) throw V_RUNTIME_ERROR(DefaultFailure(path));
}

void VReportOpener::Open(wxWindow* parent, const std::wstring& command, const std::wstring& path,
                         const std::wstring& title) {
    if (!command.empty()) {
        std::wstring why;
        {
            wxBusyCursor busy;
            why = OpenOrTellWhy(command, path);
        }
        if (why.empty()) return;
        GetLog().Write(VLogRecord(DefaultFailure(path) + L" " + why + L" Отчет показан во встроенном просмотре.", 2));
        if (!told_) {
            told_ = true;
            wxMessageBox(wxString(why + L" Отчеты будут показаны во встроенном просмотре."),
                         wxString(NO_OPENER_CAPTION), wxOK | wxICON_INFORMATION, parent);
        }
    }
    (new VReportView(parent, path, title))->Show();
}
