/*
 * Asks whether to update the database's structure and then performs the update. The work has two
 * stages: OnYes saves the options, runs the optional check and ends the dialog, and RunUpdate
 * makes the optional backup and runs the scripts. The stages share the dialog's members, namely
 * the version read at construction, the backup checkbox and the result of the check. RunUpdate
 * therefore needs the dialog object to be still alive, and does not itself ask whether "Да" was
 * chosen.
 */
#include "uilib/database/updatedbdialog.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/fileconf.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <boost/format.hpp>

#include "baselib/filepath.h"
#include "baselib/folders.h"
#include "baselib/log.h"
#include "baselib/progress.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "uilib/database/backupcheck.h"
#include "uilib/database/databaselist.h"
#include "uilib/database/structureupdate.h"

const wchar_t* const CHECK_CHECKED_KEY = L"checkChecked";
const wchar_t* const BACKUP_CHECKED_KEY = L"backupChecked";

std::wstring GetUpdateDialogSettingsPath() {
    return VFilePath(VFolders::Instance().GetConfigFolder(), L".update_dialog").GetFullPath();
}

wxBEGIN_EVENT_TABLE(VUpdateDBDialog, VBaseDialog)
    EVT_BUTTON(wxID_YES, VUpdateDBDialog::OnYes)
    EVT_BUTTON(wxID_NO, VUpdateDBDialog::OnNo)
wxEND_EVENT_TABLE()

VUpdateDBDialog::VUpdateDBDialog(wxWindow* parent, std::shared_ptr<VIBDatabase> database,
                                 const std::string& scriptFolder)
    : VBaseDialog(parent, wxID_ANY, wxS("Требуется обновление базы данных"), wxDEFAULT_DIALOG_STYLE),
      database_(std::move(database)),
      scriptFolder_(scriptFolder) {
    // An empty folder argument stands for the program's own SQL folder.
    if (scriptFolder_.empty()) {
        scriptFolder_ = WStringToString(VFolders::Instance().GetSqlFolder().GetFullPath());
    }
    // The version is read once; the question, the script range, the progress range and the log
    // text all use this value, so they agree with one another.
    currentVersion_ = database_->GetDatabaseVersion();
    const std::wstring text = (boost::wformat(L"Текущая версия БД - %d. Обновить до версии %d?") % currentVersion_ %
                               PROGRAM_STRUCTURE_VERSION)
                                  .str();

    auto* picture = new wxStaticBitmap(this, wxID_STATIC,
                                       wxArtProvider::GetBitmap(wxART_QUESTION, wxART_MESSAGE_BOX, wxSize(32, 32)));
    auto* message = new wxStaticText(this, wxID_ANY, wxString(text));
    auto* yes = new wxButton(this, wxID_YES, wxS("Да"));
    auto* no = new wxButton(this, wxID_NO, wxS("Нет"));
    checkOption_ = new wxCheckBox(this, wxID_ANY, wxS("Проверить БД перед обновлением"));
    backupOption_ = new wxCheckBox(this, wxID_ANY, wxS("Создать резервную копию БД"));
    options_ = OpenSettingsFile(GetUpdateDialogSettingsPath());
    // Without a saved value both options start switched off.
    bool checked = false;
    options_->Read(wxString(CHECK_CHECKED_KEY), &checked, false);
    checkOption_->SetValue(checked);
    checked = false;
    options_->Read(wxString(BACKUP_CHECKED_KEY), &checked, false);
    backupOption_->SetValue(checked);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(picture, 0, wxALL, 3 * kDatabaseDialogBorder);
    top->Add(message, 0, wxALL | wxALIGN_CENTER_VERTICAL, kDatabaseDialogBorder);
    auto* optionsSizer = new wxBoxSizer(wxVERTICAL);
    optionsSizer->Add(checkOption_, 0, wxALL, kDatabaseDialogBorder);
    optionsSizer->Add(backupOption_, 0, wxALL, kDatabaseDialogBorder);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(yes, 0, wxALL, kDatabaseDialogBorder);
    buttons->Add(no, 0, wxALL, kDatabaseDialogBorder);
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(top);
    main->Add(optionsSizer, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, kDatabaseDialogBorder);
    main->Add(buttons, 0, wxALIGN_RIGHT);
    FinishLayout(main);
}

VUpdateDBDialog::~VUpdateDBDialog() = default;

void VUpdateDBDialog::OnYes(wxCommandEvent&) {
    // The dialog is not hidden here: hiding a modal dialog ends its modal run.
    options_->Write(wxString(CHECK_CHECKED_KEY), checkOption_->GetValue());
    // Both choices are saved before the check is offered, so they are remembered even when the
    // user then declines it or it finds errors.
    options_->Write(wxString(BACKUP_CHECKED_KEY), backupOption_->GetValue());
    options_->Flush();
    // Without the check the dialog ends at once with wxID_YES, and checkPassed_ is not set.
    if (!checkOption_->GetValue()) {
        Finish(wxID_YES);
        return;
    }
    if (wxMessageBox(wxS("Проверка БД займет длительное время.\n\nНачать проверку БД?"), wxS("Начать проверку БД?"),
                     wxYES_NO | wxICON_EXCLAMATION, this) != wxYES) {
        // Declining a check that was ticked gives up the update too; it does not go on unchecked.
        Finish(wxID_NO);
        return;
    }
    if (CheckDatabaseInteractive(*database_, true)) {
        // Remembered for RunUpdate, which records the check date only if this was set.
        checkPassed_ = true;
        Finish(wxID_YES);
        return;
    }
    wxMessageBox(wxS("Перед обновлением БД необходимо исправить ошибки с помощью редактора БД."),
                 wxS("Найдены ошибки БД"), wxOK, this);
    Finish(wxID_NO);
}

void VUpdateDBDialog::OnNo(wxCommandEvent&) { Finish(wxID_NO); }

// Returns true only when all the scripts ran. A false result does not mean an unchanged database:
// steps that were committed before a failing script stay.
bool VUpdateDBDialog::RunUpdate() {
    if (backupOption_->GetValue()) {
        if (wxMessageBox(wxS("Резервное копирование БД может занять длительное время.\n\nНачать резервное "
                             "копирование БД?"),
                         wxS("Начать резервное копирование БД?"), wxYES_NO | wxICON_EXCLAMATION, this) != wxYES) {
            // Declining the backup that was ticked stops the update before a script has run.
            return false;
        }
        if (!BackupDatabaseInteractive(this, *database_, ReadSavedBackupFolder())) {
            // A failed backup leaves the decision to the user, with "No" as the default button, so
            // pressing Enter does not start an update without a backup. Both outcomes are logged.
            if (wxMessageBox(wxS("Резервное копирование БД не выполнено.\nВсе равно обновить БД?"),
                             wxS("Ошибка резервного копирования БД"), wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION,
                             this) != wxYES) {
                LogInfo(L"Резервное копирование не выполнено, БД не обновлена.");
                return false;
            }
            LogInfo(L"Резервное копирование не выполнено.");
        }
    }

    const std::wstring title =
        (boost::wformat(L"Обновление базы %1% -> %2%") % currentVersion_ % PROGRAM_STRUCTURE_VERSION).str();
    VProgressPtr progress = MakeProgressWindow(1, title.c_str(), false);
    // The range is the number of scripts, for example 3 from version 1397 to 1400, to match the
    // one step RunAlterScripts makes for a finished version. The current version must not be above
    // the target, as the difference is cast to an unsigned type.
    progress->SetRange(0, static_cast<uint64_t>(PROGRAM_STRUCTURE_VERSION - currentVersion_));
    progress->SetPosition(0, 0);
    const auto failure =
        RunAlterScripts(*database_, currentVersion_, PROGRAM_STRUCTURE_VERSION, scriptFolder_, progress.get());
    if (failure) {
        // The progress window's pointer is given up before a message box is shown; it has no
        // further use on this path.
        progress.reset();
        const std::wstring path = StringToWString(failure->scriptPath);
        // A missing script has no failure text, so its message names just the file. It is not
        // written to the log here, unlike the text of a script that failed.
        if (failure->missing) {
            wxMessageBox(wxString(L"Отсутствует файл\n" + path), wxS("Ошибка"), wxOK | wxICON_ERROR, nullptr);
            return false;
        }
        const std::wstring text = path + L"\n\n" + failure->text;
        GetLog().Write(VLogRecord(text, 1));
        wxMessageBox(wxString(text), wxS("Ошибка"), wxOK | wxCENTRE, nullptr);
        return false;
    }
    // The date is stored after the scripts have run, so an update that stops half-way does not
    // record the check.
    if (checkPassed_) SetLastCheckDate(*database_);
    LogInfo((boost::wformat(L"Структура БД успешно обновлена с версии %d до версии %d.") % currentVersion_ %
             PROGRAM_STRUCTURE_VERSION)
                .str());
    return true;
}
