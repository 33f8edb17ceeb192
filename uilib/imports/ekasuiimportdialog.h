#pragma once
// The dialog of the EKASUI import commands: the data kinds to load, full or
// update load, whether an update ignores the row dates, the default
// kilometre length and the directions and ways to load. It fills its import
// context, which the import runs on once the dialog ended with
// ID_EKASUI_IMPORT_FULL.
#include <wx/dialog.h>

#include <memory>
#include <string>

#include "implib/ekasui/ekasuiimportcontext.h"

class VImportChoices;
class wxCheckBox;
class wxCommandEvent;

class VImportFromEKASUIDialog : public wxDialog {
public:
    // Reads the database and the package folder's Way.xml into the context; a
    // database error is shown in an error box and the dialog opens with what
    // it has.
    VImportFromEKASUIDialog(wxWindow* parent, std::shared_ptr<VIBDatabase> database,
                            std::shared_ptr<VIBTransaction> uiTransaction, const std::wstring& packageFolder,
                            const std::wstring& packageName);
    ~VImportFromEKASUIDialog() override;

    VEKASUIImportContext& GetContext() { return m_context; }

private:
    void OnImportFull(wxCommandEvent& event);
    void OnImportUpdate(wxCommandEvent& event);
    void OnWeb(wxCommandEvent& event);
    void OnIgnoreHronoDate(wxCommandEvent& event);
    // The choices into the context; false (and a message) without a data kind.
    bool TakeChoices(bool update);

    VEKASUIImportContext m_context;
    wxCheckBox* m_ignoreHronoDateBox = nullptr;
    std::unique_ptr<VImportChoices> m_choices;

    wxDECLARE_EVENT_TABLE();
};
