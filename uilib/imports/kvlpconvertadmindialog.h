#pragma once
// The dialog of the KVL-P administrative structure load ("Загрузка БД
// КВЛ-П"): the road whose units are loaded. It owns the load's context,
// which KVLP_ConvertAdminSections runs on once the dialog ended with wxID_OK.
#include <memory>
#include <string>

#include "implib/kvlpconvert/kvlpconvertadmin.h"
#include "uilib/dialogs/basedialog.h"

class wxComboBox;
class wxCommandEvent;

class VConvertAdminSectionsFromKVLPDialog : public VBaseDialog {
public:
    // Lists the roads of the database, in the server's order, in the
    // user-interface transaction (started when none is open); a failing
    // query throws.
    VConvertAdminSectionsFromKVLPDialog(wxWindow* parent, const std::wstring& folder,
                                        std::shared_ptr<VIBDatabase> database,
                                        std::shared_ptr<VIBTransaction> uiTransaction);
    ~VConvertAdminSectionsFromKVLPDialog() override;

    VKVLPAdminContext& GetContext() { return m_context; }

private:
    // Takes the road into the context and ends with wxID_OK.
    void OnOK(wxCommandEvent& event);

    VKVLPAdminContext m_context;
    wxComboBox* m_roadBox = nullptr;

    wxDECLARE_EVENT_TABLE();
};
