#pragma once
// The report builder's row preview as the main window shows it: the rows of
// a query in the query results dialog, of which the user keeps some.
#include <string>
#include <vector>

#include "replib/preview.h"

class wxWindow;

class VPreviewDialog : public VPreview {
public:
    explicit VPreviewDialog(wxWindow* parent) : parent_(parent) {}

    // True when the user pressed "Ok"; the rows still selected are kept.
    bool Preview(const std::wstring& title, VIBDataHandlerParameter& rows, const std::wstring& columns) override;
    std::vector<bool> GetSelection() override { return selection_; }

private:
    wxWindow* parent_;
    std::vector<bool> selection_;
};
