#include "uilib/reports/documentopening.h"

#include <wx/dirdlg.h>
#include <wx/msgdlg.h>

#include <boost/algorithm/string/replace.hpp>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/platform.h"
#include "baselib/systemoptions.h"
#include "baselib/text.h"
#include "uilib/reports/reportview.h"

const wchar_t* const DEFAULT_OPEN_COMMAND = L"xdg-open \"%f\"";
const wchar_t* const NO_OPENER_CAPTION = L"Открытие отчета";

namespace {

bool IsArgumentSeparator(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

std::wstring Replaced(std::wstring text, const std::wstring& path) {
    boost::replace_all(text, L"%f", path);
    return text;
}

bool Start(const std::vector<std::wstring>& arguments) {
    std::vector<std::string> argv;
    for (const std::wstring& argument : arguments) argv.push_back(WStringToUTF8(argument));
    return platform::StartProcess(argv);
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
    const std::wstring line = Replaced(command, path);
    if (Start(MakeOpenArguments(command, path))) {
        GetLog().Write(VLogRecord(L"Выполнение команды: " + line, 4));
        return;
    }
    GetLog().Write(VLogRecord(L"Не удалось выполнить команду \"" + line +
                                  L"\". Попытка открыть отчетную форму командой по умолчанию...",
                              4));
    if (Start(MakeOpenArguments(DEFAULT_OPEN_COMMAND, path))) return;
    std::wstring text = L"Не удалось выполнить команду по умолчанию. %1%";
    boost::replace_first(text, L"%1%", Replaced(DEFAULT_OPEN_COMMAND, path));
    throw V_RUNTIME_ERROR(text);
}

void VReportOpener::Open(wxWindow* parent, const std::wstring& command, const std::wstring& path,
                         const std::wstring& title) {
    if (!command.empty()) {
        try {
            OpenDocument(command, path);
            return;
        } catch (const std::runtime_error& e) {
            GetLog().Write(VLogRecord(StringToWString(e.what()) + L" Отчет показан во встроенном просмотре.", 2));
            if (!told_) {
                told_ = true;
                wxMessageBox(wxS("Не найдена программа, которая открывает отчеты (xdg-open из пакета xdg-utils). "
                                 "Отчеты будут показаны во встроенном просмотре."),
                             wxString(NO_OPENER_CAPTION), wxOK | wxICON_INFORMATION, parent);
            }
        }
    }
    (new VReportView(parent, path, title))->Show();
}
