#pragma once
// The dialog of the KVL-P table conversion ("Загрузка БД КВЛ-П в ЗЕМТ-7"):
// one main way of the folder's "kv_putgl.xml" or all of them, and the data
// kinds, whose check marks it keeps in ".kvlp_xml" of the config folder. It
// owns the conversion context, which KVLP_ConvertTables runs on once the
// dialog ended with wxID_OK.
#include <memory>
#include <string>

#include "implib/kvlpconvert/kvlpconvertcontext.h"
#include "uilib/dialogs/basedialog.h"

class wxCheckListBox;
class wxComboBox;
class wxCommandEvent;
class wxFileConfig;

class VConvertFromKVLPToZEMT7Dialog : public VBaseDialog {
public:
    // Reads the check marks (checked when missing) and the main ways; a
    // folder without "kv_putgl.xml" leaves the way box empty, one that does
    // not parse throws VSimpleException "Ошибка разбора XML".
    VConvertFromKVLPToZEMT7Dialog(wxWindow* parent, const std::wstring& folder, std::shared_ptr<VIBDatabase> database,
                                  std::shared_ptr<VIBTransaction> uiTransaction);
    ~VConvertFromKVLPToZEMT7Dialog() override;

    // Whether the way box holds an entry; the dialog is shown only then.
    bool HasWays() const;
    VKVLPConvertContext& GetContext() { return m_context; }

    // The settings file of the check marks.
    static std::wstring SettingsPath();

private:
    // Takes the way and the kinds into the context, writes the check marks
    // and ends with wxID_OK.
    void OnOK(wxCommandEvent& event);
    void OnSelectAll(wxCommandEvent& event);

    VKVLPConvertContext m_context;
    wxComboBox* m_wayBox = nullptr;
    wxCheckListBox* m_kindList = nullptr;
    std::unique_ptr<wxFileConfig> m_settings;

    wxDECLARE_EVENT_TABLE();
};
