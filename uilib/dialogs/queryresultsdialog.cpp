/*
 * Shows the rows of a query in a multiple-selection list where the user keeps or drops rows, all
 * of them selected at first. The constructor matches the query's column aliases with the caption
 * list and fills the list column by column. Selection events keep the counter label current. After
 * the dialog ends, the caller reads the choice as one flag per row through GetSelection, so the
 * dialog object has to live until then.
 */
#include "uilib/dialogs/queryresultsdialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "dblib/dblib.h"
#include "replib/keyvaluelist.h"
#include "uilib/dialogs/messages.h"

wxBEGIN_EVENT_TABLE(VQueryResultsDialog, VBaseDialog)
    EVT_LIST_ITEM_SELECTED(wxID_ANY, VQueryResultsDialog::OnSelectionChanged)
    EVT_LIST_ITEM_DESELECTED(wxID_ANY, VQueryResultsDialog::OnSelectionChanged)
    EVT_BUTTON(wxID_OK, VQueryResultsDialog::OnOk)
    EVT_BUTTON(wxID_CANCEL, VQueryResultsDialog::OnCancel)
wxEND_EVENT_TABLE()

VQueryResultsDialog::VQueryResultsDialog(wxWindow* parent, const wxString& title, VIBDataHandlerParameter& rows,
                                         const std::wstring& captions)
    : VBaseDialog(parent, wxID_ANY, title) {
    // A caption list that does not parse fails the dialog before any of its
    // parts exists.
    const VKeyValueList names = ParseKeyValueList(captions);
    SetSize(GetDialogSize(0));
    const int border = wxSizerFlags::GetDefaultBorder();
    mainSizer_ = new wxBoxSizer(wxVERTICAL);
    buttonRow_ = new wxBoxSizer(wxHORIZONTAL);
    okButton_ = new wxButton(this, wxID_OK, wxS("Ok"));
    cancelButton_ = new wxButton(this, wxID_CANCEL, wxS("Отмена"));
    buttonRow_->Add(okButton_, 0, wxALL, border);
    buttonRow_->Add(cancelButton_, 0, wxALL, border);
    list_ = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    const size_t count = rows.GetRowCount();
    // Written with the full count twice, since every row starts selected; OnSelectionChanged
    // rewrites it later.
    counter_ = new wxStaticText(this, wxID_ANY, wxString::Format(wxS("Выбрано %zu из %zu"), count, count));
    // The sizers belong to the dialog before the rows are read: a row that
    // fails leaves nothing behind.
    mainSizer_->Add(list_, 1, wxEXPAND | wxALL, border);
    mainSizer_->Add(counter_, 0, wxEXPAND | wxALL, border);
    mainSizer_->Add(buttonRow_, 0, wxALIGN_RIGHT);
    SetSizer(mainSizer_);

    // The aliases are read from row 0, so without rows there is nothing to take the columns from
    // and the list stays empty.
    if (count > 0) {
        int listColumn = 0;
        for (size_t column = 0; column < rows.GetColumnCount(); ++column) {
            const auto caption = names.find(DbTextToWString(rows.GetValue(0, column).aliasname));
            // A column whose alias has no caption is left out, and listColumn does not advance.
            // With columns A, B and C and captions for A and C, C becomes list column 1 although
            // its query column is 2.
            if (caption == names.end()) continue;
            list_->AppendColumn(wxString(caption->second), wxLIST_FORMAT_LEFT, wxLIST_AUTOSIZE_USEHEADER);
            for (size_t row = 0; row < count; ++row) {
                const wxString text(rows.GetValue(row, column).AsString());
                // The first column shown creates the items, whichever query column it is; the
                // later ones only fill in cells, which needs the items to exist.
                if (listColumn == 0) {
                    list_->InsertItem(long(row), text);
                    // Selecting can raise the selection event at once, and its handler uses list_
                    // and counter_, so both have to be set before this loop.
                    list_->SetItemState(long(row), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                } else {
                    list_->SetItem(long(row), listColumn, text);
                }
            }
            ++listColumn;
        }
    }

    Layout();
    Centre(wxBOTH);
    // The starting size is also the smallest the user can shrink the dialog to.
    SetMinSize(GetSize());
}

VQueryResultsDialog::~VQueryResultsDialog() = default;

// Flag i belongs to row i of the query, because the items were inserted in row order and are not
// sorted here. Three rows with the middle one deselected give true, false, true.
std::vector<bool> VQueryResultsDialog::GetSelection() const {
    std::vector<bool> flags;
    for (long row = 0; row < list_->GetItemCount(); ++row)
        flags.push_back(list_->GetItemState(row, wxLIST_STATE_SELECTED) != 0);
    return flags;
}

void VQueryResultsDialog::OnSelectionChanged(wxListEvent&) {
    // Both numbers come from the list itself, so the label is right however many rows one event
    // stands for.
    counter_->SetLabel(
        wxString::Format(wxS("Выбрано %d из %d"), list_->GetSelectedItemCount(), list_->GetItemCount()));
}

void VQueryResultsDialog::OnOk(wxCommandEvent&) { Finish(wxID_OK); }

void VQueryResultsDialog::OnCancel(wxCommandEvent&) { Finish(wxID_CANCEL); }
