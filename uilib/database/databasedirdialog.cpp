/*
 * Lets the user edit settings from two places in one dialog. The folder, the comment and the
 * kilometre length are read from the database into read_ and written back on OK, while the two day
 * limits come from the caller's entry and return to it. Both the database and the entry are held
 * by reference and must outlive the dialog.
 */
#include "uilib/database/databasedirdialog.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filepicker.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "baselib/exceptions.h"
#include "uilib/dialogs/messages.h"
#include "uilib/dialogs/theme.h"
#include "uilib/dialogs/toolkittexts.h"

namespace {

// A read-only choice showing the text, which is added when it is not offered.
wxComboBox* MakeChoice(wxWindow* parent, const std::vector<std::wstring>& choices, const std::wstring& text) {
    wxArrayString items;
    // ChoicesWith adds the current text when the list lacks it; otherwise a read-only box could
    // not show a stored value outside the offered ones.
    for (const auto& choice : ChoicesWith(choices, text)) items.Add(wxString(choice));
    auto* box = new wxComboBox(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, items, wxCB_READONLY);
    // An empty text leaves the box without a selection.
    if (!text.empty()) box->SetStringSelection(wxString(text));
    return box;
}

}  // namespace

wxBEGIN_EVENT_TABLE(VDatabaseDirDialog, VBaseDialog)
    EVT_BUTTON(wxID_OK, VDatabaseDirDialog::OnOK)
    EVT_BUTTON(wxID_CANCEL, VDatabaseDirDialog::OnCancel)
wxEND_EVENT_TABLE()

VDatabaseDirDialog::VDatabaseDirDialog(wxWindow* parent, VIBDatabase& database, const wxString& title,
                                       VDatabaseEntry& entry)
    : VBaseDialog(parent, wxID_ANY, title), database_(database), entry_(entry) {
    SetSize(GetDialogSize(0));
    // Must run before the fields are made, since they take their first values from read_. After a
    // failure, which is shown, the dialog still opens with what read_ holds.
    ShowFailureOf([this] { ReadDatabaseSettings(database_, read_); });

    folder_ = new wxDirPickerCtrl(this, wxID_ANY, wxString(read_.folder), FOLDER_PROMPT, wxDefaultPosition,
                                  wxSize(200, 24), wxDIRP_USE_TEXTCTRL | wxDIRP_SMALL | wxDIRP_DIR_MUST_EXIST);
    comment_ = new wxTextCtrl(this, wxID_ANY, wxString(read_.comment));
    backupLimit_ = MakeChoice(this, GetLimitChoices(), LimitToText(entry_.daysWithoutBackup));
    checkLimit_ = MakeChoice(this, GetLimitChoices(), LimitToText(entry_.daysWithoutCheck));
    kmLength_ = MakeChoice(this, GetKmLengthChoices(), read_.kmLength);

    auto* grid = new wxFlexGridSizer(2, 0, 0);
    const std::pair<const wchar_t*, wxWindow*> rows[] = {
        {L"Допустимое кол-во дней без резервного копирования", backupLimit_},
        {L"Допустимое кол-во дней без проверки БД", checkLimit_},
        {L"Длина километра по-умолчанию", kmLength_},
        {L"Папка с файлами поездок", folder_},
        {L"Комментарий", comment_}};
    // Each row adds its label and then its field, which fills the grid's two columns in the order
    // of the list.
    for (const auto& [label, field] : rows) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, kDatabaseDialogBorder);
        grid->Add(field, 1, wxEXPAND | wxALL, kDatabaseDialogBorder);
    }
    grid->AddGrowableCol(1);
    grid->AddGrowableRow(3);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, wxS("OK")), 0, wxALL, kDatabaseDialogBorder);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxS("Отмена")), 0, wxALL, kDatabaseDialogBorder);
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(grid, 1, wxEXPAND | wxALL, kDatabaseDialogBorder);
    main->Add(buttons, 0, wxALIGN_RIGHT | wxALL, kDatabaseDialogBorder);
    ApplyTheme(this);
    FinishLayout(main);
}

VDatabaseDirDialog::~VDatabaseDirDialog() = default;

void VDatabaseDirDialog::OnOK(wxCommandEvent&) {
    ShowFailureOf([this] {
        WriteDatabaseSettings(database_, read_, folder_->GetPath().ToStdWstring(), comment_->GetValue().ToStdWstring(),
                              kmLength_->GetValue().ToStdWstring());
    });
    // The limits are no part of the database write, so they go to the caller's entry whatever that
    // write came to.
    entry_.daysWithoutBackup = LimitFromText(backupLimit_->GetValue().ToStdWstring());
    entry_.daysWithoutCheck = LimitFromText(checkLimit_->GetValue().ToStdWstring());
    Finish(wxID_OK);
}

// Nothing needs undoing here, because the fields are copied to the database and the entry only in
// OnOK.
void VDatabaseDirDialog::OnCancel(wxCommandEvent&) { Finish(wxID_CANCEL); }
