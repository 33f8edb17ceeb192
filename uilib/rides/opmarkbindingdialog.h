#pragma once
// The operator marks of one trail with the point objects bound to them: the
// mark list's popup menu binds a mark (through the object list), unbinds it
// or unbinds every mark of the trail; the statements wait in a queue that
// "ОК" runs in one transaction and "Отмена" drops.
#include <memory>
#include <string>
#include <vector>

#include "uilib/dialogs/basedialog.h"
#include "uilib/rides/opmarkbinding.h"

class VIBDatabase;
class wxCommandEvent;
class wxListEvent;
class wxListView;
class wxMenu;

class VOpMarkBindingDialog : public VBaseDialog {
public:
    // The program has no command that fills this dialog: the caller gives
    // the trail's marks, its park id and the station way.
    VOpMarkBindingDialog(wxWindow* parent, std::shared_ptr<VIBDatabase> database, const std::wstring& trailFileName,
                         const std::wstring& parkId, const std::wstring& wayCode, std::vector<VOpMarkRecord> marks);
    ~VOpMarkBindingDialog() override;

    VOpMarkBinding& GetBinding() { return binding_; }
    wxListView* GetList() const { return list_; }
    wxMenu* GetMenu() const { return menu_.get(); }

private:
    void OnBind(wxCommandEvent& event);
    void OnActivated(wxListEvent& event);
    void OnUnbind(wxCommandEvent& event);
    void OnUnbindAll(wxCommandEvent& event);
    void OnRightClick(wxListEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    void BindSelected();
    // Clears the list and lists the marks again.
    void ListMarks();

    VOpMarkBinding binding_;
    wxListView* list_ = nullptr;
    std::unique_ptr<wxMenu> menu_;

    wxDECLARE_EVENT_TABLE();
};
