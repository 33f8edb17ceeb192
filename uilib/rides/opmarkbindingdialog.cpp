/*
 * Shows operator marks in a report list and edits their bindings through binding_, which holds the
 * marks and the pending changes. The popup menu and a double click lead to Bind, Unbind or
 * UnbindAll, each run inside ShowFailureOf and followed by ListMarks, so the list is rebuilt from
 * binding_ instead of being patched. The row number serves as the index of the mark in binding_,
 * so rows must keep the order of GetMarks. OK stores the changes and Cancel drops them before the
 * dialog ends.
 */
#include "uilib/rides/opmarkbindingdialog.h"

#include <wx/listctrl.h>
#include <wx/menu.h>

#include "uilib/dialogs/ids.h"
#include "uilib/dialogs/messages.h"
#include "uilib/rides/objectlistdialog.h"

wxBEGIN_EVENT_TABLE(VOpMarkBindingDialog, VBaseDialog)
    EVT_MENU(ID_OPMARK_BIND, VOpMarkBindingDialog::OnBind)
    EVT_LIST_ITEM_ACTIVATED(wxID_ANY, VOpMarkBindingDialog::OnActivated)
    EVT_MENU(ID_OPMARK_UNBIND, VOpMarkBindingDialog::OnUnbind)
    EVT_MENU(ID_OPMARK_UNBIND_ALL, VOpMarkBindingDialog::OnUnbindAll)
    EVT_LIST_ITEM_RIGHT_CLICK(wxID_ANY, VOpMarkBindingDialog::OnRightClick)
    EVT_BUTTON(wxID_OK, VOpMarkBindingDialog::OnOK)
    EVT_BUTTON(wxID_CANCEL, VOpMarkBindingDialog::OnCancel)
wxEND_EVENT_TABLE()

VOpMarkBindingDialog::VOpMarkBindingDialog(wxWindow* parent, std::shared_ptr<VIBDatabase> database,
                                           const std::wstring& trailFileName, const std::wstring& parkId,
                                           const std::wstring& wayCode, std::vector<VOpMarkRecord> marks)
    : VBaseDialog(parent, wxID_ANY, L"Привязка меток оператора"),
      binding_(std::move(database), trailFileName, parkId, wayCode, std::move(marks)),
      menu_(std::make_unique<wxMenu>()) {
    // Single selection matters: the handlers act on GetFirstSelected alone and would ignore
    // further selected rows.
    list_ = new wxListView(this, wxID_ANY, wxDefaultPosition, wxSize(800, 300), wxLC_REPORT | wxLC_SINGLE_SEL);
    list_->AppendColumn(L"Метка", wxLIST_FORMAT_LEFT, 150);
    list_->AppendColumn(L"Координата", wxLIST_FORMAT_LEFT, 100);
    list_->AppendColumn(L"Объекты", wxLIST_FORMAT_LEFT, 250);
    list_->AppendColumn(L"Пути", wxLIST_FORMAT_LEFT, 80);
    list_->AppendColumn(L"Высота (см)", wxLIST_FORMAT_LEFT, 100);
    list_->AppendColumn(L"Высота апр. (см)", wxLIST_FORMAT_LEFT, 120);
    menu_->Append(ID_OPMARK_BIND, L"Привязать");
    menu_->Append(ID_OPMARK_UNBIND, L"Отвязать");
    menu_->Append(ID_OPMARK_UNBIND_ALL, L"Отвязать все метки");

    FinishWithOkCancel(list_);
    ListMarks();
}

VOpMarkBindingDialog::~VOpMarkBindingDialog() = default;

void VOpMarkBindingDialog::OnBind(wxCommandEvent&) { BindSelected(); }

void VOpMarkBindingDialog::OnActivated(wxListEvent&) { BindSelected(); }

void VOpMarkBindingDialog::BindSelected() {
    const long row = list_->GetFirstSelected();
    // GetFirstSelected gives -1 when no row is selected; leaving here also keeps the cast to
    // size_t below from turning -1 into a huge index.
    if (row < 0) return;
    VObjectListDialog objects(this, binding_.GetTrailFileName(), binding_.GetDatabase(), binding_.GetExclusion(),
                              binding_.GetWayCode(), binding_.GetParkId());
    if (objects.ShowModal() != wxID_OK) return;
    ShowFailureOf([&] { binding_.Bind(size_t(row), objects.GetChosen(), objects.GetWayCode()); });
    // Runs after a failed Bind too, so the list shows what binding_ holds now.
    ListMarks();
}

void VOpMarkBindingDialog::OnUnbind(wxCommandEvent&) {
    const long row = list_->GetFirstSelected();
    if (row < 0) return;
    ShowFailureOf([&] { binding_.Unbind(size_t(row)); });
    ListMarks();
}

void VOpMarkBindingDialog::OnUnbindAll(wxCommandEvent&) {
    ShowFailureOf([&] { binding_.UnbindAll(); });
    ListMarks();
}

// The menu pops up on the dialog, not on the list, so its commands arrive at this dialog's event
// table.
void VOpMarkBindingDialog::OnRightClick(wxListEvent&) { PopupMenu(menu_.get()); }

void VOpMarkBindingDialog::OnOK(wxCommandEvent&) {
    // The bindings are stored, or the dialog stays open with the error.
    if (!ShowFailureOf([&] { binding_.Store(); })) return;
    Finish(wxID_OK);
}

void VOpMarkBindingDialog::OnCancel(wxCommandEvent&) {
    binding_.Drop();
    Finish(wxID_CANCEL);
}

// Deleting the rows also loses the selection, so a mark must be selected again before the next
// command on it.
void VOpMarkBindingDialog::ListMarks() {
    list_->DeleteAllItems();
    for (const VOpMarkRecord& mark : binding_.GetMarks()) AppendListRow(list_, MarkRowTexts(mark));
}
