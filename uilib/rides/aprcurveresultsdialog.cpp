/*
 * Extends the query results dialog with two check boxes in its button row and reports their
 * states. The base constructor runs first and supplies the row and its buttons, which are then
 * rearranged around the boxes.
 */
#include "uilib/rides/aprcurveresultsdialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>

VAprCurveResultsDialog::VAprCurveResultsDialog(wxWindow* parent, const wxString& title,
                                               VIBDataHandlerParameter& rows, const std::wstring& captions)
    : VQueryResultsDialog(parent, title, rows, captions) {
    const int border = wxSizerFlags::GetDefaultBorder();
    // Detaching takes a button out of the sizer without destroying it. Both are added again after
    // the boxes, which puts the boxes first in the row.
    buttonRow_->Detach(okButton_);
    buttonRow_->Detach(cancelButton_);
    deleteExisting_ = new wxCheckBox(this, wxID_ANY, wxS("Удалить существующие кривые перед переносом данных"));
    fillNormWidth_ = new wxCheckBox(this, wxID_ANY, wxS("Заполнять норму ШК = 1520мм"));
    auto* boxes = new wxBoxSizer(wxVERTICAL);
    boxes->Add(deleteExisting_, 0, wxALL, border);
    boxes->Add(fillNormWidth_, 0, wxALL, border);
    buttonRow_->Add(boxes, 0, wxALL, border);
    buttonRow_->Add(okButton_, 0, wxALL, border);
    buttonRow_->Add(cancelButton_, 0, wxALL, border);
    // The row has grown by the boxes, so the dialog is sized to its contents.
    Fit();
}

VAprCurveResultsDialog::~VAprCurveResultsDialog() = default;

bool VAprCurveResultsDialog::GetDeleteExisting() const { return deleteExisting_->GetValue(); }

bool VAprCurveResultsDialog::GetFillNormWidth() const { return fillNormWidth_->GetValue(); }
