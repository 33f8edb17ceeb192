/*
 * Chooses at start between two runs: the install command, taken before the log, the options and
 * the window are set up, and the normal program. Where OnInit returns false the main loop does not
 * start, and requestedExitCode carries the result out: the command's own, or 3 after a failed
 * start. In the normal run OnExceptionInMainLoop reports what event handlers throw and lets the
 * loop go on.
 */
#include "app/trelvikapp.h"

#include <wx/msgdlg.h>

#include <string>
#include <vector>

#include "app/installcommand.h"
#include "app/mainframe.h"
#include "app/startup.h"
#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "uilib/messages.h"
#include "uilib/progresswindow.h"

wxIMPLEMENT_APP_NO_MAIN(VTrelvikApp);

namespace {

int requestedExitCode = -1;

const wchar_t* const UNKNOWN_EXCEPTION_TEXT = L"Неизвестное исключение. Приложение будет закрыто";
const wchar_t* const FATAL_EXCEPTION_TEXT = L"Неисправимая ошибка. Приложение будет закрыто";

void ShowErrorBox(const wchar_t* text) {
    wxMessageBox(wxString(text), wxString(ERROR_CAPTION), wxOK | wxICON_ERROR, nullptr);
}

}  // namespace

int GetRequestedExitCode() {
    return requestedExitCode;
}

VTrelvikApp::~VTrelvikApp() = default;

bool VTrelvikApp::OnInit() {
    SetProgramAndToolkitLocale();

    std::vector<std::wstring> texts;
    // The pointers in args are taken only once texts is full: a push_back can move the strings,
    // and pointers into them would then dangle.
    for (int i = 0; i < argc; ++i) texts.push_back(argv[i].ToStdWstring());
    std::vector<const wchar_t*> args;
    for (const auto& text : texts) args.push_back(text.c_str());
    if (IsInstallCommandLine(argc, args.data())) {
        requestedExitCode = RunInstallCommand(MakeInstallServices());
        return false;
    }

    try {
        OpenRunLog();
        LoadOptionSets();
        // Must follow LoadOptionSets, since the theme number comes from UI_THEME in the system
        // set.
        ApplyAppearance(GetUITheme());
        RegisterProgressWindowFactory();
        frame_ = new VTrelvikMainFrame(nullptr, wxID_ANY, wxS("Редактор БД"), wxDefaultPosition,
                                       wxDefaultSize,
                                       wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX |
                                           wxCLOSE_BOX | wxRESIZE_BORDER | wxRAISED_BORDER);
        SetTopWindow(frame_);
        frame_->Show(true);
        frame_->Maximize(true);
        return true;
    } catch (const VUserException& e) {
        ShowErrorText(e.GetText(), nullptr);
    } catch (const VException& e) {
        ShowException(e, nullptr);
    } catch (const std::exception& e) {
        ShowStdException(e, nullptr);
    } catch (...) {
        ShowErrorBox(UNKNOWN_EXCEPTION_TEXT);
    }
    requestedExitCode = 3;
    return false;
}

int VTrelvikApp::OnExit() {
    return 0;
}

void VTrelvikApp::OnFatalException() {
    ShowErrorBox(FATAL_EXCEPTION_TEXT);
}

void VTrelvikApp::OnUnhandledException() {
    ShowErrorBox(UNKNOWN_EXCEPTION_TEXT);
}

bool VTrelvikApp::OnExceptionInMainLoop() {
    try {
        throw;
    } catch (const VUserException& e) {
        // A user exception gets a log line here and no box, while OnInit shows the same type to
        // the user.
        GetLog().Write(VLogRecord(e.GetText(), 3));
    } catch (const VException& e) {
        ShowException(e, nullptr);
    } catch (const std::exception& e) {
        ShowStdException(e, nullptr);
    }
    return true;
}
