// The EKASUI import through the main window's menu against the same import
// without windows, as the import tool runs it. The menu side builds the main
// window on a fresh copy of the passport database on the local server,
// connected at its start, and gives it the command "Импортировать из ЕКАСУИ":
// the folder chooser, the import dialog (every kind, "XML-FULL") and the
// summary box are answered at once in place of a person, and the import runs
// under its progress window; its time is the command's, from the menu item to
// the reloaded grids. The tool's side runs the import driver with the
// dialog's initial choices on another fresh copy, without a progress window,
// and commits. Rounds take turns at going first; the goal line holds the
// median of the rounds' ratios.
//
//   bench_menu_import [ROWS] [--rounds N] [--no-log-file]
//
// Needs a display (xvfb-run) and the local server.
#include <wx/app.h>
#include <wx/dirdlg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/mainwindow/mainframe.h"
#include "baselib/exceptions.h"
#include "baselib/filepath.h"
#include "baselib/folders.h"
#include "baselib/progress.h"
#include "baselib/text.h"
#include "common/test_support.h"
#include "dblib/dblib.h"
#include "dblib/services.h"
#include "ekasuipackage.h"
#include "implib/ekasui/ekasuidriver.h"
#include "implib/ekasui/ekasuiimportcontext.h"
#include "importbench.h"
#include "timing.h"
#include "toolkit.h"
#include "uilib/dialogs/ids.h"
#include "uilib/dialogs/progresswindow.h"
#include "uilib/imports/ekasuiimportdialog.h"

namespace {

constexpr double kGoal = 1.3;
const wchar_t* const kPackageName = L"bpd_17_bench";

// Answers the command's dialogs as the user would, at once: the folder
// chooser with the package, the import dialog with its initial choices and
// "XML-FULL", every box with its default button (as VDefaultAnswers does on
// the tool's side).
class VMenuAnswers : public wxModalDialogHook {
public:
    explicit VMenuAnswers(std::string package) : package_(std::move(package)) {}

    // When the import dialog and the summary box came.
    std::chrono::steady_clock::time_point dialogAt, summaryAt;

protected:
    int Enter(wxDialog* dialog) override {
        if (auto* chooser = dynamic_cast<wxDirDialog*>(dialog)) {
            chooser->wxDirDialogBase::SetPath(wxString::FromUTF8(package_));
            return wxID_OK;
        }
        if (dynamic_cast<VImportFromEKASUIDialog*>(dialog)) {
            dialogAt = std::chrono::steady_clock::now();
            // The button takes the choices; its end of the modal loop comes
            // before the loop and does nothing.
            wxCommandEvent click(wxEVT_BUTTON, ID_EKASUI_IMPORT_FULL);
            dialog->ProcessWindowEvent(click);
            return ID_EKASUI_IMPORT_FULL;
        }
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            const long style = box->GetMessageDialogStyle();
            if (!(style & wxYES_NO)) {
                summaryAt = std::chrono::steady_clock::now();
                return wxID_OK;
            }
            return style & wxNO_DEFAULT ? wxID_NO : wxID_YES;
        }
        std::cout << "  unexpected dialog \"" << dialog->GetTitle().utf8_str().data() << "\" cancelled\n";
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

private:
    std::string package_;
};

long long ImportedRows(VIBDatabase& database) {
    return CountRows(database, "APR_RFID") + CountRows(database, "APR_WAYCAT");
}

void ReportRows(long long stored, size_t rows) {
    if (stored != (long long)rows) std::cout << "  stored " << stored << " of " << rows << " rows\n";
}

// The tool's way: the driver with the dialog's initial choices, no window.
double ToolSeconds(VImportBench& bench, const std::string& package) {
    SetProgressWindowFactory(nullptr);
    const std::string path = bench.CopyTemplate("tool.fdb");
    auto database = std::make_shared<VIBDatabase>();
    database->Open(LocalServer, path.c_str(), ProgramUser, ProgramPassword, false);
    auto ui = std::make_shared<VIBTransaction>(database->StartTransaction());
    VEKASUIImportContext context(database, ui, StringToWString(package), kPackageName);
    VDefaultAnswers prompt;
    const auto start = std::chrono::steady_clock::now();
    ImportEKASUIPackage(context, prompt);
    if (ui->IsActive()) database->Commit(*ui);
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    ReportRows(ImportedRows(*database), bench.Rows());
    database->Disconnect();
    boost::filesystem::remove(path);
    return seconds;
}

// Runs the toolkit's loop until every top-level window has gone.
void CloseAll(wxWindow* frame) {
    frame->Close(true);
    for (int round = 0; round < 200 && !wxTopLevelWindows.empty(); ++round) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        wxYield();
    }
}

// The menus' way: the main window connected to the copy at its start, then
// the menu command.
double MenuSeconds(VImportBench& bench, const std::string& package) {
    RegisterProgressWindowFactory();
    const std::string path = bench.CopyTemplate("menu.fdb");
    const std::wstring list = VFilePath(VFolders::Instance().GetConfigFolder(), L".databases").GetFullPath();
    // No reminder of a backup or a check at the connection.
    testing_support::WriteBytes(WStringToString(list),
                                "Database=Замер;localhost;" + path + ";;2147483647;2147483647\n");
    VMenuAnswers answers(package);
    answers.Register();
    auto* frame = new VTrelvikMainFrame(nullptr, wxID_ANY, wxS("Редактор БД"), wxDefaultPosition, wxDefaultSize,
                                        wxDEFAULT_FRAME_STYLE);
    frame->Show(true);
    frame->Maximize(true);
    for (int i = 0; i < 20; ++i) wxYield();

    wxCommandEvent command(wxEVT_MENU, ID_IMPORT_EKASUI);
    command.SetEventObject(frame);
    const auto start = std::chrono::steady_clock::now();
    frame->ProcessWindowEvent(command);
    const auto end = std::chrono::steady_clock::now();
    const double seconds = Seconds(end - start);
    std::printf("  menus: to the import dialog %.3f s, import to its summary %.3f s, then %.3f s\n",
                Seconds(answers.dialogAt - start), Seconds(answers.summaryAt - answers.dialogAt),
                Seconds(end - answers.summaryAt));
    CloseAll(frame);
    answers.Unregister();
    {
        VIBDatabase database;
        database.Open(LocalServer, path.c_str(), ProgramUser, ProgramPassword, false);
        ReportRows(ImportedRows(database), bench.Rows());
        database.Disconnect();
    }
    boost::filesystem::remove(path);
    return seconds;
}

int Run(int argc, char** argv) {
    VImportBench bench(argc, argv, 20000);
    const std::string package = bench.WorkFile(WStringToString(kPackageName));
    boost::filesystem::create_directory(package);
    WritePackage(package, MakeRows(bench.Rows()));
    boost::filesystem::create_directories(WStringToString(VFolders::Instance().GetConfigFolder().GetFullPath()));

    std::cout << bench.Rows() << " rows, local server\n";
    std::vector<double> ratios;
    for (int round = 0; round < bench.Rounds(); ++round) {
        double tool = 0, menu = 0;
        if (round % 2 == 0) {
            tool = ToolSeconds(bench, package);
            menu = MenuSeconds(bench, package);
        } else {
            menu = MenuSeconds(bench, package);
            tool = ToolSeconds(bench, package);
        }
        std::printf("  round %d: menus %.3f s, tool %.3f s, ratio %.2f\n", round + 1, menu, tool, menu / tool);
        std::fflush(stdout);
        ratios.push_back(menu / tool);
    }
    std::sort(ratios.begin(), ratios.end());
    Ratio("menu_import_vs_tool", ratios[ratios.size() / 2], "<=", kGoal);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // As the program: the toolkit's failed checks are silent.
    wxSetAssertHandler(nullptr);
    return RunWithToolkit("bench_menu_import", argv, [argc, argv] { return Run(argc, argv); });
}
