/*
 * Takes the program from its first step to its end under the toolkit. OnInit sets the locale,
 * opens the log, loads the options, sets the theme, starts the signal watch and creates the main
 * window, in an order where later steps use what earlier ones set up. A failure there shows a box
 * and leaves an exit code for the caller. Once the main loop runs, OnEventLoopEnter uses frame_ to
 * start the config watcher, and OnExceptionInMainLoop receives what event handlers throw.
 */
#include "app/startup/trelvikapp.h"

#include <wx/evtloop.h>

#include "app/mainwindow/mainframe.h"
#include "app/startup/startup.h"
#include "app/startup/termination.h"
#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "dblib/services.h"
#include "uilib/dialogs/messages.h"
#include "uilib/dialogs/progresswindow.h"

wxIMPLEMENT_APP_NO_MAIN(VTrelvikApp);

namespace {

int requestedExitCode = -1;

const wchar_t* const UNKNOWN_EXCEPTION_TEXT = L"Неизвестное исключение. Приложение будет закрыто";
const wchar_t* const FATAL_EXCEPTION_TEXT = L"Неисправимая ошибка. Приложение будет закрыто";

}  // namespace

int GetRequestedExitCode() {
    return requestedExitCode;
}

VTrelvikApp::~VTrelvikApp() = default;

bool VTrelvikApp::OnInit() {
    const bool toolkitTexts = SetProgramAndToolkitLocale();

    try {
        OpenRunLog();
        // The locale step ran before there was a log, so its result waits in toolkitTexts until
        // here.
        if (!toolkitTexts) GetLog().Write(VLogRecord(TOOLKIT_TEXTS_MISSING, 2));
        LoadOptionSets();
        // What killed or crashed backups and repairs of this user left.
        RemoveLeftovers();
        // Needs the sets loaded above: UI_THEME "тёмная" gives theme 2 and so the dark preference.
        ApplyAppearance(GetUITheme());
        RegisterProgressWindowFactory();
        // Before the main window makes the first attachments of the database
        // client; a signal that comes during the start closes the window once
        // the main loop runs.
        if (!StartTerminationWatch()) {
            GetLog().Write(VLogRecord(L"Не удалось установить обработку сигналов завершения", 1));
        }
        frame_ = new VTrelvikMainFrame(nullptr, wxID_ANY, wxS("Редактор БД"), wxDefaultPosition,
                                       wxDefaultSize,
                                       wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX |
                                           wxCLOSE_BOX | wxRESIZE_BORDER | wxRAISED_BORDER);
        // The signal watch finds the window to close through GetTopWindow.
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
        ShowErrorBox(UNKNOWN_EXCEPTION_TEXT, nullptr);
    }
    // With false the toolkit skips the main loop and OnExit; the caller learns of the failure from
    // this code.
    requestedExitCode = 3;
    return false;
}

void VTrelvikApp::OnEventLoopEnter(wxEventLoopBase* loop) {
    wxApp::OnEventLoopEnter(loop);
    if (loop && loop->IsMain() && frame_) frame_->StartConfigWatcher();
}

int VTrelvikApp::OnExit() {
    RemoveLeftovers();
    return 0;
}

void VTrelvikApp::OnFatalException() {
    ShowErrorBox(FATAL_EXCEPTION_TEXT, nullptr);
}

void VTrelvikApp::OnUnhandledException() {
    ShowErrorBox(UNKNOWN_EXCEPTION_TEXT, nullptr);
}

bool VTrelvikApp::OnExceptionInMainLoop() {
    try {
        // Rethrows the exception being handled, so this works only when called from inside a
        // catch; a type not listed below passes on out.
        throw;
    } catch (const VUserException& e) {
        GetLog().Write(VLogRecord(e.GetText(), 3));
    } catch (const VException& e) {
        ShowException(e, nullptr);
    } catch (const std::exception& e) {
        ShowStdException(e, nullptr);
    }
    return true;
}
