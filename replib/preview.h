#pragma once
// The row preview of report queries: the user sees the rows of a query and
// keeps some of them. The user-interface layer implements it with a dialog.
#include <string>
#include <vector>

class VIBDataHandlerParameter;

class VPreview {
public:
    virtual ~VPreview() = default;
    // Shows the rows under the title; the column list ("name=caption;...")
    // names the columns shown. True when the user confirms, false when the
    // user cancels.
    virtual bool Preview(const std::wstring& title, VIBDataHandlerParameter& rows, const std::wstring& columns) = 0;
    // One flag per row of the last preview, true for the rows the user kept.
    virtual std::vector<bool> GetSelection() = 0;
};
