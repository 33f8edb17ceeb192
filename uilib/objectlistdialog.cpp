/*
 * Shows the objects of a way in a four-column list and returns the chosen one with its two
 * heights. The constructor lays out the window and then loads the rows, so a failed read still
 * leaves a usable, empty dialog. Selecting a row enables the OK button; that button and activating
 * a row both lead to Accept, which reads the values back from the list's texts and ends the dialog
 * only when they convert.
 */
#include "uilib/objectlistdialog.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include <exception>

#include "baselib/exceptions.h"
#include "uilib/messages.h"

wxBEGIN_EVENT_TABLE(VObjectListDialog, VBaseDialog)
    EVT_LIST_ITEM_SELECTED(wxID_ANY, VObjectListDialog::OnSelected)
    EVT_LIST_ITEM_DESELECTED(wxID_ANY, VObjectListDialog::OnDeselected)
    EVT_LIST_ITEM_ACTIVATED(wxID_ANY, VObjectListDialog::OnActivated)
    EVT_BUTTON(wxID_OK, VObjectListDialog::OnOK)
    EVT_BUTTON(wxID_CANCEL, VObjectListDialog::OnCancel)
wxEND_EVENT_TABLE()

VObjectListDialog::VObjectListDialog(wxWindow* parent, const std::wstring& trailFileName,
                                     std::shared_ptr<VIBDatabase> database, const std::wstring& exclusion,
                                     const std::wstring& wayCode, const std::wstring& parkId)
    : VBaseDialog(parent, wxID_ANY, L"Объекты"),
      trailFileName_(trailFileName),
      database_(std::move(database)),
      parkId_(parkId),
      wayCode_(wayCode),
      exclusion_(exclusion) {
    // "ОК" in Cyrillic letters.
    ok_ = new wxButton(this, wxID_OK, L"ОК");
    // Nothing is selected at first; OnSelected and OnDeselected switch the button from then on.
    ok_->Disable();
    cancel_ = new wxButton(this, wxID_CANCEL, L"Отмена");
    list_ = new wxListView(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
    list_->AppendColumn(L"Объект", wxLIST_FORMAT_LEFT, 250);
    list_->AppendColumn(L"Координата", wxLIST_FORMAT_LEFT, 150);
    list_->AppendColumn(L"Высота (см)", wxLIST_FORMAT_LEFT, 150);
    list_->AppendColumn(L"Высота апр. (см)", wxLIST_FORMAT_LEFT, 150);

    auto* listRow = new wxBoxSizer(wxHORIZONTAL);
    listRow->Add(list_, wxSizerFlags(1).Expand().Border(wxALL));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(ok_, wxSizerFlags().Border(wxALL));
    buttons->Add(cancel_, wxSizerFlags().Border(wxALL));
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(listRow, wxSizerFlags(1).Expand());
    box->Add(buttons, wxSizerFlags().Right());
    FinishLayout(box);
    SetMinSize(wxSize(500, 400));
    wxSize size = GetSize();
    // Raises each dimension to the minimum separately: 620 x 300 becomes 620 x 400. Centring
    // follows, as it depends on the final size.
    size.IncTo(GetMinSize());
    SetSize(size);
    CentreOnParent(wxBOTH);

    try {
        // Thrown inside the try block so that a missing connection is reported the same way as a
        // failed read.
        if (!database_) throw V_SIMPLE_EXCEPTION(L"Нет соединения с базой данных.", L"");
        const auto rows = ReadObjectRows(*database_, wayCode_, parkId_, exclusion_);
        for (const auto& texts : rows) {
            // The first text goes in with the item, so the loop below starts at column 1 and uses
            // the index InsertItem returned.
            const long item = list_->InsertItem(list_->GetItemCount(), texts[0]);
            for (size_t column = 1; column < texts.size(); ++column)
                list_->SetItem(item, static_cast<int>(column), texts[column]);
        }
    } catch (const VException& e) {
        // Removes rows added before the failure, so that no incomplete list is offered for choice.
        list_->DeleteAllItems();
        ShowException(e, this);
    } catch (const std::exception& e) {
        list_->DeleteAllItems();
        ShowStdException(e, this);
    }
}

VObjectListDialog::~VObjectListDialog() = default;

void VObjectListDialog::OnSelected(wxListEvent&) { ok_->Enable(); }

void VObjectListDialog::OnDeselected(wxListEvent&) { ok_->Disable(); }

// A double click or Enter on a row arrives here without passing the OK button, so Accept checks
// the selection itself.
void VObjectListDialog::OnActivated(wxListEvent&) { Accept(); }

void VObjectListDialog::OnOK(wxCommandEvent&) {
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
    try {
        // Filled in a local object first: if a height text cannot be read, chosen_ keeps its
        // former value and the dialog stays open after the error box.
        VChosenObject chosen;
        chosen.object = list_->GetItemText(row, 0).ToStdWstring();
        // Indexes 2 and 3 are the two height columns in the order the constructor appends them;
        // reordering the columns means changing these as well. The coordinate in column 1 is not
        // taken over.
        chosen.height = ReadHeightText(list_->GetItemText(row, 2).ToStdWstring());
        chosen.heightApr = ReadHeightText(list_->GetItemText(row, 3).ToStdWstring());
        chosen_ = chosen;
    } catch (const std::exception& e) {
        ShowStdException(e, this);
        return;
    }
    Finish(wxID_OK);
}
