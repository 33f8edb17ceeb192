#pragma once
// The database-entry dialog "База данных": name, server, database file and
// ride folder of one entry of the saved database list. The open dialog uses
// it for new and changed entries; in create mode it describes a database yet
// to be made.
#include <wx/event.h>

#include "uilib/dialogs/basedialog.h"
#include "uilib/database/databaselist.h"

class wxDirPickerCtrl;
class wxFilePickerCtrl;
class wxFlexGridSizer;
class wxTextCtrl;

class VEditBaseDialog : public VBaseDialog {
public:
    // create: the database file is yet to be made (a save picker; an
    // existing file is refused).
    VEditBaseDialog(wxWindow* parent, const VDatabaseEntry& entry, bool create);
    ~VEditBaseDialog() override;

    // The entry as given, and after a save that ended the dialog with
    // wxID_SAVE its result: the four texts with the reminder limits it was given.
    const VDatabaseEntry& GetEntry() const { return entry_; }

    wxTextCtrl* GetNameField() const { return name_; }
    wxTextCtrl* GetServerField() const { return server_; }
    wxFilePickerCtrl* GetDatabaseField() const { return database_; }
    wxDirPickerCtrl* GetRideFolderField() const { return rideFolder_; }

protected:
    // The labels and fields, two columns; a derived dialog inserts rows.
    wxFlexGridSizer* grid_ = nullptr;
    wxBoxSizer* main_ = nullptr;

private:
    // Checks the texts, tries the connection for a file this computer sees
    // and makes the ride folder on request; every refusal keeps the dialog open.
    void OnSave(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    // Opens and closes a fresh connection as the program's user; false after
    // an error, which is shown.
    bool TestConnection(const VDatabaseEntry& entry);

    VDatabaseEntry entry_;
    bool create_ = false;
    wxTextCtrl* name_ = nullptr;
    wxTextCtrl* server_ = nullptr;
    wxFilePickerCtrl* database_ = nullptr;
    wxDirPickerCtrl* rideFolder_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
