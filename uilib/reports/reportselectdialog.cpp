/*
 * Joins a template tree and a parameter grid around shared template objects. Selecting a template
 * passes it to the grid, whose edits go into that same object, while ticking only marks it in the
 * tree. GetSelectedReports therefore collects the ticked templates with their edited values, and
 * nothing has to be copied back when the dialog ends.
 */
#include "uilib/reports/reportselectdialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/splitter.h>

#include "replib/reportbuilder.h"
#include "uilib/dialogs/messages.h"
#include "uilib/reports/reportparametersgrid.h"
#include "uilib/reports/reporttemplatetree.h"

wxBEGIN_EVENT_TABLE(VReportSelectDialog, VBaseDialog)
    EVT_BUTTON(wxID_OK, VReportSelectDialog::OnExecute)
    EVT_BUTTON(wxID_CANCEL, VReportSelectDialog::OnClose)
    EVT_TREE_SEL_CHANGED(wxID_ANY, VReportSelectDialog::OnTreeSelection)
    EVT_UPDATE_UI(wxID_OK, VReportSelectDialog::OnUpdateExecute)
wxEND_EVENT_TABLE()

VReportSelectDialog::VReportSelectDialog(wxWindow* parent, const wxString& title, const std::wstring& programFolder,
                                         const std::wstring& userFolder, std::shared_ptr<VIBDatabase> database,
                                         const std::wstring& filter, bool protect)
    : VBaseDialog(parent, wxID_ANY, title), database_(std::move(database)) {
    SetSize(GetDialogSize(1));
    SetMinSize(wxSize(640, 480));
    splitter_ = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D, wxS("splitter"));
    splitter_->SetMinimumPaneSize(250);
    tree_ = new VReportTemplateTree(splitter_, wxID_ANY);
    grid_ = new VReportParametersGrid(splitter_, wxID_ANY);
    // The tree is filled before the splitter shows the panes; the grid stays without rows until a
    // template is selected.
    tree_->Load(programFolder, userFolder, filter, protect);
    executeButton_ = new wxButton(this, wxID_OK, wxS("Выполнить"));
    closeButton_ = new wxButton(this, wxID_CANCEL, wxS("Закрыть"));
    // Nothing is ticked yet; from here on OnUpdateExecute decides the state.
    executeButton_->Disable();
    splitter_->SplitVertically(tree_, grid_);
    // Half of any change in width goes to each pane.
    splitter_->SetSashGravity(0.5);

    const int border = wxSizerFlags::GetDefaultBorder();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(executeButton_, 0, wxALL, border);
    buttons->Add(closeButton_, 0, wxALL, border);
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(splitter_, 1, wxEXPAND | wxALL, border);
    main->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizer(main);
    Layout();
    Centre(wxBOTH);
}

VReportSelectDialog::~VReportSelectDialog() = default;

// Reads the ticks from the tree items, so it must be called while the dialog still exists.
std::vector<std::shared_ptr<VXMLReportBuilder>> VReportSelectDialog::GetSelectedReports() const {
    return tree_->GetCheckedReports();
}

void VReportSelectDialog::OnExecute(wxCommandEvent&) { Finish(wxID_OK); }

void VReportSelectDialog::OnClose(wxCommandEvent&) { Finish(wxID_CANCEL); }

// Runs after the tree's own handler, which stores the new current template and then skips the
// event up to this dialog. Without that skip the grid would not follow the selection.
void VReportSelectDialog::OnTreeSelection(wxTreeEvent&) {
    // Only a template becomes current; before the first there is nothing to show.
    if (const auto report = tree_->GetCurrentReport()) grid_->SetReport(report, database_);
}

// Asked again on each UI update, so ticking needs no notification of its own; each call walks the
// tree's items.
void VReportSelectDialog::OnUpdateExecute(wxUpdateUIEvent& event) { event.Enable(tree_->HasCheckedReports()); }
