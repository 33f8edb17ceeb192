#pragma once
// The free SQL window: one statement typed by the user, run in the main
// window's connection and UI transaction, its result in a read-only grid, and
// the history of the statements run. Modeless; closing it only hides it.
#include <memory>

#include "app/mainwindow/queryhistory.h"
#include "uilib/dialogs/basedialog.h"

class VDBGrid;
class VIBDatabase;
class VIBTransaction;
class VTrelvikMainFrame;
class wxTextCtrl;
class wxToolBar;

class VQueryWindow : public VBaseDialog {
public:
    // Created hidden, with the main window as parent and owner.
    VQueryWindow(std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                 VTrelvikMainFrame* owner);
    ~VQueryWindow() override;

    // "Выполнить" and F9: runs the editor's text, records it in the history,
    // sets the tools, and reloads the owner's top grids when the UI
    // transaction held or holds changes or was ended or begun anew.
    void Execute();

    const VQueryHistory& GetHistory() const { return history_; }
    wxTextCtrl* GetEditor() const { return editor_; }
    VDBGrid* GetResultGrid() const { return grid_; }
    wxToolBar* GetTools() const { return tools_; }

private:
    class VQueryEditor;

    // The editor's text as the grid's SELECT with no templates, then into
    // the history; the tools follow the history.
    void RunEditorText();
    void UpdateTools();
    void ShowEntry(const std::wstring& text);

    void OnExecute(wxCommandEvent& event);
    void OnPrevious(wxCommandEvent& event);
    void OnNext(wxCommandEvent& event);
    void OnEditorKeyDown(wxKeyEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);

    VTrelvikMainFrame* owner_;
    std::shared_ptr<VIBDatabase> database_;
    std::shared_ptr<VIBTransaction> transaction_;
    wxToolBar* tools_ = nullptr;
    wxTextCtrl* editor_ = nullptr;
    VDBGrid* grid_ = nullptr;
    VQueryHistory history_;

    wxDECLARE_EVENT_TABLE();
};
