#pragma once
// The rides for the a-priori curves: the query results dialog with the two
// options of the fill below the list, beside its buttons.
#include "uilib/dialogs/queryresultsdialog.h"

class wxCheckBox;

class VAprCurveResultsDialog : public VQueryResultsDialog {
public:
    VAprCurveResultsDialog(wxWindow* parent, const wxString& title, VIBDataHandlerParameter& rows,
                           const std::wstring& captions);
    ~VAprCurveResultsDialog() override;

    // "Удалить существующие кривые перед переносом данных"
    bool GetDeleteExisting() const;
    // "Заполнять норму ШК = 1520мм"
    bool GetFillNormWidth() const;
    wxCheckBox* GetDeleteExistingBox() const { return deleteExisting_; }
    wxCheckBox* GetFillNormWidthBox() const { return fillNormWidth_; }

private:
    wxCheckBox* deleteExisting_ = nullptr;
    wxCheckBox* fillNormWidth_ = nullptr;
};
