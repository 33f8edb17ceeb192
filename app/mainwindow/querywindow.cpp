/*
 * Lets the user type a statement, run it and walk back through earlier ones. The toolbar and F9
 * both end in Execute(), which passes the editor's text to the grid, records it in the history and
 * compares the transaction before and after to decide whether the owner's grids must be read
 * again. Stepping through the history only fills the editor; nothing runs until the next
 * Execute().
 */
#include "app/mainwindow/querywindow.h"

#include <wx/artprov.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <cstdint>

#include "app/mainwindow/mainframe.h"
#include "dblib/dblib.h"
#include "uilib/grid/dbgrid.h"
#include "uilib/dialogs/ids.h"
#include "uilib/dialogs/messages.h"

// Carries the id ID_QUERY_EDITOR, by which both key bindings of the window's constructor select
// their events.
class VQueryWindow::VQueryEditor : public wxTextCtrl {
public:
    VQueryEditor(wxWindow* parent)
        : wxTextCtrl(parent, ID_QUERY_EDITOR, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE) {}
    ~VQueryEditor() override = default;
};

wxBEGIN_EVENT_TABLE(VQueryWindow, VBaseDialog)
    EVT_MENU(ID_QUERY_EXECUTE, VQueryWindow::OnExecute)
    EVT_MENU(ID_QUERY_PREVIOUS, VQueryWindow::OnPrevious)
    EVT_MENU(ID_QUERY_NEXT, VQueryWindow::OnNext)
    EVT_CLOSE(VQueryWindow::OnClose)
wxEND_EVENT_TABLE()

namespace {

void AddTool(wxToolBar* tools, int id, const wxString& label, const wxString& help, const wxArtID& art) {
    const wxBitmap picture = wxArtProvider::GetBitmap(art, wxART_TOOLBAR);
    tools->AddTool(id, label, picture, picture.ConvertToDisabled(), wxITEM_NORMAL, help, wxEmptyString);
}

}  // namespace

VQueryWindow::VQueryWindow(std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                           VTrelvikMainFrame* owner)
    : VBaseDialog(owner, wxID_ANY, wxS("Произвольный запрос")),
      owner_(owner),
      database_(std::move(database)),
      transaction_(std::move(transaction)) {
    SetSize(GetDialogSize(2));
    SetMinSize(wxSize(400, 300));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);

    tools_ = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL | wxTB_TEXT);
    AddTool(tools_, ID_QUERY_EXECUTE, wxS("Выполнить"), wxS("Выполнить запрос"), wxART_EXECUTABLE_FILE);
    AddTool(tools_, ID_QUERY_PREVIOUS, wxS("Предыдущий"), wxS("Предыдущий запрос"), wxART_GO_BACK);
    AddTool(tools_, ID_QUERY_NEXT, wxS("Следующий"), wxS("Следующий запрос"), wxART_GO_FORWARD);
    tools_->Realize();
    // The history starts empty, so both tools start disabled; from the first run on, UpdateTools()
    // sets them.
    tools_->EnableTool(ID_QUERY_PREVIOUS, false);
    tools_->EnableTool(ID_QUERY_NEXT, false);

    auto* splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_NOBORDER,
                                          wxS("splitter"));
    // Both panes are children of the splitter, which is a child of this window, so the toolkit
    // deletes them and the raw pointers need no delete.
    editor_ = new VQueryEditor(splitter);
    grid_ = new VDBGrid(database_, transaction_, splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                        wxWANTS_CHARS);
    grid_->EnableEditing(false);
    // Its text may commit or roll back: it runs only through Execute().
    grid_->SetReadsByItself(false);
    splitter->SetMinimumPaneSize(100);
    splitter->SplitHorizontally(editor_, grid_);

    sizer->Add(tools_, 0, 0);
    sizer->Add(splitter, 1, wxEXPAND);

    // Key events do not travel from a control to its parent by themselves. The first binding
    // catches them in the editor and hands them on; the event still carries the editor's id, so
    // the second binding must name that id too.
    editor_->Bind(wxEVT_KEY_DOWN, &VQueryWindow::OnEditorKeyDown, this, ID_QUERY_EDITOR);
    Bind(wxEVT_KEY_DOWN, &VQueryWindow::OnKeyDown, this, ID_QUERY_EDITOR);
    Centre(wxBOTH);
}

VQueryWindow::~VQueryWindow() = default;

void VQueryWindow::RunEditorText() {
    const std::wstring text = editor_->GetValue().ToStdWstring();
    // The grid shows a statement's errors itself.
    grid_->SetQueries(text, L"", L"", L"");
    // Add() puts the position on the last entry, so after a run "Следующий" is disabled, and
    // "Предыдущий" is enabled once the history holds two different statements.
    history_.Add(text);
    UpdateTools();
}

void VQueryWindow::UpdateTools() {
    tools_->EnableTool(ID_QUERY_PREVIOUS, history_.CanGoBack());
    tools_->EnableTool(ID_QUERY_NEXT, history_.CanGoForward());
}

void VQueryWindow::Execute() {
    // Both values must be taken before the run: a statement that ends the transaction can clear
    // the changed flag, and afterwards nothing would tell that there had been changes.
    const bool held = transaction_->changed;
    const std::uint64_t started = transaction_->GetStartNumber();
    RunEditorText();
    // The statement changed rows, dropped or saved the window's changes, or
    // ended the transaction the grids were read in: they show what is now
    // there, not rows the statement dropped.
    if (held || transaction_->changed || transaction_->GetStartNumber() != started) owner_->ReloadTopGrids();
}

void VQueryWindow::ShowEntry(const std::wstring& text) {
    // The history has already moved when this is called, since Previous() or Next() supplied the
    // argument, so the tools are set for the new position.
    editor_->SetValue(wxString(text));
    UpdateTools();
}

void VQueryWindow::OnExecute(wxCommandEvent&) { Execute(); }

void VQueryWindow::OnPrevious(wxCommandEvent&) { ShowEntry(history_.Previous()); }

void VQueryWindow::OnNext(wxCommandEvent&) { ShowEntry(history_.Next()); }

void VQueryWindow::OnEditorKeyDown(wxKeyEvent& event) {
    // Runs OnKeyDown() at once, within this call. The Skip() after it lets the editor handle the
    // key as well; without it, typing would have no effect.
    GetEventHandler()->ProcessEvent(event);
    event.Skip();
}

void VQueryWindow::OnKeyDown(wxKeyEvent& event) {
    if (event.GetKeyCode() != WXK_F9) {
        event.Skip();
        return;
    }
    Execute();
}

void VQueryWindow::OnClose(wxCloseEvent& event) {
    // Hidden, so that its text, result and history wait for the next showing;
    // it goes with the main window.
    if (!event.CanVeto()) {
        // A close that cannot be vetoed, such as Close(true), must really end the window; hiding
        // it would leave it alive against the caller's demand.
        Destroy();
        return;
    }
    event.Veto();
    Hide();
}
