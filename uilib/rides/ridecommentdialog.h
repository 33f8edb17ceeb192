#pragma once
// The comment of a ride ("Комментарий"): "ОК" writes the text into the
// ride's data file. Nothing in the program opens it.
#include <memory>

#include "uilib/dialogs/basedialog.h"

class VDataSet;
class wxCommandEvent;
class wxTextCtrl;

class VRideCommentDialog : public VBaseDialog {
public:
    // The text starts as the data set's comment.
    VRideCommentDialog(wxWindow* parent, std::shared_ptr<VDataSet> dataSet);
    ~VRideCommentDialog() override;

    wxTextCtrl* GetText() const { return text_; }

private:
    // Takes the text into the data set's comment, marks it changed and
    // saves the data set into its own file; a failed save is shown with the
    // data set's error text and the dialog stays open.
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    wxTextCtrl* text_ = nullptr;
    std::shared_ptr<VDataSet> dataSet_;

    wxDECLARE_EVENT_TABLE();
};
