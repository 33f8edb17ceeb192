#pragma once
// The settings dialog over one option set: the grid edits a working copy;
// "Применить" and "Сохранить" copy it into the live set and write the set's
// file, "Экспорт" and "Импорт" write and read other option files, "По
// умолчанию" resets the working copy.
#include "uilib/dialogs/basedialog.h"

class VOptions;
class VOptionsGrid;

class VOptionsDialog : public VBaseDialog {
public:
    // The live set must outlive the dialog.
    VOptionsDialog(wxWindow* parent, const wxString& title, VOptions* options);
    ~VOptionsDialog() override;

    // Validates the values shown, stores them into the working copy, copies
    // that into the live set and writes the live set's file. False when the
    // values were refused; a file that cannot be written is shown in an error
    // box and also gives false, the live set keeping the applied values.
    bool Apply();

    VOptionsGrid* GetGrid() const { return grid_; }

private:
    void OnApply(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);
    void OnImport(wxCommandEvent& event);
    void OnDefaults(wxCommandEvent& event);

    VOptionsGrid* grid_ = nullptr;
    VOptions* options_;

    wxDECLARE_EVENT_TABLE();
};
