/*
 * Edits the texts of one database entry and ends with wxID_SAVE only after the save steps have
 * passed. The fields start from a copy of the given entry. A save collects the texts, looks for
 * the database file, applies the refusals, tries the connection and last sees to the ride folder;
 * a step that fails returns early and leaves the dialog open. The caller takes the result from
 * GetEntry once the dialog has ended.
 */
#include "uilib/database/editbasedialog.h"

#include <wx/button.h>
#include <wx/filefn.h>
#include <wx/filepicker.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "dblib/services.h"
#include "uilib/database/databaseentrycheck.h"
#include "uilib/dialogs/messages.h"
#include "uilib/dialogs/toolkittexts.h"

wxBEGIN_EVENT_TABLE(VEditBaseDialog, VBaseDialog)
    EVT_BUTTON(wxID_SAVE, VEditBaseDialog::OnSave)
    EVT_BUTTON(wxID_CLOSE, VEditBaseDialog::OnCancel)
wxEND_EVENT_TABLE()

VEditBaseDialog::VEditBaseDialog(wxWindow* parent, const VDatabaseEntry& entry, bool create)
    : VBaseDialog(parent, wxID_ANY, wxS("База данных")), entry_(entry), create_(create) {
    SetSize(GetDialogSize(0));
    name_ = new wxTextCtrl(this, wxID_ANY, wxString(entry_.name));
    server_ = new wxTextCtrl(this, wxID_ANY, wxS("localhost"));
    server_->SetValue(wxString(entry_.server));
    // Creating names a file that need not exist yet, so it takes the save style; otherwise the
    // picker asks for an existing file.
    const long fileStyle = wxFLP_USE_TEXTCTRL | wxFLP_SMALL |
                           (create_ ? wxFLP_SAVE | wxFLP_OVERWRITE_PROMPT : wxFLP_OPEN | wxFLP_FILE_MUST_EXIST);
    database_ = new wxFilePickerCtrl(this, wxID_ANY, wxString(entry_.databasePath), FILE_PROMPT,
                                     wxS("Файлы Interbase(*.fdb;*.gdb)|*.fdb;*.gdb"), wxDefaultPosition,
                                     wxSize(kPickerWidth, -1), fileStyle);
    rideFolder_ = new wxDirPickerCtrl(this, wxID_ANY, wxString(entry_.rideFolder), FOLDER_PROMPT, wxDefaultPosition,
                                      wxSize(kPickerWidth, -1),
                                      wxDIRP_USE_TEXTCTRL | wxDIRP_SMALL | wxDIRP_DIR_MUST_EXIST);

    // The first argument is the column count; the rows follow from the items added, here eight
    // items in four rows.
    grid_ = new wxFlexGridSizer(2, 0, 0);
    const std::pair<const wchar_t*, wxWindow*> rows[] = {{L"Название базы", name_},
                                                         {L"Сервер", server_},
                                                         {L"База данных", database_},
                                                         {L"Файлы поездок", rideFolder_}};
    for (const auto& [label, field] : rows) {
        grid_->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, kDatabaseDialogBorder);
        grid_->Add(field, 1, wxEXPAND | wxALL, kDatabaseDialogBorder);
    }
    grid_->AddGrowableCol(1);
    // The bound has to match the number of rows above, or an added row would not grow with the
    // others.
    for (size_t row = 0; row < 4; ++row) grid_->AddGrowableRow(row);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_SAVE, wxS("Сохранить")), 0, wxALL, kDatabaseDialogBorder);
    buttons->Add(new wxButton(this, wxID_CLOSE, wxS("Отмена")), 0, wxALL, kDatabaseDialogBorder);
    main_ = new wxBoxSizer(wxVERTICAL);
    main_->Add(grid_, 1, wxEXPAND | wxALL, kDatabaseDialogBorder);
    main_->Add(buttons, 0, wxALIGN_RIGHT | wxALL, kDatabaseDialogBorder);
    FinishLayout(main_);
}

VEditBaseDialog::~VEditBaseDialog() = default;

void VEditBaseDialog::OnSave(wxCommandEvent&) {
    const VDatabaseEntry texts(name_->GetValue().ToStdWstring(), server_->GetValue().ToStdWstring(),
                               database_->GetPath().ToStdWstring(), rideFolder_->GetPath().ToStdWstring());
    // Looked up once, so the refusal and the decision to try the connection rest on the same
    // answer.
    const VFileVisibility file = LookForFile(texts.databasePath);
    const std::wstring refusal = CheckDatabaseEntryTexts(texts, create_, file);
    if (!refusal.empty()) {
        wxMessageBox(wxString(refusal), wxString(ERROR_CAPTION), wxOK | wxCENTRE, nullptr);
        return;
    }
    // Replaced before the connection and the folder are tried, so after a failure there GetEntry
    // already gives the new texts; callers must go by the dialog's result. The limits are taken
    // from the old entry_, so they survive repeated saves.
    entry_ = MakeSavedEntry(entry_, texts);
    // In create mode a file that is present was refused above, so the connection is tried only for
    // an entry of an existing database.
    if (ShouldTestConnection(file) && !TestConnection(entry_)) return;
    if (wxDirExists(wxString(entry_.rideFolder))) {
        Finish(wxID_SAVE);
        return;
    }
    wxMessageDialog ask(this, wxS("Папка не существует. Создать её?"), wxS("Папка не найдена"),
                        wxYES_NO | wxICON_WARNING);
    // Any answer but yes returns to the open dialog, where another folder can be chosen.
    if (ask.ShowModal() != wxID_YES) return;
    // Only the last component is made; a failure keeps the dialog open
    // without a message of its own.
    wxLogNull quiet;
    if (wxMkdir(wxString(entry_.rideFolder))) Finish(wxID_SAVE);
}

// The button's id is wxID_CLOSE, but the dialog reports wxID_CANCEL.
void VEditBaseDialog::OnCancel(wxCommandEvent&) { Finish(wxID_CANCEL); }

// The connection object lives only inside the guarded call, and the disconnect is in there too, so
// an exception from either step counts as a failed test.
bool VEditBaseDialog::TestConnection(const VDatabaseEntry& entry) {
    return ShowFailureOf([&] {
        VIBDatabase database;
        database.Open(WStringToString(entry.server).c_str(), WStringToString(entry.databasePath).c_str(),
                      ProgramUser, ProgramPassword, false);
        database.Disconnect();
    });
}
