#pragma once
// The ride data export dialog and the confirmation of its export settings,
// which its OK button shows: one table row per ride data file with the car's
// identification and the data sources the export will use. The export
// dialog here holds only the file list and the buttons the confirmation
// needs; nothing in the program opens it.
#include <string>
#include <vector>

#include "uilib/dialogs/basedialog.h"

class wxBoxSizer;
class wxCheckListBox;
class wxCommandEvent;
class wxGrid;

class VSDMI_ExportDialog : public VBaseDialog {
public:
    // "Подтвердите настройки экспорта": "Подтвердить" ends it with wxID_YES,
    // "Отмена" and the close box with wxID_CANCEL.
    class VSettingsConfirmationDialog : public VBaseDialog {
    public:
        // Reads the files' ride headers (each file closed again). The
        // detection option set not loaded throws std::runtime_error. The list
        // must outlive the dialog.
        VSettingsConfirmationDialog(wxWindow* parent, const std::vector<std::wstring>& files);
        ~VSettingsConfirmationDialog() override;

    private:
        void OnConfirm(wxCommandEvent& event);

        const std::vector<std::wstring>* m_files = nullptr;
        wxGrid* m_grid = nullptr;
        wxBoxSizer* m_mainSizer = nullptr;
        wxBoxSizer* m_buttonSizer = nullptr;

        wxDECLARE_EVENT_TABLE();
    };

    // The files, each an item of the check list.
    VSDMI_ExportDialog(wxWindow* parent, const std::vector<std::wstring>& files);
    ~VSDMI_ExportDialog() override;

private:
    // Shows the confirmation over the files: wxID_OK when it was confirmed,
    // else wxID_CANCEL. A confirmation that cannot be built is shown as an
    // error and the dialog stays open.
    void OnOK(wxCommandEvent& event);
    // Checks every file.
    void OnCheckAll(wxCommandEvent& event);

    std::vector<std::wstring> m_files;
    wxCheckListBox* m_fileList = nullptr;

    wxDECLARE_EVENT_TABLE();
};
