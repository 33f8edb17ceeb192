/*
 * Test helpers that run wxWidgets dialogs with nobody at the screen. A process-wide modal hook
 * holds a queue of answers: each dialog reported to its Enter takes the one at the front, and
 * RunModal and PressFilePicker work by queuing answers before they open anything. The application
 * class turns toolkit assertions into test failures and supplies a log whose output depends on a
 * flag that EndOfTests sets. The rest pumps events, reads native GTK labels, and captures windows
 * until enough colours show that they were painted.
 */
#include "uilib/ui_test_support.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/dialog.h>
#include <wx/log.h>
#include <wx/filedlg.h>
#include <wx/filepicker.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <cstdio>
#include <set>

#include "common/waits.h"

namespace ui_testing {

namespace {

bool testsEnded = false;

// The toolkit's log, to standard error once the tests have ended.
class TestLog : public wxLogGui {
public:
    void Flush() override {
        if (!testsEnded) {
            wxLogGui::Flush();
            return;
        }
        // The qualified call bypasses wxLogGui's Flush, which would open a box. It comes before
        // the loop because it can still add a line about a repeated last message.
        wxLog::Flush();
        for (const wxString& message : m_aMessages)
            std::fprintf(stderr, "[toolkit log] %s\n", message.utf8_string().c_str());
        // Without this, the next flush would print the same messages again.
        Clear();
    }
};

class TestTraits : public wxGUIAppTraits {
public:
    wxLog* CreateLogTarget() override { return new TestLog; }
};

}  // namespace

// The toolkit takes ownership of the returned object.
wxAppTraits* TestApp::CreateTraits() { return new TestTraits; }

// The failure is recorded at the toolkit's own file and line and is not fatal, so execution goes
// on after the assertion.
void TestApp::OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                              const wxChar* msg) {
    ADD_FAILURE_AT(wxString(file).utf8_string().c_str(), line)
        << "toolkit assertion in " << wxString(func).utf8_string() << ": " << wxString(cond).utf8_string() << " "
        << wxString(msg).utf8_string();
}

void EndOfTests() {
    // The flag must be set before the flush, or the held messages would still go to a box.
    testsEnded = true;
    wxLog::FlushActive();
}

std::vector<ModalSeen> ScriptedModalHook::TakeSeen() {
    std::vector<ModalSeen> seen;
    seen.swap(seen_);
    return seen;
}

void ScriptedModalHook::Clear() {
    answers_.clear();
    seen_.clear();
}

// A result of wxID_NONE lets the dialog open normally; with any other value ShowModal returns that
// value at once and shows nothing.
int ScriptedModalHook::Enter(wxDialog* dialog) {
    ModalSeen seen;
    seen.caption = dialog->GetTitle();
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
        seen.caption = box->GetCaption();
        seen.message = box->GetMessage();
        seen.style = box->GetMessageDialogStyle();
    }
    // Recorded before an answer is looked for, so TakeSeen also reports unexpected dialogs.
    seen_.push_back(seen);
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected modal dialog \"" << seen.caption.utf8_string() << "\": "
                      << seen.message.utf8_string();
        return wxID_CANCEL;
    }
    // The answer leaves the queue before it runs, so a dialog opened by the action takes the next
    // answer and not this one again.
    const auto answer = std::move(answers_.front());
    answers_.pop_front();
    return answer(dialog);
}

ScriptedModalHook& ModalAnswers() {
    static ScriptedModalHook hook;
    return hook;
}

int RunModal(wxDialog& dialog, std::function<void()> steps) { return RunModal(dialog, {}, std::move(steps)); }

int RunModal(wxDialog& dialog, const std::vector<int>& answers, std::function<void()> steps) {
    // This first entry is for the dialog itself. With answers {wxID_YES, wxID_NO} the queue
    // becomes NONE, YES, NO: the dialog takes NONE and opens, and the first box from the steps
    // gets YES. Answers left over from earlier would shift this order.
    ModalAnswers().Answer(wxID_NONE);
    for (int answer : answers) ModalAnswers().Answer(answer);
    // Only queued here; the modal loop inside ShowModal runs it, so it has to be posted before
    // that blocking call.
    dialog.CallAfter(std::move(steps));
    // A dialog that its steps do not end is ended at the wait's bound, with a
    // failure: its modal loop would otherwise hold the test for ever.
    struct Guard {
        wxDialog* dialog;
        bool fired;
    } guard{&dialog, false};
    const guint timer = g_timeout_add(
        guint(testing_support::EventWaitBound().count()),
        [](gpointer data) -> gboolean {
            auto* g = static_cast<Guard*>(data);
            g->fired = true;
            ADD_FAILURE() << "the dialog \"" << g->dialog->GetTitle().utf8_string()
                          << "\" was still open after the wait's bound";
            // The steps may have ended the dialog already, and EndModal is valid only while it is
            // modal.
            if (g->dialog->IsModal()) g->dialog->EndModal(wxID_ABORT);
            return G_SOURCE_REMOVE;
        },
        &guard);
    const int result = dialog.ShowModal();
    // A timer that fired has removed itself, and GLib complains about removing an unknown source.
    // One still pending must go, since it points at the local guard.
    if (!guard.fired) g_source_remove(timer);
    return result;
}

void PumpEvents(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        wxMilliSleep(5);
    }
}

wxString ChooseFilePath(wxFileDialog& dialog, const wxString& path) {
    dialog.SetPath(path);
    // A chooser of several files gives its choice only as a list.
    const auto chosen = [&] {
        if (!dialog.HasFlag(wxFD_MULTIPLE)) return dialog.GetPath();
        wxArrayString paths;
        dialog.GetPaths(paths);
        return paths.empty() ? wxString() : paths.front();
    };
    if (!testing_support::WaitUntil([&] {
            if (!chosen().empty()) return true;
            wxYield();
            return false;
        }))
        ADD_FAILURE() << "the file dialog took no path";
    return chosen();
}

bool SaveWindowScreenshot(wxWindow* window, const std::string& path) {
    if (!window->IsShownOnScreen()) return false;
    // Taken from the X server by ImageMagick's import: the toolkit's screen DC
    // keeps its first picture of the screen for later ones.
    const wxSize size = window->GetClientSize();
    const wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
    // ImageMagick geometry: a 640 by 480 client area at screen position 100,50 gives
    // "640x480+100+50".
    const std::string crop = std::to_string(size.x) + "x" + std::to_string(size.y) + "+" +
                             std::to_string(origin.x) + "+" + std::to_string(origin.y);
    const char* const argv[] = {"import", "-window", "root", "-crop", crop.c_str(), "+repage", path.c_str(), nullptr};
    // Blocking until the command exits means the file is written before a caller reads it.
    return wxExecute(argv, wxEXEC_BLOCK) == 0;
}

int CountColours(const std::string& path) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG)) return 0;
    std::set<unsigned long> colours;
    const unsigned char* data = image.GetData();
    const long pixels = static_cast<long>(image.GetWidth()) * image.GetHeight();
    // Three bytes per pixel are packed into one key, so FF 80 00 becomes 0xFF8000. Transparency is
    // not part of this data and does not count.
    for (long i = 0; i < pixels; ++i)
        colours.insert((unsigned long)data[3 * i] << 16 | (unsigned long)data[3 * i + 1] << 8 | data[3 * i + 2]);
    return static_cast<int>(colours.size());
}

int SaveScreenshotOnceDrawn(wxWindow* window, const std::string& path, int colours) {
    int found = 0;
    // A first paint can take many seconds on a busy machine.
    // The callers hold the count to their bound.
    static_cast<void>(testing_support::WaitUntil(
        [&] {
            PumpEvents(10);
            // Refresh marks the window as needing a repaint and Update does it now; the pumping
            // afterwards gives the screen time to follow.
            window->Refresh();
            window->Update();
            PumpEvents(10);
            found = SaveWindowScreenshot(window, path) ? CountColours(path) : 0;
            return found > colours;
        },
        std::chrono::milliseconds(200)));
    return found;
}

void PressFilePicker(wxFilePickerCtrl* picker, std::function<void(wxFileDialog&)> look) {
    ModalAnswers().Answer([look = std::move(look)](wxDialog* dialog) {
        auto* files = dynamic_cast<wxFileDialog*>(dialog);
        if (!files) {
            ADD_FAILURE() << "not a file dialog";
            return int(wxID_CANCEL);
        }
        look(*files);
        return int(wxID_CANCEL);
    });
    wxControl* button = picker->GetPickerCtrl();
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    // Handlers run before this returns, so the dialog has been answered by the time the queue is
    // checked. The check expects the queue to have been empty on entry.
    button->ProcessWindowEvent(click);
    EXPECT_EQ(ModalAnswers().PendingAnswers(), 0u) << "the picker's button opened no file dialog";
}

wxString ShownLabel(WXWidget button) {
    GtkButton* native = GTK_BUTTON(button);
    const gchar* label = gtk_button_get_label(native);
    if (!label) return wxString();
    bool underline = gtk_button_get_use_underline(native);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkStockItem item;
    // For a stock button the label is an id: "gtk-ok" is looked up and replaced by text such as
    // "_OK", whose underscore is then stripped.
    if (gtk_button_get_use_stock(native) && gtk_stock_lookup(label, &item)) {
        label = item.label;
        underline = true;
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    wxString shown = wxString::FromUTF8(label);
    if (underline) shown.Replace("_", "");
    return shown;
}

}  // namespace ui_testing
