/*
 * Lets the user choose a main way and the kinds of tables to convert, remembering the ticks
 * between runs. One index ties everything together: entry i of kKVLPConvertKinds is row i of the
 * list, names the stored setting and corresponds to m_kinds[i] in the context. The constructor
 * loads the ticks and the ways; OnOK writes both to the context and the ticks to the settings
 * file. The caller should ask HasWays before showing the dialog.
 */
#include "uilib/imports/kvlpconvertdialog.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/fileconf.h>
#include <wx/sizer.h>

#include "baselib/filepath.h"
#include "baselib/folders.h"
#include "uilib/database/databaselist.h"
#include "uilib/dialogs/ids.h"

wxBEGIN_EVENT_TABLE(VConvertFromKVLPToZEMT7Dialog, VBaseDialog) EVT_BUTTON(wxID_OK, VConvertFromKVLPToZEMT7Dialog::OnOK)
    EVT_BUTTON(ID_KVLP_CONVERT_SELECT_ALL, VConvertFromKVLPToZEMT7Dialog::OnSelectAll) wxEND_EVENT_TABLE()

        VConvertFromKVLPToZEMT7Dialog::VConvertFromKVLPToZEMT7Dialog(wxWindow* parent, const std::wstring& folder,
                                                                     std::shared_ptr<VIBDatabase> database,
                                                                     std::shared_ptr<VIBTransaction> uiTransaction)
    : VBaseDialog(parent, wxID_ANY, L"Загрузка БД КВЛ-П в ЗЕМТ-7"),
      m_context(std::move(database), std::move(uiTransaction), folder) {
    auto* ok = new wxButton(this, wxID_OK, L"OK");
    auto* cancel = new wxButton(this, wxID_CANCEL, L"Отмена");
    auto* selectAll = new wxButton(this, ID_KVLP_CONVERT_SELECT_ALL, L"Выбрать все");
    m_wayBox = new wxComboBox(this, wxID_ANY, L"Путь:", wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_READONLY);
    wxArrayString captions;
    // Captions are added in table order, which the loops over kKVLPConvertKinds below and in OnOK
    // rely on when they use i as the row number.
    for (const VKVLPConvertKind& kind : kKVLPConvertKinds) captions.Add(kind.caption);
    m_kindList = new wxCheckListBox(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 225), captions);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(selectAll, 0, wxALL, kImportDialogBorder);
    buttons->AddSpacer(kImportDialogBorder);
    buttons->Add(ok, 0, wxLEFT | wxTOP | wxBOTTOM, kImportDialogBorder);
    buttons->Add(cancel, 0, wxALL, kImportDialogBorder);
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(m_wayBox, 0, wxALL | wxEXPAND, kImportDialogBorder);
    box->Add(m_kindList, 1, wxALL | wxEXPAND, kImportDialogBorder);
    box->Add(buttons, 0, wxALIGN_RIGHT);
    FinishLayout(box);

    // The settings object stays open in m_settings for the dialog's lifetime, since OnOK writes
    // back through it.
    m_settings = OpenSettingsFile(SettingsPath());
    for (size_t i = 0; i < kKVLPConvertKindCount; ++i)
        m_kindList->Check(unsigned(i), m_settings->ReadBool(kKVLPConvertKinds[i].settingKey, true));

    // A failed read leaves the box empty, which is what HasWays reports. A successful one adds the
    // entry for all ways first, so the box has an entry even if no single way was found.
    if (m_context.ReadMainWays()) {
        m_wayBox->Append(kKVLPAllWays);
        for (const std::wstring& way : m_context.m_wayChoices) m_wayBox->Append(way);
        m_wayBox->SetSelection(0);
    }
}

// The unique_ptr needs the complete wxFileConfig here; the header only declares it.
VConvertFromKVLPToZEMT7Dialog::~VConvertFromKVLPToZEMT7Dialog() = default;

std::wstring VConvertFromKVLPToZEMT7Dialog::SettingsPath() {
    return VFilePath(VFolders::Instance().GetConfigFolder(), L".kvlp_xml").GetFullPath();
}

bool VConvertFromKVLPToZEMT7Dialog::HasWays() const { return m_wayBox->GetCount() > 0; }

void VConvertFromKVLPToZEMT7Dialog::OnOK(wxCommandEvent&) {
    // The way travels as its displayed text, not as an index, so the entry for all ways arrives as
    // the text of kKVLPAllWays.
    m_context.m_chosenWay = m_wayBox->GetStringSelection().ToStdWstring();
    for (size_t i = 0; i < kKVLPConvertKindCount; ++i) {
        m_context.m_kinds[i] = m_kindList->IsChecked(unsigned(i));
        // Ticks are stored only on confirming, so cancelling leaves the remembered ones unchanged.
        m_settings->Write(kKVLPConvertKinds[i].settingKey, m_context.m_kinds[i]);
    }
    // Flushing writes the file now instead of waiting for the settings object to be destroyed with
    // the dialog.
    m_settings->Flush();
    Finish(wxID_OK);
}

// Changes the list only; the context and the settings file follow when the user confirms.
void VConvertFromKVLPToZEMT7Dialog::OnSelectAll(wxCommandEvent&) {
    for (unsigned int i = 0; i < m_kindList->GetCount(); ++i) m_kindList->Check(i);
}
