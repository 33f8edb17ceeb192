#pragma once
// "Исправление БД": the damaged database file, the temporary backup file and
// the repaired database file. "ОК" asks for confirmation, then keeps the
// dialog open, with a message, until the files may be used.
#include <wx/event.h>

#include <string>

#include "uilib/dialogs/basedialog.h"

class wxFilePickerCtrl;

class VRepairDatabaseDialog : public VBaseDialog {
public:
    // The pickers start in the folder of startPath (the current database).
    VRepairDatabaseDialog(wxWindow* parent, const std::wstring& startPath);
    ~VRepairDatabaseDialog() override;

    // What "ОК" stored.
    const std::wstring& GetDamagedPath() const { return damagedPath_; }
    const std::wstring& GetTemporaryPath() const { return temporaryPath_; }
    const std::wstring& GetRepairedPath() const { return repairedPath_; }

    wxFilePickerCtrl* GetDamagedField() const { return damaged_; }
    wxFilePickerCtrl* GetTemporaryField() const { return temporary_; }
    wxFilePickerCtrl* GetRepairedField() const { return repaired_; }

private:
    void OnOk(wxCommandEvent& event);

    wxFilePickerCtrl* damaged_ = nullptr;
    wxFilePickerCtrl* temporary_ = nullptr;
    wxFilePickerCtrl* repaired_ = nullptr;
    std::wstring damagedPath_;
    std::wstring temporaryPath_;
    std::wstring repairedPath_;

    wxDECLARE_EVENT_TABLE();
};
