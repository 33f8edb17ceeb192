// The main window's EKASUI commands: the import from a package folder or a
// ZIP archive, and the comparison with a package. Every command asks for its
// folder or file first; a cancelled chooser changes nothing. The KVL-P and
// CSV commands of the same menu are not part of this file.
#include <wx/dirdlg.h>
#include <wx/filedlg.h>

#include "app/mainframe.h"
#include "baselib/folders.h"
#include "dblib/database.h"
#include "implib/ekasuidriver.h"
#include "implib/packagefile.h"
#include "implib/zippackage.h"
#include "uilib/compareekasuidialog.h"
#include "uilib/comparisonresult.h"
#include "uilib/ekasuiimportdialog.h"
#include "uilib/ids.h"
#include "uilib/messageboxprompt.h"

namespace {

const wchar_t* const kImportCaption = L"Импорт из ЕКАСУИ";

// The folder chooser of the commands; false unless it ended with OK.
bool ChooseFolder(wxWindow* parent, std::wstring& folder) {
    wxDirDialog chooser(parent, L"Выберите папку", wxEmptyString, wxDD_DEFAULT_STYLE);
    if (chooser.ShowModal() != wxID_OK) return false;
    folder = chooser.GetPath().ToStdWstring();
    return true;
}

}  // namespace

void VTrelvikMainFrame::RunEKASUIImport(const std::wstring& folder, const std::wstring& packageName) {
    VImportFromEKASUIDialog dialog(this, database_, transaction_, folder, packageName);
    if (dialog.ShowModal() != ID_EKASUI_IMPORT_FULL) return;
    VMessageBoxPrompt prompt(&dialog);
    ImportEKASUIPackage(dialog.GetContext(), prompt);
}

void VTrelvikMainFrame::ReconnectAndReload() {
    Disconnect();
    // A failure here goes to the main loop's handler: the window stays
    // disconnected and its grids as they are.
    database_->Connect(true);
    ReloadTopGrids();
}

void VTrelvikMainFrame::OnImportEKASUI(wxCommandEvent&) {
    std::wstring folder;
    if (!ChooseFolder(this, folder)) return;
    // The driver commits the user-interface transaction: the user settles
    // uncommitted edits first.
    if (!ConfirmOpenTransaction(kImportCaption)) return;
    RunEKASUIImport(folder, PackageFolderName(folder));
    ReconnectAndReload();
}

void VTrelvikMainFrame::OnImportEKASUIZip(wxCommandEvent&) {
    wxFileDialog chooser(this, L"Открыть БПД ZIP...", wxEmptyString, wxEmptyString, L"Файлы ZIP (*.zip)|*.zip",
                         wxFD_OPEN);
    if (chooser.ShowModal() != wxID_OK) return;
    if (!ConfirmOpenTransaction(kImportCaption)) return;
    const std::wstring target = VFolders::Instance().GetEkasuiFolder().GetFullPath() + L"/";
    if (EmptyPackageFolder(target) == VFolderEmptying::Missing) return;
    if (!UnpackPackageZip(chooser.GetPath().ToStdWstring(), target)) return;
    RunEKASUIImport(target, chooser.GetFilename().ToStdWstring());
    ReconnectAndReload();
    EmptyPackageFolder(target);
}

void VTrelvikMainFrame::OnCompareWithEKASUI(wxCommandEvent&) {
    std::wstring folder;
    if (!ChooseFolder(this, folder)) return;
    VCompareEKASUIDialog dialog(this, database_, transaction_, folder);
    if (dialog.ShowModal() == wxID_OK) CompareWithEKASUI(dialog);
    ReloadTopGrids();
}
