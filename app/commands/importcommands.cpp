// The main window's import commands: the EKASUI import from a package folder
// or a ZIP archive, the comparison with a package, the KVL-P table
// conversion and administrative structure load, the KVL-P package import and
// the two CSV imports. Every command asks for its folder or file first; a
// cancelled chooser changes nothing.
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "app/mainwindow/mainframe.h"
#include "baselib/folders.h"
#include "dblib/dblib.h"
#include "implib/ekasui/ekasuidriver.h"
#include "implib/kvlpconvert/kvlpconvertadmin.h"
#include "implib/ekasui/ekasuicodescsv.h"
#include "implib/kvlpconvert/kvlpconvertdriver.h"
#include "implib/kvlp/kvlpdriver.h"
#include "implib/passportcsv/passportcsvimport.h"
#include "implib/common/packagefile.h"
#include "implib/common/directionlock.h"
#include "implib/common/zippackage.h"
#include "uilib/imports/compareekasuidialog.h"
#include "uilib/imports/comparisonresult.h"
#include "uilib/imports/ekasuiimportdialog.h"
#include "uilib/dialogs/ids.h"
#include "uilib/imports/kvlpconvertadmindialog.h"
#include "uilib/imports/kvlpconvertdialog.h"
#include "uilib/imports/kvlpimportdialog.h"
#include "uilib/dialogs/messageboxprompt.h"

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

bool VTrelvikMainFrame::RunEKASUIImport(const std::wstring& folder, const std::wstring& packageName) {
    VImportFromEKASUIDialog dialog(this, database_, transaction_, folder, packageName);
    if (dialog.ShowModal() != ID_EKASUI_IMPORT_FULL) return false;
    VMessageBoxPrompt prompt(&dialog);
    ImportEKASUIPackage(dialog.GetContext(), prompt);
    return true;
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
    const bool imported = RunEKASUIImport(folder, PackageFolderName(folder));
    ReconnectAndReload();
    // An import that stopped shows no box: the log says why.
    if (imported) ShowLogTail();
}

void VTrelvikMainFrame::OnImportEKASUIZip(wxCommandEvent&) {
    wxFileDialog chooser(this, L"Открыть БПД ZIP...", wxEmptyString, wxEmptyString, L"Файлы ZIP (*.zip)|*.zip",
                         wxFD_OPEN);
    if (chooser.ShowModal() != wxID_OK) return;
    if (!ConfirmOpenTransaction(kImportCaption)) return;
    const std::wstring target = VFolders::Instance().GetEkasuiFolder().GetFullPath() + L"/";
    if (EmptyPackageFolder(target) == VFolderEmptying::Missing) return;
    if (!UnpackPackageZip(chooser.GetPath().ToStdWstring(), target)) {
        ShowLogTail();
        return;
    }
    const bool imported = RunEKASUIImport(target, chooser.GetFilename().ToStdWstring());
    ReconnectAndReload();
    EmptyPackageFolder(target);
    if (imported) ShowLogTail();
}

void VTrelvikMainFrame::OnCompareWithEKASUI(wxCommandEvent&) {
    std::wstring folder;
    if (!ChooseFolder(this, folder)) return;
    VCompareEKASUIDialog dialog(this, database_, transaction_, folder);
    if (dialog.ShowModal() == wxID_OK) CompareWithEKASUI(dialog);
    ReloadTopGrids();
}

void VTrelvikMainFrame::OnConvertKVLPTables(wxCommandEvent&) {
    std::wstring folder;
    if (!ChooseFolder(this, folder)) return;
    VConvertFromKVLPToZEMT7Dialog dialog(this, folder, database_, transaction_);
    if (!dialog.HasWays()) {
        wxMessageBox(L"В выбранной папке нет XML файлов с корректными данными.", L"Ошибка", wxOK, this);
        return;
    }
    if (dialog.ShowModal() != wxID_OK) return;
    // The conversion writes in the user-interface transaction: the roads of
    // its ways stay held until the clerk saves or cancels.
    RunWindowImport([&] { KVLP_ConvertTables(dialog.GetContext()); });
    ReloadTopGrids();
}

void VTrelvikMainFrame::OnConvertKVLPAdminSections(wxCommandEvent&) {
    std::wstring folder;
    if (!ChooseFolder(this, folder)) return;
    VConvertAdminSectionsFromKVLPDialog dialog(this, folder, database_, transaction_);
    if (dialog.ShowModal() != wxID_OK) return;
    // The load holds the road's units and the directions it writes until the
    // clerk saves or cancels.
    RunWindowImport([&] { KVLP_ConvertAdminSections(dialog.GetContext()); });
    ReloadTopGrids();
}

void VTrelvikMainFrame::OnImportKVLPPackage(wxCommandEvent&) {
    std::wstring folder;
    if (!ChooseFolder(this, folder)) return;
    // The driver commits the user-interface transaction, as the EKASUI one does.
    if (!ConfirmOpenTransaction(L"Импорт из БПД КВЛП")) return;
    bool imported = false;
    {
        VImportFromBPDKVLP dialog(this, database_, transaction_, folder);
        if (dialog.ShowModal() == ID_KVLP_IMPORT) {
            VMessageBoxPrompt prompt(&dialog);
            KVLP_ImportPackage(dialog.GetContext(), prompt);
            imported = true;
        }
    }
    ReconnectAndReload();
    if (imported) ShowLogTail();
}

void VTrelvikMainFrame::OnImportKVLPCsv(wxCommandEvent&) {
    wxFileDialog chooser(this, L"Выберите файлы CSV", wxEmptyString, wxEmptyString, L"Файлы CSV (*.csv)|*.csv",
                         wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_CHANGE_DIR | wxFD_MULTIPLE);
    if (chooser.ShowModal() != wxID_OK) return;
    wxArrayString chosen;
    chooser.GetPaths(chosen);
    if (chosen.empty()) return;
    std::vector<std::wstring> paths;
    for (const wxString& path : chosen) paths.push_back(path.ToStdWstring());
    // The import writes in the user-interface transaction and commits
    // nothing: the directions it loads stay held until the clerk saves or
    // cancels.
    RunWindowImport([&] { ImportPassportCSV(database_, transaction_, paths, VDirectionsHeld::UntilSaved); });
}

void VTrelvikMainFrame::OnImportEKASUICodesCsv(wxCommandEvent&) {
    wxFileDialog chooser(this, L"Выберите файл CSV", wxEmptyString, wxEmptyString, L"Файл CSV (*.csv)|*.csv",
                         wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_CHANGE_DIR);
    if (chooser.ShowModal() != wxID_OK) return;
    const std::wstring path = chooser.GetPath().ToStdWstring();
    RunWindowImport([&] { ImportEKASUICodesCSV(database_, transaction_, path, VDirectionsHeld::UntilSaved); });
}

void VTrelvikMainFrame::RunWindowImport(const std::function<void()>& import) {
    OpenUiTransaction();
    const std::uint64_t started = transaction_->GetStartNumber();
    // An import that wrote nothing leaves nothing to save and holds no
    // direction.
    struct VLetGo {
        VTrelvikMainFrame& frame;
        std::uint64_t started;
        ~VLetGo() {
            LetGoOfDirectionsUnchanged(*frame.database_, *frame.transaction_);
            // Begun anew: the grids read again.
            if (frame.transaction_->GetStartNumber() != started) frame.ReloadTopGrids();
        }
    } done{*this, started};
    import();
}
