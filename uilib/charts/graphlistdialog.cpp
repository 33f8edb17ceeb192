/*
 * Lays out a chart tree beside a column of command buttons and hands each command on to the tree,
 * which does the work. The dialog keeps no chart data of its own: whether a command is available
 * is asked of the tree through update events, and the tree is filled as the last step of
 * construction.
 */
#include "uilib/charts/graphlistdialog.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "uilib/charts/graphtreectrl.h"
#include "uilib/dialogs/ids.h"
#include "uilib/dialogs/messages.h"

// The range covers every id from export to delete, so it depends on their numeric order: edit must
// lie between them, new and import outside.
wxBEGIN_EVENT_TABLE(VGraphListDialog, VBaseDialog)
    EVT_BUTTON(ID_GRAPH_LIST_NEW, VGraphListDialog::OnNew)
    EVT_BUTTON(ID_GRAPH_LIST_IMPORT, VGraphListDialog::OnImport)
    EVT_BUTTON(ID_GRAPH_LIST_EXPORT, VGraphListDialog::OnExport)
    EVT_BUTTON(ID_GRAPH_LIST_EDIT, VGraphListDialog::OnEdit)
    EVT_BUTTON(ID_GRAPH_LIST_DELETE, VGraphListDialog::OnDelete)
    EVT_BUTTON(wxID_OK, VGraphListDialog::OnOK)
    EVT_BUTTON(wxID_CANCEL, VGraphListDialog::OnCancel)
    EVT_UPDATE_UI_RANGE(ID_GRAPH_LIST_EXPORT, ID_GRAPH_LIST_DELETE, VGraphListDialog::OnUpdateNeedsGraph)
    EVT_UPDATE_UI(wxID_OK, VGraphListDialog::OnUpdateNeedsGraph)
wxEND_EVENT_TABLE()

VGraphListDialog::VGraphListDialog(wxWindow* parent, const std::wstring& filter)
    : VBaseDialog(parent, wxID_ANY, L"Графики") {
    // The dialog, as parent window, owns the tree; tree_ is only a plain pointer to it.
    tree_ = new VGraphTreeCtrl(this, wxID_ANY, filter);
    tree_->SetMinSize(wxSize(400, 400));
    auto* side = new wxBoxSizer(wxVERTICAL);
    // This order is the order of the buttons from top to bottom.
    const std::pair<int, const wchar_t*> buttons[] = {
        {ID_GRAPH_LIST_NEW, L"Создать"},    {ID_GRAPH_LIST_EDIT, L"Изменить"},
        {ID_GRAPH_LIST_DELETE, L"Удалить"}, {ID_GRAPH_LIST_IMPORT, L"Импорт"},
        {ID_GRAPH_LIST_EXPORT, L"Экспорт"},
    };
    for (const auto& [id, caption] : buttons) side->Add(new wxButton(this, id, caption), wxSizerFlags().Expand().Border(wxALL));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(tree_, wxSizerFlags(1).Expand().Border(wxALL));
    row->Add(side, wxSizerFlags());
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(new wxButton(this, wxID_OK, L"ОК"), wxSizerFlags().Border(wxALL));
    bottom->Add(new wxButton(this, wxID_CANCEL, L"Отмена"), wxSizerFlags().Border(wxALL));
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(row, wxSizerFlags(1).Expand());
    box->Add(bottom, wxSizerFlags().Right());
    FinishLayout(box);
    // Runs after the layout is finished, so a failing fill still leaves a complete dialog.
    ShowFailureOf([this] { tree_->Update(); });
}

VGraphListDialog::~VGraphListDialog() = default;

void VGraphListDialog::OnNew(wxCommandEvent&) { tree_->NewGraph(); }

void VGraphListDialog::OnImport(wxCommandEvent&) { tree_->ImportGraph(); }

void VGraphListDialog::OnExport(wxCommandEvent&) { tree_->ExportGraph(); }

void VGraphListDialog::OnEdit(wxCommandEvent&) { tree_->EditGraph(); }

void VGraphListDialog::OnDelete(wxCommandEvent&) { ConfirmDeleteGraph(tree_); }

void VGraphListDialog::OnOK(wxCommandEvent&) { Finish(wxID_OK); }

void VGraphListDialog::OnCancel(wxCommandEvent&) { Finish(wxID_CANCEL); }

// One handler serves all the bound buttons, as Enable applies to the control the event was sent
// for. No selection handler is needed, because wxWidgets repeats these events when idle.
void VGraphListDialog::OnUpdateNeedsGraph(wxUpdateUIEvent& event) { event.Enable(tree_->IsGraphSelected()); }
