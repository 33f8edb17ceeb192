#pragma once
// The toolkit application object: start-up, the end on termination signals
// and the last line of exception handling of the event loop. The install
// command runs before it exists (main).
#include <wx/app.h>

class VTrelvikMainFrame;

class VTrelvikApp : public wxApp {
public:
    ~VTrelvikApp() override;

    bool OnInit() override;
    // Entering the main loop starts the main window's config-folder watcher
    // (once); the loops of modal dialogs do nothing here.
    void OnEventLoopEnter(wxEventLoopBase* loop) override;
    // OnInit (once the log is open) and OnExit remove what killed or crashed
    // backups and repairs of this user left (RemoveLeftovers).
    int OnExit() override;
    void OnFatalException() override;
    void OnUnhandledException() override;
    bool OnExceptionInMainLoop() override;

private:
    VTrelvikMainFrame* frame_ = nullptr;
};

// The exit code that OnInit asks for when it ends the program itself (a
// failed start); -1 while it has not.
int GetRequestedExitCode();

wxDECLARE_APP(VTrelvikApp);
