#pragma once
// Helpers of the user-interface tests: scripted answers to modal dialogs,
// event pumping and window screenshots.
#include <wx/app.h>
#include <wx/modalhook.h>
#include <wx/string.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

class wxFileDialog;
class wxFilePickerCtrl;
class wxWindow;

namespace ui_testing {

// What a modal dialog showed when it was answered.
struct ModalSeen {
    wxString caption;
    wxString message;
    long style = 0;
};

// Answers every modal dialog of the run from a queue; a dialog that finds the
// queue empty fails the current test and is cancelled, so no test ever waits
// for a person.
class ScriptedModalHook : public wxModalDialogHook {
public:
    void Answer(int id) {
        answers_.push_back([id](wxDialog*) { return id; });
    }
    // Acts on the dialog in place of a person (it is not yet in its modal
    // loop) and gives what ShowModal returns.
    void Answer(std::function<int(wxDialog*)> action) { answers_.push_back(std::move(action)); }
    std::vector<ModalSeen> TakeSeen();
    size_t PendingAnswers() const { return answers_.size(); }
    void Clear();

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

private:
    std::deque<std::function<int(wxDialog*)>> answers_;
    std::vector<ModalSeen> seen_;
};

ScriptedModalHook& ModalAnswers();

// The application object of a test process that starts the toolkit. Its log
// is the toolkit's own while the tests run: what it shows is a modal box,
// answered by ModalAnswers (an unexpected one fails the test). Once
// EndOfTests was called, what the log holds or gets is written to standard
// error instead: no box opens after the last test, when nobody answers it
// (the toolkit's cleanup shows what its log still holds). A toolkit
// assertion fails the running test instead of opening the toolkit's own
// dialog, which no hook answers.
class TestApp : public wxApp {
public:
    void OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                         const wxChar* msg) override;

protected:
    wxAppTraits* CreateTraits() override;
};
// Writes what the log holds to standard error, and every later message.
void EndOfTests();

// Shows the dialog modally for real and runs the steps inside its modal
// loop; what ShowModal returns. The answers go to the modal dialogs the steps
// open, in order. A dialog still open at the wait's bound
// (tests/common/waits.h) is ended with wxID_ABORT and the test fails.
int RunModal(wxDialog& dialog, std::function<void()> steps);
int RunModal(wxDialog& dialog, const std::vector<int>& answers, std::function<void()> steps);

// Lets the toolkit handle what is pending, a few rounds with short pauses.
void PumpEvents(int rounds = 10);

// Sets the path in a file dialog that is being answered and waits until the
// toolkit's chooser gives it back (it takes a folder in on its own time).
// The path the dialog now gives (the first, where it chooses several).
wxString ChooseFilePath(wxFileDialog& dialog, const wxString& path);

// Presses the picker's button as the user does; the file dialog it opens is
// handed to `look` and cancelled. Fails the test where no file dialog opens.
void PressFilePicker(wxFilePickerCtrl* picker, std::function<void(wxFileDialog&)> look);

// The text a GTK button shows, without its mnemonic mark: a stock button
// keeps its stock name as its label and shows the stock item's (translated)
// text.
wxString ShownLabel(WXWidget button);

// Saves what the screen shows of the window's client area as a PNG file;
// false when it cannot.
bool SaveWindowScreenshot(wxWindow* window, const std::string& path);
// The number of different colours in a PNG file; 0 when it cannot be read.
int CountColours(const std::string& path);
// The X server shows a window some time after the toolkit paints it, later
// still on a loaded machine: saves screenshots of the window until one holds
// more than `colours` colours, for some seconds at most. The colour count of
// the last picture; 0 when none could be saved.
int SaveScreenshotOnceDrawn(wxWindow* window, const std::string& path, int colours);

}  // namespace ui_testing
