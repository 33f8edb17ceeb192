/*
 * Edits the comment of a data set in a multi-line text box; OK puts the text into the data set and
 * saves it, while Cancel ends the dialog without touching the data set.
 */
#include "uilib/rides/ridecommentdialog.h"

#include <wx/textctrl.h>

#include "calclib/dataset/dataset.h"
#include "uilib/dialogs/messages.h"

namespace {

// The parameter code of the ride's comment.
constexpr std::int32_t kCommentCode = 8;

}  // namespace

wxBEGIN_EVENT_TABLE(VRideCommentDialog, VBaseDialog)
    EVT_BUTTON(wxID_OK, VRideCommentDialog::OnOK)
    EVT_BUTTON(wxID_CANCEL, VRideCommentDialog::OnCancel)
wxEND_EVENT_TABLE()

VRideCommentDialog::VRideCommentDialog(wxWindow* parent, std::shared_ptr<VDataSet> dataSet)
    : VBaseDialog(parent, wxID_ANY, L"Комментарий"), dataSet_(std::move(dataSet)) {
    // The data set is read right here, so the pointer passed in must not be null.
    text_ = new wxTextCtrl(this, wxID_ANY, wxString(dataSet_->GetComment().GetText()), wxDefaultPosition,
                           wxSize(400, 200), wxTE_MULTILINE);
    FinishWithOkCancel(text_);
}

VRideCommentDialog::~VRideCommentDialog() = default;

void VRideCommentDialog::OnOK(wxCommandEvent&) {
    bool saved = false;
    // Two failures are told apart: an exception makes ran false and has already been shown, while
    // a Save that returns false leaves its reason in GetErrorText, shown below.
    const bool ran = ShowFailureOf([&] {
        dataSet_->GetComment().SetText(text_->GetValue().ToStdWstring());
        dataSet_->SetChanged(kCommentCode);
        saved = dataSet_->Save(L"");
    });
    if (!ran) return;
    if (!saved) {
        ShowErrorText(dataSet_->GetErrorText(), this);
        return;
    }
    // Saved, with what the clerk must still be told of the save.
    if (!dataSet_->GetErrorText().empty()) ShowErrorText(dataSet_->GetErrorText(), this);
    Finish(wxID_OK);
}

void VRideCommentDialog::OnCancel(wxCommandEvent&) { Finish(wxID_CANCEL); }
