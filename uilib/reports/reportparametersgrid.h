#pragma once
// The parameters of one report template as a one-column grid: a row per
// parameter labelled with its description, its value edited in place (a
// drop-down without free text where the template lists choices).
#include <wx/grid.h>

#include <memory>

class VIBDatabase;
class VXMLReportBuilder;

class VReportParametersGrid : public wxGrid {
public:
    VReportParametersGrid(wxWindow* parent, wxWindowID id);
    ~VReportParametersGrid() override;

    // Shows the template's parameters; choices of an `avail_query` come from
    // the database. An empty template is the runtime error "Null pointer";
    // the template's own errors pass through, the rows filled so far staying.
    void SetReport(std::shared_ptr<VXMLReportBuilder> report, std::shared_ptr<VIBDatabase> database);
    std::shared_ptr<VXMLReportBuilder> GetReport() const { return report_; }

private:
    // Each changed value goes into the template at once.
    void OnCellChanged(wxGridEvent& event);

    std::shared_ptr<VXMLReportBuilder> report_;
    std::shared_ptr<VIBDatabase> database_;

    wxDECLARE_EVENT_TABLE();
};
