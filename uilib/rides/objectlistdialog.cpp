/*
 * Lets the user pick one point object of a station way from a list read from the database. The
 * constructor builds the window first and fills the list last, so a failed query still leaves a
 * usable, empty dialog. Selection events switch the OK button, and both the button and a row's
 * activation end in Accept, which turns the row's texts back into a VChosenObject. The caller
 * reads that object after the dialog has ended with wxID_OK.
 */
#include "uilib/rides/objectlistdialog.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>

#include <exception>

#include "baselib/exceptions.h"
#include "uilib/dialogs/messages.h"

// InsertItem sets the first column and returns the row's index, which the remaining columns need.
// An empty vector adds no row.
void AppendListRow(wxListCtrl* list, const std::vector<std::wstring>& texts) {
    if (texts.empty()) return;
    const long item = list->InsertItem(list->GetItemCount(), wxString(texts[0]));
    for (size_t column = 1; column < texts.size(); ++column)
        list->SetItem(item, static_cast<int>(column), wxString(texts[column]));
}

wxBEGIN_EVENT_TABLE(VObjectListDialog, VBaseDialog)
    EVT_LIST_ITEM_SELECTED(wxID_ANY, VObjectListDialog::OnSelected)
    EVT_LIST_ITEM_DESELECTED(wxID_ANY, VObjectListDialog::OnDeselected)
    EVT_LIST_ITEM_ACTIVATED(wxID_ANY, VObjectListDialog::OnActivated)
    EVT_BUTTON(wxID_OK, VObjectListDialog::OnOK)
    EVT_BUTTON(wxID_CANCEL, VObjectListDialog::OnCancel)
wxEND_EVENT_TABLE()

VObjectListDialog::VObjectListDialog(wxWindow* parent, const std::wstring& trailFileName,
                                     std::shared_ptr<VIBDatabase> database, const std::vector<std::wstring>& exclusion,
                                     const std::wstring& wayCode, const std::wstring& parkId)
    : VBaseDialog(parent, wxID_ANY, L"Объекты"),
      trailFileName_(trailFileName),
      database_(std::move(database)),
      parkId_(parkId),
      wayCode_(wayCode),
      exclusion_(exclusion) {
    // With single selection the first selected row is the only one, which Accept relies on.
    list_ = new wxListView(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
    list_->AppendColumn(L"Объект", wxLIST_FORMAT_LEFT, 250);
    list_->AppendColumn(L"Координата", wxLIST_FORMAT_LEFT, 150);
    list_->AppendColumn(L"Высота (см)", wxLIST_FORMAT_LEFT, 150);
    list_->AppendColumn(L"Высота апр. (см)", wxLIST_FORMAT_LEFT, 150);

    // "ОК" in Cyrillic letters, disabled until a row is selected.
    ok_ = FinishWithOkCancel(list_);
    // No row is selected yet; OnSelected and OnDeselected keep the button in step from here on.
    ok_->Disable();
    SetMinSize(wxSize(500, 400));
    wxSize size = GetSize();
    // Only grows the size: a fitted 420 by 450 becomes 500 by 450 with the minimum of 500 by 400.
    size.IncTo(GetMinSize());
    SetSize(size);
    CentreOnParent(wxBOTH);

    // The rows are read whole before any is shown: a failure leaves the list empty.
    ShowFailureOf(
        [&] {
            // Thrown inside the guarded call so that a missing connection is reported the same way
            // as a failed query.
            if (!database_) throw V_SIMPLE_EXCEPTION(L"Нет соединения с базой данных.", L"");
            const auto rows = ReadObjectRows(*database_, wayCode_, parkId_, exclusion_);
            for (const auto& texts : rows) AppendListRow(list_, texts);
        },
        this);
}

VObjectListDialog::~VObjectListDialog() = default;

void VObjectListDialog::OnSelected(wxListEvent&) { ok_->Enable(); }

void VObjectListDialog::OnDeselected(wxListEvent&) { ok_->Disable(); }

void VObjectListDialog::OnActivated(wxListEvent&) { Accept(); }

void VObjectListDialog::OnOK(wxCommandEvent&) {
    // GetFirstSelected gives -1 without a selection. The user is told here, whereas Accept returns
    // silently.
    if (list_->GetFirstSelected() < 0) {
        wxMessageBox(L"Необходимо выбрать объект для привязки", ERROR_CAPTION, wxOK | wxCENTRE, this);
        return;
    }
    Accept();
}

void VObjectListDialog::OnCancel(wxCommandEvent&) { Finish(wxID_CANCEL); }

void VObjectListDialog::Accept() {
    const long row = list_->GetFirstSelected();
    if (row < 0) return;
    const bool read = ShowFailureOf(
        [&] {
            // Filled as a local and copied to chosen_ only once both heights have been read, so a
            // failed conversion leaves the earlier choice whole.
            VChosenObject chosen;
            chosen.object = list_->GetItemText(row, 0).ToStdWstring();
            // The indexes follow the column order set in the constructor; column 1, the
            // coordinate, is not taken over.
            chosen.height = ReadHeightText(list_->GetItemText(row, 2).ToStdWstring());
            chosen.heightApr = ReadHeightText(list_->GetItemText(row, 3).ToStdWstring());
            chosen_ = chosen;
        },
        this);
    if (read) Finish(wxID_OK);
}
