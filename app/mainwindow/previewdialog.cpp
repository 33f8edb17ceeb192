/*
 * Shows the rows modally and copies the selection out before the dialog is destroyed; a cancelled
 * preview leaves it empty.
 */
#include "app/mainwindow/previewdialog.h"

#include "uilib/dialogs/queryresultsdialog.h"

bool VPreviewDialog::Preview(const std::wstring& title, VIBDataHandlerParameter& rows, const std::wstring& columns) {
    selection_.clear();
    VQueryResultsDialog dialog(parent_, wxString(title), rows, columns);
    if (dialog.ShowModal() != wxID_OK) return false;
    selection_ = dialog.GetSelection();
    return true;
}
