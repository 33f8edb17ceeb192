#pragma once
// The dialog in which the user ticks the templates to build and sets their
// parameters: the template tree on the left, the selected template's
// parameters on the right; "Выполнить" is enabled while something is ticked.
#include <memory>
#include <string>
#include <vector>

#include "uilib/dialogs/basedialog.h"

class VIBDatabase;
class VReportParametersGrid;
class VReportTemplateTree;
class VXMLReportBuilder;
class wxButton;
class wxSplitterWindow;
class wxTreeEvent;
class wxUpdateUIEvent;

class VReportSelectDialog : public VBaseDialog {
public:
    VReportSelectDialog(wxWindow* parent, const wxString& title, const std::wstring& programFolder,
                        const std::wstring& userFolder, std::shared_ptr<VIBDatabase> database,
                        const std::wstring& filter, bool protect);
    ~VReportSelectDialog() override;

    // The ticked templates with the values the user gave them, in tree order.
    std::vector<std::shared_ptr<VXMLReportBuilder>> GetSelectedReports() const;

    VReportTemplateTree* GetTree() const { return tree_; }
    VReportParametersGrid* GetParametersGrid() const { return grid_; }

private:
    void OnExecute(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);
    void OnTreeSelection(wxTreeEvent& event);
    void OnUpdateExecute(wxUpdateUIEvent& event);

    wxSplitterWindow* splitter_ = nullptr;
    VReportTemplateTree* tree_ = nullptr;
    VReportParametersGrid* grid_ = nullptr;
    wxButton* executeButton_ = nullptr;
    wxButton* closeButton_ = nullptr;
    std::shared_ptr<VIBDatabase> database_;

    wxDECLARE_EVENT_TABLE();
};
