// The grid's find window and its requests.
#include <wx/msgdlg.h>

#include "uilib/grid/dbgrid.h"
#include "uilib/grid/gridfind.h"
#include "uilib/grid/gridfinddialog.h"

void VDBGrid::OnFindCommand() {
    // A window left from an earlier command is destroyed first, so the new one replaces it.
    if (findWindow_) findWindow_->Destroy();
    findWindow_ = new VGridFindDialog(this, findSettings_);
    findWindow_->Show();
}

void VDBGrid::OnFind(wxFindDialogEvent& event) {
    // The event goes on to further handlers only after a match; a failed search ends here.
    if (Find(event.GetFlags(), event.GetFindString())) event.Skip();
}

bool VDBGrid::Find(int flags, const wxString& text) {
    VFindRequest request;
    request.text = text.ToStdWstring();
    request.down = (flags & wxFR_DOWN) != 0;
    request.wholeWord = (flags & wxFR_WHOLEWORD) != 0;
    request.matchCase = (flags & wxFR_MATCHCASE) != 0;
    // The search gets the cursor's row but not its column, and reads cell texts through the
    // callback.
    const auto found = FindNextCell(GetNumberRows(), GetNumberCols(), GetGridCursorRow(), request,
                                    [this](int row, int col) { return GetCellText(row, col); });
    if (!found) {
        wxMessageBox(L"Поиск завершён", wxString(), wxOK | wxCENTRE);
        return false;
    }
    // The cursor moves only on a match, so a failed search leaves it in place.
    SetGridCursor(found->row, found->col);
    MakeCellVisible(found->row, found->col);
    SetFocus();
    return true;
}
