/*
 * Shows the saved databases as rows of a list and carries out the commands on the selected one.
 * The settings object is the only store: a command finds the entry number kept with the row, reads
 * or writes that entry in the settings, and FillList then rebuilds the rows from there. Opening
 * works the same way, but copies the entry to the current database and ends the dialog. The
 * editable flag is applied twice, once to hide the editing buttons and again when commands are
 * enabled.
 */
#include "uilib/database/openbasedialog.h"

#include <wx/button.h>
#include <wx/confbase.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include "uilib/database/databaselist.h"
#include "uilib/database/editbasedialog.h"
#include "uilib/dialogs/messages.h"
#include "uilib/dialogs/theme.h"

wxBEGIN_EVENT_TABLE(VOpenBaseDialog, VBaseDialog)
    EVT_BUTTON(wxID_NEW, VOpenBaseDialog::OnNew)
    EVT_BUTTON(wxID_EDIT, VOpenBaseDialog::OnEdit)
    EVT_BUTTON(wxID_OPEN, VOpenBaseDialog::OnOpen)
    EVT_BUTTON(wxID_CANCEL, VOpenBaseDialog::OnCancel)
    EVT_BUTTON(wxID_DELETE, VOpenBaseDialog::OnDelete)
    EVT_UPDATE_UI(wxID_NEW, VOpenBaseDialog::OnUpdateUI)
    EVT_UPDATE_UI(wxID_EDIT, VOpenBaseDialog::OnUpdateUI)
    EVT_UPDATE_UI(wxID_OPEN, VOpenBaseDialog::OnUpdateUI)
    EVT_UPDATE_UI(wxID_DELETE, VOpenBaseDialog::OnUpdateUI)
    EVT_LIST_ITEM_ACTIVATED(wxID_ANY, VOpenBaseDialog::OnItemActivated)
wxEND_EVENT_TABLE()

VOpenBaseDialog::VOpenBaseDialog(wxWindow* parent, bool editable, wxConfigBase* settings)
    : VBaseDialog(parent, wxID_ANY, wxS("Открыть БД")), settings_(settings), editable_(editable) {
    SetSize(GetDialogSize(1));
    list_ = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
    for (const wchar_t* caption : {L"Название", L"База", L"Файлы"}) {
        list_->AppendColumn(caption, wxLIST_FORMAT_LEFT);
    }
    auto* create = new wxButton(this, wxID_NEW, wxS("Новая"));
    auto* edit = new wxButton(this, wxID_EDIT, wxS("Изменить"));
    auto* remove = new wxButton(this, wxID_DELETE, wxS("Удалить"));
    auto* open = new wxButton(this, wxID_OPEN, wxS("Открыть"));
    auto* cancel = new wxButton(this, wxID_CANCEL, wxS("Отмена"));

    auto* commands = new wxBoxSizer(wxVERTICAL);
    for (wxButton* button : {create, edit, remove}) commands->Add(button, 0, wxEXPAND | wxALL, kDatabaseDialogBorder);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(list_, 1, wxEXPAND | wxALL, kDatabaseDialogBorder);
    top->Add(commands);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(open, 0, wxALL, kDatabaseDialogBorder);
    bottom->Add(cancel, 0, wxALL, kDatabaseDialogBorder);
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(top, 1, wxEXPAND | wxALL, kDatabaseDialogBorder);
    main->Add(bottom, 0, wxALIGN_RIGHT);
    // The hidden buttons stay children of the dialog with their event handlers, so OnUpdateUI also
    // keeps them disabled.
    if (!editable_) {
        for (wxButton* button : {create, edit, remove}) button->Hide();
    }
    ApplyTheme(this);
    FillList();
    // The first size stays.
    SetSizer(main);
    Layout();
    CentreOnParent(wxBOTH);
}

VOpenBaseDialog::~VOpenBaseDialog() = default;

// Deleting the rows drops the selection too, so after a refill the commands that need a row find
// none until the user picks one.
void VOpenBaseDialog::FillList() {
    list_->DeleteAllItems();
    std::vector<VDatabaseListFault> faults;
    for (const auto& row : ReadDatabaseListRows(*settings_, faults)) {
        const long item = list_->InsertItem(list_->GetItemCount(), wxString(row.entry.name));
        list_->SetItem(item, 1, wxString(row.entry.GetConnectionString()));
        list_->SetItem(item, 2, wxString(row.entry.rideFolder));
        // The entry number travels with the row because it need not follow from the row's
        // position: if record 2 of 1, 2 and 3 is skipped as faulty, rows 0 and 1 carry 1 and 3.
        list_->SetItemData(item, row.number);
    }
    // With no rows there is no content to measure, so the columns take the width of their captions
    // instead.
    const int width = list_->GetItemCount() > 0 ? wxLIST_AUTOSIZE : wxLIST_AUTOSIZE_USEHEADER;
    for (int column = 0; column < list_->GetColumnCount(); ++column) list_->SetColumnWidth(column, width);
    for (const auto& fault : faults) {
        // insert reports false in second for a key already in the set, so refills after an edit or
        // a deletion do not show the same error again.
        if (!reportedFaults_.insert(fault.key).second) continue;
        ShowErrorText(L"Запись " + fault.key + L" списка баз данных пропущена: " + fault.error, nullptr);
    }
}

// Zero doubles as the answer for no selection: GetSelectedRow gives -1 then, and the callers stop
// on 0 before they touch the settings.
int VOpenBaseDialog::GetRowNumber(long row) const {
    if (row < 0 || row >= list_->GetItemCount()) return 0;
    return static_cast<int>(list_->GetItemData(row));
}

long VOpenBaseDialog::GetSelectedRow() const { return list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); }

void VOpenBaseDialog::EditSelected() {
    const int number = GetRowNumber(GetSelectedRow());
    if (number == 0) return;
    // The entry is read afresh from the settings by number, not put together from the texts of the
    // row. Nothing is written back unless the dialog ends with wxID_SAVE.
    VEditBaseDialog dialog(this, ReadDatabaseEntry(*settings_, number), false);
    if (dialog.ShowModal() != wxID_SAVE) return;
    WriteDatabaseEntry(*settings_, number, dialog.GetEntry());
    FillList();
}

void VOpenBaseDialog::OnNew(wxCommandEvent&) {
    VEditBaseDialog dialog(this, VDatabaseEntry(L"Новая база", L"localhost", L"", L""), false);
    if (dialog.ShowModal() != wxID_SAVE) return;
    // The new entry's number is asked for after the dialog was saved, so a cancelled one leaves
    // the settings as they were.
    WriteDatabaseEntry(*settings_, NextDatabaseNumberByRowCount(*settings_), dialog.GetEntry());
    FillList();
}

void VOpenBaseDialog::OnEdit(wxCommandEvent&) { EditSelected(); }

void VOpenBaseDialog::OnItemActivated(wxListEvent&) {
    // A double click edits, never opens.
    if (editable_) EditSelected();
}

void VOpenBaseDialog::OnDelete(wxCommandEvent&) {
    // The row is kept as well as the number: the question shows the name from column 0, while the
    // deletion goes by the number.
    const long row = GetSelectedRow();
    const int number = GetRowNumber(row);
    if (number == 0) return;
    wxMessageDialog ask(this,
                        wxS("Удалить базу \"") + list_->GetItemText(row, 0) +
                            wxS("\" из списка? При этом файлы базы априорных данных и файлы поездок сохранятся"),
                        wxS("Удаление базы"), wxYES_NO);
    if (ask.ShowModal() == wxID_YES) DeleteDatabaseEntry(*settings_, number);
    FillList();
}

void VOpenBaseDialog::OnOpen(wxCommandEvent&) {
    const int number = GetRowNumber(GetSelectedRow());
    if (number == 0) return;
    // The current database is a copy of the entry as it is now; editing the list entry later in
    // this dialog does not write to that copy.
    WriteCurrentDatabase(*settings_, ReadDatabaseEntry(*settings_, number));
    // Flushing before Finish puts the choice into permanent storage before the caller learns that
    // wxID_OPEN was chosen.
    settings_->Flush();
    Finish(wxID_OPEN);
}

void VOpenBaseDialog::OnCancel(wxCommandEvent&) { Finish(wxID_CANCEL); }

void VOpenBaseDialog::OnUpdateUI(wxUpdateUIEvent& event) {
    // The list allows a single selection, so the count is 0 or 1, and the tests for == 1 and >= 1
    // agree.
    const int selected = list_->GetSelectedItemCount();
    switch (event.GetId()) {
        case wxID_OPEN:
            event.Enable(selected == 1);
            break;
        case wxID_NEW:
            event.Enable(editable_);
            break;
        case wxID_EDIT:
            event.Enable(editable_ && selected == 1);
            break;
        case wxID_DELETE:
            event.Enable(editable_ && selected >= 1);
            break;
    }
}
