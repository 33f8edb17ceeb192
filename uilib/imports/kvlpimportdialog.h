#pragma once
// The dialog of the KVL-P package import: the data kinds to load, whether
// directions and ways and whether existing data are cleared first, the
// default kilometre length and the directions and ways to load. It fills its
// import context, which the import runs on once the dialog ended with
// ID_KVLP_IMPORT.
#include <memory>
#include <string>

#include "implib/kvlp/kvlpimportcontext.h"
#include "uilib/dialogs/basedialog.h"

class VImportChoices;
class wxCheckBox;
class wxCommandEvent;

class VImportFromBPDKVLP : public VBaseDialog {
public:
    // Reads the default kilometre length and the package's WAY table into the
    // context; a database error is shown in an error box and the dialog opens
    // with "1000".
    VImportFromBPDKVLP(wxWindow* parent, std::shared_ptr<VIBDatabase> database,
                       std::shared_ptr<VIBTransaction> uiTransaction, const std::wstring& packageFolder);
    ~VImportFromBPDKVLP() override;

    VKVLPImportContext& GetContext() { return m_context; }

private:
    void OnImport(wxCommandEvent& event);

    VKVLPImportContext m_context;
    wxCheckBox* m_clearWaysBox = nullptr;
    wxCheckBox* m_clearDataBox = nullptr;
    std::unique_ptr<VImportChoices> m_choices;

    wxDECLARE_EVENT_TABLE();
};
