/*
 * Collects the three paths of a repair and lets the dialog end with wxID_OK only when
 * CheckRepairPaths has no objection. The repair itself is not run here; the caller reads the
 * stored paths afterwards. The confirmation comes before the path check, so it is asked again on
 * the next "ОК" after a refusal.
 */
#include "uilib/database/repairdatabasedialog.h"

#include <wx/filepicker.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include "uilib/database/backupcheck.h"
#include "uilib/database/maintenancepaths.h"
#include "uilib/database/pickerrows.h"
#include "uilib/dialogs/toolkittexts.h"

wxBEGIN_EVENT_TABLE(VRepairDatabaseDialog, VBaseDialog)
    EVT_BUTTON(wxID_OK, VRepairDatabaseDialog::OnOk)
wxEND_EVENT_TABLE()

VRepairDatabaseDialog::VRepairDatabaseDialog(wxWindow* parent, const std::wstring& startPath)
    : VBaseDialog(parent, wxID_ANY, wxS("Исправление БД"), wxDEFAULT_DIALOG_STYLE) {
    SetSize(440, 150);
    damaged_ = MakeFilePicker(this, DATABASE_FILES_WILDCARD, wxFLP_OPEN | wxFLP_FILE_MUST_EXIST, startPath);
    temporary_ = MakeFilePicker(this, BACKUP_FILES_WILDCARD, wxFLP_SAVE, startPath);
    repaired_ = MakeFilePicker(this, DATABASE_FILES_WILDCARD, wxFLP_SAVE, startPath);
    FinishLayout(MakePickerRows(this, {{L"Файл поврежденной БД", damaged_},
                                       {L"Временный файл", temporary_},
                                       {L"Файл восстановленной БД", repaired_}}));
}

VRepairDatabaseDialog::~VRepairDatabaseDialog() = default;

void VRepairDatabaseDialog::OnOk(wxCommandEvent&) {
    if (wxMessageBox(wxS("Исправление БД займет длительное время.\nВо время исправления работа с БД будет "
                         "невозможна!\n\nНачать исправление БД?"),
                     wxS("Начать исправление БД?"), wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, this) != wxYES) {
        // Declining the question ends the whole dialog as cancelled and leaves the stored paths
        // untouched.
        Finish(wxID_CANCEL);
        return;
    }
    // The paths are stored before they are checked, so the getters may hold refused ones; they are
    // meant for use after wxID_OK.
    damagedPath_ = damaged_->GetPath().ToStdWstring();
    temporaryPath_ = temporary_->GetPath().ToStdWstring();
    repairedPath_ = repaired_->GetPath().ToStdWstring();
    const std::wstring refusal = CheckRepairPaths(damagedPath_, temporaryPath_, repairedPath_);
    if (!refusal.empty()) {
        wxMessageBox(wxString(refusal), DefaultMessageCaption(), wxOK | wxCENTRE, nullptr);
        // Returning without Finish keeps the dialog open with the pickers as they were.
        return;
    }
    Finish(wxID_OK);
}
