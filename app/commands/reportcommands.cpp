// The main window's report, XML export and XML command-file commands.
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include <memory>
#include <vector>

#include "app/mainwindow/confirmdialog.h"
#include "app/mainwindow/mainframe.h"
#include "app/mainwindow/previewdialog.h"
#include "app/commands/reportcommands.h"
#include "baselib/exceptions.h"
#include "baselib/exportoptions.h"
#include "baselib/filepath.h"
#include "baselib/folders.h"
#include "baselib/log.h"
#include "baselib/progress.h"
#include "baselib/systemoptions.h"
#include "baselib/vtime.h"
#include "dblib/dblib.h"
#include "replib/commandfile.h"
#include "replib/reportbuilder.h"
#include "uilib/reports/documentopening.h"
#include "uilib/dialogs/messages.h"
#include "uilib/reports/reportselectdialog.h"

// The left joins on 1=1 run get_abscoord_fast for both ends of a section and keep the section,
// with a null start_abs or end_abs, when it returns no row. The subquery looks up the latest
// end_date way by way, so two ways in the result may carry different dates.
const wchar_t* const SQL_WAY_SECTIONS =
    L"select s.ADM_WAY_ID as ADM_WAY_ID, s.start_km as start_km, s.start_m as start_m, s.end_km as end_km, "
    L"s.end_m as end_m, cast(sa.abscoord as integer) as start_abs,  cast(ea.abscoord as integer) as end_abs  "
    L"from GET_WAY_COORD_DATE_PERIOD s inner join ADM_WAY w on w.id=s.ADM_WAY_ID inner join ADM_DIRECTION d on "
    L"d.id=w.ADM_DIRECTION_ID left join get_abscoord_fast(s.ADM_WAY_ID, s.start_km, s.start_m, s.end_date) sa on "
    L"1=1 left join get_abscoord_fast(s.ADM_WAY_ID, s.end_km, s.end_m, s.end_date) ea on 1=1 where s.end_date = "
    L"(select max(p.end_date) from TPL_DIST_SECTION_PERIOD p where p.adm_way_id=w.id) order by d.code, w.code";

// OnReports calls this for a template just before WriteReport; the export does not. The query goes
// in through SetParameterSql and the other four as plain values. The two dates span the whole
// range of VTime, so a template that filters by them starts from an open period.
void SetReportSystemValues(VXMLReportBuilder& report) {
    report.SetParameterValue(L"PART_NUMBER", L"");
    report.SetParameterSql(L"SQL_WAY_SECTIONS", SQL_WAY_SECTIONS);
    report.SetParameterValue(L"WAY_SECTIONS_DESCRIPTION", L"БД");
    report.SetParameterValue(L"START_DATE", VTime::Min().DateWString());
    report.SetParameterValue(L"END_DATE", VTime::Max().DateWString());
}

namespace {

using VReports = std::vector<std::shared_ptr<VXMLReportBuilder>>;

// Builds the templates in turn, each under a progress window of its own and
// with the row preview of the window. A cancel is logged and ends the run
// (false); any other failure is shown and the next template is built.
template <class Build>
bool BuildEach(wxWindow* parent, const VReports& reports, const wchar_t* title, const Build& build) {
    // The list is walked in the order the dialog returned it, and files already written stay in
    // place when a later template fails or is cancelled.
    for (const auto& report : reports) {
        report->SetPreview(std::make_shared<VPreviewDialog>(parent));
        // Declared outside the lambda because a return inside it would leave just the lambda, not
        // the loop.
        bool cancelled = false;
        ShowFailureOf([&] {
            // The cancel is caught inside ShowFailureOf's callable, so it is logged and never
            // reaches the failure message.
            try {
                // The progress window belongs to the try block. Unwinding releases it before the
                // handler logs a cancel, and before ShowFailureOf gets any other exception.
                VProgressPtr progress = MakeProgressWindow(1, title, true);
                build(*report, progress.get());
            } catch (const VUserException& e) {
                GetLog().Write(VLogRecord(e.GetText(), 3));
                cancelled = true;
            }
        });
        if (cancelled) return false;
    }
    // True means that nobody cancelled, not that the templates succeeded: an empty list, or a run
    // in which each template failed, also ends here.
    return true;
}

}  // namespace

// One round of choosing, then building: a cancelled dialog or an empty save folder ends the
// command before a template is touched.
void VTrelvikMainFrame::OnReports(wxCommandEvent&) {
    const VFolders& folders = VFolders::Instance();
    VReportSelectDialog dialog(this, wxS("Отчеты"), folders.GetProgramTemplateFolder().GetFullPath(),
                               folders.GetUserTemplateFolder().GetFullPath(), database_, L"database", true);
    if (dialog.ShowModal() != wxID_OK) return;
    const std::wstring folder = GetSaveFolder(this);
    if (folder.empty()) return;
    BuildEach(this, dialog.GetSelectedReports(), L"Формирование отчета",
              [&](VXMLReportBuilder& report, VProgressInterface* progress) {
                  SetReportSystemValues(report);
                  // The options are required before the transaction is opened, so a failure here
                  // leaves the UI transaction as it was.
                  const VSystemOptions& options = RequireInitialized(GetSystemOptions());
                  // Called again for each template, because WriteReport reads through
                  // transaction_, the same transaction that holds the window's edits.
                  OpenUiTransaction();
                  report.WriteReport(folder, options.GetOpenCommand(), database_, transaction_, progress, 1);
                  // The path is asked of the report after it is written, not put together from the
                  // chosen folder.
                  const std::wstring path = VFilePath(report.GetOutFolder(), report.GetOutFile()).GetFullPath();
                  // An empty open command in the options overrides the template's own, so the
                  // opener then gets an empty command as well.
                  reportOpener_.Open(this, options.GetOpenCommand().empty() ? L"" : report.GetOpenCommand(), path,
                                     report.GetName());
              });
}

// The same dialog comes back after each round, so several exports can follow one another. The loop
// ends when the dialog is dismissed, no folder is chosen or a build is cancelled.
void VTrelvikMainFrame::OnExportXml(wxCommandEvent&) {
    const VFolders& folders = VFolders::Instance();
    VReportSelectDialog dialog(this, wxS("Экспорт"), folders.GetProgramExportFolder().GetFullPath(),
                               folders.GetUserExportFolder().GetFullPath(), database_, L"", false);
    while (dialog.ShowModal() == wxID_OK) {
        const std::wstring folder = GetSaveFolder(this);
        if (folder.empty()) return;
        // Fresh for each round, so the box lists the files of that round and not those of earlier
        // ones.
        std::vector<std::wstring> written;
        const bool goOn = BuildEach(this, dialog.GetSelectedReports(), L"Экспорт данных",
                                    [&](VXMLReportBuilder& report, VProgressInterface* progress) {
                                        // The result is dropped: the call stands here as a check
                                        // ahead of the transaction and the writing.
                                        RequireInitialized(GetExportOptions());
                                        OpenUiTransaction();
                                        report.WriteReport(folder, L"", database_, transaction_, progress, 2);
                                        // Reached after WriteReport has returned, so a template
                                        // that failed leaves no path in the list.
                                        written.push_back(
                                            VFilePath(report.GetOutFolder(), report.GetOutFile()).GetFullPath());
                                        GetLog().Write(VLogRecord(L"Экспорт записан в файл: " + written.back(), 3));
                                    });
        // Shown before goOn is tested: if the third of three templates is cancelled, the box still
        // names the first two files, and then the command ends.
        if (!written.empty())
            wxMessageBox(wxString(MakeExportWrittenText(written)), wxS("Экспорт в XML"), wxOK | wxICON_INFORMATION,
                         this);
        if (!goOn) return;
    }
}

void VTrelvikMainFrame::OnImportXml(wxCommandEvent&) {
    wxFileDialog chooser(this, wxS("Открыть файл..."), wxEmptyString, wxEmptyString, wxS("Файлы XML (*.xml)|*.xml"),
                         wxFD_OPEN | wxFD_MULTIPLE);
    if (chooser.ShowModal() != wxID_OK) return;
    wxArrayString paths;
    chooser.GetPaths(paths);
    // The commands join the user's unsaved edits, as the grids' do.
    OpenUiTransaction();
    size_t failures = 0;
    {
        // One progress window serves all the chosen files. The inner block releases it before the
        // error box below can open.
        VProgressPtr progress = MakeProgressWindow(1, L"Импорт данных", true);
        for (const wxString& path : paths) {
            VXMLCommandFile file;
            file.Load(path.ToStdWstring());
            // The confirmation dialog has to be in place before Execute runs the commands.
            file.SetConfirm(std::make_shared<VConfirmDialog>(this));
            file.Execute(database_, transaction_, progress.get());
            // Failed commands are summed over the files: counts of 2, 0 and 1 give one closing
            // message about 3.
            failures += file.GetFailureCount();
        }
        // Reloaded while the progress window is still up, so the grids show the imported rows
        // before any error box.
        ReloadTopGrids();
    }
    if (failures > 0) ShowErrorBox(MakeCommandFailuresText(failures), nullptr);
}

// One path gives the singular heading, any other count the plural. OnExportXml does not call this
// with an empty list.
std::wstring MakeExportWrittenText(const std::vector<std::wstring>& paths) {
    std::wstring text = paths.size() == 1 ? L"Экспорт записан в файл:" : L"Экспорт записан в файлы:";
    for (const std::wstring& path : paths) text += L"\n" + path;
    return text;
}

std::wstring MakeCommandFailuresText(size_t failures) {
    return L"Не выполнено команд: " + std::to_wstring(failures) + L". Подробности в журнале.";
}
